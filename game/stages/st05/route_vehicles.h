// Stage overlay 0x05: what the route vehicles and their riders share: the
// pairing words (which lie in the scene slot table), the record fields both
// read, and the small record helpers of the three files.
#pragma once
#include "game/stages/st05/downtown.h"

namespace st05::route {

// PairWork. The busy word, the delay, the item and the riders are also the
// scene slot table's entries 16, 18, 23 and 26-28: a spawn into one of those
// slots replaces the word.
inline constexpr Ps1Address kPairSeenBuffer = 0x80138020;  // display-buffer byte of the last pass
inline constexpr Ps1Address kTurnIndex = 0x80138024;       // riders' turn-and-shoot turn, 0-2
inline constexpr Ps1Address kPairDistances = 0x80138028;   // u32 x 3
inline constexpr Ps1Address kPairBusy = 0x80138078;
inline constexpr Ps1Address kPairDelay = 0x80138080;
inline constexpr Ps1Address kItemWord = 0x80138094;
inline constexpr Ps1Address kRiderOfSubtype = 0x801380A0;    // u32 x 3
inline constexpr Ps1Address kVehicleOfSubtype = 0x801380B8;  // u32 x 3
static_assert(kPairBusy == kSlotTable + 4 * 16 && kPairDelay == kSlotTable + 4 * 18 &&
              kItemWord == kSlotTable + 4 * 23 && kRiderOfSubtype == kSlotTable + 4 * 26);

inline Ps1Address rider_of(u32 subtype) { return ps1_r32(kRiderOfSubtype + 4 * subtype); }
inline Ps1Address vehicle_of(u32 subtype) { return ps1_r32(kVehicleOfSubtype + 4 * subtype); }
inline Ps1Address item() { return ps1_r32(kItemWord); }

// Rider fields (an ActorRecord of kind 26); RiderFlags (+0x328) bits are the rider's own.
inline constexpr u32 kRiderFlags = 0x328, kRiderRand = 0x32A, kRiderTimer = 0x32C, kThrowCooldown = 0x32E,
                     kRiderSphereValue = 0x330, kRiderCountdown = 0x332, kRiderSphere = 0x334, kRiderHit = 0x33C,
                     kRiderProbe = 0x34C, kCarrier = 0x35C, kShotCooldown = 0x360, kAimJoint = 0x362,
                     kAimAngleAddr = 0x364, kAimAngle3 = 0x368, kAimAngle5 = 0x36A, kCompanion = 0x36C,
                     kJointLoop = 0x370, kLastEffect = 0x374, kLastShot = 0x378, kPlayerWord = 0x37C;
inline constexpr u32 kSignal = 0x0E, kStatus = 0x0F;
// Signal byte +0x0E of a rider.
inline constexpr u8 kSigAlerted = 0x01, kSigPaired = 0x02, kSigTurning = 0x04, kSigThrow = 0x08, kSigReady = 0x10,
                    kSigDestroyed = 0x40, kSigAway = 0x80;
// Status byte +0x0F of a rider.
inline constexpr u8 kStAlerted = 0x01, kStFlash = 0x02, kStHolds = 0x40;

// Vehicle fields (an ActorRecord).
inline constexpr u32 kVehFlags = 0x308, kVehRand = 0x30A, kVehTimer = 0x30C, kVehSphereValue = 0x310,
                     kVehCountdown = 0x312, kVehSphere = 0x314, kVehHit = 0x31C, kVehProbe = 0x32C, kRider = 0x33C,
                     kRow = 0x340, kPrevRow = 0x344, kTarget = 0x348, kClipFrame = 0x350, kRowLeft = 0x351,
                     kDirection = 0x352, kPrevDirection = 0x353, kWheel = 0x356, kBlocked = 0x358, kHold = 0x35A,
                     kCounted = 0x35C;
// VehicleFlags (+0x308).
inline constexpr u16 kVfDone = 0x0001, kVfHits = 0x0002, kVfSphere = 0x0008, kVfSpotted = 0x0010,
                     kVfMetAhead = 0x0020, kVfTurnPending = 0x0040, kVfHalted = 0x0080, kVfReverse = 0x0100,
                     kVfParked = 0x0200;

// The vehicles' stage data.
inline constexpr Ps1Address kVehModeTable = 0x801313DC, kVehStateTable = 0x801313F8, kVehProbeVector = 0x8013143C;
inline constexpr Ps1Address kRouteBase = 0x80131790, kMaxSpeed = 0x8013179C, kAccel = 0x801317A4,
                            kTurnLimit = 0x801317AC, kStartRow = 0x801317B4, kStartDirection = 0x801317B7,
                            kPrevStartRow = 0x801317BA, kPairTable = 0x801317C0, kStateAfter1 = 0x801317C8,
                            kHudValue = 0x801317CC, kHudColour = 0x801317D0, kExitMarks = 0x801004E0;

inline i16 h(Ps1Address r, u32 off) { return ps1_load<i16>(r + off); }
inline u16 uh(Ps1Address r, u32 off) { return ps1_r16(r + off); }
inline void set_h(Ps1Address r, u32 off, i32 v) { ps1_store<i16>(r + off, c_s16(v)); }
inline u8 b(Ps1Address r, u32 off) { return ps1_r8(r + off); }
inline void set_b(Ps1Address r, u32 off, u32 v) { ps1_w8(r + off, c_u8(v)); }
inline void or_b(Ps1Address r, u32 off, u32 bits) { set_b(r, off, b(r, off) | bits); }
inline void and_b(Ps1Address r, u32 off, u32 keep) { set_b(r, off, b(r, off) & keep); }
inline void or_h(Ps1Address r, u32 off, u32 bits) { set_h(r, off, uh(r, off) | bits); }
inline void and_h(Ps1Address r, u32 off, u32 keep) { set_h(r, off, uh(r, off) & keep); }
inline i32 yaw(Ps1Address r) { return h(r, 0x56); }
inline void set_yaw(Ps1Address r, i32 v) { set_h(r, 0x56, c_angle(v)); }
inline void want_clip(Ps1Address r, u32 clip) { set_b(r, 0xAC, clip); }
// State n with step and sub-step 0.
inline void set_state(Ps1Address r, u32 n) {
  set_b(r, kRecState, n);
  ps1_w16(r + kRecStep, 0);
}
inline void sound_at(Ps1Address r, i32 id) { func_8001A050(id, r + 0x14); }
// Lowers a u16 countdown that is not 0.
inline void count_down(Ps1Address r, u32 off) {
  if (uh(r, off) != 0) set_h(r, off, uh(r, off) - 1);
}
// The previous position, 16.16 position and angles of a frame's start.
inline void keep_previous(Ps1Address r) {
  for (u32 i = 0; i < 3; ++i) {
    ps1_w16(r + 0x2C + 2 * i, ps1_r16(r + 0x14 + 2 * i));
    ps1_w32(r + 0x34 + 4 * i, ps1_r32(r + 0x1C + 4 * i));
    ps1_w16(r + 0x5C + 2 * i, ps1_r16(r + 0x54 + 2 * i));
  }
}
// The i16 point at `from` (x, y, z) as the record's i16 and 16.16 position.
inline void place_at_point(Ps1Address r, Ps1Address from) {
  for (u32 i = 0; i < 3; ++i) {
    const i16 v = h(from, 2 * i);
    set_h(r, 0x14 + 2 * i, v);
    ps1_store<i32>(r + 0x1C + 4 * i, c_sll(v, 16));
  }
}
// An effect slot of kind 0x80 with parameter 0x42 at a joint position; 0 when
// the pool is full.
inline Ps1Address burst_at(Ps1Address joint) {
  const Ps1Address fx = func_80031618();
  if (fx == 0) return 0;
  auto& e = ps1_rec<EffectSlot>(fx);
  e.flags = 5;
  e.kind = 0x80;
  e.subtype = 0x42;
  for (u32 i = 0; i < 3; ++i) e.pos_b[i] = h(joint, 2 * i);
  return fx;
}
inline u32 display_buffer() { return ps1_r8(kScratchDisplayBuffer); }

}  // namespace st05::route
