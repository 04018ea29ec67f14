// The game's global state block and its game states.
//
// The stage-entry side defines only the fields it reads and writes; the game
// states' own work adds the rest of the block here.
#pragma once
#include "game/core/gamecode.h"

inline constexpr Ps1Address kGameStateBlockAddr = 0x800C1B10;

struct GameStateBlock {
  /* 0x000 */ i8 state;
  /* 0x001 */ u8 sub_state;
  /* 0x002 */ u8 pad_002[0x26];
  /* 0x028 */ u32 counter_28;  // contributions and counters of the two town stages
  /* 0x02C */ u32 counter_2c;
  /* 0x030 */ u32 counter_30;
  /* 0x034 */ u32 counter_34;
  /* 0x038 */ u32 unit_counter_38;
  /* 0x03C */ u32 unit_counter_3c;
  /* 0x040 */ u8 pad_040[0x10];
  /* 0x050 */ i8 stage;
  /* 0x051 */ u8 area;
  /* 0x052 */ u8 sub_area;
  /* 0x053 */ u8 chapter;
  /* 0x054 */ u8 pad_054[6];
  /* 0x05A */ u8 skip_any_scene;
  /* 0x05B */ u8 mode;
  /* 0x05C */ u8 pad_05c[6];
  /* 0x062 */ u16 stage_entry_count;
  /* 0x064 */ u8 choice_setup_stage5;
  /* 0x065 */ u8 choice_setup_stage6;
  /* 0x066 */ u8 unit_count_66;
  /* 0x067 */ u8 unit_count_67;
  /* 0x068 */ i16 loaded_map_pack;
  /* 0x06A */ i16 loaded_area_pack;
  /* 0x06C */ u8 pad_06c[0x0C];
  /* 0x078 */ u8 parked_car;  // with the halfword at +0x79: the stage and area it is parked in
  /* 0x079 */ u8 parked_stage;
  /* 0x07A */ u8 parked_area;
  /* 0x07B */ u8 pad_07b[3];
  /* 0x07E */ u8 tile_prop_counter;
  /* 0x07F */ u8 pad_07f[3];
  /* 0x082 */ u8 start_flags;  // bit 0 continue a saved game, bit 7 no first fade-in
  /* 0x083 */ u8 pad_083[0xF1];
  /* 0x174 */ u8 trigger_bits[32];
  /* 0x194 */ u8 pad_194[0x20];
};
QOR_AT(GameStateBlock, state, 0x000);
QOR_AT(GameStateBlock, sub_state, 0x001);
QOR_AT(GameStateBlock, counter_28, 0x028);
QOR_AT(GameStateBlock, counter_34, 0x034);
QOR_AT(GameStateBlock, unit_counter_38, 0x038);
QOR_AT(GameStateBlock, unit_counter_3c, 0x03C);
QOR_AT(GameStateBlock, stage, 0x050);
QOR_AT(GameStateBlock, area, 0x051);
QOR_AT(GameStateBlock, sub_area, 0x052);
QOR_AT(GameStateBlock, skip_any_scene, 0x05A);
QOR_AT(GameStateBlock, mode, 0x05B);
QOR_AT(GameStateBlock, stage_entry_count, 0x062);
QOR_AT(GameStateBlock, choice_setup_stage5, 0x064);
QOR_AT(GameStateBlock, choice_setup_stage6, 0x065);
QOR_AT(GameStateBlock, unit_count_66, 0x066);
QOR_AT(GameStateBlock, unit_count_67, 0x067);
QOR_AT(GameStateBlock, loaded_map_pack, 0x068);
QOR_AT(GameStateBlock, loaded_area_pack, 0x06A);
QOR_AT(GameStateBlock, parked_car, 0x078);
QOR_AT(GameStateBlock, parked_stage, 0x079);
QOR_AT(GameStateBlock, tile_prop_counter, 0x07E);
QOR_AT(GameStateBlock, start_flags, 0x082);
QOR_AT(GameStateBlock, trigger_bits, 0x174);
QOR_SIZE(GameStateBlock, 0x1B4);

inline GameStateBlock& game_block() { return ps1_rec<GameStateBlock>(kGameStateBlockAddr); }
