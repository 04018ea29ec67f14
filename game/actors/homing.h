// The player's homing shot: a class-0x10 record that flies along a unit
// direction and, while it holds a marker slot, steers toward the sphere the
// slot follows with a turn limit that shrinks with its age. Also the two
// effect starters of the player's actions.
#pragma once
#include "game/actors/records.h"

// Fields of the homing shot beyond the object layout.
struct HomingShot {
  QOR_OBJECT_HEADER_FIELDS
  QOR_OBJECT_MOTION_FIELDS
  /* 0x80 */ u8 pad_80[8];
  /* 0x88 */ u32 draw_word;
  /* 0x8C */ u32 draw_colour;
  /* 0x90 */ i16 draw_pos[3];
  /* 0x96 */ u16 draw_flags;
  /* 0x98 */ u16 radius;
  /* 0x9A */ i16 draw_angle;
  /* 0x9C */ u8 pad_9c[8];
  /* 0xA4 */ i16 dir[4];     // unit vector, 4096 = 1
  /* 0xAC */ u8 pad_ac[0x10];
  /* 0xBC */ i16 target[4];  // written by the sphere queue each frame; 0 when the target did not register
  /* 0xC4 */ u8 hit_word[16];
  /* 0xD4 */ u8 pad_d4[0x38];
};
QOR_CHECK_OBJECT_MOTION(HomingShot);
QOR_AT(HomingShot, draw_word, 0x88);
QOR_AT(HomingShot, draw_pos, 0x90);
QOR_AT(HomingShot, draw_flags, 0x96);
QOR_AT(HomingShot, radius, 0x98);
QOR_AT(HomingShot, draw_angle, 0x9A);
QOR_AT(HomingShot, dir, 0xA4);
QOR_AT(HomingShot, target, 0xBC);
QOR_AT(HomingShot, hit_word, 0xC4);
QOR_SIZE(HomingShot, 268);

// Subtype bit: the shot holds the marker slot in spawn byte 1 and homes.
inline constexpr u8 kHomingHoming = 0x80;

// Routines by the shot's mode byte (disc data).
inline constexpr Ps1Address kHomingModeTableAddr = 0x8008A0D8;
inline constexpr Ps1Address kHomingCollisionVecAddr = 0x80097DA0;
// By the player's arm-weapon hit level (signed byte +0x4FC): u32 draw words,
// u8 sphere radii; by its range level (+0x4FE): u8 speeds, in sixteenths.
inline constexpr Ps1Address kHomingDrawWordTableAddr = 0x80097DAC;
inline constexpr Ps1Address kHomingRadiusTableAddr = 0x80097DCC;
inline constexpr Ps1Address kHomingSpeedTableAddr = 0x80097DD4;
inline constexpr u32 kPlayerArmHitLevel = 0x4FC;   // offsets in the player record
inline constexpr u32 kPlayerArmRangeLevel = 0x4FE;
// Console stack locals of the flight.
inline constexpr Ps1Address kLocalHomingWork = kGameLocalsAddr + 0x200;  // 8 bytes

void Projectile_dispatch_homing(Ps1Address shot);
// The mode table calls every entry with the shot.
void Projectile_homing_setup_nop(Ps1Address shot);
void Projectile_init_homing(Ps1Address shot);
void Projectile_step_homing(Ps1Address shot);
void Projectile_queue_homing_contact(Ps1Address shot);
// The end effect slot, or 0 when none is free.
Ps1Address Projectile_spawn_homing_end_effect(Ps1Address shot, i32 end_kind);

void Actor_init_effect_80(Ps1Address record, Ps1Address slot);
void Actor_init_effect_83(Ps1Address record, Ps1Address slot, i32 which);
