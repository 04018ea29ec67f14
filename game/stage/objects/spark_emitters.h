// Spark emitters: a class-0x60 object that releases 24 wandering sparks, one
// a frame, from a point of its owner towards where the player stood; each
// spark (an effect slot) wavers forwards, bobs, grows, cycles its cells,
// hurts what it meets and ends on the map, on a hit or after its life, then
// tells its emitter, which frees itself once no spark of its own is left.
#pragma once
#include "game/actors/records.h"
#include "game/core/gamecode.h"
#include "game/stage/framework/binding.h"

inline constexpr u8 kWanderSparkKind = 0x13;  // stage effect kind
inline constexpr u8 kEmitterSparks = 24;
inline constexpr i16 kWanderSparkLife = 36;
inline constexpr u32 kWanderSparkCells = 7;
inline constexpr u32 kSparkStopHit = 0x02000000;  // hit word bit that ends a spark
inline constexpr Ps1Address kEmitterOwnerPoint = 0x188;  // the owner's joint point

// The emitter's own fields in its 268-byte record.
inline constexpr u32 kEmitterLive = 0x0C, kEmitterSerial = 0x0D, kEmitterToEmit = 0x0E, kEmitterOwner = 0x0F;
inline constexpr u32 kEmitterDrawPos = 0x90, kEmitterHeading = 0xCC;

struct WanderSpark {
  QOR_OBJECT_HEADER_FIELDS  // spawn[0]: the emitter's id, spawn[1]: the serial
  /* 0x14 */ BillboardSprite sprite;  // colour, position, cell and half size as drawn
  /* 0x28 */ i32 heading;             // the emitter's
  /* 0x2C */ i16 bob;                 // phase, 4096 to a turn
  /* 0x2E */ i16 life;
  /* 0x30 */ u32 hit;
  /* 0x34 */ u32 hit_link;            // the near-object entry's word after the hit word
  /* 0x38 */ i16 base[3];             // where it was spawned; y is its base height
  /* 0x3E */ u8 pad_3e[2];
  /* 0x40 */ u8 brightness;
  /* 0x41 */ u8 cell;                 // index into the cell table, 0-6
  /* 0x42 */ u16 waver;
  /* 0x44 */ u8 pad_44[4];
};
QOR_AT(WanderSpark, sprite, 0x14);
QOR_AT(WanderSpark, heading, 0x28);
QOR_AT(WanderSpark, bob, 0x2C);
QOR_AT(WanderSpark, life, 0x2E);
QOR_AT(WanderSpark, hit, 0x30);
QOR_AT(WanderSpark, base, 0x38);
QOR_AT(WanderSpark, brightness, 0x40);
QOR_AT(WanderSpark, cell, 0x41);
QOR_AT(WanderSpark, waver, 0x42);
QOR_SIZE(WanderSpark, 72);

namespace stg {

// An overlay's constant data: the 7 (u, v) cell pairs, the probe vector of
// the map tests, and the console address of its spark emitters' kind routine
// (how a spark knows its emitter's record still is one).
struct SparkEmitter {
  Ps1Address cells;
  Ps1Address probe;
  Ps1Address emitter_routine;
};

i32 Stg_spark_emitter_init(Ps1Address emitter);
i32 Stg_spark_emitter_spawn_step(Ps1Address emitter);
i32 Stg_spark_emitter_release_when_idle(Ps1Address emitter);
i32 Stg_spark_wander_step(Ps1Address spark, const SparkEmitter& k);
i32 Stg_spark_release_from_emitter(Ps1Address spark, const SparkEmitter& k);

}  // namespace stg
