// Animated textures made by copies inside video memory, and a scrolling
// picture list: the strip scroll shows a texture strip (and its narrower
// companion) rotated by an offset that moves each frame; stage 0b's form
// scrolls four fixed strips; stage 1e's picture list rises up the screen a
// line a frame, a row of up to three sprites every 18 lines.
#pragma once
#include "game/core/gamecode.h"
#include "game/stage/framework/binding.h"

// The strip scroll's record: its ObjectHeader bytes.
struct StripScrollRecord {
  /* 0x00 */ u8 flags;
  /* 0x01 */ u8 pad_01[2];
  /* 0x03 */ u8 strip;  // descriptor index
  /* 0x04 */ u8 pad_04[4];
  /* 0x08 */ u8 mode;   // 0 init, 1 scroll
  /* 0x09 */ u8 state;
  /* 0x0A */ u8 offset[4];  // 0-63 (stage 0b: one per strip)
  /* 0x0E */ u8 pad_0e[2];
};
QOR_AT(StripScrollRecord, strip, 0x03);
QOR_AT(StripScrollRecord, mode, 0x08);
QOR_AT(StripScrollRecord, state, 0x09);
QOR_AT(StripScrollRecord, offset, 0x0A);
QOR_SIZE(StripScrollRecord, 16);
// With one strip: +0x0B is the direction (0 lowers the offset), +0x0C which
// strips (2 only the companion, 1 only the main one, else both).
inline constexpr u32 kStripDirection = 1, kStripChoice = 2;
inline constexpr u8 kStripOnlyMain = 1, kStripOnlyCompanion = 2;

// A strip descriptor (overlay data, 12 bytes): source rows y .. y + h - 1 are
// shown rotated at rows y - h .. y - 1.
struct StripDescriptor {
  /* 0x00 */ u16 x;
  /* 0x02 */ i16 y;
  /* 0x04 */ u16 companion_x;
  /* 0x06 */ i16 companion_y;
  /* 0x08 */ u8 step;
  /* 0x09 */ u8 pad_09;
  /* 0x0A */ u16 flag;  // story flag that enables the scroll
};
QOR_AT(StripDescriptor, companion_x, 0x04);
QOR_AT(StripDescriptor, companion_y, 0x06);
QOR_AT(StripDescriptor, step, 0x08);
QOR_AT(StripDescriptor, flag, 0x0A);
QOR_SIZE(StripDescriptor, 12);

inline constexpr i32 kStripWidth = 16, kStripHeight = 64, kCompanionWidth = 8, kCompanionHeight = 32;
inline constexpr u32 kMovePrimBytes = 24;

// The picture list's record (an effect slot).
struct SpriteListRecord {
  /* 0x00 */ u8 flags;
  /* 0x01 */ u8 pad_01[7];
  /* 0x08 */ u8 mode;  // 1 scroll, 2 finished
  /* 0x09 */ u8 pad_09[31];
  /* 0x28 */ i32 count;   // frames
  /* 0x2C */ i16 row;     // newest row on screen
  /* 0x2E */ i16 pauses;  // pause periods of the newest row so far
  /* 0x30 */ u8 pad_30[24];
};
QOR_AT(SpriteListRecord, mode, 0x08);
QOR_AT(SpriteListRecord, count, 0x28);
QOR_AT(SpriteListRecord, row, 0x2C);
QOR_AT(SpriteListRecord, pauses, 0x2E);
QOR_SIZE(SpriteListRecord, 72);

inline constexpr i32 kSpriteListLine = 18;   // lines between rows, frames between entries
inline constexpr i32 kSpriteListEntry = 258;  // the line a row enters at, below the picture
inline constexpr i32 kSpriteListTop = -17;    // the last line a row above may start at
inline constexpr i32 kSpriteListLastRow = 164;

namespace stg {

// An overlay's strip descriptors.
struct StripScroll {
  Ps1Address strips;
};

// Stage 1e's row table (three sprite numbers and a pause count a row) and
// its sprite drawer.
struct SpriteList {
  Ps1Address rows;
  void (*draw)(i32 column, i32 sprite, i32 y);
};

i32 Stg_vram_strip_scroll_init(Ps1Address record);
i32 Stg_vram_strip_scroll(Ps1Address record, const StripScroll& k);
i32 Stg_scroll_vram_strips(Ps1Address record);
i32 Stg_scroll_sprite_list(Ps1Address record, const SpriteList& k);

}  // namespace stg
