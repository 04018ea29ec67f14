// The play screen's gauges: the life gauge, the special-weapon gauge, three
// object bars and the stage health bar, stepped through the HUD rows'
// handler tables, slid off screen during cut scenes, drawn as textured
// quads into the current display buffer's overlay list.
#pragma once
#include "game/core/gamecode.h"

// One HUD row. The life gauge, the bars and the stage bar read the middle
// fields each in their own way.
struct HudRow {
  /* 0x00 */ u8 flags;  // bit 0 run the handler, bit 1 draw
  /* 0x01 */ u8 pad_01[3];
  /* 0x04 */ u8 handler;
  /* 0x05 */ u8 pad_05[3];
  /* 0x08 */ u8 blink_step;    // life: 12-frame blink cycle
  /* 0x09 */ u8 frame_index;   // life: opening and closing frames, counting down
  /* 0x0A */ u8 blink_frames;  // life: frames blinked
  /* 0x0B */ u8 idle_frames;   // life: frames the player stood still
  /* 0x0C */ u8 mode;          // life: blink mode; bars: length shift << 4 | sprite set; stage bar: shift
  /* 0x0D */ u8 state;         // life: HudLifeState; bars and stage bar: offsets on
  /* 0x0E */ u8 own_position;  // set while the HUD slides
  /* 0x0F */ u8 hold;          // life: close inhibit; weapon: refill counter
  /* 0x10 */ u32 colour;       // bars: fill colour word
  /* 0x14 */ i16 x;
  /* 0x16 */ i16 y;
  /* 0x18 */ i16 offset_x;     // life: frames open
  /* 0x1A */ i16 offset_y;
  /* 0x1C */ i16 invulnerable;  // row 0: frames left
  /* 0x1E */ i16 camouflage;    // row 0: frames left
  /* 0x20 */ u32 owner;         // bars: the record whose life they show
};
QOR_AT(HudRow, flags, 0x00);
QOR_AT(HudRow, handler, 0x04);
QOR_AT(HudRow, blink_step, 0x08);
QOR_AT(HudRow, frame_index, 0x09);
QOR_AT(HudRow, blink_frames, 0x0A);
QOR_AT(HudRow, idle_frames, 0x0B);
QOR_AT(HudRow, mode, 0x0C);
QOR_AT(HudRow, state, 0x0D);
QOR_AT(HudRow, own_position, 0x0E);
QOR_AT(HudRow, hold, 0x0F);
QOR_AT(HudRow, colour, 0x10);
QOR_AT(HudRow, x, 0x14);
QOR_AT(HudRow, y, 0x16);
QOR_AT(HudRow, offset_x, 0x18);
QOR_AT(HudRow, offset_y, 0x1A);
QOR_AT(HudRow, invulnerable, 0x1C);
QOR_AT(HudRow, camouflage, 0x1E);
QOR_AT(HudRow, owner, 0x20);
QOR_SIZE(HudRow, 36);

// HudWork: row 0 life gauge, 1 weapon gauge, 2-4 object bars, 5 stage bar.
struct HudWork {
  /* 0x00 */ HudRow rows[6];
};
QOR_AT(HudWork, rows, 0x00);
QOR_SIZE(HudWork, 216);

inline constexpr Ps1Address kHudWorkAddr = 0x800BBD78;
inline constexpr u32 kHudLife = 0, kHudWeapon = 1, kHudFirstBar = 2, kHudBars = 3, kHudStageBar = 5;
inline Ps1Address hud_row_addr(u32 n) { return kHudWorkAddr + sizeof(HudRow) * n; }

enum HudLifeState : u8 { kHudClosed = 0, kHudOpen = 1, kHudOpening = 2, kHudClosing = 3 };

// Console words of the HUD.
inline constexpr Ps1Address kHudBarsTaken = 0x80098AF0;     // u32, 0..3
inline constexpr Ps1Address kHudSeenScene = 0x80098008;     // u32: last seen cut-scene active byte
inline constexpr Ps1Address kHudSlideState = 0x8009800C;    // u32, HudSlide
inline constexpr Ps1Address kHudSlideFrames = 0x80098010;   // u32
inline constexpr Ps1Address kHudOffsetX = 0x80098014;       // u32: where the stage marker follows
inline constexpr Ps1Address kHudOffsetY = 0x80098018;       // u32
inline constexpr Ps1Address kHudHidden = 0x8009801C;        // u32
inline constexpr Ps1Address kHudDrawMask = 0x80098B18;      // u32: bit 0 life, 1 weapon, 2 bars
inline constexpr Ps1Address kStageHealthBarAddr = 0x800C1B6C;  // i16 current, i16 maximum

enum HudSlide : u32 { kSlideOutStart = 0, kSlidingOut = 1, kSlideHidden = 2, kSlideInStart = 3, kSlidingIn = 4,
                      kSlideShown = 5 };

// Boot executable data: the sprite descriptors, the handler tables (console
// function addresses by the row's handler index) and the life gauge's
// opening and closing sets (a set byte by frame index).
// The automap's area rows are also placed at 0x8008D19C, but the descriptors
// fill exactly the span from the save screen's line tables up to the life
// handler table, and the bar sets at 0x8008D688 fall on their 20-byte
// boundaries: the descriptors own it.
inline constexpr Ps1Address kHudSpritesAddr = 0x8008D19C;  // 78 HudSprite, up to 0x8008D7B4
inline constexpr Ps1Address kHudSpritesEnd = 0x8008D7B4;
inline constexpr u32 kHudSpriteCount = 78;
inline constexpr Ps1Address kHudLifeHandlers = 0x8008D7B4;    // 3 entries
inline constexpr Ps1Address kHudWeaponHandlers = 0x8008D7C0;  // 1 entry
inline constexpr Ps1Address kHudBarHandlers = 0x8008D7C4;     // 1 entry
inline constexpr Ps1Address kHudOpeningSets = 0x8008D7C8;     // u8 by frame index 1..28
inline constexpr Ps1Address kHudClosingSets = 0x8009802C;     // u8 by frame index 1..6

