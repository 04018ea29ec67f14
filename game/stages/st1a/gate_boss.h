// Stage overlay 0x1A: the main-gate boss (class 0x40, kind 0x16): its stage
// data, its fields and the overlay routines its body and attacks share.
#pragma once
#include "game/core/gamecode.h"

namespace st1a {

// The boss's overlay data.
inline constexpr Ps1Address kBossModes = 0x80132EE4;
inline constexpr Ps1Address kBossStates = 0x80132EF0;
inline constexpr Ps1Address kBossSpheresA = 0x80132F90;  // 8 x BossSphere
inline constexpr Ps1Address kBossSpheresB = 0x80132FD0;  // 10 x BossSphere
inline constexpr Ps1Address kBossSphereValues = 0x80133020;  // 16 x u32
inline constexpr u32 kBossSpheresACount = 8, kBossSpheresBCount = 10;
// Height steps by keyframe index (s8), one run per attack's wind-up clip.
inline constexpr Ps1Address kBossChargeHeights = 0x80132F10;
inline constexpr Ps1Address kBossLeapHeights = 0x80132F20;
inline constexpr Ps1Address kBossVolleyHeights = 0x80132F3C;
inline constexpr Ps1Address kBossQuakeHeights = 0x80132F58;
// The boot executable's 64-entry ring (i16 x and z offsets by a 6-bit angle).
inline constexpr Ps1Address kRingX = 0x800BBCF8;
inline constexpr Ps1Address kRingZ = 0x800BAEB0;

// The kind-0x13 actors' word table: routines by subtype, mode and sub-cue, and
// the entries of their duration scripts.
inline constexpr Ps1Address kKind13Routines = 0x80132AEC;

// One hit sphere of the boss: an offset in its joint's frame.
struct BossSphere {
  /* 0x00 */ i16 offset[3];
  /* 0x06 */ u8 radius;
  /* 0x07 */ u8 joint;
};
QOR_AT(BossSphere, radius, 0x06);
QOR_AT(BossSphere, joint, 0x07);
QOR_SIZE(BossSphere, 8);

inline constexpr u8 kBossKind = 0x16;
inline constexpr i16 kBossStandY = -51;
inline constexpr i32 kArenaCentreZ = 1024;

// The boss's fields (BigActorRecord).
inline constexpr u32 kBossBurstCount = 0x0C, kBossLife = 0x6E, kBossMaxLife = 0xB0, kBossLifeBefore = 0xB2,
                     kBossTint = 0x15E, kBossTarget = 0x440, kBossHits = 0x448, kBossClipRequest = 0x4D8,
                     kBossClip = 0x4DA, kBossClipFrame = 0x4DB, kBossVolumeSet = 0x4DC, kBossPhase = 0x4DE,
                     kBossChosen = 0x4E0, kBossLeaps = 0x4E4, kBossTakeOff = 0x4E8, kBossToCentre = 0x4F0,
                     kBossFlight = 0x500, kBossLeapYaw = 0x504, kBossRun = 0x508, kBossChargeUp = 0x50C,
                     kBossGlow = 0x510, kBossReleased = 0x518, kBossVoices = 0x51C, kBossHard = 0x520;
inline constexpr u32 kBossHitSlots = kBossSpheresACount + kBossSpheresBCount;
inline constexpr u32 kStoryFlagBossDown = 0x6C;

// The fixed words of the player the boss reads.
inline constexpr Ps1Address kPlayerPosAddr = 0x800B51C4;
inline constexpr Ps1Address kPlayerLifeAddr = 0x800B521E;
inline constexpr Ps1Address kPlayerAimPointAddr = 0x800B5558;

// Overlay routines the body and the attacks call directly.
i32 Stg_boss_apply_hit_damage(Ps1Address record);
i32 MainGate_queue_kind_16_joint_near_objects(Ps1Address record);
i32 St1a_pos_in_octagon_inner(Ps1Address point);
i32 St1a_pos_in_octagon_outer(Ps1Address point);
Ps1Address MainGate_spawn_kind_16_hud_actor();

}  // namespace st1a
