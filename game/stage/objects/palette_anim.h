// Palette animations: a record plays a script of palette frames, copying each
// frame's colours into a destination block of the palette banks once, or
// blending every channel from one frame's colours to the next.
#pragma once
#include "game/core/data_pack.h"
#include "game/core/gamecode.h"
#include "game/stage/framework/binding.h"

// Colour index n is the 16-bit colour at kClutStagingAddr + 2 n: indices
// 0-8,191 the staging bank, 8,192-16,383 the live bank the frame uploads.
inline constexpr Ps1Address kPaletteColoursAddr = kClutStagingAddr;
inline constexpr u8 kAnimCodeHold = 0xFF;
inline constexpr u8 kAnimCodeJump = 0x80;

// One entry of a palette script (4 bytes, overlay data).
struct PaletteAnimScript {
  /* 0x00 */ u16 colour;   // the frame's first colour index
  /* 0x02 */ i8 duration;  // lasts duration + 1 frames
  /* 0x03 */ u8 code;      // < 0x80 next, 0x80-0xFE jump to code & 0x7F, 0xFF hold
};
QOR_AT(PaletteAnimScript, duration, 0x02);
QOR_AT(PaletteAnimScript, code, 0x03);
QOR_SIZE(PaletteAnimScript, 4);

// The destination of an animation index (6 bytes).
struct PaletteAnimRow {
  /* 0x00 */ u16 destination;
  /* 0x02 */ u16 count;
  /* 0x04 */ u16 blend;  // 0 copy
};
QOR_AT(PaletteAnimRow, count, 0x02);
QOR_AT(PaletteAnimRow, blend, 0x04);
QOR_SIZE(PaletteAnimRow, 6);

// The 16-colour form's destination (4 bytes).
struct Palette16AnimRow {
  /* 0x00 */ u16 destination;
  /* 0x02 */ u16 blend;
};
QOR_AT(Palette16AnimRow, blend, 0x02);
QOR_SIZE(Palette16AnimRow, 4);

// The fields an animation reads of its record: a class-0xC0 record, or an
// effect slot in the 16-colour form (only the first 36 bytes are viewed).
struct PaletteAnimRecord {
  /* 0x00 */ u8 flags;
  /* 0x01 */ u8 id;
  /* 0x02 */ u8 kind;
  /* 0x03 */ u8 subtype;  // the animation index
  /* 0x04 */ u8 pad_04[4];
  /* 0x08 */ u8 mode;     // 0 start, 1 running
  /* 0x09 */ u8 pad_09[3];
  /* 0x0C */ i8 duration;
  /* 0x0D */ i8 counter;
  /* 0x0E */ u8 pad_0e[6];
  /* 0x14 */ u32 palette_a;  // the colours blended from
  /* 0x18 */ u32 palette_b;  // the current entry's colours
  /* 0x1C */ u32 script;
  /* 0x20 */ u32 entry;
};
QOR_AT(PaletteAnimRecord, subtype, 0x03);
QOR_AT(PaletteAnimRecord, mode, 0x08);
QOR_AT(PaletteAnimRecord, duration, 0x0C);
QOR_AT(PaletteAnimRecord, counter, 0x0D);
QOR_AT(PaletteAnimRecord, palette_a, 0x14);
QOR_AT(PaletteAnimRecord, palette_b, 0x18);
QOR_AT(PaletteAnimRecord, script, 0x1C);
QOR_AT(PaletteAnimRecord, entry, 0x20);
QOR_SIZE(PaletteAnimRecord, 36);

// Writes `count` colours at `destination`, each blended from `a` to `b` at
// counter t of duration d.
void palette_blend(Ps1Address a, Ps1Address b, Ps1Address destination, u32 count, i32 t, i32 d);

namespace stg {

// An overlay's palette block: the script table (27 words) at `block`, the
// row table at +0x6C, the record's mode table at +0x110.
struct PaletteAnim {
  Ps1Address block;
  constexpr Ps1Address scripts() const { return block; }
  constexpr Ps1Address rows() const { return block + 0x6C; }
  constexpr Ps1Address modes() const { return block + 0x110; }
};

// Stage 00's 16-colour form on an effect slot.
struct Palette16Anim {
  Ps1Address scripts = 0x8011CF28;
  Ps1Address rows = 0x8011CF38;
};

i32 Stg_anim_run(Ps1Address record, const PaletteAnim& k);
i32 Stg_anim_start(Ps1Address record, const PaletteAnim& k);
i32 Stg_anim_update(Ps1Address record, const PaletteAnim& k);
i32 Stg_anim_advance(Ps1Address record);
i32 Stg_anim_palette_step(Ps1Address record, const PaletteAnim& k);
i32 Stg_anim_start_b(Ps1Address record, const Palette16Anim& k);
i32 Stg_anim_update_b(Ps1Address record, const Palette16Anim& k);
i32 Stg_anim_palette16_step(Ps1Address record, const Palette16Anim& k);

}  // namespace stg
