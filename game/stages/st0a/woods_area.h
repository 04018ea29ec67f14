// Stage overlay 0x0A: what the woods arena's area rows, watchers and two cut
// scenes share (story flags, the watchers' kind, scene words and the lift).
#pragma once
#include "game/actors/actors.h"
#include "game/core/core.h"

namespace st0a {

// Story flags: the player walked into the arena, the boss is beaten, the
// after-fight fade has ended.
inline constexpr u32 kFlagArenaEntered = 38, kFlagBossBeaten = 1540, kFlagBossSceneOver = 16;
inline constexpr u8 kSceneBoss = 20, kSceneAfter = 21;
// The watchers: class-0xC0 kind 13, subtype 0 (the arena) and 1 (the way back).
inline constexpr u8 kWatcherKind = 13;
inline constexpr u32 kWatcherCounter = 0x1C;
// Where the watchers look: the arena lies below x -2,304, the way out from
// x -1,999 on.
inline constexpr i32 kArenaEdgeX = -2304, kWayOutX = -1999;

// The area rows' spawn lists and lock rows.
inline constexpr Ps1Address kArenaSpawnList = 0x80114EB8, kLockRows = 0x80114EE8;

// SceneWork bytes of the woods scenes (beside the phase and step bytes): their own flags (bit 0 skipped, bit 7
// no skip yet), a counter and the cue step.
inline constexpr u32 kSceneCueStep = 0x06, kSceneCue = 0x08,
                     kSceneFlags = 0x0A, kSceneCount = 0x0B;
inline constexpr u8 kSkipped = 0x01, kNoSkipYet = 0x80;

// The scenes' stage data.
inline constexpr Ps1Address kScene20Spawns[2] = {0x80114F5C, 0x80114F70}, kScene20Walkers = 0x80114F84;
inline constexpr Ps1Address kScene20Cameras[2] = {0x80114FE8, 0x80115044}, kScene20Cues[2] = {0x80115034, 0x80115470};
inline constexpr Ps1Address kScene21Spawns = 0x801154CC;  // records 0-6
inline constexpr Ps1Address kScene21Cameras[2] = {0x80115558, 0x801155B4}, kScene21Cues[2] = {0x801155A4, 0x801158BC};
inline constexpr u32 kScene20Stream = 0x2000000A, kScene21Stream = 0x20000009;
inline constexpr u32 kSpawnRecordSize = 20;

// The lift of scene 21 (i16 height and step) and the fade's counter.
inline constexpr Ps1Address kWoodsLiftHeight = 0x8011B5FC, kWoodsLiftStep = 0x8011B600, kSceneFadeCounter = 0x8011B604;
inline constexpr i32 kLiftRaise = 0, kLiftLower = 1;

// The disc-audio level the sound mixer scales the XA input by (0-127).
inline constexpr Ps1Address kDiscAudioLevel = 0x800AD146;

}  // namespace st0a
