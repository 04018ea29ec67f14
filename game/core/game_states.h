// The game's global state block, the main game task that runs one game-state
// handler a frame, the states this folder owns and the per-frame play step.
// The stage-entry side reads and writes fields of the block as well.
#pragma once
#include "game/core/gamecode.h"

struct GameStateBlock {
  /* 0x000 */ i8 state;  // GameState
  /* 0x001 */ u8 sub_state;
  /* 0x002 */ u8 pad_002[4];
  /* 0x006 */ i16 over_hold;   // game-over hold counter
  /* 0x008 */ i16 curtain;     // game-over curtain counter
  /* 0x00A */ u16 reset_hold;  // frames Select and Start have been held
  /* 0x00C */ u32 play_time;   // frames, 30 a second
  /* 0x010 */ u32 unk_10;
  /* 0x014 */ u32 unk_14;
  /* 0x018 */ u16 unk_18;
  /* 0x01A */ u16 unk_1A;
  /* 0x01C */ u32 money;
  /* 0x020 */ u32 spent[2];    // by kind
  /* 0x028 */ u32 counter_28;  // contributions and counters of the two town stages
  /* 0x02C */ u32 counter_2c;
  /* 0x030 */ u32 counter_30;
  /* 0x034 */ u32 counter_34;
  /* 0x038 */ u32 unit_counter_38;
  /* 0x03C */ u32 unit_counter_3c;
  /* 0x040 */ u16 unk_40[6];
  /* 0x04C */ u32 unk_4C;
  /* 0x050 */ i8 stage;
  /* 0x051 */ u8 area;
  /* 0x052 */ u8 sub_area;  // takes the chapter's value at each entry
  /* 0x053 */ u8 chapter;
  /* 0x054 */ u8 unk_54;
  /* 0x055 */ u8 aim_inverted;  // aim pitch inversion option
  /* 0x056 */ u8 manual_aim;    // non-zero: never aim automatically
  /* 0x057 */ u8 pad_057;
  /* 0x058 */ u8 unk_58;
  /* 0x059 */ u8 unk_59;
  /* 0x05A */ u8 skip_any_scene;
  /* 0x05B */ u8 mode;  // 1 after boot
  /* 0x05C */ u8 pad_05c[4];
  /* 0x060 */ u16 unk_60;
  /* 0x062 */ u16 stage_entry_count;
  /* 0x064 */ u8 choice_setup_stage5;
  /* 0x065 */ u8 choice_setup_stage6;
  /* 0x066 */ u8 unit_count_66;  // 0 when restored above 23
  /* 0x067 */ u8 unit_count_67;  // 0 when restored above 5
  /* 0x068 */ i16 loaded_map_pack;
  /* 0x06A */ i16 loaded_area_pack;
  /* 0x06C */ u16 unk_6C;
  /* 0x06E */ u8 pad_06e[2];
  /* 0x070 */ u16 unk_70[4];
  /* 0x078 */ u8 parked_car;  // with the halfword at +0x79: the stage and area it is parked in
  /* 0x079 */ u8 parked_stage;
  /* 0x07A */ u8 parked_area;
  /* 0x07B */ u8 flight_leg;  // 1 after the first airship flight, 0 after the second
  /* 0x07C */ u8 unk_7C;
  /* 0x07D */ u8 unk_7D;
  /* 0x07E */ u8 tile_prop_counter;
  /* 0x07F */ u8 pad_07f[2];
  /* 0x081 */ u8 result_request;  // 1 support screen, 2 save screen
  /* 0x082 */ u8 start_flags;     // kStartContinue, kStartNoFadeIn
  /* 0x083 */ u8 no_select_screens;
  /* 0x084 */ u8 pad_084[0xF0];
  /* 0x174 */ u8 trigger_bits[32];
  /* 0x194 */ u8 pad_194[0x20];
};
QOR_AT(GameStateBlock, state, 0x000);
QOR_AT(GameStateBlock, sub_state, 0x001);
QOR_AT(GameStateBlock, over_hold, 0x006);
QOR_AT(GameStateBlock, curtain, 0x008);
QOR_AT(GameStateBlock, reset_hold, 0x00A);
QOR_AT(GameStateBlock, play_time, 0x00C);
QOR_AT(GameStateBlock, unk_10, 0x010);
QOR_AT(GameStateBlock, unk_14, 0x014);
QOR_AT(GameStateBlock, unk_18, 0x018);
QOR_AT(GameStateBlock, unk_1A, 0x01A);
QOR_AT(GameStateBlock, money, 0x01C);
QOR_AT(GameStateBlock, spent, 0x020);
QOR_AT(GameStateBlock, counter_28, 0x028);
QOR_AT(GameStateBlock, counter_34, 0x034);
QOR_AT(GameStateBlock, unit_counter_38, 0x038);
QOR_AT(GameStateBlock, unit_counter_3c, 0x03C);
QOR_AT(GameStateBlock, unk_40, 0x040);
QOR_AT(GameStateBlock, unk_4C, 0x04C);
QOR_AT(GameStateBlock, stage, 0x050);
QOR_AT(GameStateBlock, area, 0x051);
QOR_AT(GameStateBlock, sub_area, 0x052);
QOR_AT(GameStateBlock, chapter, 0x053);
QOR_AT(GameStateBlock, unk_54, 0x054);
QOR_AT(GameStateBlock, unk_58, 0x058);
QOR_AT(GameStateBlock, skip_any_scene, 0x05A);
QOR_AT(GameStateBlock, mode, 0x05B);
QOR_AT(GameStateBlock, unk_60, 0x060);
QOR_AT(GameStateBlock, stage_entry_count, 0x062);
QOR_AT(GameStateBlock, choice_setup_stage5, 0x064);
QOR_AT(GameStateBlock, choice_setup_stage6, 0x065);
QOR_AT(GameStateBlock, unit_count_66, 0x066);
QOR_AT(GameStateBlock, unit_count_67, 0x067);
QOR_AT(GameStateBlock, loaded_map_pack, 0x068);
QOR_AT(GameStateBlock, loaded_area_pack, 0x06A);
QOR_AT(GameStateBlock, unk_6C, 0x06C);
QOR_AT(GameStateBlock, unk_70, 0x070);
QOR_AT(GameStateBlock, parked_car, 0x078);
QOR_AT(GameStateBlock, parked_stage, 0x079);
QOR_AT(GameStateBlock, unk_7C, 0x07C);
QOR_AT(GameStateBlock, tile_prop_counter, 0x07E);
QOR_AT(GameStateBlock, result_request, 0x081);
QOR_AT(GameStateBlock, start_flags, 0x082);
QOR_AT(GameStateBlock, no_select_screens, 0x083);
QOR_AT(GameStateBlock, trigger_bits, 0x174);
QOR_SIZE(GameStateBlock, 0x1B4);

