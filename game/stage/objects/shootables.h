// Shootable containers: props that weapon hits flash white and wear down;
// at zero hit points they burst, swell and fade over four frames, vanish,
// drop pickups and may set a story flag. Also stage 0x00's scaling prop set-up.
#pragma once
#include "game/actors/records.h"
#include "game/core/gamecode.h"
#include "game/stage/framework/binding.h"

// A shootable container (class 0xE0); spawn byte +0x0C counts the burst frames.
struct ShootableRecord {
  QOR_OBJECT_HEADER_FIELDS
  /* 0x14 */ u32 model;
  /* 0x18 */ i16 matrix[3][3];
  /* 0x2A */ u8 pad_2a[2];
  /* 0x2C */ u16 behaviour;
  /* 0x2E */ u16 random;    // bit 0 picks the drop row
  /* 0x30 */ u32 hit_word;  // damage in the low 24 bits, attacker bits 0x1C000000
  /* 0x34 */ u32 hit_link;
  /* 0x38 */ i16 pos[3];
  /* 0x3E */ u16 flag_source;  // written by the spawner
  /* 0x40 */ u32 colour;
  /* 0x44 */ i16 hit_points;
  /* 0x46 */ i16 story_flag;
  /* 0x48 */ u8 pad_48[8];
};
QOR_AT(ShootableRecord, model, 0x14);
QOR_AT(ShootableRecord, matrix, 0x18);
QOR_AT(ShootableRecord, behaviour, 0x2C);
QOR_AT(ShootableRecord, random, 0x2E);
QOR_AT(ShootableRecord, hit_word, 0x30);
QOR_AT(ShootableRecord, pos, 0x38);
QOR_AT(ShootableRecord, flag_source, 0x3E);
QOR_AT(ShootableRecord, colour, 0x40);
QOR_AT(ShootableRecord, hit_points, 0x44);
QOR_AT(ShootableRecord, story_flag, 0x46);
QOR_SIZE(ShootableRecord, 80);

inline constexpr u16 kShootableTakesHits = 0x02, kShootableHasSphere = 0x04, kShootableResetsColour = 0x08;
inline constexpr u32 kShootableAttackers = 0x1C000000;
inline constexpr u32 kShootableGrey = 0x808080, kShootableFlash = 0xFFFFFF, kShootableBurstColour = 0x2E606060;
inline constexpr i16 kShootableHitPoints = 160, kShootableHitPointsB = 34;
inline constexpr i32 kSoundShootableGlance = 163, kSoundShootableHit = 160, kSoundShootableBursts = 162;
inline constexpr Ps1Address kLocalShootableCentre = kGameLocalsAddr + 0x610;  // 8 bytes: the sphere's centre

namespace stg {

// The overlay's tables: mode and state routines, the sphere's value and
// flag bits by subtype >> 4, and the burst scale vector (three s32).
struct Shootable {
  Ps1Address modes, states, values, sphere_bits, scale;
};
// Stage 0x00's scaling prop: its rows of i16 x, y, z by subtype.
struct ScalingProp {
  Ps1Address positions;
};

i32 Stg_shootable_object_update(Ps1Address record, const Shootable& k);
i32 Stg_shootable_object_init(Ps1Address record, const Shootable& k);
i32 Stg_shootable_object_frame_update(Ps1Address record, const Shootable& k);
i32 Stg_shootable_object_idle(Ps1Address record);
i32 Stg_shootable_object_die(Ps1Address record, const Shootable& k);
i32 Stg_shootable_object_take_hit(Ps1Address record);
i32 Stg_scaling_object_init(Ps1Address record, const ScalingProp& k);

}  // namespace stg
