// The pause menu of game state 4: the status strip over the frozen play
// picture, five pages flipped with L1 and R1 (items, key items, arm-weapon
// parts, special weapons, pad layout), the return to the title and the leave.
#pragma once
#include "game/core/gamecode.h"

// One bar of the parts and special weapon pages: the equipped bar's start,
// target and shown values, the same of the preview bar, the not-applicable
// flag and a spare byte.
struct StartMenuBar {
  /* 0x00 */ u8 start;
  /* 0x01 */ u8 target;
  /* 0x02 */ u8 shown;
  /* 0x03 */ u8 preview_start;
  /* 0x04 */ u8 preview_target;
  /* 0x05 */ u8 preview_shown;
  /* 0x06 */ u8 not_applicable;
  /* 0x07 */ u8 spare;
};
QOR_AT(StartMenuBar, preview_shown, 0x05);
QOR_AT(StartMenuBar, not_applicable, 0x06);
QOR_SIZE(StartMenuBar, 8);

struct StartMenuWork {
  /* 0x00 */ u8 screen;  // index into the start screen table
  /* 0x01 */ u8 step;
  /* 0x02 */ u8 sub_step;  // step of a key-item action
  /* 0x03 */ u8 spare;
  /* 0x04 */ u8 chosen;
  /* 0x05 */ u8 message_or_slot;  // key items: the message to show; special weapons: the browsed slot
  /* 0x06 */ u8 blend_count;      // frames left of a bar blend
  /* 0x07 */ u8 pad_07;
  /* 0x08 */ u16 saved_parts;  // the equipped parts 1 and 2 at menu entry
  /* 0x0A */ u8 saved_part3;
  /* 0x0B */ i8 saved_special;
  /* 0x0C */ u16 item_flag;  // the story flag of the item just used
  /* 0x0E */ StartMenuBar bars[5];
};
QOR_AT(StartMenuWork, screen, 0x00);
QOR_AT(StartMenuWork, step, 0x01);
QOR_AT(StartMenuWork, sub_step, 0x02);
QOR_AT(StartMenuWork, chosen, 0x04);
QOR_AT(StartMenuWork, message_or_slot, 0x05);
QOR_AT(StartMenuWork, blend_count, 0x06);
QOR_AT(StartMenuWork, saved_parts, 0x08);
QOR_AT(StartMenuWork, saved_part3, 0x0A);
QOR_AT(StartMenuWork, saved_special, 0x0B);
QOR_AT(StartMenuWork, item_flag, 0x0C);
QOR_AT(StartMenuWork, bars, 0x0E);
QOR_SIZE(StartMenuWork, 0x36);

inline constexpr Ps1Address kStartMenuWorkAddr = 0x800A38F0;
inline StartMenuWork& start_menu_work() { return ps1_rec<StartMenuWork>(kStartMenuWorkAddr); }

// Boot executable data.
inline constexpr Ps1Address kStartScreenTable = 0x8008DBB0;  // StartScreenTable: nine screen handlers
inline constexpr Ps1Address kItemFlagTable = 0x8008DAF4;     // u8 by key-item entry, + 1312: owned flag
inline constexpr Ps1Address kWeaponKindBySlot = 0x8008DB08;  // u16 by weapon slot
inline constexpr Ps1Address kWeaponStatRows = 0x8008D7E8;    // 20 bytes a kind: 5 stats of 4 levels
inline constexpr Ps1Address kTitleTextsTable = 0x8008CE10;   // text addresses
inline constexpr Ps1Address kVarnockPartStats = 0x8008FE64;  // VarnockPartStats: 8 bytes by part - 1
// The list cells the text engine's list commands keep.
inline constexpr Ps1Address kListLineByte = 0x80098B2D;      // the line under the cursor
inline constexpr Ps1Address kKeyItemEntryByte = 0x80098B2E;  // the chosen key-item entry

// Data packs and disc files of the pages.
inline constexpr u32 kMenuPackItems = 204, kMenuPackWeapons = 205, kMenuLeavePack = 22, kMenuSeekFile = 22;
// Screens.
inline constexpr u8 kStartScreenOpen = 0, kStartScreenMain = 1, kStartFirstPage = 2, kStartLastPage = 6,
                    kStartScreenConfirm = 7, kStartScreenLeave = 8;
inline constexpr u32 kFlagKeyItemBase = 1312, kFlagThirdPartSlot = 1318, kFlagWeaponOwnedBase = 1216;
inline constexpr u32 kFlagItemUsedBase = 1344;

// Game state 4 and its set-up.
void Start_menu_state(Ps1Address block);
void Start_init_menu_state();
i32 Start_step_menu_screen();

// Screen handlers, reached through the start screen table.
i32 Start_open_menu_screen(Ps1Address work);
i32 Start_select_main_step(Ps1Address work);
i32 Start_choice_list_step(Ps1Address work);
i32 Start_step_choice_menu(Ps1Address work);
i32 Start_varnock_screen_step(Ps1Address work);
i32 Start_down_menu_step(Ps1Address work);
i32 Start_pad_layout_step(Ps1Address work);
i32 Start_confirm_return_to_title(Ps1Address work);
i32 Start_reset_player_if_changed(Ps1Address work);

// Key-item actions.
void Start_choice_refill_life(Ps1Address work);
void Start_choice_toggle_setting(Ps1Address work);
void Start_choice_toggle_mode10(Ps1Address work);
void Start_choice_show_message(Ps1Address work);
void Start_choice_show_if_unlocked(Ps1Address work);
void Start_choice_open_support(Ps1Address work);
i32 Start_choice_find_support_destination(Ps1Address block);

i32 Start_choice_cycle(Ps1Address work);
i32 Start_cancel_check(Ps1Address work);

// Screen-effect routines of the pages.
void Fx_grid_draw(Ps1Address slot);
void Fx_strip_draw(Ps1Address slot);

// Drawing.
void Start_status_strip_draw();
void Start_bar_draw(i32 x, i32 y, i32 value, i32 preview);
void Start_varnock_bar_draw(i32 x, i32 y, i32 value, i32 not_applicable);
void Start_varnock_bars_sum(Ps1Address work);
void Start_varnock_bars_add_equipped(Ps1Address work, i32 part);
void Start_varnock_bars_add_preview(Ps1Address work, i32 part);
void Start_varnock_bars_begin_blend(Ps1Address work);
void Start_varnock_bars_blend(Ps1Address work);
void Start_varnock_bars_draw(Ps1Address work, i32 special_page);
void Start_load_bar_targets(Ps1Address work, i32 slot);
void Start_weapon_charge_draw(i32 slot);
Ps1Address Start_pair_digits_draw(i32 x, i32 y, i32 value, i32 flags);
Ps1Address Start_strip_digits_draw(i32 x, i32 y, i32 value, i32 flags);
