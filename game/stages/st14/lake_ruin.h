// Stage overlay 0x14, the lake ruin: the boss, its arena rows and scenes, the
// examinable object and the zone watcher; the stage words they share.
#pragma once
#include "game/core/gamecode.h"

namespace st14 {

// The boss: class-0x40 kind 23 in slot 0.
inline constexpr u8 kBossKind = 23;
// Its stage data: mode and state tables, the distance bands, each volume's
// joint and size, the probe descriptor.
inline constexpr Ps1Address kBossModes = 0x80115DB0, kBossStates = 0x80115DC8, kBossBands = 0x80115DE4,
                            kBossVolumeJoints = 0x80115DFC, kBossVolumeSizes = 0x80115E04,
                            kBossProbe = 0x80115DBC;
// BigActorRecord words of the boss.
inline constexpr u32 kBossStun = 0xB2, kBossContact = 0x4E0, kBossHome = 0x4E4, kBossVolumePoints = 0x4EC,
                     kBossVolumeHits = 0x51C, kBossAttacks = 0x54C, kBossHomeDistance = 0x564,
                     kBossChargeTimer = 0x568, kBossSpinTimer = 0x56A, kBossBand = 0x56C, kBossHitResult = 0x56E,
                     kBossCoreClosed = 0x570, kBossMessageGiven = 0x572;
inline constexpr u32 kBossVolumes = 6;
// Story flag of the beaten boss.
inline constexpr u32 kFlagBossBeaten = 80;

// The boss in the class-0x40 pool, or 0 (its take found the pool full, or it
// is gone).
Ps1Address lake_boss();

}  // namespace st14
