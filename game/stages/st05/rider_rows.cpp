// Stage overlay 0x05: the route vehicles' riders: riding the carrier's first
// joint, aiming joints 3 and 5 at the player and firing in turn, throwing the
// companion they hold, the hand-over of the shared item between two riders,
// and the drop-off when the vehicle is destroyed.
//
// MENDED: the companion (+0x36C) and the item word are console addresses the
// console used without a test; a rider whose companion could not be taken
// (+0x36C is 0) skips every companion read and write, never starts the throw
// and, holding the item in a hand-over, takes its wait on the companion as
// done; every item step skips an item word of 0 (no record was free for it).
#include "console/gte/geom.h"
#include "game/stage/enemies/conventions.h"
#include "game/stages/st05/route_vehicles.h"
#include "game/stages/st05/st05.h"

namespace st05 {
using namespace route;
namespace {

// Per-frame behaviour for riders that sit on a vehicle, aim, shoot, throw and pass an item. The
// update routine copies the carrier's position, then dispatches the mode byte through kRiderTable;
// the two mode steppers refresh the sight flag, dispatch the state byte through the same table and
// pick the next state once a handler raises kRfDone. Handlers mostly write angles, clips, timers
// and flags, and the update turns these into a pose, a carried companion and a hit sphere
// afterwards. Riders coordinate through signal and status bits in each other's records and through
// the shared kTurnIndex, so the step order within a handler matters.
constexpr Ps1Address kRiderTable = 0x80131380, kRiderProbeVector = 0x801313BC;
constexpr Ps1Address kFireRange = 0x801313C8, kTurnAimTime = 0x801313D4, kTrackAimTime = 0x801313D8;
constexpr Ps1Address kAlignPoint = 0x80137F30, kAlignPointFx = 0x80137F38;
constexpr Ps1Address kAimMatrices = 0x80137E90;  // five 32-byte matrices
constexpr Ps1Address kJointSlots = 0x1F800120;   // joint rotation slots, 8 bytes each
constexpr Ps1Address kPlayer = kPlayerRecordAddr;
constexpr u32 kPlayerAimPoint = 0x3E8;

constexpr u16 kRfDone = 0x0001, kRfAim = 0x0004, kRfSphere = 0x0008, kRfRide = 0x0020, kRfNoContact = 0x0040,
              kRfCarry = 0x0080, kRfSpotted = 0x0100, kRfFreeOnDrop = 0x0200;

u16 rflags(Ps1Address r) { return uh(r, kRiderFlags); }
bool rf(Ps1Address r, u16 bit) { return (rflags(r) & bit) != 0; }
void finish(Ps1Address r) { or_h(r, kRiderFlags, kRfDone); }
Ps1Address carrier(Ps1Address r) { return ps1_r32(r + kCarrier); }
Ps1Address companion(Ps1Address r) { return ps1_r32(r + kCompanion); }
Ps1Address partner(Ps1Address r) { return rider_of(b(r, 0x0D)); }
u32 subtype(Ps1Address r) { return b(r, kRecSubtype); }
u8 step(Ps1Address r) { return b(r, kRecStep); }
void set_step(Ps1Address r, u32 s) { set_b(r, kRecStep, s); }
i16 timer(Ps1Address r) { return h(r, kRiderTimer); }
void set_timer(Ps1Address r, i32 v) { set_h(r, kRiderTimer, v); }
// Lowers the state timer; true once it has gone negative.
bool timer_ran_out(Ps1Address r) {
  // A timer set to n gives true on call n + 1: from 8, eight calls bring it to 0 and the ninth to
  // -1. It stays true on later calls until the timer is set again.
  set_timer(r, timer(r) - 1);
  return timer(r) < 0;
}
u32 player_distance(Ps1Address r) { return ps1_r32(r + 0x80); }
// The alert bit counts in either byte, but the handlers here clear it only in kStatus, so a bit
// left in kSignal or a current sighting still reads as alerted.
bool alerted(Ps1Address r) {
  return rf(r, kRfSpotted) || ((b(r, kSignal) | b(r, kStatus)) & kStAlerted) != 0;
}
// States share kRiderTable with the modes and start at entry 6, so state 3 runs entry 9. Mode 5,
// set at init, is the last index below them.
void call_state(Ps1Address r) { stg::call({kRiderTable, 1}, 6u + b(r, kRecState), r, "rider state table"); }

// The companion's y put 208 above joint 0, with the rider's angles.
void raise_companion(Ps1Address r, Ps1Address c) {
  // Only the angles and y are written; x and z come from the carry step of the update, which
  // leaves y alone.
  for (u32 i = 0; i < 3; ++i) ps1_w16(c + 0x54 + 2 * i, ps1_r16(r + 0x54 + 2 * i));
  const i32 y = h(r, 0x182) - 208;
  set_h(c, 0x16, y);
  ps1_store<i32>(c + 0x20, c_sll(y, 16));
}

Ps1Address aim_angle_addr(Ps1Address r) { return ps1_r32(r + kAimAngleAddr); }
// Joint positions are 8 bytes apart from +0x180: joint 3 is at +0x198 and joint 5 at +0x1A8.
Ps1Address aim_joint(Ps1Address r) { return r + 0x180 + 8 * static_cast<u32>(h(r, kAimJoint)); }
// The pitch step from the aiming joint toward the player's aim point, added
// to the aim angle; returns the step.
i32 track_pitch(Ps1Address r, i32 limit) {
  const Ps1Address a = aim_angle_addr(r);
  const i32 s = Bearing_step_pitch(aim_joint(r), kPlayer + kPlayerAimPoint, ps1_load<i16>(a), limit);
  ps1_store<i16>(a, c_s16(c_angle(ps1_load<i16>(a) + s)));
  return s;
}

// A shot from the aiming joint; without a free record the state goes on
// as if it had fired, without the cooldown.
void fire(Ps1Address r) {
  const Ps1Address s = func_80031518();
  ps1_w32(r + kLastShot, s);
  // Leaving before the cooldown is set lets the caller try again on its next frame, as long as its
  // own conditions still hold.
  if (s == 0) return;
  auto& hd = ps1_rec<ObjectHeader>(s);
  hd.flags = 1;
  hd.kind = 0x2E;
  hd.subtype = h(r, kAimJoint) == 3 ? 0x40 : 0x41;
  set_h(s, 0x64, yaw(r));
  set_h(s, 0x66, c_angle(ps1_load<i16>(aim_angle_addr(r)) + 1024));
  for (u32 i = 0; i < 4; ++i) ps1_w16(s + 0x14 + 2 * i, ps1_r16(aim_joint(r) + 2 * i));
  // The 16-bit position copied just above is widened into the fixed-point copy, so the two forms
  // of the shot's position start equal.
  for (u32 i = 0; i < 3; ++i) ps1_store<i32>(s + 0x1C + 4 * i, c_sll(h(s, 0x14 + 2 * i), 16));
  set_h(r, kShotCooldown, 5);
  sound_at(r, 227);
}

// Steps 0-2 of both firing states: arm up, choose the arm by the player's
// side, aim it.
void aim_steps(Ps1Address r, Ps1Address aim_times, bool alert_all) {
  // The steps are separate ifs, not a chain, so a fresh state can go from 0 to 3 in one call.
  // Callers read the step before calling this, which puts the first shot at least one frame after
  // the lock.
  if (step(r) == 0) {
    or_h(r, kRiderFlags, kRfAim);
    set_h(r, kRiderSphereValue, 0);
    set_step(r, 1);
    Chase_reset(r + kRiderProbe);
    set_h(r, kThrowCooldown, 90);
    if (alert_all)
      for (u32 k = 0; k < 3; ++k)
        if (const Ps1Address o = rider_of(k)) or_b(o, kStatus, kStAlerted);
  }
  if (step(r) == 1) {
    // Only the sign is used here: a negative bearing picks joint 3, any other joint 5. The choice
    // then holds until step 1 runs again.
    const bool left = func_80031BEC(r + 0x14, kPlayer + 0x14, yaw(r), 2048) < 0;
    set_h(r, kAimJoint, left ? 3 : 5);
    ps1_w32(r + kAimAngleAddr, r + (left ? kAimAngle3 : kAimAngle5));
    set_step(r, 2);
  }
  if (step(r) == 2) {
    const i32 ys = func_80031BEC(aim_joint(r), kPlayer + kPlayerAimPoint, yaw(r), 32);
    set_yaw(r, yaw(r) + ys);
    const i32 ps = track_pitch(r, 16);
    // The lock needs both turns to come in under their limits of 32 and 16: a yaw step of 31
    // passes, 32 does not. A running shot cooldown also holds the rider here while it keeps
    // turning.
    if (uh(r, kShotCooldown) == 0 && ys >= -31 && ys <= 31 && ps >= -15 && ps <= 15) {
      set_step(r, 3);
      set_timer(r, ps1_r8(aim_times + subtype(r)));
    }
  }
}

// The companion throw of the tracking state, on the sub-step and the counter
// +0x0C.
void companion_throw(Ps1Address r) {
  // A rider that holds the item, or carries kRfFreeOnDrop, never starts or advances a throw; only
  // its cooldown keeps running.
  if ((b(r, kStatus) & kStHolds) || rf(r, kRfFreeOnDrop)) {
    count_down(r, kThrowCooldown);
    return;
  }
  if (uh(r, kThrowCooldown) != 0) {
    count_down(r, kThrowCooldown);
    return;
  }
  const Ps1Address c = companion(r);
  if (c == 0) return;
  u8 sub = b(r, kRecSubStep);
  if (sub == 0) {
    // Each early return here leaves the stored sub-step at 0, so the start conditions are tested
    // afresh on the next call.
    if (player_distance(r) > 0x200000) return;
    if (Bearing_in_opposed_windows_vec(r + 0x1C, yaw(carrier(r)), 1536, kPlayer + 0x1C, yaw(kPlayer), 2048)) return;
    or_b(r, kSignal, kSigThrow | kSigAway);
    sub = 1;
    raise_companion(r, c);
  }
  if (sub == 1) {
    want_clip(r, 1);
    sub = 2;
    set_b(r, 0x0C, 8);
    sound_at(r, 223);
  }
  if (sub == 2) {
    // Sub-step 1 falls into this one in the same call, so the count of 8 loses its first unit at
    // once and the companion is sent to state 17 on the eighth frame.
    set_b(r, 0x0C, b(r, 0x0C) - 1u);
    if (b(r, 0x0C) == 0) {
      sub = 3;
      set_state(c, 17);
    }
  } else if (sub == 3) {
    // The rider waits here until the companion's +0x0D byte reads 1; nothing in this routine
    // limits the wait.
    if (b(c, 0x0D) == 1) {
      want_clip(r, 2);
      sub = 4;
      set_b(r, 0x0C, 8);
    }
  } else if (sub == 4) {
    set_b(r, 0x0C, b(r, 0x0C) - 1u);
    if (b(r, 0x0C) == 0) {
      // The mask drops bits 0x80 and 0x08 and keeps the rider's other signals, which a hand-over
      // may be using.
      and_b(r, kSignal, 0x77);
      sub = 0;
      want_clip(r, 0);
      set_h(r, kThrowCooldown, 89);
    }
  }
  set_b(r, kRecSubStep, sub);
}

// The aim rotation of joint k about the root's frame: R0 x Rk x R0T x Jk.
void turn_aim_joint(Ps1Address r, u32 k, i16 angle) {
  // Slot 0 is read as the root's rotation, so the animation step must have filled the slots first,
  // and the pose build must come after for the changed joint matrix to count.
  const Ps1Address slot = kJointSlots + 8 * k;
  ps1_store<i16>(slot, angle);
  ps1_store<i16>(slot + 2, 0);
  ps1_store<i16>(slot + 4, 0);
  auto m = [](u32 n) { return &ps1_rec<GteMatrix>(kAimMatrices + 32 * n); };
  RotMatrix(&ps1_rec<GteVectorShort>(kJointSlots), m(0));
  TransposeMatrix(m(0), m(1));
  RotMatrix(&ps1_rec<GteVectorShort>(slot), m(2));
  MulMatrix0(m(0), m(2), m(3));
  MulMatrix0(m(3), m(1), m(4));
  GteMatrix* joint = &ps1_rec<GteMatrix>(r + 0x1E8 + 32 * k);
  // The product goes to m(3), whose earlier value is no longer needed, because the joint matrix is
  // itself an input. Only the 3x3 part is copied back, so its translation stays as it was.
  MulMatrix0(m(4), joint, m(3));
  for (u32 i = 0; i < 3; ++i)
    for (u32 j = 0; j < 3; ++j) joint->m[i][j] = m(3)->m[i][j];
}

}  // namespace

i32 Stg_update_actor_and_companion(Ps1Address r) {
  // The mode byte is read again at the main dispatch below, so a rider that leaves mode 0 here
  // also runs its new mode in the same frame.
  if (b(r, kRecMode) == 0) stg::call({kRiderTable, 1}, 0, r, "rider mode table");
  // Saving the clip number before the handlers run lets the update tell a newly chosen clip, which
  // is selected from its start, from one that just steps on.
  set_b(r, 0xAD, b(r, 0xAC));
  keep_previous(r);
  set_h(r, 0x15E, 0x4210);
  if (b(r, kStatus) & kStFlash) {
    set_h(r, 0x15E, 0x7FFF);
    and_b(r, kStatus, ~kStFlash);
  }
  set_h(r, kRiderRand, psyq_rand());
  if (rf(r, kRfRide)) {
    const Ps1Address c = carrier(r);
    for (u32 i = 0; i < 4; ++i) ps1_w16(r + 0x14 + 2 * i, ps1_r16(c + 0x180 + 2 * i));
    for (u32 i = 0; i < 3; ++i) ps1_store<i32>(r + 0x1C + 4 * i, c_sll(h(r, 0x14 + 2 * i), 16));
    // Adding only the carrier's turn keeps the rider's own heading relative to the vehicle: with a
    // carrier yaw of 130 and a +0x5E word of 100, the rider turns by 30. This precedes the
    // dispatch, so handlers aim from the current place.
    set_yaw(r, yaw(r) + yaw(c) - h(c, 0x5E));
  }
  stg::call({kRiderTable, 1}, b(r, kRecMode), r, "rider mode table");
  if (b(r, 0xAC) != b(r, 0xAD))
    Actor_anim_select_no_yaw_pose(r, b(r, 0xAC), 0);
  else
    Actor_anim_step_pose(r);
  if (rf(r, kRfAim)) {
    turn_aim_joint(r, 3, h(r, kAimAngle3));
    turn_aim_joint(r, 5, h(r, kAimAngle5));
  }
  Actor_pose_build_yaw(r);
  if (b(r, 0) & 2) func_8002C8CC(r, 128, 512, 1);
  if (!rf(r, kRfNoContact)) func_80051B68(r, 1, -1, 0x1000008);
  if (rf(r, kRfCarry)) {
    if (const Ps1Address c = companion(r)) {
      // Only x and z are pinned to joint 0, so the height set by raise_companion survives. Once
      // kRfCarry is cleared, the companion moves on its own.
      ps1_store<i32>(c + 0x1C, c_sll(h(r, 0x180), 16));
      ps1_store<i32>(c + 0x24, c_sll(h(r, 0x184), 16));
      func_80030150(c + 0x1C, c + 0x14);
    }
  }
  if ((b(r, 0) & 1) && rf(r, kRfSphere)) {
    set_h(r, kRiderSphere, h(r, 0x180));
    set_h(r, kRiderSphere + 2, h(r, 0x182) + 56);
    set_h(r, kRiderSphere + 4, h(r, 0x184));
    func_800341BC(r + kRiderSphere, 256, 0, 0x8000, b(r, 1), r + kRiderHit, 0x4880000u | uh(r, kRiderSphereValue),
                  0x800000, 0);
  }
  ps1_w32(r + kRiderHit, 0);
  return 0;
}

i32 St05_init_near_object_with_companion(Ps1Address r) {
  or_b(r, 0, 2);
  const u8 spawn = b(r, kRecSubtype);
  // The spawn byte packs two things: the low five bits stay as the subtype, and bit 0x40 shifted
  // left by 3 becomes 0x200, kRfFreeOnDrop. The flag word is replaced here, so the fixed flags
  // must be added later.
  set_b(r, kRecSubtype, spawn & 0x1F);
  set_h(r, kRiderFlags, (spawn & 0x40) << 3);
  set_h(r, 0x54, 0);
  set_h(r, 0x58, 0);
  ps1_w32(r + 0x64, 0);
  for (u32 off = 0x44; off < 0x4C; off += 4) ps1_w32(r + off, 0);
  // The low three bits of +0x0C give the heading in steps of 512: a 3 gives 1536. The low nibble
  // is then cleared, since the byte later serves as the throw counter.
  set_yaw(r, (b(r, 0x0C) << 9) & 0xE00);
  and_b(r, 0x0C, 0xF0);
  func_8002F9C4(r, r + kRecSubtype);
  // 0xB2 includes kRfRide and kRfCarry, so the rider follows its vehicle and holds its companion
  // from the start.
  or_h(r, kRiderFlags, 0xB2);
  for (u32 i = 0; i < 3; ++i) set_h(r, 0x158 + 2 * i, 512);
  for (u32 off : {0x32Cu, 0x330u, 0x33Cu, 0x340u}) ps1_w32(r + off, 0);
  const Ps1Address c = func_80036294(b(r, 0x0D));
  ps1_w32(r + kCarrier, c);
  Chase_init(r + kRiderProbe, ps1_r8(kind_param_row(kKindParamTable20, b(c, 2), 0) + 15), -96);
  ps1_w32(r + kAimAngleAddr, r + kAimAngle3);
  set_h(r, kShotCooldown, 0);
  set_h(r, 0x6E, 0);
  set_h(r, kAimAngle3, 0);
  set_h(r, kAimAngle5, 0);
  ps1_w32(r + kJointLoop, 0);
  ps1_w32(r + 0x384, 0);
  set_h(r, 0xB0, 0);
  for (u32 off = kLastEffect; off < 0x384; off += 4) ps1_w32(r + off, 0);
  ps1_w32(r + 0x10, 0);
  ps1_w32(r + 0x78, kRiderProbeVector);
  set_h(r, 0x16, func_80048E6C(r));
  ps1_store<i32>(r + 0x20, c_sll(h(r, 0x16), 16));
  if (b(c, kStatus) & 0x04) {
    set_b(r, kRecMode, 5);
    set_b(r, kRecState, 4);
  } else {
    set_b(r, kRecMode, 1);
    if (subtype(r) == 2) {
      set_b(r, kRecState, 3);
      // Subtype 2 starts in state 3 and also makes itself the owner of the firing turn; the other
      // subtypes start in state 1.
      ps1_w32(kTurnIndex, 2);
    } else {
      set_b(r, kRecState, 1);
    }
  }
  ps1_w16(r + kRecStep, 0);
  func_800322A8(r, 0, 0);
  set_h(r, 0x15E, 0x4210);
  const Ps1Address comp = Pool_take_class20_actor();
  // The word is stored before the test, so a failed take leaves an explicit 0 for later companion
  // checks, with the rider itself already set up.
  ps1_w32(r + kCompanion, comp);
  if (comp == 0) return 0;
  auto& ch = ps1_rec<ObjectHeader>(comp);
  ch.flags = 1;
  ch.kind = 0;
  ch.subtype = 0x40;
  for (u32 off = 8; off < 0x10; ++off) ps1_w8(comp + off, 0);
  ps1_store<i32>(comp + 0x1C, c_sll(h(r, 0x180), 16));
  ps1_store<i32>(comp + 0x20, c_sll(h(r, 0x182) - 384, 16));
  ps1_store<i32>(comp + 0x24, c_sll(h(r, 0x184), 16));
  func_80030150(comp + 0x1C, comp + 0x14);
  for (u32 i = 0; i < 3; ++i) ps1_w16(comp + 0x54 + 2 * i, ps1_r16(r + 0x54 + 2 * i));
  return 0;
}

i32 St05_step_chase_mode(Ps1Address r) {
  const i32 seen = Chase_step_toward_player_with_yaw(r + kRiderProbe, r, yaw(r));
  // The sight flag is rewritten each frame before the state runs, so handlers and the choice of
  // next state see the current result, not an old one.
  set_h(r, kRiderFlags, seen ? (rflags(r) | kRfSpotted) : (rflags(r) & ~kRfSpotted));
  call_state(r);
  if (rf(r, kRfDone)) {
    const u8 s = b(r, kRecState);
    // Finished states fall into two groups: 0, 6, 7 and 8 lead to 6 when alerted and 0 otherwise,
    // while 1 and 3 lead to 3 or 1. State 7 first frees the pair lock and sets a delay of 240. The
    // alert must be tested before its status bit is cleared. Other states keep their number and
    // restart at step 0.
    switch (s) {
      case 7:
        ps1_w32(kPairBusy, 0);
        ps1_w32(kPairDelay, 240);
        [[fallthrough]];
      case 0:
      case 6:
      case 8:
        if (alerted(r)) {
          set_b(r, kRecState, 6);
          and_b(r, kStatus, ~kStAlerted);
        } else {
          set_b(r, kRecState, 0);
        }
        break;
      case 1:
      case 3:
        set_b(r, kRecState, alerted(r) ? 3 : 1);
        and_b(r, kStatus, ~kStAlerted);
        break;
      default: break;
    }
    // The 16-bit write clears the step and the byte after it together.
    ps1_w16(r + kRecStep, 0);
    and_h(r, kRiderFlags, ~kRfDone);
  }
  count_down(r, kRiderCountdown);
  count_down(r, kShotCooldown);
  return 0;
}

i32 St05_step_attack_mode_reset(Ps1Address r) {
  const i32 seen = Chase_step_toward_player_with_yaw(r + kRiderProbe, r, yaw(r));
  set_h(r, kRiderFlags, seen ? (rflags(r) | kRfSpotted) : (rflags(r) & ~kRfSpotted));
  call_state(r);
  if (rf(r, kRfDone)) {
    set_b(r, kRecSubStep, 0);
    // Unlike the chase mode, the alert plays no part here: any finished state leads back to state
    // 1.
    set_b(r, kRecState, 1);
    set_step(r, 0);
    and_h(r, kRiderFlags, ~kRfDone);
  }
  count_down(r, kRiderCountdown);
  count_down(r, kShotCooldown);
  return 0;
}

i32 St05_free_actor_and_companion(Ps1Address r) {
  func_80031824(r);
  if (const Ps1Address c = companion(r)) func_80031824(c);
  return 0;
}

i32 St05_turn_to_point_ahead_of_linked_object(Ps1Address r) {
  const Ps1Address c = carrier(r);
  const u8 s = step(r);
  if (s == 0) {
    set_step(r, 1);
    set_timer(r, 32);
    want_clip(r, 0);
    set_h(r, kRiderSphereValue, 0);
    for (u32 i = 0; i < 3; ++i) ps1_w32(kAlignPointFx + 4 * i, ps1_r32(c + 0x1C + 4 * i));
    Position_add_rotated_offset(kAlignPoint, kAlignPointFx, yaw(c), 256, 0, 0);
    // The bearing is split into 32 equal parts by a shift that rounds down: 1000 gives 31 a frame,
    // 992 in total. The 33rd call then sets the carrier's yaw exactly, which removes the
    // remainder.
    set_h(r, 0x66, c_sra(func_80031BEC(r + 0x14, kAlignPoint, yaw(r), 2048), 5));
  }
  if (step(r) == 1) {
    if (timer_ran_out(r)) {
      set_yaw(r, yaw(c));
      set_step(r, 2);
    } else {
      set_yaw(r, yaw(r) + h(r, 0x66));
    }
  }
  // The step is the one read on entry, so an alert can end the turn early. Step 2 does nothing but
  // wait for that alert.
  if (s <= 2 && alerted(r)) finish(r);
  return 0;
}

i32 Stg_step_companion_throw(Ps1Address r) {
  const Ps1Address c = carrier(r), comp = companion(r);
  if (step(r) == 0) {
    set_step(r, 1);
    want_clip(r, 10);
    set_yaw(r, yaw(c));
    or_h(r, kRiderFlags, kRfNoContact);
    set_h(r, kRiderSphereValue, 0);
    set_timer(r, 60);
    Contact_clear_carry_links(r);
    if (comp) set_b(comp, kRecState, 15);
    return 0;
  }
  if (step(r) != 1) return 0;
  // The test comes before the countdown, so with a timer of 60 the release falls on the 18th call
  // of step 1. The carry flag must go at the same moment, or the update would keep pulling the
  // companion back to joint 0.
  if (timer(r) == 43) {
    and_h(r, kRiderFlags, ~kRfCarry);
    if (comp) {
      set_b(comp, kRecMode, 0);
      set_b(comp, kRecSubtype, 1);
      set_b(comp, kRecSlot, 1);
      set_yaw(comp, yaw(c));
      place_at_point(comp, r + 0x188);
      func_8002FEA4(comp, -768, -1024, 0);
    }
    sound_at(r, 228);
  }
  if (!timer_ran_out(r)) return 0;
  // A rider holding the item leaves it at its own position in state 3 before its status, and with
  // it kStHolds, is wiped below.
  if (b(r, kStatus) & kStHolds) {
    if (const Ps1Address it = item()) {
      set_state(it, 3);
      for (u32 i = 0; i < 3; ++i) {
        ps1_w16(it + 0x14 + 2 * i, ps1_r16(r + 0x14 + 2 * i));
        ps1_w32(it + 0x1C + 4 * i, ps1_r32(r + 0x1C + 4 * i));
      }
    }
  }
  ps1_w32(r + kLastEffect, burst_at(r + 0x180));
  if (rf(r, kRfFreeOnDrop)) func_80031824(r);
  // Bits 1 and 2 of the first byte gate the sphere test and one of the calls in the update, so
  // both stop in this same frame.
  and_b(r, 0, 0xFC);
  set_b(r, kStatus, 0);
  return 0;
}

i32 Stg_turn_shoot_substate(Ps1Address r) {
  ps1_w32(r + kPlayerWord, kPlayer);
  const u8 before = step(r);
  aim_steps(r, kTurnAimTime, true);
  if (before == 3) {
    track_pitch(r, 16);
    // All riders in this state aim and count down, but only the one whose subtype matches
    // kTurnIndex shoots. The others finish when the time is up; the owner waits through step 4 and
    // then passes the turn on, 2 wrapping to 0.
    const bool my_turn = subtype(r) == ps1_r32(kTurnIndex);
    if (my_turn && uh(r, kShotCooldown) == 0 && player_distance(r) <= 0xC7FFFF) fire(r);
    if (timer(r) != 0) {
      set_timer(r, timer(r) - 1);
    } else if (my_turn) {
      set_step(r, 4);
      set_timer(r, 30);
    } else {
      finish(r);
      and_b(r, kStatus, ~kStAlerted);
    }
  } else if (before == 4 && timer_ran_out(r)) {
    finish(r);
    // With the status bit gone before the chase mode picks the next state, the rider returns to
    // state 1 unless it still sees the player or its signal byte holds the alert.
    and_b(r, kStatus, ~kStAlerted);
    ps1_w32(kTurnIndex, c_remu(ps1_r32(kTurnIndex) + 1, 3));
  }
  return 0;
}

i32 Stg_step_tracking_fire(Ps1Address r) {
  ps1_w32(r + kPlayerWord, kPlayer);
  const u8 before = step(r);
  aim_steps(r, kTrackAimTime, false);
  if (before == 3) {
    track_pitch(r, 16);
    if (uh(r, kShotCooldown) == 0 && player_distance(r) < ps1_r32(kFireRange + 4 * subtype(r))) fire(r);
    if (timer_ran_out(r)) {
      // Going back to step 1 chooses the arm anew, and the cooldown of 45, which replaces the 5 of
      // a shot just fired, delays the next lock. The state ends only when the player is out of
      // sight.
      set_step(r, 1);
      set_h(r, kShotCooldown, 45);
      if (!rf(r, kRfSpotted)) finish(r);
    }
  }
  // The throw runs on its own sub-step every frame, whatever step the aiming is in.
  companion_throw(r);
  return 0;
}

i32 Stg_step_aimed_signal(Ps1Address r) {
  const Ps1Address p = partner(r);
  if (p == 0) return 0;  // a slot-table word emptied by a spawn names no partner
  if (step(r) == 0) {
    set_step(r, 1);
    want_clip(r, 1);
    set_h(r, kRiderSphereValue, 0);
  }
  switch (step(r)) {
    case 1: {
      const i32 s = func_80031BEC(r + 0x14, p + 0x14, yaw(r), 32);
      set_yaw(r, yaw(r) + s);
      if (s != 0) break;
      // This is the receiving half of the hand-over. Ready is raised only once the turn toward the
      // partner is complete; the releasing rider waits for it, and its own ready in turn lets this
      // one leave step 2.
      or_b(r, kSignal, kSigReady);
      set_step(r, 2);
      [[fallthrough]];
    }
    case 2:
      if (b(p, kSignal) & kSigReady) set_step(r, 3);
      count_down(r, 0xCA);
      break;
    case 3:
      // The +0xCA count, which already runs during step 2, must reach 0 before the rider is marked
      // as holder and the item changes state.
      if (uh(r, 0xCA) != 0) {
        count_down(r, 0xCA);
        break;
      }
      or_b(r, kStatus, kStHolds);
      set_step(r, 4);
      want_clip(r, 2);
      set_timer(r, 8);
      if (const Ps1Address it = item()) set_state(it, 1);
      break;
    case 4:
      if (timer_ran_out(r)) {
        and_b(r, kSignal, 0xED);
        finish(r);
        want_clip(r, 0);
      }
      break;
    default: break;
  }
  return 0;
}

i32 Stg_step_aimed_companion_release(Ps1Address r) {
  const Ps1Address p = partner(r), comp = companion(r);
  if (p == 0) return 0;  // a slot-table word emptied by a spawn names no partner
  if (step(r) == 0) {
    set_step(r, 1);
    want_clip(r, 1);
    or_b(r, kSignal, kSigAway);
    set_h(r, kRiderSphereValue, 0);
    set_timer(r, 8);
  }
  switch (step(r)) {
    case 1: {
      const i32 s = func_80031BEC(r + 0x14, p + 0x14, yaw(r), 32);
      set_yaw(r, yaw(r) + s);
      if (timer(r) != 0) {
        set_timer(r, timer(r) - 1);
      } else if (s == 0 && (b(p, kSignal) & (kSigReady | kSigDestroyed))) {
        set_step(r, 2);
        if (comp) {
          set_b(comp, kSignal, b(r, 0x0D));
          raise_companion(r, comp);
          set_state(comp, 18);
        }
      }
      break;
    }
    case 2:
      // The ready signal goes up only after the companion's +0x0D byte reads 1, which keeps the
      // receiver from taking the item before then.
      if (comp == 0 || b(comp, 0x0D) == 1) {
        or_b(r, kSignal, kSigReady);
        set_step(r, 3);
        want_clip(r, 2);
        set_timer(r, 8);
      }
      break;
    case 3:
      if (timer_ran_out(r)) {
        finish(r);
        and_b(r, kSignal, 0x6D);
        want_clip(r, 0);
      }
      break;
    default: break;
  }
  return 0;
}

i32 St05_step_near_object_face_player(Ps1Address r) {
  ps1_w32(r + kPlayerWord, kPlayer);
  const Ps1Address c = carrier(r);
  const u8 s = step(r);
  if (s == 0 && !(b(c, kStatus) & 0x08)) return 0;
  if (s > 2) return 0;
  // The setup runs on two frames, for entry steps 0 and 1, so both sounds are requested twice.
  // From step 2 on only the aiming continues.
  if (s < 2) {
    set_step(r, s + 1u);
    or_h(r, kRiderFlags, kRfAim);
    set_h(r, kShotCooldown, 7);
    set_h(r, kRiderSphereValue, 0);
    sound_at(r, 225);
    sound_at(r, 226);
  }
  const i32 ys = func_80031BEC(r + 0x14, kPlayer + kPlayerAimPoint, yaw(r), 128);
  set_yaw(r, yaw(r) + ys);
  const i32 p3 = Bearing_step_pitch(r + 0x198, kPlayer + kPlayerAimPoint, h(r, kAimAngle3), 128);
  set_h(r, kAimAngle3, c_angle(h(r, kAimAngle3) + p3));
  const i32 p5 = Bearing_step_pitch(r + 0x1A8, kPlayer + kPlayerAimPoint, h(r, kAimAngle5), 128);
  set_h(r, kAimAngle5, c_angle(h(r, kAimAngle5) + p5));
  // The yaw and both arm pitches must need no further turn in the same frame before state 5
  // begins; both arms aim here, not just a chosen one.
  if (ys == 0 && p3 == 0 && p5 == 0) {
    set_b(r, kRecSubStep, 0);
    set_b(r, kRecState, 5);
    set_step(r, 0);
  }
  return 0;
}

i32 St05_step_linked_signal_sounds(Ps1Address r) {
  const Ps1Address c = carrier(r);
  const u8 s = step(r);
  if (s == 0) {
    if (b(c, kStatus) & 0x20) {
      // This one word sets four bytes: on the little-endian layout the mode becomes 1, the next
      // byte 3 and the two after it 0.
      ps1_w32(r + kRecMode, 0x0301);
      return 0;
    }
    if (!(b(c, kStatus) & 0x10)) return 0;
  }
  if (s <= 1) {  // the raise block, on two frames running
    set_step(r, s + 1u);
    want_clip(r, 1);
    set_timer(r, 8);
    set_h(r, kRiderSphereValue, 0);
    and_b(c, kStatus, ~0x10u);
    sound_at(r, 223);
  }
  if (s <= 2) {
    // The raise block has just cleared bit 0x10, so entry steps 0 and 1 always stop here. Lowering
    // starts only when the carrier's bit is set again.
    if (!(b(c, kStatus) & 0x10)) return 0;
    and_b(c, kStatus, ~0x10u);
  }
  if (s <= 3) {
    set_step(r, 4);
    set_h(r, kRiderSphereValue, 0);
    want_clip(r, 2);
    set_timer(r, 8);
    sound_at(r, 224);
  }
  // The timer first drops in the frame that sets it to 8, so the rider is back at step 0 on the
  // ninth frame, ready for another signal.
  if (s <= 4 && timer_ran_out(r)) {
    want_clip(r, 0);
    set_step(r, 0);
  }
  return 0;
}

// The routine's second console entry.
i32 St05_turn_to_point_ahead_of_linked_object_b(Ps1Address r) { return St05_turn_to_point_ahead_of_linked_object(r); }

}  // namespace st05

PC_R4_OVL(st05, Stg_update_actor_and_companion, 0x80111898)
PC_R4_OVL(st05, St05_init_near_object_with_companion, 0x80111CEC)
PC_R4_OVL(st05, St05_step_chase_mode, 0x80111F80)
PC_R4_OVL(st05, St05_step_attack_mode_reset, 0x8011214C)
PC_R4_OVL(st05, St05_free_actor_and_companion, 0x80112230)
PC_R4_OVL(st05, St05_turn_to_point_ahead_of_linked_object, 0x80112284)
PC_R4_OVL(st05, St05_turn_to_point_ahead_of_linked_object_b, 0x80112264)
PC_R4_OVL(st05, Stg_step_companion_throw, 0x80112444)
PC_R4_OVL(st05, Stg_turn_shoot_substate, 0x801126CC)
PC_R4_OVL(st05, Stg_step_tracking_fire, 0x80112B58)
PC_R4_OVL(st05, Stg_step_aimed_signal, 0x80113100)
PC_R4_OVL(st05, Stg_step_aimed_companion_release, 0x801132AC)
PC_R4_OVL(st05, St05_step_near_object_face_player, 0x801134E0)
PC_R4_OVL(st05, St05_step_linked_signal_sounds, 0x8011366C)
