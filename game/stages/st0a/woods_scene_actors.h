// Stage overlay 0x0A: the woods scene actors' record fields and the stage
// data their routines read.
#pragma once
#include "game/core/gamecode.h"

namespace st0a {

// SceneWork byte by which the walkers and the answering actor take turns.
inline constexpr u32 kSceneHandOff = 0x07;

// Walkers (class 0x20): counter and shadow flag.
inline constexpr u32 kWalkerBlock = 0x348;
// Rising object (class 0x20): forward and upward speeds.
inline constexpr u32 kRisingForward = 0x44, kRisingUp = 0x46;
// Turning object (class 0x40): frames of its slide.
inline constexpr u32 kTurningCount = 0x500;
// Timed actors (class 0x40): the expression cursor, its sprite-row table and
// the six points the table follows.
inline constexpr u32 kTimedCursor = 0x480, kCursorRowTable = 20, kCursorPoints = 24;

inline constexpr Ps1Address kWoodsWalkerSubtypes = 0x80115938, kFirstWalkerModes = 0x80115948,
                            kSecondWalkerModes = 0x80115960, kTimedActorSubtypes = 0x801162B0;
// Expression rows (pairs of scripts) of subtype 0 and of the others.
inline constexpr Ps1Address kExpressionsA0 = 0x80116334, kExpressionsB0 = 0x80116360;
inline constexpr Ps1Address kExpressionsA1 = 0x8011638C, kExpressionsB1 = 0x80116398;
inline constexpr Ps1Address kReplyPointOffsets = 0x801163A4;  // six rows of i16 x, y, z and a pad
inline constexpr Ps1Address kScaledPropScale = 0x80100304;    // GteVectorLong

}  // namespace st0a
