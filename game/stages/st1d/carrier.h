// Stage overlay 0x1D: the troop carrier's, its rider's and its door parts'
// record fields and stage data, which the three share and the tests read.
#pragma once
#include "game/core/gamecode.h"

namespace st1d {

// Stage data of the carrier.
inline constexpr Ps1Address kCarrierModes = 0x80114A68, kCarrierPhases = 0x80114A74;
inline constexpr Ps1Address kCarrierDashSteps = 0x80114A80, kCarrierDropSteps = 0x80114A94;
inline constexpr Ps1Address kCarrierDriveStates = 0x80114AA8, kCarrierPath = 0x80114AB0;
inline constexpr Ps1Address kCarrierBursts = 0x80114B50;
inline constexpr u32 kCarrierPathRow = 10;  // i16 x, z, centre offsets x, z; u8 type
// Stage data of the rider and the parts.
inline constexpr Ps1Address kPartModes = 0x80114D50, kPartStates = 0x80114D5C, kPartDoorSteps = 0x80114D68;
inline constexpr Ps1Address kPartBursts = 0x80114D70, kRiderModes = 0x80114E2C;

inline constexpr u8 kKindRider = 0x59, kKindDoorPart = 0x48, kKindSoldier = 3, kKindSoldierLarge = 0x37;

// BigActorRecord offsets of the carrier.
inline constexpr u32 kCarrierFlags = 0x0C;     // kCarrierStopped ... kCarrierFast
inline constexpr u32 kCarrierParts = 0x0D;     // s8 ids of the subtype-0 and subtype-1 parts
inline constexpr u32 kCarrierFlash = 0x0F;     // flash frames asked for by a hit part
inline constexpr u32 kCarrierSpeed = 0x44, kCarrierDirection = 0x64, kCarrierLife = 0x6E;
inline constexpr u32 kCarrierMaxLife = 0xB0, kCarrierLifeBefore = 0xB2, kCarrierHitValue = 0x73;
inline constexpr u32 kCarrierBodyHit = 0x3F8, kCarrierWeakHit = 0x400, kCarrierLeftHit = 0x408;
inline constexpr u32 kCarrierRightHit = 0x410, kCarrierBurstOffset = 0x418;
inline constexpr u32 kCarrierCentreX = 0x420, kCarrierCentreZ = 0x424, kCarrierYawStep = 0x426;
inline constexpr u32 kCarrierTurnAngle = 0x428, kCarrierRadius = 0x42A, kCarrierTurnClips = 0x42C;
inline constexpr u32 kCarrierDropTimer = 0x42E, kCarrierWait = 0x430, kCarrierRandom = 0x432;
inline constexpr u32 kCarrierKnockSum = 0x434, kCarrierRow = 0x438, kCarrierRider = 0x439;
inline constexpr u32 kCarrierDoor = 0x43A, kCarrierPhase = 0x43B, kCarrierLimit = 0x43C;
inline constexpr u8 kCarrierStopped = 0x01, kCarrierGuarded = 0x02, kCarrierKnocked = 0x40, kCarrierFast = 0x80;
inline constexpr u8 kOwnDoor = 0xFF;  // the carrier's door, or no part / no rider

// ActorRecord offsets of a door part.
inline constexpr u32 kPartCarrier = 0x0C, kPartRider = 0x0D, kPartFlags = 0x0E;
inline constexpr u32 kPartBodyHit = 0x320, kPartWeakHit = 0x328, kPartLeftHit = 0x330, kPartRightHit = 0x338;
inline constexpr u32 kPartBurstOffset = 0x340, kPartKnockSum = 0x34A, kPartRandom = 0x34E, kPartCountdown = 0x350;
inline constexpr u8 kPartGuarded = 0x02, kPartIdle = 0x04, kPartOpen = 0x08, kPartHeld = 0x10, kPartClose = 0x20,
                    kPartDash = 0x40;
// The rider's ids of its parts.
inline constexpr u32 kRiderParts = 0x0D;

// The record an id of the carrier's family names.
Ps1Address carrier_record(u8 id);
// A burst of a wreck: the row (random & 7) of `rows` gives the joint and the
// offset kept at `offset`; an effect (flags 5, kind 0x80, subtype 0x40, byte
// +0x0D = random & 3) at the joint plus the offset.
void carrier_burst(Ps1Address record, Ps1Address rows, u32 random, u32 offset);

// A hit volume of the carrier or a part: base joint, raise, offset
// (sixteenths), radius, result word, last argument.
struct HitVolume {
  u32 joint;
  i32 raise, forward, side, radius;
  u32 hit;
  u32 last;
};
// The record's work offsets for a volume's centre (16.16 words at `work_fx`,
// halves at `work`) and its hit-value byte.
struct HitVolumeWork {
  u32 work_fx, work, hit_value;
};
// Queues each volume at its joint plus the offset turned by the record's yaw.
void queue_hit_volumes(Ps1Address record, const HitVolume (&volumes)[4], HitVolumeWork at);

}  // namespace st1d
