// The title task of slot 0 between the boot task and the main game task: the
// title picture over a live scene of title objects, the title menu, continue
// through the card screen, the controls text and the attract stages. Also the
// scrolling menu backdrop and the scroll wrap of background layers.
#pragma once
#include "game/core/gamecode.h"

struct TitleWork {
  /* 0x00 */ u8 state;  // index into the title state table
  /* 0x01 */ u8 sub_state;
  /* 0x02 */ u8 unk_02;
  /* 0x03 */ u8 stage_toggle;  // alternates the attract stage
  /* 0x04 */ i16 countdown;
  /* 0x06 */ u16 object_timer;
  /* 0x08 */ u16 scene_variant;  // 0-8, the title objects' first spawn parameter
  /* 0x0A */ u16 object_step;    // 0 spawn, 1 show, 2 wait
  /* 0x0C */ i8 menu_tab;        // 0 new game, 1 continue, 2 controls, 3 mode
  /* 0x0D */ u8 pad_0d;
  /* 0x0E */ u16 cancel_mark;  // 1 once the menu was left with Triangle
};
QOR_AT(TitleWork, state, 0x00);
QOR_AT(TitleWork, sub_state, 0x01);
QOR_AT(TitleWork, unk_02, 0x02);
QOR_AT(TitleWork, stage_toggle, 0x03);
QOR_AT(TitleWork, countdown, 0x04);
QOR_AT(TitleWork, object_timer, 0x06);
QOR_AT(TitleWork, scene_variant, 0x08);
QOR_AT(TitleWork, object_step, 0x0A);
QOR_AT(TitleWork, menu_tab, 0x0C);
QOR_AT(TitleWork, cancel_mark, 0x0E);
QOR_SIZE(TitleWork, 16);

inline constexpr Ps1Address kTitleWorkAddr = 0x80098AA8;
inline TitleWork& title_work() { return ps1_rec<TitleWork>(kTitleWorkAddr); }

// TitleStateTable: the title state handlers by state (boot executable data).
inline constexpr Ps1Address kTitleStateTable = 0x80080950;
// States the rest of the game relies on.
inline constexpr u8 kTitleStateReturn = 1, kTitleStateScreen = 2, kTitleStateMenu = 4, kTitleStateContinue = 5,
                    kTitleStateControls = 6;

inline constexpr Ps1Address kTitleWord98AB4 = 0x80098AB4;
inline constexpr u32 kTitlePack = 20;
// The title scene: its environment tables, its kind table and the camera's points.
inline constexpr Ps1Address kTitleTextureTable = 0x800808D0, kTitleEnvironment = 0x800808A8;
inline constexpr Ps1Address kTitleKindTable = 0x800808A4;
inline constexpr Ps1Address kTitleCameraEye = 0x800979DC, kTitleCameraTarget = 0x800979EC;
inline constexpr u32 kTitleObjects = 16;
// Palette rows the title keeps copies of: staging rows 0, 1 and 19.
inline constexpr Ps1Address kTitlePaletteRows[3] = {0x800AD168, 0x800AD268, 0x800AE468};
inline constexpr Ps1Address kTitlePaletteCopies[3] = {0x80098B70, 0x80098C70, 0x80098D70};

inline constexpr i16 kTitleCountdown = 900;
inline constexpr u16 kTitleObjectFrames = 300;

void Title_run_task();
// State handlers, reached through the title state table with the TitleWork.
void Title_start_scene(Ps1Address work);
void Title_step_scene_hold(Ps1Address work);
void Title_toggle_stage(Ps1Address work);
void Title_menu_step(Ps1Address work);
void Title_continue_step(Ps1Address work);
void Title_message_step(Ps1Address work);
void Title_reset_task_state(Ps1Address work);
void Title_advance_step_after_fade(Ps1Address work);
void Title_advance_kind_after_fade(Ps1Address work);

void Title_update_scene_frame();
void Title_step_scene_objects(Ps1Address work);
void Title_copy_image_blocks();

// Drawing.
void Title_draw_backdrop();
void Title_draw_lower_quads();
void Title_menu_tabs_draw(i32 tab);
void Menu_draw_backdrop();
void Title_wrap_background_scroll(Ps1Address layer);
