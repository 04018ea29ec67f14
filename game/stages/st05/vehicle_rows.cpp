// Stage overlay 0x05: the route vehicles: set-up with their rider (and the
// shared item), the pairing pass that stops two vehicles for their riders'
// hand-over, hits on the life or on the shared counted damage that raises
// the open-combat flags, and the vehicles' standing, gate, halt and
// destruction states.
#include "game/stage/enemies/conventions.h"
#include "game/stage/framework/scene_spawns.h"
#include "game/stage/objects/pickups.h"
#include "game/stages/st05/route_vehicles.h"
#include "game/stages/st05/st05.h"

namespace st05 {
using namespace route;
namespace {

constexpr Ps1Address kPairExamined = 0x80137F48;  // two riders, then two vehicles
constexpr Ps1Address kPlayer = kPlayerRecordAddr;
// Compared with dx*dx + dz*dz, so the reach is about 2896 units: 2000 on both axes gives 8000000
// and counts, 2100 on both gives 8820000 and does not.
constexpr u32 kSquaredPairRange = 0x7FFFFF;
// The x angles of joint rotation slots 3 and 5 (the wheels).
constexpr Ps1Address kWheelSlot3 = 0x1F800138, kWheelSlot5 = 0x1F800148;

u16 vflags(Ps1Address r) { return uh(r, kVehFlags); }
bool vf(Ps1Address r, u16 bit) { return (vflags(r) & bit) != 0; }
// A state routine only marks itself done; the mode routine that called it picks the next state and
// clears the mark.
void finish(Ps1Address r) { or_h(r, kVehFlags, kVfDone); }
Ps1Address rider(Ps1Address r) { return ps1_r32(r + kRider); }
u32 subtype(Ps1Address r) { return b(r, kRecSubtype); }
u8 step(Ps1Address r) { return b(r, kRecStep); }
void set_step(Ps1Address r, u32 s) { set_b(r, kRecStep, s); }
// Counts down first and tests for below zero, so a timer of n runs out on call n + 1: 59 takes 60
// calls.
bool timer_ran_out(Ps1Address r) {
  set_h(r, kVehTimer, h(r, kVehTimer) - 1);
  return h(r, kVehTimer) < 0;
}
i32 by_subtype16(Ps1Address table, Ps1Address r) { return ps1_load<i16>(table + 2 * subtype(r)); }
// Rows are 20 bytes and the index is signed, so 0xFF means the row just before the subtype's base.
Ps1Address route_row(Ps1Address r, u32 index) {
  return c_add(ps1_r32(kRouteBase + 4 * subtype(r)), c_mul(20, c_s8(index)));
}
void call_state_table(Ps1Address r, u32 entry) { stg::call({kVehStateTable, 1}, entry, r, "vehicle state table"); }
// Standing still: the state's clip, no speed and no sphere value.
void stand(Ps1Address r, u32 clip) {
  and_h(r, kVehFlags, ~kVfReverse);
  want_clip(r, clip);
  set_h(r, 0x44, 0);
  set_h(r, kVehSphereValue, 0);
}
Ps1Address kind_params(Ps1Address r) { return kind_param_row(kKindParamTable20, b(r, 2), 0); }

// The state picked after a finished one.
u32 next_state(Ps1Address r, u32 finished) {
  switch (finished) {
    case 1: return ps1_r8(kStateAfter1 + subtype(r));
    case 3: return 1;
    case 4: return 2;
    case 5: return vf(r, kVfMetAhead) ? 2 : 1;
    case 6:
    case 7: return 5;
    case 9:
      if (Bearing_in_opposed_windows_vec(r + 0x1C, yaw(r), 1024, kPlayer + 0x1C, yaw(kPlayer), 2048)) {
        St05_swap_route_descriptors(r);
      } else {
        and_h(r, kVehFlags, ~kVfMetAhead);
      }
      return 5;
    case 10: and_h(r, kVehFlags, ~kVfHalted); return 5;
    default: return 0;
  }
}

// Once a frame for all vehicles: the delay, or the first pair within range
// with the item and no turn, throw or destruction under way.
void pairing_pass() {
  if (ps1_r32(kPairBusy) != 0 || display_buffer() == ps1_r32(kPairSeenBuffer)) return;
  if (ps1_r32(kPairDelay) != 0) {
    ps1_w32(kPairDelay, ps1_r32(kPairDelay) - 1);
  } else {
    // Distances for all three pairs are worked out first. A pair with a missing rider keeps its
    // old distance, which is why the second loop repeats the null test.
    for (u32 i = 0; i < 3; ++i) {
      const Ps1Address a = rider_of(ps1_r8(kPairTable + 2 * i)), c = rider_of(ps1_r8(kPairTable + 2 * i + 1));
      // A rider word emptied by a spawn into its slot names no rider.
      if (a == 0 || c == 0) continue;
      const i32 dx = c_sub(h(a, 0x14), h(c, 0x14)), dz = c_sub(h(a, 0x18), h(c, 0x18));
      ps1_w32(kPairDistances + 4 * i, static_cast<u32>(c_add(c_mul(dx, dx), c_mul(dz, dz))));
    }
    // Takes the first pair that qualifies in table order, not the nearest.
    for (u32 i = 0; i < 3; ++i) {
      const u32 ia = ps1_r8(kPairTable + 2 * i), ic = ps1_r8(kPairTable + 2 * i + 1);
      const Ps1Address a = rider_of(ia), c = rider_of(ic);
      if (a == 0 || c == 0) continue;
      if (ps1_r32(kPairDistances + 4 * i) > kSquaredPairRange) continue;
      // At least one of the two must hold the item, or there is nothing to hand over.
      if (!((b(a, kStatus) | b(c, kStatus)) & kStHolds)) continue;
      if ((b(a, kSignal) | b(c, kSignal)) & (kSigTurning | kSigThrow | kSigDestroyed)) continue;
      ps1_w32(kPairExamined, a);
      ps1_w32(kPairExamined + 4, c);
      ps1_w32(kPairExamined + 8, vehicle_of(ia));
      ps1_w32(kPairExamined + 12, vehicle_of(ic));
      // The same steps run for both sides with the roles swapped: each rider learns its partner's
      // index at +0x0D, the holder goes to state 8 and is marked away, the other goes to state 7,
      // and both vehicles get state 10.
      const u32 sides[2][2] = {{ia, ic}, {ic, ia}};
      for (const auto& side : sides) {
        const Ps1Address rd = rider_of(side[0]), veh = vehicle_of(side[0]);
        set_b(rd, 0x0D, side[1]);
        or_b(rd, kSignal, kSigPaired);
        if (b(rd, kStatus) & kStHolds) {
          or_b(rd, kSignal, kSigAway);
          set_state(rd, 8);
        } else {
          set_state(rd, 7);
        }
        if (veh) set_state(veh, 10);
      }
      ps1_w32(kPairBusy, 1);
      break;
    }
  }
  ps1_w32(kPairSeenBuffer, display_buffer());
}

// The state step and the transitions of the three mode routines.
void run_state(Ps1Address r) { call_state_table(r, b(r, kRecState)); }
// Sets or clears the spotted flag afresh on each call, so it never outlasts the sighting.
void sight(Ps1Address r) {
  const bool seen = func_8003648C(r + kVehProbe, r) != 0;
  set_h(r, kVehFlags, seen ? (vflags(r) | kVfSpotted) : (vflags(r) & ~kVfSpotted));
}
void count_downs(Ps1Address r) {
  count_down(r, kVehCountdown);
  count_down(r, kHold);
}
// Every finished state gives state 0.
void back_to_state0(Ps1Address r) {
  if (!vf(r, kVfDone)) return;
  set_b(r, kRecSubStep, 0);
  set_state(r, 0);
  and_h(r, kVehFlags, ~kVfDone);
}

}  // namespace

// Steps one vehicle for a frame: set-up if needed, mode routine, clip, wheels, pose, then the hit
// sphere. A vehicle just set up goes straight on into the mode its set-up chose.
i32 St05_step_paired_actor_frame(Ps1Address r) {
  if (b(r, kRecMode) == 0) {
    stg::call({kVehModeTable, 1}, 0, r, "vehicle mode table");
    // MENDED: a set-up that found no record for the rider has freed the
    // vehicle; the console went on into the mode routine with no rider.
    if (b(r, 0) == 0) return 0;
  }
  // Copies the wanted clip to the previous one before the mode routine runs, so a clip requested
  // there shows up as a difference and is started; otherwise the old one advances.
  set_b(r, 0xAD, b(r, 0xAC));
  keep_previous(r);
  // Written back each frame, so the 0x7FFF a hit stores here lasts for that one frame.
  set_h(r, 0x15E, 0x4210);
  set_h(r, kVehRand, psyq_rand());
  stg::call({kVehModeTable, 1}, b(r, kRecMode), r, "vehicle mode table");
  if (b(r, 0xAC) != b(r, 0xAD))
    Actor_anim_select_no_yaw_pose(r, b(r, 0xAC), c_s8(b(r, kClipFrame)));
  else
    Actor_anim_step_pose(r);
  set_b(r, kClipFrame, 0);
  const i32 speed = h(r, 0x44);
  // The wheel turns by a quarter of the speed, backwards in reverse: speed 200 adds 50. Slot 5
  // gets twice the accumulated angle, and both go in before the pose is built.
  const i32 turn = vf(r, kVfReverse) ? c_sra(-speed, 2) : c_sra(speed, 2);
  set_h(r, kWheel, c_angle(uh(r, kWheel) + turn));
  set_h(kWheelSlot3, 0, uh(r, kWheel));
  set_h(kWheelSlot5, 0, c_mul(2, uh(r, kWheel)));
  Actor_pose_build_yaw(r);
  if (b(r, 0) & 2) func_8002C8CC(r, 128, 512, 1);
  // Only a live record with kVfSphere offers a sphere, centred 64 units off the point at +0x180 in
  // y.
  if ((b(r, 0) & 1) && vf(r, kVfSphere)) {
    set_h(r, kVehSphere, h(r, 0x180));
    set_h(r, kVehSphere + 2, h(r, 0x182) - 64);
    set_h(r, kVehSphere + 4, h(r, 0x184));
    func_800341BC(r + kVehSphere, 200, 0, 0x8000, b(r, 1), r + kVehHit, 0x4880000u | uh(r, kVehSphereValue), 0x800000,
                  0);
  }
  // Cleared after the mode routine has read it, so one hit is not counted on two frames.
  ps1_w32(r + kVehHit, 0);
  return 0;
}

// Sets up the vehicle and its rider from the spawn byte. The high bits choose the mode, tested in
// the order 0x20, 0x40, 0x80, and the low five become the subtype: 0x42 gives a parked vehicle in
// mode 4 with subtype 2. Without those bits it starts in mode 1, state 5.
i32 Stg_init_actor_companion(Ps1Address r) {
  const u8 spawn = b(r, kRecSubtype);
  u32 mode = 1, state = 5, flags = kVfSphere;
  if (spawn & 0x20) {
    mode = 6, state = 0;
  } else if (spawn & 0x40) {
    mode = 4, state = 0, flags = kVfParked | kVfSphere;
  } else if (spawn & 0x80) {
    mode = 5, state = 0, flags = 0;
  }
  set_b(r, kRecMode, mode);
  set_b(r, kRecState, state);
  set_h(r, kVehFlags, flags);
  ps1_w16(r + kRecStep, 0);
  const Ps1Address rd = Pool_take_class20_actor();
  // With no record for the rider the vehicle is given up; the frame step sees its cleared flags
  // byte and goes no further.
  if (rd == 0) {
    func_80031824(r);
    return 0;
  }
  auto& rh = ps1_rec<ObjectHeader>(rd);
  rh.flags = 1;
  rh.kind = 26;
  // The rider keeps the whole spawn byte, high bits included, while the vehicle's own copy is cut
  // to five bits below.
  rh.subtype = spawn;
  for (u32 off = 8; off < 0x0C; ++off) ps1_w8(rd + off, 0);
  ps1_w32(rd + 0x0C, ps1_r32(r + 0x0C));
  place_at_point(rd, r + 0x180);
  set_b(rd, 0x0D, b(r, 1));
  ps1_w32(r + kRider, rd);
  set_h(r, 0x54, 0);
  set_h(r, 0x58, 0);
  set_h(r, 0x64, 0);
  or_b(r, 0, 2);
  set_b(r, kRecSubtype, spawn & 0x1F);
  // The low three bits of +0x0C pick one of eight headings 512 apart: 3 gives 1536. They are
  // stripped only further down, after the rider has had its copy of the word and the heading has
  // been read.
  set_yaw(r, (b(r, 0x0C) << 9) & 0xE00);
  if (!vf(r, kVfParked)) {
    set_h(r, 0x44, by_subtype16(kMaxSpeed, r));
    set_h(r, 0x4C, by_subtype16(kAccel, r));
    set_h(r, 0x66, by_subtype16(kTurnLimit, r));
  }
  and_b(r, 0x0C, 0xF0);
  // The parameter byte counts in units of 32, so 20 gives a life of 640.
  const i32 life = c_mul(ps1_r8(kind_params(r) + 10 + subtype(r)), 32);
  for (u32 off : {0x6Eu, 0xB0u, 0xB2u}) set_h(r, off, life);
  ps1_w32(r + 0x10, 0);
  ps1_w32(r + 0x78, kVehProbeVector);
  set_h(r, 0x16, func_80048E6C(r));
  set_h(r, 0x15E, 0x4210);
  func_8002F9C4(r, r + kRecSubtype);
  or_h(r, kVehFlags, 6);
  for (u32 i = 0; i < 3; ++i) set_h(r, 0x158 + 2 * i, 512);
  for (u32 off : {0x30Cu, 0x310u, 0x31Cu, 0x320u}) ps1_w32(r + off, 0);
  Chase_init(r + kVehProbe, ps1_r8(kind_params(r) + 15), -512);
  // A parked vehicle gets no route row or target and is not entered in the rider and vehicle words
  // that the pairing pass uses.
  if (!vf(r, kVfParked)) {
    const u32 sub = subtype(r);
    ps1_w32(r + kRow, route_row(r, ps1_r8(kStartRow + sub)));
    set_b(r, kRowLeft, 3);
    ps1_w32(r + kPrevRow, route_row(r, ps1_r8(kPrevStartRow + sub)));
    const Ps1Address row = ps1_r32(r + kRow);
    set_h(r, kTarget, h(row, 4));
    set_h(r, kTarget + 2, 0);
    set_h(r, kTarget + 4, h(row, 6));
    set_b(r, kDirection, ps1_r8(kStartDirection + sub));
    ps1_w32(kRiderOfSubtype + 4 * sub, rd);
    ps1_w32(kVehicleOfSubtype + 4 * sub, r);
    ps1_w32(kPairDelay, 0);
    ps1_w32(kPairSeenBuffer, display_buffer());
    // Subtype 2's set-up makes the shared item and marks rider 1 as its holder. Rider 1 must
    // already be registered at this point, or no rider is marked.
    if (sub == 2) {
      // MENDED: with no record free the item word is 0, which every item
      // step skips; the console kept the address of no record.
      const Ps1Address it = func_80031518();
      ps1_w32(kItemWord, it);
      if (it != 0) {
        auto& ih = ps1_rec<ObjectHeader>(it);
        ih.flags = 1;
        ih.kind = 13;
        ih.subtype = 0;
        if (const Ps1Address holder = rider_of(1)) or_b(holder, kStatus, kStHolds);
      }
    }
  }
  set_b(r, kClipFrame, 0);
  ps1_w32(r + kCounted, 320);
  for (u32 off = 0x354; off < 0x35C; off += 4) ps1_w32(r + off, 0);
  set_b(r, kPrevDirection, 0);
  func_800322A8(r, 0, 0);
  return 0;
}

// Pairing and hits come before the state step, so a vehicle just sent to state 10 or 8 runs that
// state in the same frame. A follower chosen after the step begins on the next one, from step 0.
i32 Stg_update_paired_actor(Ps1Address r) {
  pairing_pass();
  sight(r);
  if (vf(r, kVfHits)) St05_paired_actor_take_hit(r);
  run_state(r);
  if (vf(r, kVfDone)) {
    set_b(r, kRecState, next_state(r, b(r, kRecState)));
    ps1_w16(r + kRecStep, 0);
    and_h(r, kVehFlags, ~kVfDone);
  }
  count_downs(r);
  return 0;
}

// Like the main mode but without pairing, and each finished state leads back to state 0.
i32 Stg_step_paired_actor_state_a(Ps1Address r) {
  sight(r);
  if (vf(r, kVfHits)) St05_paired_actor_take_hit(r);
  run_state(r);
  back_to_state0(r);
  count_downs(r);
  return 0;
}

// Same as the previous routine, except that hits go to the counted damage instead of the life.
i32 Stg_step_paired_actor_state_b(Ps1Address r) {
  sight(r);
  if (vf(r, kVfHits)) St05_paired_actor_take_counted_hit(r);
  run_state(r);
  back_to_state0(r);
  count_downs(r);
  return 0;
}

// The rider word is read after the vehicle has been given up, so that call must leave it in place.
// The shared item goes as well if this rider was holding it.
i32 St05_step_companion_handoff(Ps1Address r) {
  func_80031824(r);
  const Ps1Address rd = rider(r);
  if (rd == 0) return 0;
  stg::release_through_kind(rd, 0x20);
  if (b(rd, kStatus) & kStHolds)
    if (const Ps1Address it = item()) func_800318D8(it);
  return 0;
}

i32 St05_step_paired_actor_wait_60_frames(Ps1Address r) {
  if (step(r) == 0) {
    set_step(r, 1);
    stand(r, 0);
    set_h(r, kVehTimer, 59);
  } else if (step(r) == 1 && timer_ran_out(r)) {
    finish(r);
  }
  return 0;
}

// Uses state entries 11 and up, one per subtype, and the next routine those from 14. Only subtypes
// 0 to 2 keep the two ranges apart: subtype 2 gives entry 13 here and 16 there.
i32 St05_set_state_and_dispatch_f03(Ps1Address r) {
  set_step(r, subtype(r));
  call_state_table(r, 11 + subtype(r));
  return 0;
}

i32 St05_set_state_and_dispatch_f03_b(Ps1Address r) {
  set_step(r, subtype(r));
  call_state_table(r, 14 + subtype(r));
  return 0;
}

// Step 0 runs on into step 1, so the timer of 10 already loses one on the first call. After the
// second wait of 120 calls the gate stays shut until the value at +0x80 exceeds 0x120000. The
// turning signal keeps the rider out of pairing meanwhile.
i32 St05_step_actor_timed_release_gate(Ps1Address r) {
  const Ps1Address rd = rider(r);
  u8 s = step(r);
  if (s == 0) {
    set_step(r, 1);
    want_clip(r, 6);
    set_h(r, 0x44, 0);
    set_h(r, kVehTimer, 10);
    set_h(r, kVehSphereValue, 0);
    or_b(rd, kSignal, kSigAlerted | kSigTurning);
    and_h(r, kVehFlags, ~kVfReverse);
    s = 1;
  }
  if (s == 1) {
    if (timer_ran_out(r)) {
      set_step(r, 2);
      set_h(r, kVehTimer, 119);
    }
  } else if (s == 2) {
    if (timer_ran_out(r)) {
      set_step(r, 3);
      s = 3;
    }
  }
  if (s == 3 && ps1_r32(r + 0x80) > 0x120000) {
    finish(r);
    and_b(rd, kSignal, 0xFA);
  }
  return 0;
}

// Holds clip 13 until its timer runs out, then bursts and drops a pickup. Clearing bits 0 and 1 of
// the flags stops the frame step from drawing the vehicle and offering its sphere.
i32 St05_step_timed_actor_fx_and_drop(Ps1Address r) {
  const Ps1Address rd = rider(r);
  if (step(r) == 0) {
    set_step(r, 1);
    want_clip(r, 13);
    set_h(r, kVehTimer, 60);
    set_h(r, kVehSphereValue, 0);
    set_state(rd, 2);
    and_h(r, kVehFlags, ~kVfReverse);
  } else if (step(r) == 1 && timer_ran_out(r)) {
    burst_at(r + 0x180);
    if (vf(r, kVfParked)) func_80031824(r);
    and_b(r, 0, 0xFC);
    set_b(r, 0x0E, 0);
    set_b(r, 0x0F, 0);
    Stage_pickup_drop_first(r, r + 0x14);
  }
  return 0;
}

i32 St05_step_actor_halt_then_wait_companion(Ps1Address r) {
  u8 s = step(r);
  if (s == 0) {
    set_step(r, 1);
    stand(r, 6);
    set_h(r, kVehTimer, 9);
  } else if (s == 1 && timer_ran_out(r)) {
    set_step(r, 2);
    s = 2;
  }
  if (s == 2) {
    const u8 sig = b(rider(r), kSignal);
    // Waits as long as the rider is paired and not destroyed; destruction also ends the wait, so a
    // lost rider cannot hold the vehicle here.
    if (!((sig & kSigPaired) && !(sig & kSigDestroyed))) finish(r);
  }
  return 0;
}

// The low 24 bits of the hit word are the damage, and one of bits 27 to 29 must be set for it to
// count. 0x08000020 takes 32 off a life of 640, leaving 608 with 640 kept at +0xB2.
i32 St05_paired_actor_take_hit(Ps1Address r) {
  const u32 hit = ps1_r32(r + kVehHit);
  const i32 damage = static_cast<i32>(hit & 0xFFFFFF);
  if (damage == 0) return 1;
  if ((hit & 0x38000000) == 0) {
    sound_at(r, kSoundEnemyNoDamage);
    return 1;
  }
  const Ps1Address rd = rider(r);
  or_b(rd, kStatus, kStAlerted);
  if (h(r, 0x6E) > 0) {
    set_h(r, 0xB2, h(r, 0x6E));
    set_h(r, 0x6E, h(r, 0x6E) - damage);
  }
  // While its rider is away the vehicle is not destroyed, even with no life left. The life then
  // stops falling, and the next counting hit after the rider's return destroys it.
  if (h(r, 0x6E) > 0 || (b(rd, kSignal) & kSigAway)) {
    sound_at(r, kSoundEnemyHit);
  } else {
    sound_at(r, kSoundEnemyKnockBack);
    set_b(r, kRecSubStep, 0);
    set_b(r, kRecState, 8);
    set_step(r, 0);
    set_h(r, kVehFlags, (vflags(r) & ~6u) | 4u);
    // Overwrites the whole signal byte, so paired and away marks vanish along with it.
    set_b(rd, kSignal, kSigDestroyed);
  }
  set_h(r, 0x15E, 0x7FFF);
  or_b(rd, kStatus, kStFlash);
  return 1;
}

// Takes damage off this vehicle's own count, which starts at 320. The first to reach zero raises
// flag 1541, and each vehicle that gets here afterwards changes mode on that flag, even without
// being hit.
i32 St05_paired_actor_take_counted_hit(Ps1Address r) {
  const u32 hit = ps1_r32(r + kVehHit);
  const i32 damage = static_cast<i32>(hit & 0xFFFFFF);
  const Ps1Address rd = rider(r);
  if (damage != 0) {
    if ((hit & 0x38000000) == 0) {
      sound_at(r, kSoundEnemyNoDamage);
    } else {
      or_b(rd, kStatus, kStAlerted);
      ps1_store<i32>(r + kCounted, c_sub(ps1_load<i32>(r + kCounted), damage));
      if (ps1_load<i32>(r + kCounted) > 0 || (b(rd, kSignal) & kSigAway)) {
        sound_at(r, kSoundEnemyHit);
      } else {
        sound_at(r, kSoundEnemyKnockBack);
        set_flag(1541);
        // Flag 1552 limits the message and the pairing restart to a single time; the delay of 8
        // holds the first search back for eight frames.
        if (!Sce_flag_test(1552)) {
          func_80053A08(4, 5);
          set_flag(1552);
          ps1_w32(kPairBusy, 0);
          ps1_w32(kPairDelay, 8);
          ps1_w32(kPairSeenBuffer, display_buffer());
        }
      }
      set_h(r, 0x15E, 0x7FFF);
      or_b(rd, kStatus, kStFlash);
    }
  }
  if (Sce_flag_test(1541)) {
    // Stored low byte first: mode 1, state 5, step and sub-step 0, the same start as an ordinary
    // route vehicle.
    ps1_w32(r + kRecMode, 0x0501);
    set_state(rd, 0);
    Hud_row_take(r, 0, ps1_r8(kHudValue + subtype(r)), 96, ps1_r32(kHudColour + 4 * subtype(r)));
  }
  return 1;
}

}  // namespace st05

