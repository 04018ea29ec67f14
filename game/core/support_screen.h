// The support screen: game state 5, which loads the support overlay and its
// pack and runs the overlay's own state machine once a frame (main menu, the
// talk with the support character and its weapon, item and car menus, the
// save talk, the one-time gift), seen through an orbiting room view.
#pragma once
#include "game/core/gamecode.h"

// The overlay's two fixed entry points and its id (the window's first word).
inline constexpr Ps1Address kSupportInitEntry = 0x801D8130;
inline constexpr Ps1Address kSupportFrameEntry = 0x801D816C;
inline constexpr u32 kSupportOverlayId = 0x801D8858;

// Overlay work.
inline constexpr Ps1Address kSupportWorkFirst = 0x801DC208, kSupportWorkLast = 0x801DC2A8;
inline constexpr Ps1Address kSupportCarouselFirst = 0x801EF000, kSupportCarouselLast = 0x801EFFFC;
inline constexpr Ps1Address kSupState = 0x801DC208;      // u8; with the next three one state word
inline constexpr Ps1Address kSupStep = 0x801DC209;       // u8
inline constexpr Ps1Address kSupSubStep = 0x801DC20A;    // u8
inline constexpr Ps1Address kSupSubSubStep = 0x801DC20B; // u8
inline constexpr Ps1Address kSupResult = 0x801DC210;     // i16: 0 stay, < 0 reload, > 0 leave
inline constexpr Ps1Address kSupGlide = 0x801DC212;      // i16: 16 down to 0
inline constexpr Ps1Address kSupTarget = 0x801DC214;     // 3 x i32 view target point
inline constexpr Ps1Address kSupView = 0x801DC224;       // i32 distance, yaw, pitch
inline constexpr Ps1Address kSupGlideStartPoint = 0x801DC230;  // 16 bytes
inline constexpr Ps1Address kSupGlideStartView = 0x801DC240;
inline constexpr Ps1Address kSupGlideEndPoint = 0x801DC24C;
inline constexpr Ps1Address kSupGlideEndView = 0x801DC25C;
inline constexpr Ps1Address kSupLine = 0x801DC268;       // i32: weapon list line 0-12, car answer
inline constexpr Ps1Address kSupPanelX = 0x801DC26C, kSupPanelY = 0x801DC26E;  // i16
inline constexpr Ps1Address kSupCarouselScale = 0x801DC270;  // 3 x i32
inline constexpr Ps1Address kSupWeaponScale = 0x801DC280;    // 3 x i32
inline constexpr Ps1Address kSupWeaponAngles = 0x801DC290;   // 3 x i16
inline constexpr Ps1Address kSupMenuResult = 0x801DC298;     // i16: 1 chosen, 2 back, 3 purchase
inline constexpr Ps1Address kSupMove = 0x801DC29A;           // i16: -1, 0, +1
inline constexpr Ps1Address kSupClipRequest = 0x801DC29C;    // i16: model B's next clip
inline constexpr Ps1Address kSupStatRow = 0x801DC29E;        // i16: 0-4
inline constexpr Ps1Address kSupPrice = 0x801DC2A0;          // i32
inline constexpr Ps1Address kSupFirstFrame = 0x801DC2A4;     // u8
inline constexpr Ps1Address kSupResultByte = 0x801DC2A8;     // s8
inline constexpr Ps1Address kSupDevelopTimer = 0x801DC2A9;   // u8
inline constexpr Ps1Address kSupDevelopOutcome = 0x801DC2AA; // u8

