// Stage overlay 0x0E, the ruin gate: the stage words its area, scene, nests,
// props and zone prompts share.
#pragma once
#include "game/core/gamecode.h"

namespace st0e {

// The block that bursts sets this flag; the scene actor falls once it is set.
inline constexpr u32 kFlagBlockBurst = 0x60C;
// The switches' flags by subtype 1, 2 and the others; all three open the gate.
inline constexpr u32 kFlagSwitch1 = 0x604, kFlagSwitch2 = 0x606, kFlagSwitchOther = 0x605;

// The creatures the nests release: class-0x20 kind 0x3E, at most 8 alive
// (their count is an i16 of the overlay's data).
inline constexpr u8 kCreatureKind = 0x3E;
inline constexpr Ps1Address kLiveCreatures = 0x80110504;
inline constexpr i16 kMostCreatures = 8;

}  // namespace st0e
