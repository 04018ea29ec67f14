// Stage overlay 0x00, the opening ruin: the effect slot layout its own
// effects and matrix props share, and the small steps they are written with.
#pragma once
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/stages/st00/st00.h"

namespace st00 {

// An effect slot as the ruin's glows, sparks, dust puffs and pieces use it.
struct RuinFxSlot {
  /* 0x00 */ u8 flags;
  /* 0x01 */ u8 id;
  /* 0x02 */ u8 kind;
  /* 0x03 */ u8 subtype;
  /* 0x04 */ u8 pad_04[4];
  /* 0x08 */ u8 mode;
  /* 0x09 */ u8 timer;  // a count or a row's frames left
  /* 0x0A */ u8 index;  // a row or frame index
  /* 0x0B */ u8 life;   // a count, or frames left
  /* 0x0C */ u8 kind_copy;
  /* 0x0D */ u8 child;  // 0 a source, 1 a child
  /* 0x0E */ i8 step;   // colour step index, z speed or frames left
  /* 0x0F */ u8 unk_0f;
  /* 0x10 */ u32 unk_10;
  /* 0x14 */ u32 draw;
  /* 0x18 */ u32 colour;
  /* 0x1C */ i16 pos[3];
  /* 0x22 */ u8 u;
  /* 0x23 */ u8 v;
  /* 0x24 */ i16 size;
  /* 0x26 */ i16 unk_26;
  /* 0x28 */ i32 fx[3];  // a piece's 16.16 position; a spark's speed and size
  /* 0x34 */ i32 speed;  // an emitter's speed; the speed a piece last read
  /* 0x38 */ i16 angle_a;
  /* 0x3A */ i16 angle_b;
  /* 0x3C */ u32 parent;
  /* 0x40 */ u8 pad_40[8];
};
QOR_AT(RuinFxSlot, mode, 0x08);
QOR_AT(RuinFxSlot, timer, 0x09);
QOR_AT(RuinFxSlot, index, 0x0A);
QOR_AT(RuinFxSlot, life, 0x0B);
QOR_AT(RuinFxSlot, kind_copy, 0x0C);
QOR_AT(RuinFxSlot, child, 0x0D);
QOR_AT(RuinFxSlot, step, 0x0E);
QOR_AT(RuinFxSlot, draw, 0x14);
QOR_AT(RuinFxSlot, colour, 0x18);
QOR_AT(RuinFxSlot, pos, 0x1C);
QOR_AT(RuinFxSlot, u, 0x22);
QOR_AT(RuinFxSlot, size, 0x24);
QOR_AT(RuinFxSlot, fx, 0x28);
QOR_AT(RuinFxSlot, speed, 0x34);
QOR_AT(RuinFxSlot, angle_a, 0x38);
QOR_AT(RuinFxSlot, parent, 0x3C);
QOR_SIZE(RuinFxSlot, 72);

inline RuinFxSlot& ruin_fx(Ps1Address s) { return ps1_rec<RuinFxSlot>(s); }

// The effect kinds of the ruin's own effects.
inline constexpr u8 kGlowKind = 2, kJitterKind = 3, kDustKind = 4, kPieceKind = 9;

// The entry of a mode, state or step table for a byte of the record.
inline i32 run_by(Ps1Address table, u32 byte_off, Ps1Address r, const char* what) {
  return stg::call({table, 1}, ps1_r8(r + byte_off), r, what);
}

}  // namespace st00