// Descriptor layout inside the block. Life gauge sets are seven sprites
// (HudLifePart), sets 0 closed and 5 open, the others frames of the opening
// and closing; then the 12-step blink, the weapon gauge, the spare ones, and
// the bar sets of five sprites (HudBarPart): set 0, set 1 and the stage bar.
inline constexpr u32 kHudLifeSetSprites = 7, kHudLifeClosedSet = 0, kHudLifeOpenSet = 5;
enum HudLifePart : u32 { kLifeFrame, kLifeTopCap, kLifeBottomCap, kLifeBody, kLifeSegment, kLifePartial, kLifeTop };
inline constexpr u32 kHudBlinkSprite = 42, kHudBlinkSteps = 12;
inline constexpr u32 kHudWeaponFrameSprite = 54, kHudWeaponFillSprite = 55, kHudWeaponEndlessSprite = 56;
inline constexpr Ps1Address kHudBarSetsAddr = 0x8008D688;  // sets 100 bytes apart
inline constexpr u32 kHudBarSetBytes = 100, kHudBarSets = 2;
inline constexpr Ps1Address kHudStageBarSprites = kHudBarSetsAddr + kHudBarSets * kHudBarSetBytes;
enum HudBarPart : u32 { kBarFrame, kBarEndCap, kBarFill, kBarFillTip, kBarTrack };

// Weapon tables of the boot executable (by special weapon id, 16 weapons).
inline constexpr Ps1Address kWeaponLevelTables = 0x80089EAC;  // console address per weapon: i16 x 4 by level
inline constexpr Ps1Address kWeaponGaugeShifts = 0x80089A8C;  // u8 per weapon, 12 bytes apart
inline constexpr u32 kWeaponCount = 16;

// A HUD sprite descriptor: a textured quad's code and colour, its offset
// from the drawing point, its size, texture corner, palette and page.
struct HudSprite {
  /* 0x00 */ u32 texture_word;
  /* 0x04 */ i16 dx;
  /* 0x06 */ i16 dy;
  /* 0x08 */ i16 width;
  /* 0x0A */ i16 height;
  /* 0x0C */ u8 u;
  /* 0x0D */ u8 v;
  /* 0x0E */ u16 clut;
  /* 0x10 */ i16 page;
  /* 0x12 */ u8 pad_12[2];
};
QOR_AT(HudSprite, texture_word, 0x00);
QOR_AT(HudSprite, dx, 0x04);
QOR_AT(HudSprite, width, 0x08);
QOR_AT(HudSprite, u, 0x0C);
QOR_AT(HudSprite, clut, 0x0E);
QOR_AT(HudSprite, page, 0x10);
QOR_SIZE(HudSprite, 20);
inline Ps1Address hud_sprite_addr(u32 n) { return kHudSpritesAddr + sizeof(HudSprite) * n; }
// A size argument: width in bits 0-7, height in bits 8-15 (0: the descriptor's own).
constexpr u32 hud_size(i32 w, i32 h) { return (static_cast<u32>(w) & 0xFF) | (static_cast<u32>(h) & 0xFF) << 8; }

void Hud_reset_work();
void Hud_step();

// Life gauge.
void Hud_life_gauge_open();
i32 Hud_check_or_open_life_gauge(i32 open);
void Hud_hold_life_gauge_open();
void Hud_life_gauge_close();
void Hud_life_gauge_release_hold();
i32 Hud_check_life_gauge_release(i32 release);
i32 Hud_get_life_gauge_close_inhibit();
i32 Hud_test_inhibit_after_cooldown();
void Hud_life_gauge_blink_once();
void Hud_life_gauge_blink_hold();
void Hud_life_gauge_blink_clear();

// Row handlers and their lookups.
void Hud_life_gauge_dispatch(Ps1Address row);
void Hud_weapon_charge_dispatch(Ps1Address row);
void Hud_row_update(Ps1Address row);
void Hud_life_gauge_check_idle(Ps1Address row);
void Hud_life_gauge_mode1_nop(Ps1Address row);
void Hud_life_gauge_mode2_nop(Ps1Address row);
void Hud_row_update_nop(Ps1Address row);

// Object bars and the stage bar.
u32 Hud_row_take(Ps1Address owner, i32 offset_x, i32 offset_y, i32 mode, u32 colour);
u32 Hud_row_take_keep_word(Ps1Address owner, i32 offset_x, i32 offset_y, i32 mode);
void Hud_row_remove_object(Ps1Address owner);
void Hud_rows_clear();
void Hud_row5_setup(i32 offset_x, i32 offset_y, i32 shift);
void Hud_row5_clear();
void Hud_row1_reset_refill_counter();

// Drawing.
void Hud_draw_life_gauge(Ps1Address row);
void Hud_draw_weapon_gauge(Ps1Address row);
void Hud_draw_object_bar(Ps1Address row);
void Hud_draw_stage_health_bar(Ps1Address row);
void Hud_draw_sprite(Ps1Address descriptor, i32 x, i32 y, u32 size);
void Hud_draw_sprite_coloured(Ps1Address descriptor, i32 x, i32 y, u32 size, u32 colour);
