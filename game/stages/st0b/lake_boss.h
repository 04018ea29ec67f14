// Stage overlay 0x0B: the lake boss's record areas that its tests and its
// encounter read.
#pragma once
#include "game/core/gamecode.h"

namespace st0b {

// One damageable part: its hit-volume point, the result word of that
// volume and its hit points.
struct LakeBossPart {
  /* 0x00 */ i16 point[4];
  /* 0x08 */ u32 hit;
  /* 0x0C */ u8 pad_0c[4];
  /* 0x10 */ i16 hp;
  /* 0x12 */ i16 hp_copy;
};
QOR_AT(LakeBossPart, point, 0x00);
QOR_AT(LakeBossPart, hit, 0x08);
QOR_AT(LakeBossPart, hp, 0x10);
QOR_AT(LakeBossPart, hp_copy, 0x12);
QOR_SIZE(LakeBossPart, 20);

// One handler slot: the selector picks the slot's routine beside its base
// in the handler table (0 its set-up, 1 its step). The turrets keep a
// cool-down, a countdown, the sweep angle and its step; the burst slot its
// shot count, timer and interval; the held-object slot a cool-down in `rate`.
struct LakeBossHandlerSlot {
  /* 0x00 */ u8 selector;
  /* 0x01 */ u8 step;
  /* 0x02 */ u8 cool_down;
  /* 0x03 */ u8 count;
  /* 0x04 */ i16 value;
  /* 0x06 */ i16 rate;
};
QOR_AT(LakeBossHandlerSlot, selector, 0x00);
QOR_AT(LakeBossHandlerSlot, step, 0x01);
QOR_AT(LakeBossHandlerSlot, cool_down, 0x02);
QOR_AT(LakeBossHandlerSlot, count, 0x03);
QOR_AT(LakeBossHandlerSlot, value, 0x04);
QOR_AT(LakeBossHandlerSlot, rate, 0x06);
QOR_SIZE(LakeBossHandlerSlot, 8);

// BigActorRecord offsets of the boss.
inline constexpr u32 kLakeBossFlags = 0x380;  // state flags below
inline constexpr u32 kLakeBossHeld = 0x3E0;   // the boat's address, later the held object's
inline constexpr u32 kLakeBossCompanion = 0x450;
inline constexpr u32 kLakeBossParts[5] = {0x410, 0x390, 0x3A4, 0x3E8, 0x3FC};  // core, limbs, turrets
inline constexpr u32 kLakeBossTurretSlots[2] = {0x424, 0x42C};
inline constexpr u32 kLakeBossBurstSlot = 0x434, kLakeBossHeldSlot = 0x43C;

// State flags.
inline constexpr u16 kLakeBossDone = 0x0001, kLakeBossCoreActive = 0x0002, kLakeBossDamageOn = 0x0040,
                     kLakeBossStuns = 0x0080, kLakeBossPosed = 0x0200, kLakeBossBursts = 0x0400,
                     kLakeBossHolding = 0x0800, kLakeBossCoreWaits = 0x1000, kLakeBossFightStart = 0x2000,
                     kLakeBossJointColours = 0x4000;
// Part p's alive bit (parts 1-4; part 0's is the core-active bit).
inline constexpr u16 lake_boss_alive_bit(u32 part) { return static_cast<u16>(2u << part); }

}  // namespace st0b
