// Throwables: small sprite objects that a thrower holds and then throws on an
// arc. They fall under gravity, bounce off the map, rest, blink and burst;
// anything that hits them on the way bursts them at once, and a knock-back hit
// from the player sends them back the way the player faces.
#pragma once
#include "game/actors/records.h"
#include "game/core/gamecode.h"
#include "game/stage/framework/binding.h"

// A throwable (class 0x60): spawn bytes +0x0C flight frames, +0x0D blink
// count, +0x0F sprite frame; the step byte +0x0A is the returned flag.
struct ThrowableRecord {
  QOR_OBJECT_HEADER_FIELDS
  QOR_OBJECT_MOTION_HEAD
  /* 0x64 */ i16 direction;  // of the throw, written by the thrower
  /* 0x66 */ u8 pad_66[14];
  QOR_OBJECT_MOTION_TAIL
  /* 0x80 */ u32 dist[2];
  /* 0x88 */ BillboardSprite sprite;  // its position is the hit-volume point
  /* 0x9C */ i32 speed;  // the thrower's horizontal speed; the sphere's result word once thrown
  /* 0xA0 */ i32 lift;   // the thrower's vertical speed; then the sphere's link word
  /* 0xA4 */ u8 pad_a4[0x68];
};
QOR_CHECK_OBJECT_MOTION(ThrowableRecord);
QOR_AT(ThrowableRecord, direction, 0x64);
QOR_AT(ThrowableRecord, sprite, 0x88);
QOR_AT(ThrowableRecord, speed, 0x9C);
QOR_AT(ThrowableRecord, lift, 0xA0);
QOR_SIZE(ThrowableRecord, 268);

inline constexpr u32 kThrowableDrawBytes = 52;  // +0x88..+0xBB, what an impact copy takes
inline constexpr u32 kThrowableFlightFrames = 150;
inline constexpr u32 kThrowableBlinkFrames = 30;
inline constexpr i32 kThrowableRestSpeed = 0xA00;  // a ground bounce at or below this stops it
inline constexpr u32 kThrowableKnockBack = 0x20000000;
inline constexpr u32 kThrowableBreaks = 0x1A000000, kThrowableBreaksReturned = 0x1C000000;
inline constexpr u32 kThrowableSprite = 0x3D48000E;
inline constexpr u32 kThrowableGrey = 0x2C808080, kThrowableLit = 0x2CFFFFFF;
inline constexpr i32 kSoundThrowableHit = 179, kSoundThrowableSinks = 258;
inline constexpr u8 kThrowableSinkStage = 0x0B;
inline constexpr u8 kFxThrowableSplash = 0x19;  // of stage 0x0B's effect table

namespace stg {

// The overlay's first frame table (six 4-byte entries: byte 0 u, byte 2 v);
// the second follows it, then the state table of five routines.
struct Throwable {
  Ps1Address frames;
  constexpr Ps1Address frames_b() const { return frames + 0x18; }
  constexpr Ps1Address states() const { return frames + 0x30; }
};

i32 Stg_throwable_run(Ps1Address record, const Throwable& k);
i32 Stg_throwable_launch(Ps1Address record, const Throwable& k);
i32 Stg_throwable_fly(Ps1Address record, const Throwable& k);
i32 Stg_throwable_break(Ps1Address record, const Throwable& k);
i32 Stg_step_launched_object_blink_out(Ps1Address record, const Throwable& k);
i32 Stg_throwable_draw_still(Ps1Address record, const Throwable& k);
// 1 when the object came to rest on the ground this frame.
i32 Stg_throwable_hit_bounce(Ps1Address record);
i32 Stg_throwable_set_break_fx(Ps1Address record, i32 slot);

}  // namespace stg