inline constexpr Ps1Address kGameStateBlockAddr = 0x800C1B10;
inline GameStateBlock& game_block() { return ps1_rec<GameStateBlock>(kGameStateBlockAddr); }

// GameState values.
enum GameState : i8 {
  kStateNewGame = 0,
  kStateStageEntry = 1,
  kStateAreaEntry = 2,
  kStatePlay = 3,
  kStateStartMenu = 4,
  kStateSupport = 5,
  kStateSave = 6,
  kStateSelectMap = 7,
  kStateSelectScreen = 8,
  kStateGameOver = 9,
  kStateGameOverScript = 10,
};
inline constexpr u8 kStartContinue = 0x01, kStartNoFadeIn = 0x80;
inline constexpr Ps1Address kGameStateTable = 0x80082114;  // handlers by state, from the disc
inline constexpr u32 kPlayTimeMax = 10799999;
inline constexpr u32 kMoneyMax = 999999;

// Console words other subsystems own that the states read.
inline constexpr Ps1Address kFadeBusyWord = 0x80098A72;    // non-zero while a fade runs (i16)
inline constexpr Ps1Address kFadeWord = 0x80098A70;
inline constexpr Ps1Address kMixerFadeByte = 0x80098788;   // the sound mixer's fade
inline constexpr Ps1Address kTextStatusWord = 0x80098A58;  // bits 0x0F000000: a text is open
inline constexpr Ps1Address kAutomapWord = 0x80098004;
inline constexpr Ps1Address kSaveImageCopy = 0x800B5DB0;
inline constexpr Ps1Address kCameraPoint = 0x800A39F0;  // x at +0, z at +8
inline constexpr Ps1Address kCameraPointCopy = 0x800A3A00;
inline constexpr Ps1Address kPlayTimeGlyphs = 0x80097FD4;  // hh mm ss, no colons
inline constexpr Ps1Address kDigitGlyphs = 0x8008D028;
inline constexpr Ps1Address kPlayTimeDigits = 0x80098800;  // six bytes
inline constexpr Ps1Address kPad1HeldMask = 0x800C0C26, kPad1PressedMask = 0x800C0C2A, kPad1Type = 0x800C0C24;
// Fields of the player record (at kPlayerRecordAddr) the states read and write.
inline constexpr u32 kPlayerLifeOffset = 0x6E, kPlayerControlOffset = 0xBD, kPlayerBlinkOffset = 0x110;


void Game_run_main_task();
void Game_check_soft_reset();
void Game_step_frame();
void Game_krenn_add(i32 amount, i32 skip, i32 kind);
i32 Game_krenn_cannot_pay(i32 amount);
void Game_update_play_time();
void Game_format_play_time();
void Game_advance_pending_chapter();
void Game_advance_step_after_fade(Ps1Address record);
void Game_advance_stage_change_after_fade(Ps1Address record);
void Game_request_skeldane_takeoff(i32 n);
void Game_over_draw();
void Game_reset_start_work();
void Game_restore_saved_work();

// The state handlers, called through the disc's state table with the block.
void Game_init_state(Ps1Address block);
void Game_entry_state(Ps1Address block);
void Game_spawn_state(Ps1Address block);
void Game_play_state(Ps1Address block);
void Game_save_state(Ps1Address block);
void Game_over_state(Ps1Address block);
void Game_over_alt_state(Ps1Address block);

// Routines game data reaches only through its tables.
void func_800272C8();
void func_8002A158();
void func_8002AB68();
void func_8002D318();
void func_800358E8();
void func_8003949C();
void func_800394A4();
void func_8003BE38();
void func_8005D96C();
void func_8005D974();
i32 func_8004E488();
void func_80020A40();
