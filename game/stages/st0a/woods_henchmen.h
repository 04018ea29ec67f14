// Stage overlay 0x0A: the woods boss's henchman and homing bombs, the record
// fields and stage data their routines and tests share.
#pragma once
#include "game/core/gamecode.h"

namespace st0a {

// Henchman (class 0x20) fields.
inline constexpr u32 kHenchFlags = 0x328, kHenchRand = 0x32A, kHenchTimer = 0x32C, kHenchWalked = 0x32E;
inline constexpr u32 kHenchStun = 0x332, kHenchVolume = 0x334, kHenchHit = 0x33C, kHenchSight = 0x34C;
inline constexpr u32 kHenchHome = 0x35C, kHenchBomb = 0x364, kHenchBoss = 0x368;
inline constexpr u32 kHenchKnocked = 0x110;
// Its state flags.
inline constexpr u16 kHenchDone = 0x01, kHenchVolumeOn = 0x02, kHenchHits = 0x04, kHenchStuns = 0x08,
                     kHenchSeesPlayer = 0x10, kHenchCarrying = 0x20;

inline constexpr Ps1Address kHenchModes = 0x80115970, kHenchStates = 0x8011597C, kHenchProbe = 0x80115988;
inline constexpr Ps1Address kHomingModes = 0x801164EC, kHomingProbe = 0x801164E0;

// Homing bomb (class 0x60) fields.
inline constexpr u32 kHomingFrame = 0x0A, kHomingTimer = 0x0B, kHomingNear = 0x0C;
inline constexpr u32 kHomingVel = 0x44, kHomingAccel = 0x4C, kHomingHitResult = 0x7C, kHomingMatrix = 0x8C;
inline constexpr u32 kHomingPosCopy = 0xAC, kHomingColour = 0xB4, kHomingNearResult = 0xC4, kHomingModels = 0xCC;

// The player's aim point, where the bombs fly.
inline constexpr Ps1Address kPlayerAimPoint = 0x800B5558;

}  // namespace st0a
