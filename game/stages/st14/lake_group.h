// Stage overlay 0x14, the lake ruin: the creatures of the channel's two banks
// (class 0x20), their splashes at the shore lines and the waves they fire.
#pragma once
#include "game/stages/st14/st14.h"

namespace st14 {

// The channel between the banks, the banks' and the water's heights.
inline constexpr i32 kChannelWest = -1280, kChannelEast = 256, kChannelMiddle = -512;
inline constexpr i32 kBankY = -512, kWaterY = -1;

// The creature's words past the actor head.
inline constexpr u32 kGroupFlags = 0x32C, kGroupRand = 0x32E, kGroupTimer = 0x330, kGroupTimerStart = 0x332;
inline constexpr u32 kGroupAttack = 0x334, kGroupStun = 0x336, kGroupVolume = 0x338, kGroupHit = 0x340;
inline constexpr u32 kGroupProbe = 0x350, kGroupYawFrom = 0x360, kGroupYawTo = 0x362, kGroupDrift = 0x364;
inline constexpr u32 kGroupAttacks = 0x366, kGroupFrom = 0x368, kGroupTo = 0x370;
inline constexpr u32 kGroupLifeBefore = 0xB2, kGroupLifeMax = 0xB0;
inline constexpr u32 kJoint0 = 0x180, kJoint1 = 0x188, kJoint7 = 0x1B8, kJoint8 = 0x1C0;

// State flags (+0x32C).
inline constexpr u16 kGroupEnded = 0x01, kGroupTakesHits = 0x02, kGroupKeepsStun = 0x04, kGroupVolumeOn = 0x08,
                     kGroupClipRuns = 0x10, kGroupInSight = 0x20, kGroupSeen = 0x80, kGroupInCone = 0x100,
                     kGroupKnocked = 0x200;

// Stage data: the mode and state tables, the collision probe descriptor.
inline constexpr Ps1Address kGroupModes = 0x80115C1C, kGroupStates = 0x80115C2C, kGroupProbeRow = 0x80115C4C;

// The effects the creatures raise: the splash column and ring (a stage effect
// kind) and the wave (a class-0x60 kind).
inline constexpr u8 kSplashKind = 23, kWaveKind = 40;
inline constexpr i32 kSoundGroupHit = 160, kSoundLeap = 404, kSoundWave = 403;
inline constexpr i32 kSoundSplashEven = 402, kSoundSplashOdd = 405;

// The direction probe's window and result, handed on by address.
inline constexpr Ps1Address kLocalGroupWindow = kGameLocalsAddr + 0xD80;  // 6 bytes: three i16
inline constexpr Ps1Address kLocalGroupWay = kGameLocalsAddr + 0xD88;     // 12 bytes: the turned offset
// The point beside a creature whose ground the bank test reads.
inline constexpr Ps1Address kLocalGroupSide = kGameLocalsAddr + 0xD98;  // 8 bytes: three i16

}  // namespace st14
