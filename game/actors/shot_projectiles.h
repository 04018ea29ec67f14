// The plain projectile weapons: the aimed shot with its spread (weapon 2),
// the shot that starts at rest and accelerates (weapon 3) and the fan of
// lobbed shots (weapon 6). Each runs in its own shot overlay.
#pragma once
#include "game/actors/shots.h"

// Overlay data, read from the disc with each overlay: the ShotModeTable of
// the entry, the probe record and the ShotLevelTables.
inline constexpr Ps1Address kShl02ModeTable = 0x800D9014;
inline constexpr Ps1Address kShl02Probe = 0x800D9008;
inline constexpr Ps1Address kShl03ModeTable = 0x800D8E34;
inline constexpr Ps1Address kShl03Probe = 0x800D8E18;
inline constexpr Ps1Address kShl03RadiusByHitLevel = 0x800D8E24;  // u8
inline constexpr Ps1Address kShl03ImpactByHitLevel = 0x800D8E2C;  // u8, impact size
inline constexpr Ps1Address kShl06ModeTable = 0x800D90CC;
inline constexpr Ps1Address kShl06Probe = 0x800D9090;
inline constexpr Ps1Address kShl06CellFrames = 0x800D909C;  // u32 pairs, frames 0-5

inline constexpr i32 kSoundShl02Fire = 288, kSoundShl03Fire = 290, kSoundShl06Fire = 298;
inline constexpr i32 kShl03Accelerations = 15;
inline constexpr i32 kShl06Lifetime = 90;

namespace shl_02 {
i32 Shl_initialize_aimed_shot(Ps1Address shot);
i32 Shl_update_aimed_shot(Ps1Address shot);
i32 Stg_near_obj_register(Ps1Address shot);
i32 Stg_shot_fx_spawn(Ps1Address shot, i32 n);
}  // namespace shl_02

namespace shl_03 {
i32 Shl03_initialize_shot(Ps1Address shot);
i32 Shl03_update_shot(Ps1Address shot);
Ps1Address Shl03_spawn_impact(Ps1Address shot);
Ps1Address Shl_spawn_trail_effect(Ps1Address shot);
void Shl03_register_collision(Ps1Address shot);
}  // namespace shl_03

namespace shl_06 {
i32 Shl06_initialize_spread_shots(Ps1Address shot);
i32 Shl06_update_shot(Ps1Address shot);
Ps1Address Shl06_spawn_impact(Ps1Address shot);
void Shl06_shot_launch_nop();
Ps1Address Shl_spawn_trail_effect(Ps1Address shot);
void Shl06_register_collision(Ps1Address shot);
void Shl06_copy_shot(Ps1Address source, Ps1Address target);
void Shl06_launch_shot(Ps1Address shot, i32 pitch, i32 yaw);
}  // namespace shl_06
