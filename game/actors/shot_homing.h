// The homing shot of shot overlay 08 (weapon 8), which steers toward the
// target the screen pick marked for it and draws a line trail, and the pickup
// attraction of shot overlay 07 (weapon 7), which pulls the pickups lying
// near the player toward him while its button is held.
#pragma once
#include "game/core/gamecode.h"

// Overlay 08 data.
inline constexpr Ps1Address kHomingShotModeTable = 0x800D90E8;
inline constexpr Ps1Address kHomingShotProbe = 0x800D90CC;
inline constexpr Ps1Address kHomingShotSpeeds = 0x800D90D8;       // u16 by range level: units a frame
inline constexpr Ps1Address kHomingShotImpactSizes = 0x800D90F0;  // u8 by hit level
inline constexpr Ps1Address kHomingShotTrailColours = 0x800D90F8; // u32 x 5, newest first
inline constexpr i32 kHomingShotSound = 301;
inline constexpr i32 kHomingShotWeapon = 8;
inline constexpr i32 kHomingShotRadius = 48;
// Beyond this on any axis the way to the target is quartered before it is
// normalised, so its squares stay in range.
inline constexpr i32 kHomingShotFar = 26750;

// Homing shot fields past the shot layout: the trail points (i16 x, y, z and
// a spare), newest first. The direction of flight (unit 4096) is in +0x44.
inline constexpr u32 kHomingShotTrail = 0xD4;
inline constexpr u32 kHomingShotTrailPoints = 4;

// Overlay 07 data.
inline constexpr Ps1Address kAttractionModeTable = 0x800D8C28;
inline constexpr Ps1Address kAttractionPullSteps = 0x800D8C30;  // i16 by special level; 0 or less: at once
inline constexpr i32 kAttractionStartSound = 299, kAttractionEndSound = 300;
inline constexpr i32 kAttractionWeapon = 7;
// Pickups: effect slots of this kind; their collision rows (boot data) are
// named by the slot's step byte.
inline constexpr u8 kPickupKind = 0x87;
inline constexpr Ps1Address kEffectCollisionRows = 0x8008A310;  // 12 bytes a row
inline constexpr i32 kAttractionDropHeight = 140;

namespace shl_08 {
i32 Shl08_initialize_homing_shot(Ps1Address shot);
i32 Shl08_update_homing_shot(Ps1Address shot);
void Shl08_register_collision(Ps1Address shot);
// The impact effect slot, or 0 when none is free.
Ps1Address Shl08_spawn_impact(Ps1Address shot);
void Shl08_draw_trail(Ps1Address shot);
}  // namespace shl_08

namespace shl_07 {
i32 Shl07_initialize_attraction(Ps1Address record);
i32 Shl07_attract_effects(Ps1Address record);
void func_800D8C20();
}  // namespace shl_07