// Overlay data.
inline constexpr Ps1Address kSupStateTable = 0x801DC174;   // 0-6 states, 7-9 answer words, 10-15 model handlers
inline constexpr Ps1Address kSupStartTable = 0x801DC0E8;   // 8 bytes: i16 x, y, z, yaw
inline constexpr Ps1Address kSupStartIndex = 0x801DC138;   // u8 by stage
inline constexpr Ps1Address kSupLineSlots = 0x801DC0C8;    // 13 weapon slots
inline constexpr Ps1Address kSupLineNames = 0x801DC088;    // two bytes a line, the first a message
inline constexpr Ps1Address kSupLinePlates = 0x801DC158;   // u, v a line
inline constexpr Ps1Address kSupRow1Messages = 0x801DC1E4, kSupRow4Messages = 0x801DC1F4;  // a byte a line
inline constexpr Ps1Address kSupDevelopTable = 0x801DBE90;  // 8-byte entries, first byte 255 ends
inline constexpr Ps1Address kSupViewMoves = 0x801DC1B4;     // 12 bytes: six i16
inline constexpr Ps1Address kSupWeaponModels = 0x801DBF48;  // 12-byte entries: model data, number at +6
inline constexpr u32 kSupWeaponModelBytes = 12;
inline constexpr u32 kSupSlotLines = 348;                  // + 2 x slot: u16 line of the slot
inline constexpr Ps1Address kSupModelA = 0x801EE000, kSupModelB = 0x801EE800;
inline constexpr Ps1Address kSupRoomBlock = 0x801F6080;
// Boot executable data: u16 prices by line (40 bytes), row (8) and level (2).
inline constexpr Ps1Address kWeaponPriceTable = 0x8008D8EC;
// The gauge values by line (20 bytes), row (4) and level; 255 not applicable.
// The design names no place for them; this build's reading of the boot
// executable's data, just before the prices, to be confirmed against the disc.
inline constexpr Ps1Address kWeaponStatTable = 0x8008D7E8;
inline constexpr u32 kWeaponLevels = 4;  // entries a row

inline constexpr u32 kSupLines = 13;
inline constexpr u32 kSupCarouselRecords = 40, kSupCarouselBytes = 80;
inline constexpr u32 kSupportPack = 206, kSupportPackAlt = 207;
inline constexpr Ps1Address kMusicChangeWord = 0x80098958;  // bit 0x800: the area's music changes

// The game side.
void Support_screen_state(Ps1Address block);
void pc_hook_support_init();
i32 pc_hook_support_frame();
void Scene_view_draw(Ps1Address point, i32 distance, i32 yaw, i32 pitch);

// The overlay's routines (the support window's table).
namespace support {
void Support_init();
i32 Support_step_screen();
void Support_open_step();
void Support_main_menu_step();
void Support_leave();
void Support_wait_text_set_result();
void Support_pirell_talk_step();
void Support_data_talk_step();
void Support_pirell_splash_mine_step();
void Support_pirell_menu_talk();
void Support_pirell_weapons_menu();
void Support_pirell_change_weapon();
void Support_pirell_change_weapon_cursor();
void Support_pirell_enhance_weapon();
void Support_pirell_enhance_weapon_cursor();
void Support_pirell_enhance_choice();
void Support_pirell_item_menu();
void Support_pirell_item_ok();
i32 Support_develop_items();
void Support_pirell_car_menu();
void Support_pirell_car_leave();
void Support_data_save_step();
void Support_interpolate_view();
void Support_start_view_move(i32 n);
void Support_set_player_start(i32 n);
void Support_call_handler_a();
void Support_call_handler_b();
void Support_model_a_init(Ps1Address record);
void Support_model_a_animate(Ps1Address record);
void Support_model_a_idle(Ps1Address record);
void Support_model_b_init(Ps1Address record);
void Support_model_b_animate(Ps1Address record);
void Support_model_b_idle(Ps1Address record);
void Support_draw_frame();
void Support_draw_view();
void Support_draw_models();
void Support_build_weapon_list();
void Support_draw_weapon_list();
void Support_draw_weapon_gauge(i32 value, i32 y_offset, i32 preview);
void Support_weapon_list_frame();
void Support_weapon_list_frame_2();
}  // namespace support
