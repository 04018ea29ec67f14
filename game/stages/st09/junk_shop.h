// Stage overlay 0x09, the junk-shop ruin: the stage words its husband scene,
// burrowing creatures and moving props share.
#pragma once
#include "game/core/gamecode.h"

namespace st09 {

// The scene slots this stage loaded (bit 0x80000000 >> n) and the record it
// kept for each slot (word n).
inline constexpr Ps1Address kSlotMask = 0x8011DD60, kSlotRecords = 0x8011EA60;

// The husband: his spawn record (first byte: his scene slot), state table,
// probe descriptor, data block, area box {i8 cell x, i8 cell z, u8 width,
// u8 depth} and dust rows; the scratch position his dust is placed with.
inline constexpr Ps1Address kHusbandSpawn = 0x8011DD68, kHusbandStates = 0x8011DF40, kHusbandProbe = 0x8011DF4C,
                            kHusbandData = 0x8011DF58, kHusbandBox = 0x8011DF64, kHusbandDust = 0x8011DF68,
                            kDustScratch = 0x8011E968;
// Scene 23's cue row and camera script.
inline constexpr Ps1Address kScene23Cues = 0x8011DD7C, kScene23Camera = 0x8011DD8C;
// His words past the actor head.
inline constexpr u32 kHusbandFlags = 0x348, kHusbandRand = 0x34A, kHusbandCounter = 0x34C, kHusbandVolume = 0x354,
                     kHusbandHit = 0x35C, kHusbandGoal = 0x37C;
inline constexpr u16 kHusbandEnded = 0x01, kHusbandVolumeOn = 0x02, kHusbandGreeted = 0x04, kHusbandAreaClear = 0x08;
inline constexpr i32 kHusbandGoalX = 22789, kHusbandGoalZ = 9890;
// Story flags of his scene.
inline constexpr u32 kFlagStageEntered = 22, kFlagHusbandGone = 12, kFlagHusbandTalked = 1548,
                     kFlagHusbandWalking = 1549, kFlagLeaveScene = 1968;
inline constexpr u8 kNotAMonsterKind = 19;

// The burrowing creatures: mode and state tables, sink and rise rows (four
// i16 y scales, four i8 y steps), wander weights, probe descriptor, the
// origin of a hit's direction and the group table (two bytes a group: the
// buffer byte last seen, the alarm timer).
inline constexpr Ps1Address kBurrowerModes = 0x8011DEB0, kBurrowerStates = 0x8011DEBC, kSinkScales = 0x8011DEF0,
                            kSinkSteps = 0x8011DEF8, kRiseScales = 0x8011DEFC, kRiseSteps = 0x8011DF04,
                            kWanderWeights = 0x8011DF08, kBurrowerProbe = 0x8011DEE4, kHitOrigin = 0x8010014C,
                            kBurrowerGroups = 0x8011E948;
// Its words past the actor head.
inline constexpr u32 kBurrowerFlags = 0x348, kBurrowerRand = 0x34A, kBurrowerCounter = 0x34C, kBurrowerBlink = 0x34E,
                     kBurrowerAttack = 0x350, kBurrowerStun = 0x352, kBurrowerVolume = 0x354, kBurrowerHit = 0x35C,
                     kBurrowerContact = 0x364, kBurrowerSight = 0x36C, kBurrowerJointScale = 0x37C,
                     kBurrowerGround = 0x38C;
inline constexpr u16 kBurrowEnded = 0x01, kBurrowTakesHits = 0x02, kBurrowVolumeOn = 0x04, kBurrowKeepsStun = 0x08,
                     kBurrowInSight = 0x10, kBurrowScaled = 0x20, kBurrowArmed = 0x40, kBurrowHeedsAlarm = 0x80,
                     kBurrowLooks = 0x100, kBurrowBlinking = 0x200, kBurrowBuried = 0x400;
inline constexpr i32 kBurrowDepth = 50;
inline constexpr u8 kAlarmFrames = 150;

}  // namespace st09
