// Stage overlay 0x19: the mechanical boss's field: the walking body with its
// two muzzles and weak point, and the turret it carries on its top joint.
#pragma once
#include "game/core/gamecode.h"

namespace st19 {

// The overlay routine the boss's smoke markers come from: the warmed particle
// emitter of the loaded overlay.
inline constexpr Ps1Address kMarkerMaker = 0x8010E99C;

// Makes a smoke marker at `position` (three i16) through the loaded overlay's
// routine at kMarkerMaker; its effect slot, or 0 when no slot was free (the
// caller keeps its marker word 0 and tries again next frame).
Ps1Address pc_hook_marker_make(Ps1Address position, i32 p1, i32 p2, i32 p3, i32 p4);

// BossWaypointTable: the body's walking network, 11 points {x, z}.
struct BossWaypoint {
  /* 0x00 */ i16 x;
  /* 0x02 */ i16 z;
};
QOR_AT(BossWaypoint, z, 0x02);
QOR_SIZE(BossWaypoint, 4);
// BossWaypointLinks: per point, the next point by the player's quadrant
// (0xFF: no way there).
struct BossWaypointLinks {
  /* 0x00 */ u8 next[4];
};
QOR_SIZE(BossWaypointLinks, 4);
// BurstPointRow: where a death explosion goes: a joint and an offset from it.
struct BurstPointRow {
  /* 0x00 */ u8 joint;
  /* 0x01 */ u8 unk_01;
  /* 0x02 */ i16 d[3];
  /* 0x08 */ u8 unk_08[2];
};
QOR_AT(BurstPointRow, d, 0x02);
QOR_SIZE(BurstPointRow, 10);
// The four arguments of a smoke marker beside its position.
struct MarkerArgs {
  /* 0x00 */ u8 p1;
  /* 0x01 */ u8 p2;
  /* 0x02 */ i16 p3;
  /* 0x04 */ i32 p4;
};
QOR_AT(MarkerArgs, p3, 0x02);
QOR_AT(MarkerArgs, p4, 0x04);
QOR_SIZE(MarkerArgs, 8);

// The body's overlay data.
inline constexpr Ps1Address kBodyProbe = 0x80117ACC;
inline constexpr Ps1Address kBossWaypointTable = 0x80117AD8;
inline constexpr Ps1Address kBossWaypointLinks = 0x80117B04;
inline constexpr Ps1Address kBodyMarkerArgs = 0x80117B30;
inline constexpr Ps1Address kBodyModes = 0x80117B38;
inline constexpr Ps1Address kBodyWeaponStates = 0x80117B48;
inline constexpr Ps1Address kBodyWalkStates = 0x80117B50;
inline constexpr Ps1Address kBodyDeathStates = 0x80117B70;
inline constexpr Ps1Address kBodyBurstRows = 0x80117B84;

// The body's fields (ActorRecord).
inline constexpr u32 kBodyTurretId = 0x0C, kBodySpeed = 0x44, kBodyLife = 0x6E, kBodyHitValue = 0x73,
                     kBodyMarkers = 0x2E8, kBodySmoke = 0x2F0, kBodyScratch = 0x2F4, kBodyCentre = 0x304,
                     kBodyTarget = 0x30C, kBodyWeakHit = 0x314, kBodyMuzzleHit = 0x31C, kBodyArmourHit = 0x32C,
                     kBodySight = 0x334, kBodyDist = 0x344, kBodyMuzzleYaw = 0x350, kBodyMuzzleLife = 0x358,
                     kBodyDropCount = 0x35C, kBodyBurstCount = 0x35E, kBodyRand = 0x360, kBodyFlags = 0x363,
                     kBodyWeaponCount = 0x364, kBodyWeaponState = 0x365, kBodyMuzzle = 0x366,
                     kBodyWaypoint = 0x367, kBodyTurnLimit = 0x368, kBodyTurnTenths = 0x369,
                     kBodyDeathSound = 0x36A;
inline constexpr u8 kBodyFootDown = 0x01, kBodyMoving = 0x02, kBodyActive = 0x04, kBodyFirstWalk = 0x08,
                    kBodyTurnPaused = 0x10;
// The camera's shake amount (0 once a shake has run out).
inline constexpr Ps1Address kCameraShakeAmount = 0x800A395F;
inline constexpr u32 kStoryFlagBossDown = 82;

// The turret's overlay data.
inline constexpr Ps1Address kTurretProbe = 0x801179CC;
inline constexpr Ps1Address kTurretModes = 0x801179D8;
inline constexpr Ps1Address kTurretThrowStates = 0x801179E8;
inline constexpr Ps1Address kTurretVolleyStates = 0x801179F4;
inline constexpr Ps1Address kTurretAliveState = 0x801179FC;
inline constexpr Ps1Address kTurretDeathStates = 0x80117A00;
inline constexpr Ps1Address kTurretVolleyRows = 0x80117A14;  // 6 x {o1, o2, o3, yaw offset}
inline constexpr Ps1Address kTurretRampLimits = 0x80117A44;
inline constexpr Ps1Address kTurretRampFrames = 0x80117A50;
inline constexpr Ps1Address kTurretMarkerArgs = 0x80117A5C;
inline constexpr Ps1Address kTurretBurstRows = 0x80117A64;
// The body's kind, whose KindParamRecord the turret reads too.
inline constexpr u32 kBodyKind = 0x41;

// The turret's fields (ActorRecord).
inline constexpr u32 kTurretArm = 0x0B, kTurretBodyId = 0x0C, kTurretTurnSignal = 0x0D, kTurretFlash = 0x0E,
                     kTurretMarkers = 0x2C8, kTurretCentre = 0x2D0, kTurretGunCentre = 0x2D8,
                     kTurretOwnHit = 0x2E8, kTurretArmHit = 0x2F0, kTurretSight = 0x300, kTurretChild = 0x310,
                     kTurretVector = 0x314, kTurretScratch = 0x324, kTurretArmLife = 0x32C, kTurretPitch = 0x330,
                     kTurretCount = 0x334, kTurretTurnLimit = 0x33C, kTurretVolleyCount = 0x344,
                     kTurretRand = 0x346, kTurretRamp = 0x348, kTurretThrowState = 0x349,
                     kTurretThrowPhase = 0x34A, kTurretVolleyState = 0x34B, kTurretFlags = 0x34D,
                     kTurretLetGo = 0x34E, kTurretShots = 0x34F;
inline constexpr u8 kTurretHolding = 0x01, kTurretVolley = 0x02, kTurretBusy = 0x08;

// The body's turret: the record its +0x0C names when that is a live
// class-0x20 record of kind 0x40, else 0.
Ps1Address body_turret(Ps1Address body);

}  // namespace st19
