// Stage overlay 0x06: the words of the city hall raid that its controllers,
// plumes and props share (overlay RAM and stage data).
#pragma once
#include "game/stages/st06/city_hall.h"

namespace st06 {

// Linked slots: seven records (machines in 0-2, linked actors in 3-6), the
// live mask and the two counts.
inline constexpr Ps1Address kLinkedSlotTable = 0x8012BAAC;
inline constexpr Ps1Address kLinkedLiveMask = 0x8012BAA0;  // u16, bit i = slot i
inline constexpr Ps1Address kLinkedEndedCount = 0x8012BAA4;
inline constexpr Ps1Address kLinkedDestroyedCount = 0x8012BAA8;
inline constexpr Ps1Address kLinkedSpawnRows = 0x80125924;  // 7 x 16 bytes
inline constexpr Ps1Address kLinkedPlaceRows = 0x80125998;  // 7 x 12 bytes
inline constexpr Ps1Address kLinkedSlotModes = 0x80125914;
inline constexpr u32 kLinkedSlots = 7, kMachineSlots = 3;
inline constexpr u8 kMachineKind = 35, kLinkedActorKind = 32;

// The machine's words the controller reads and writes.
inline constexpr u32 kMachineRequests = 0x0C;  // spawn byte 0
inline constexpr u8 kRequestFinished = 0x01, kRequestAttach = 0x02, kRequestDestroyed = 0x04, kRequestDetach = 0x08;
inline constexpr u32 kMachineDistance = 0x80;  // u32 squared distance to the player
inline constexpr u32 kLinkPartner = 0x328;
inline constexpr u32 kMachineFlags = 0x32C;
inline constexpr u16 kMachineSeen = 0x80, kMachineTravel = 0x100, kMachineMoving = 0x400;
inline constexpr u32 kMachineRandom = 0x32E, kMachineStop = 0x36B;
inline constexpr u32 kControllerSelection = 0x0F, kControllerTimer = 0x14;

// The raid cue controller (class 0xC0), its tiles and its plumes.
inline constexpr Ps1Address kRaidCueModes = 0x80125A5C;  // [6 + mode]; [4 + mode] the texture scroller
inline constexpr Ps1Address kRaidTilePoints = 0x80125A80;  // 7 x (i16 x, y, z, spare)
inline constexpr Ps1Address kRaidTileHp = 0x8012BB3C;      // 7 x i32
inline constexpr Ps1Address kPlumeSlots = 0x8012BB20;      // 6 x u32
inline constexpr u32 kRaidTiles = 7, kPlumes = 6;
inline constexpr u32 kCueControllerChild = 0x1C;
inline constexpr i32 kRaidProgressIdle = 187;

// A plume's effect slot: frame counter +9, phase +0x0A, selector +0x0D,
// column +0x0E, enable +0x0F, i16 +0x26 alternative height.
inline constexpr Ps1Address kPlumeBases = 0x8012B954;      // 6 x (i16 x, y, z, spare)
inline constexpr Ps1Address kPlumeHeights = 0x8012B984;    // 6 x i16
inline constexpr Ps1Address kPlumeParticles = 0x8012BB88;  // 6 x 16 x (i16 x, y, z, spare)
inline constexpr u32 kPlumeCounter = 0x09, kPlumePhase = 0x0A, kPlumeSelector = 0x0D, kPlumeColumn = 0x0E,
                     kPlumeEnable = 0x0F, kPlumeAltHeight = 0x26;
inline constexpr u32 kPlumeParticleCount = 16;

// The bobbing target (class 0x60) and the path prop (class 0x60, kind 41).
inline constexpr Ps1Address kBobbingModes = 0x8012B7CC, kBobbingProbe = 0x8012B7D8, kBobbingBanks = 0x8012B7E4;
inline constexpr Ps1Address kBobbingScale = 0x80100474;
inline constexpr Ps1Address kPathRows = 0x8012B91A;  // 4 bytes: i16 yaw step, i16 limit
inline constexpr Ps1Address kSlot0FollowerModes = 0x8012B82C;
inline constexpr Ps1Address kTextureScrollId = 0x200000;

inline constexpr Ps1Address kCdVolumeLevel = 0x800AD146;  // i16, 0-127

// Story flags of the raid.
inline constexpr u32 kFlagRaidCue = 1569, kFlagThreeEnded = 1570, kFlagTilesA = 1571, kFlagTilesB = 1572,
                     kFlagTilesC = 1573, kFlagRaidOver = 1574, kFlagLinkedEnded = 1575, kFlagSlotsGone = 1576,
                     kFlagTilesDown = 1577, kFlagRaidDone = 1600;

i32 St06_sample_raid_tile_progress();
void St06_update_raid_progress_effects(i32 value);
void Stg_linked_slot_create(Ps1Address machine, i32 slot, i32 subtype);

}  // namespace st06
