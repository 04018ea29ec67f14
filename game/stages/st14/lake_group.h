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

// The walk along the bank: its speed, the banks' far edges and the run-up
// points from which it jumps into the channel.
inline constexpr i32 kWalkSpeed = 512, kWestEdge = -2560, kEastEdge = 1536, kWestRunUp = -2047, kEastRunUp = 1024;

// The splash (effect slot, kind 23: subtype 0 a column, 1 a ring). Its
// growth and height words sit where the slot's matrix translation would.
inline constexpr u32 kSplashState = 0x09, kSplashFade = 0x0A, kSplashTimer = 0x0B, kSplashVariant = 0x0C;
inline constexpr u32 kSplashMatrix = 0x18, kSplashGrow = 0x2C, kSplashGrowStep = 0x2E, kSplashSize = 0x30;
inline constexpr u32 kSplashRise = 0x32, kSplashRiseStep = 0x34, kSplashHeight = 0x36, kSplashPos = 0x38;
inline constexpr u32 kSplashColour = 0x40;
// Stage data: the growth, growth step, rise and rise step (i16 by subtype)
// and the rings' fade timers (bytes by subtype).
inline constexpr Ps1Address kSplashGrowth = 0x801159F4, kSplashGrowthStep = 0x80115A0C;
inline constexpr Ps1Address kSplashRiseSpeed = 0x80115A24, kSplashRiseAccel = 0x80115A3C, kSplashTimers = 0x80115A54;
inline constexpr u16 kSplashRingWord = 0x0117;  // kind 23, subtype 1
inline constexpr u32 kWaterFxColour = 0x02808080, kWaterFxGrey = 0x02000000;

// The wave (class 0x60, kind 40): its age, direction, matrix, drawn
// position, colour and the near-object result words.
inline constexpr u32 kWaveAge = 0x0F, kWaveTilt = 0x64, kWaveYaw = 0x66, kWaveMatrix = 0x8C, kWaveDrawPos = 0xAC;
inline constexpr u32 kWaveColour = 0xB4, kWaveResult = 0xBC;
inline constexpr Ps1Address kWaveProbeRow = 0x80115ECC;
inline constexpr u8 kWaveLastAge = 63, kWaveHitAges = 60, kWaveFadeAge = 48;

// The direction probe's window and result, handed on by address.
inline constexpr Ps1Address kLocalGroupWindow = kGameLocalsAddr + 0xD80;  // 6 bytes: three i16
inline constexpr Ps1Address kLocalGroupWay = kGameLocalsAddr + 0xD88;     // 12 bytes: the turned offset
// The point beside a creature whose ground the bank test reads.
inline constexpr Ps1Address kLocalGroupSide = kGameLocalsAddr + 0xD98;  // 8 bytes: three i16

}  // namespace st14