PC_R4_OVL(st05, St05_step_paired_actor_frame, 0x801137AC)
PC_R4_OVL(st05, Stg_init_actor_companion, 0x801139EC)
PC_R4_OVL(st05, Stg_update_paired_actor, 0x80113E6C)
PC_R4_OVL(st05, Stg_step_paired_actor_state_a, 0x801143D8)
PC_R4_OVL(st05, Stg_step_paired_actor_state_b, 0x801144D4)
PC_R4_OVL(st05, St05_step_companion_handoff, 0x801145D0)
PC_R4_OVL(st05, St05_step_paired_actor_wait_60_frames, 0x8011466C)
PC_R4_OVL(st05, St05_set_state_and_dispatch_f03, 0x801146EC)
PC_R4_OVL(st05, St05_set_state_and_dispatch_f03_b, 0x8011472C)
PC_R4_OVL(st05, St05_step_actor_timed_release_gate, 0x80115B98)
PC_R4_OVL(st05, St05_step_timed_actor_fx_and_drop, 0x80115CA4)
PC_R4_OVL(st05, St05_step_actor_halt_then_wait_companion, 0x80115DD8)
PC_R4_OVL(st05, St05_paired_actor_take_hit, 0x80116254)
PC_R4_OVL(st05, St05_paired_actor_take_counted_hit, 0x80116380)
