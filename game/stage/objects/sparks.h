// Two spark effects of the ruin and final-dungeon overlays on the effect slot:
// the spark streaks (four sparks streaming in on an owner object from random
// directions round a sphere, each a shaded line that adds its light) and the
// start of the wandering spark, a glowing sprite that drifts round its spawn
// point and hurts what it touches (its drift step, Stg_spark_wander_step,
// follows in the overlay's state table).
#pragma once
#include "game/actors/records.h"
#include "game/core/gamecode.h"
#include "game/stage/framework/binding.h"

// One spark of a streak slot.
struct Spark {
  /* 0x00 */ u8 yaw_step;    // 0-31, 128 a step
  /* 0x01 */ u8 pitch_step;  // 0-15 from straight down, 256 a step
  /* 0x02 */ u8 delay;       // frames before it starts
  /* 0x03 */ u8 length;      // of the streak
  /* 0x04 */ u8 speed;       // distance lost a frame
  /* 0x05 */ u8 pad_05;
  /* 0x06 */ i16 distance;   // of the inner end from the owner
};
QOR_AT(Spark, pitch_step, 0x01);
QOR_AT(Spark, delay, 0x02);
QOR_AT(Spark, length, 0x03);
QOR_AT(Spark, speed, 0x04);
QOR_AT(Spark, distance, 0x06);
QOR_SIZE(Spark, 8);

inline constexpr u32 kSparksPerSlot = 4;

// The streak slot: the subtype picks its SparkRow, spawn byte 0 (signed)
// names the owner, whose i16 position at +0x38 the sparks close in on.
struct SparkStreakSlot {
  QOR_OBJECT_HEADER_FIELDS
  /* 0x14 */ u8 pad_14[0x14];
  /* 0x28 */ Spark sparks[kSparksPerSlot];
};
QOR_AT(SparkStreakSlot, sparks, 0x28);
QOR_SIZE(SparkStreakSlot, 72);

// The owner's position the sparks converge on (an effect slot or a prop
// keeps its position there).
inline constexpr u32 kSparkOwnerPos = 0x38;

// A streak's row of overlay data, by the slot's subtype.
struct SparkRow {
  /* 0x00 */ u8 base_length;
  /* 0x01 */ u8 pad_01;
  /* 0x02 */ u16 speed;  // its low byte is used
  /* 0x04 */ u16 base_distance;
  /* 0x06 */ u8 pad_06[2];
};
QOR_AT(SparkRow, speed, 0x02);
QOR_AT(SparkRow, base_distance, 0x04);
QOR_SIZE(SparkRow, 8);

// A streak's line: bright at its inner end, fading to black outward, added
// to what is drawn.
inline constexpr u32 kSparkLineCommand = 0x52000000;
inline constexpr u32 kSparkLineOuterColour = 0x010101;
inline constexpr u32 kSparkLineDrawMode = 0xE1000020;  // blending mode 1: add
inline constexpr i32 kSparkFullBright = 16;            // at distance 24 or more
inline constexpr i32 kSparkArrived = 7;                // reseeded at this distance or less
inline constexpr u8 kSparkSteadySpeed = 2;             // the speed that never drops

// The wandering spark after its start: the sprite layout from +0x14 and the
// drift step's words.
struct WanderingSparkSlot {
  QOR_OBJECT_HEADER_FIELDS  // spawn[1]: the serial its waver starts from
  /* 0x14 */ BillboardSprite sprite;
  /* 0x28 */ i32 heading;
  /* 0x2C */ i16 drift_angle;
  /* 0x2E */ i16 frames_left;
  /* 0x30 */ u32 hit_word;
  /* 0x34 */ u32 link_word;
  /* 0x38 */ i16 centre[3];  // the spawn point the spark drifts round
  /* 0x3E */ u8 pad_3e[2];
  /* 0x40 */ u8 brightness;
  /* 0x41 */ u8 cell;  // texel pair index
  /* 0x42 */ i16 waver;
  /* 0x44 */ u8 pad_44[4];
};
QOR_AT(WanderingSparkSlot, sprite, 0x14);
QOR_AT(WanderingSparkSlot, heading, 0x28);
QOR_AT(WanderingSparkSlot, drift_angle, 0x2C);
QOR_AT(WanderingSparkSlot, frames_left, 0x2E);
QOR_AT(WanderingSparkSlot, hit_word, 0x30);
QOR_AT(WanderingSparkSlot, centre, 0x38);
QOR_AT(WanderingSparkSlot, brightness, 0x40);
QOR_AT(WanderingSparkSlot, cell, 0x41);
QOR_AT(WanderingSparkSlot, waver, 0x42);
QOR_SIZE(WanderingSparkSlot, 72);

inline constexpr u32 kWanderingSparkTexture = 0x3D08002E;  // CLUT 0x3D08, adding page 0x2E
inline constexpr u32 kWanderingSparkValue = 0x68000010;
inline constexpr i16 kWanderingSparkFrames = 36;
inline constexpr i16 kWanderingSparkHalf = 32;

namespace stg {

// An overlay's SparkRow table (room for 2 rows) and the row of its own line
// routine, which the update calls directly.
struct SparkStreaks {
  Ps1Address rows;
  void (*line)(i32 inner_xy, i32 inner_z, i32 outer_xy, i32 outer_z, i32 brightness);
};

// An overlay's wandering-spark texel pairs (u, v).
struct WanderingSpark {
  Ps1Address cells;
};

i32 Stg_fx_sparks_init(Ps1Address slot, const SparkStreaks& k);
i32 Stg_fx_sparks_update(Ps1Address slot, const SparkStreaks& k);
// The points came as two 64-bit values (x in bits 0-15, y in 16-31, z in
// 32-47), each in a register pair, and the brightness byte after them.
void Stg_fx_spark_line(i32 inner_xy, i32 inner_z, i32 outer_xy, i32 outer_z, i32 brightness);
i32 Stg_fx_spark_init(Ps1Address slot, const WanderingSpark& k);

}  // namespace stg
