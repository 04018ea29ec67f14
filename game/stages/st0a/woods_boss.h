// Stage overlay 0x0A: the woods boss's record fields that its henchman, the
// arena flow and the tests read.
#pragma once
#include "game/core/gamecode.h"

namespace st0a {

// BigActorRecord offsets of the woods boss.
inline constexpr u32 kWoodsBossSignals = 0x0F;  // bit 1 the henchman has finished, bit 2 it dropped its bomb
inline constexpr u32 kWoodsBossCircleStep = 0x64, kWoodsBossFacing = 0x66, kWoodsBossLife = 0x6E;
inline constexpr u32 kWoodsBossFlags = 0x440, kWoodsBossTimer = 0x444, kWoodsBossBlasts = 0x446;
inline constexpr u32 kWoodsBossBodyHit = 0x454, kWoodsBossCoolDown = 0x480, kWoodsBossUpperYaw = 0x482;
inline constexpr u32 kWoodsBossSavedYaw = 0x484, kWoodsBossArmour = 0x486;
inline constexpr u32 kWoodsBossHands[2] = {0x4C0, 0x4C4};  // hand 3, hand 8
inline constexpr u32 kWoodsBossArmourHits = 0x4D0;         // 16 bytes a part
inline constexpr u32 kWoodsBossSmoke[2] = {0x528, 0x52C};
inline constexpr u32 kWoodsBossMessages = 0x532, kWoodsBossMaxArmour = 0x534, kWoodsBossReported = 0x538;

// State flags.
inline constexpr u16 kWoodsBossDone = 0x0001, kWoodsBossBodyVolume = 0x0002, kWoodsBossBodyHits = 0x0004,
                     kWoodsBossStuns = 0x0008, kWoodsBossArm8 = 0x0020, kWoodsBossArm3 = 0x0040,
                     kWoodsBossTurned = 0x0080, kWoodsBossWasHit = 0x0100, kWoodsBossGone = 0x0200,
                     kWoodsBossFixedHit = 0x0400, kWoodsBossArmourVolumes = 0x0800, kWoodsBossArmourHitsOn = 0x1000,
                     kWoodsBossArmourHeld = 0x2000, kWoodsBossBreakHit = 0x4000, kWoodsBossJustBroken = 0x8000;

}  // namespace st0a
