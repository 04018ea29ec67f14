// Stage overlay 0x05: the route vehicles' junction grid and driving states:
// approach and back-off at a junction box, the short start, braking forward
// and in reverse, the forward route walks, the reverse walk with its turn
// into a side road, the exit choices by subtype and the turn back.
#include "game/stages/st05/route_vehicles.h"
#include "game/stages/st05/st05.h"

namespace st05 {
using namespace route;
namespace {

// Drives the route vehicles over a network of rows, each a junction with a box and up to four
// exits. A walk steers at kTarget; on reaching the junction, a selector picks an exit and
// leave_row moves the current row, previous row and target on together. When the direction
// changes, the walk switches the record's state, and approach or retreat can swing the vehicle
// round inside the previous row's box. All progress lives in the vehicle's record, so each call
// does one frame's work. Directions 0-3 are quarter turns: adding 2 and masking with 3 gives the
// opposite one.
constexpr Ps1Address kPlayer = kPlayerRecordAddr;
// Squared distances, compared without a root. A junction is reached within 1448 units: 1448
// squared is 2096704, under 0x1FFFFF, while 1449 squared is 2099601.
constexpr u32 kJunctionReach = 0x1FFFFF, kSideRoadRun = 0x200000, kSpottedClose = 0x120000;

// RouteRow: 20 bytes of stage data.
constexpr u32 kRowId = 0, kRowX = 4, kRowZ = 6, kRowWidth = 8, kRowDepth = 10, kRowExits = 12, kRowNoExit = 16;

u16 vflags(Ps1Address r) { return uh(r, kVehFlags); }
bool vf(Ps1Address r, u16 bit) { return (vflags(r) & bit) != 0; }
void finish(Ps1Address r) { or_h(r, kVehFlags, kVfDone); }
Ps1Address rider(Ps1Address r) { return ps1_r32(r + kRider); }
u32 subtype(Ps1Address r) { return b(r, kRecSubtype); }
u8 step(Ps1Address r) { return b(r, kRecStep); }
void set_step(Ps1Address r, u32 s) { set_b(r, kRecStep, s); }
u8 sub_step(Ps1Address r) { return b(r, kRecSubStep); }
void set_sub_step(Ps1Address r, u32 s) { set_b(r, kRecSubStep, s); }
// Counts first and tests afterwards, so a timer set to 4 runs out on the fifth call (3, 2, 1, 0,
// -1).
bool timer_ran_out(Ps1Address r) {
  set_h(r, kVehTimer, h(r, kVehTimer) - 1);
  return h(r, kVehTimer) < 0;
}
i32 speed(Ps1Address r) { return h(r, 0x44); }
void set_speed(Ps1Address r, i32 v) { set_h(r, 0x44, v); }
i32 max_speed(u32 sub) { return ps1_load<i16>(kMaxSpeed + 2 * sub); }
i32 accel_of(u32 sub) { return ps1_load<i16>(kAccel + 2 * sub); }
void forward(Ps1Address r) { func_8002FEA4(r, speed(r), 0, 0); }
void backward(Ps1Address r) { func_8002FEA4(r, -speed(r), 0, 0); }
Ps1Address row(Ps1Address r) { return ps1_r32(r + kRow); }
Ps1Address prev_row(Ps1Address r) { return ps1_r32(r + kPrevRow); }
u8 exit_index(Ps1Address row, u32 d) { return ps1_r8(row + kRowExits + d); }
// The index is signed: 0xFF would give the row 20 bytes before the table, so callers test an exit
// for 0xFF before choosing it.
Ps1Address route_row(Ps1Address r, u8 index) {
  return c_add(ps1_r32(kRouteBase + 4 * subtype(r)), c_mul(20, c_s8(index)));
}
void set_target(Ps1Address r, Ps1Address row) {
  set_h(r, kTarget, h(row, kRowX));
  set_h(r, kTarget + 2, 0);
  set_h(r, kTarget + 4, h(row, kRowZ));
}
u32 squared_xz(Ps1Address r, Ps1Address row) {
  const i32 dx = c_sub(h(r, 0x14), h(row, kRowX)), dz = c_sub(h(r, 0x18), h(row, kRowZ));
  return static_cast<u32>(c_add(c_mul(dx, dx), c_mul(dz, dz)));
}
i32 turn_toward_target(Ps1Address r, i32 from_yaw, i32 limit) {
  return func_80031BEC(r + 0x14, r + kTarget, from_yaw, limit);
}
i32 turn_limit(Ps1Address r) { return h(r, 0x66); }
void clear_rider_turning(Ps1Address r) { and_b(rider(r), kSignal, ~kSigTurning); }
void set_rider_turning(Ps1Address r) { or_b(rider(r), kSignal, kSigTurning); }
// One unsigned compare per axis covers both edges. With width 1000, an offset of -500 gives 0 and
// is inside, 500 gives 1000 and is outside, and -501 wraps to a huge value and is outside.
bool in_box(Ps1Address r, Ps1Address row) {
  const i32 w = h(row, kRowWidth), d = h(row, kRowDepth);
  const u32 x = static_cast<u32>(c_add(c_sub(h(r, 0x14), h(row, kRowX)), c_sra(w, 1)));
  const u32 z = static_cast<u32>(c_add(c_sub(h(r, 0x18), h(row, kRowZ)), c_sra(d, 1)));
  return x < static_cast<u32>(w) && z < static_cast<u32>(d);
}
// Outside the previous row's box: slowing down to half of subtype 0's
// maximum, whatever the vehicle's subtype.
void slow_to_box(Ps1Address r) {
  if (speed(r) > (max_speed(0) >> 1)) set_speed(r, speed(r) - h(r, 0x4C));
}
// The test precedes the addition, so the speed can end above the maximum by less than one step.
void speed_up(Ps1Address r) {
  if (speed(r) < max_speed(subtype(r))) set_speed(r, speed(r) + h(r, 0x4C));
}
// The pick by the random number among the marked exits (0-3), or 4.
u32 pick_marked(Ps1Address r, const u8 (&v)[4], u32 n) {
  const u32 pick = c_remu(uh(r, kVehRand) & 3u, n);
  u32 sum = 0;
  for (u32 d = 0; d < 4; ++d) {
    sum += v[d];
    if (pick < sum) return d;
  }
  return 4;
}
// QUIRK: the marks start from the stage word, not from 0: a non-zero
// starting mark counts in the pick (not in the count) even for an exit
// without a row.
void exit_marks(u8 (&v)[4]) {
  for (u32 d = 0; d < 4; ++d) v[d] = ps1_r8(kExitMarks + d);
}

// Leaving the current row by `exit` (0-3, or 4 for the row's own fallback).
void leave_row(Ps1Address r, u32 exit) {
  const Ps1Address left = row(r);
  set_b(r, kRowLeft, ps1_r8(left + kRowId));
  ps1_w32(r + kPrevRow, left);
  const Ps1Address next = route_row(r, exit_index(left, exit));
  ps1_w32(r + kRow, next);
  set_target(r, next);
}

enum class WalkKind { plain, swap, range_gate };

i32 forward_walk(Ps1Address r, WalkKind kind) {
  const u32 sub = subtype(r);
  const u8 s = sub_step(r);
  if (s == 0) {
    set_sub_step(r, 1);
    set_h(r, 0x4C, accel_of(sub) >> 1);
    set_h(r, kVehSphereValue, 0);
    and_h(r, kVehFlags, ~kVfReverse);
    if (kind != WalkKind::plain) {
      Chase_reset(r + kVehProbe);
      and_h(r, kVehFlags, ~kVfSpotted);
    }
  } else if (s == 1) {
    if (squared_xz(r, row(r)) > kJunctionReach) {
      set_yaw(r, yaw(r) + turn_toward_target(r, yaw(r), 2048));
    } else {
      // A result of 4 takes the fallback row, and the mask then stores direction 0.
      const u32 e = St05_select_actor_exit_direction(r);
      leave_row(r, e);
      if ((e & 3) != b(r, kDirection)) {
        // The vehicle still moves in this frame. The rider's turning signal stays up until
        // approach or retreat completes its turn and clears it.
        set_sub_step(r, 0);
        set_state(r, 3);
        set_rider_turning(r);
      }
      set_b(r, kDirection, e & 3);
      if (kind != WalkKind::plain) and_h(r, kVehFlags, ~kVfSpotted);
    }
    speed_up(r);
    forward(r);
  }
  // A non-zero kHold suppresses the reaction to a sighting. The swap walk turns back at once; the
  // range-gated one reacts only when the word at +0x80 is small enough, and leaves the rows as
  // they are.
  const bool watch = uh(r, kHold) == 0 && vf(r, kVfSpotted);
  if (kind == WalkKind::swap && watch) {
    or_h(r, kVehFlags, kVfDone | kVfMetAhead);
    St05_swap_route_descriptors(r);
  } else if (kind == WalkKind::range_gate && watch && ps1_r32(r + 0x80) <= kSpottedClose) {
    or_h(r, kVehFlags, kVfDone | kVfMetAhead);
  }
  return 0;
}

}  // namespace

// Steps 0, 1 and 2 fall through, so a vehicle already inside the box starts turning on its first
// call. Outside the box it only drives straight on.
i32 St05_step_chase_approach(Ps1Address r) {
  u8 s = step(r);
  if (s == 0) {
    set_step(r, 1);
    and_h(r, kVehFlags, ~kVfReverse);
    set_h(r, kVehSphereValue, 0);
    s = 1;
  }
  if (s == 1) {
    if (!in_box(r, prev_row(r))) {
      slow_to_box(r);
      forward(r);
      return 0;
    }
    set_step(r, 2);
    s = 2;
  }
  if (s == 2) {
    // Tests whether the heading is within an eighth of a turn of the target, 4096 being a full
    // turn. Yaw 100 and bearing 500 give 112, which passes; yaw 0 and bearing 600 give -88, which
    // sets the masked bits. Steps 2 and 3 turn alike.
    const i32 off = c_sub(c_add(yaw(r), 512), Bearing_between_svec(r + 0x14, r + kTarget));
    if ((off & 0xC00) == 0) set_step(r, 3);
  } else if (s != 3) {
    return 0;
  }
  const i32 t = turn_toward_target(r, yaw(r), turn_limit(r));
  set_yaw(r, yaw(r) + t);
  forward(r);
  if (t == 0) {
    finish(r);
    clear_rider_turning(r);
  }
  return 0;
}

// Mirrors the approach while driving backward, except that the set-up call returns without moving.
i32 St05_step_chase_retreat(Ps1Address r) {
  const u8 s = step(r);
  if (s == 0) {
    set_step(r, 1);
    or_h(r, kVehFlags, kVfReverse);
    set_h(r, kVehSphereValue, 0);
    return 0;
  }
  if (s == 1) {
    if (!in_box(r, prev_row(r))) {
      slow_to_box(r);
      backward(r);
      return 0;
    }
    set_step(r, 2);
  } else if (s != 2) {
    return 0;
  }
  // Steers the tail rather than the nose: half a turn is added to the heading before it is
  // compared with the target.
  const i32 t = turn_toward_target(r, c_angle(yaw(r) + 2048), turn_limit(r));
  set_yaw(r, yaw(r) + t);
  backward(r);
  if (t == 0) {
    finish(r);
    clear_rider_turning(r);
  }
  return 0;
}

// Does not move the record. It leaves half the maximum speed behind for what follows and finishes
// on the fifth call after the set-up.
i32 St05_step_chase_timed_wait(Ps1Address r) {
  if (step(r) == 0) {
    set_step(r, 1);
    want_clip(r, 3);
    set_speed(r, max_speed(subtype(r)) >> 1);
    set_h(r, kVehTimer, 4);
    and_h(r, kVehFlags, ~kVfReverse);
    set_h(r, kVehSphereValue, 0);
  } else if (step(r) == 1 && timer_ran_out(r)) {
    finish(r);
    want_clip(r, 4);
  }
  return 0;
}

namespace {
// Slows to half the subtype's maximum, then drops to 0 in one go and waits ten calls before
// finishing. The word at +0x4C must be positive, or a faster vehicle would not slow down.
i32 brake(Ps1Address r, bool reverse) {
  u8 s = step(r);
  if (s == 0) {
    set_step(r, 1);
    if (reverse)
      or_h(r, kVehFlags, kVfReverse);
    else
      and_h(r, kVehFlags, ~kVfReverse);
    want_clip(r, 5);
    set_h(r, kVehSphereValue, 0);
    s = 1;
  }
  if (s == 1) {
    if (speed(r) > (max_speed(subtype(r)) >> 1)) {
      set_speed(r, speed(r) - h(r, 0x4C));
      if (reverse)
        backward(r);
      else
        forward(r);
    } else {
      set_step(r, 2);
      want_clip(r, 6);
      set_speed(r, 0);
      set_h(r, kVehTimer, 9);
    }
  } else if (s == 2 && timer_ran_out(r)) {
    finish(r);
  }
  return 0;
}
}  // namespace

i32 St05_step_actor_brake_forward(Ps1Address r) { return brake(r, false); }
i32 St05_step_actor_brake_reverse(Ps1Address r) { return brake(r, true); }

i32 St05_step_route_walk_and_swap(Ps1Address r) { return forward_walk(r, WalkKind::swap); }
i32 St05_step_route_walk(Ps1Address r) { return forward_walk(r, WalkKind::plain); }
i32 St05_step_route_walk_with_range_gate(Ps1Address r) { return forward_walk(r, WalkKind::range_gate); }

i32 St05_step_route_walk_and_retreat_0(Ps1Address r) {
  const u32 sub = subtype(r);
  u8 s = sub_step(r);
  if (s == 0) {
    set_sub_step(r, 2);
    set_h(r, 0x4C, accel_of(sub) >> 1);
    or_h(r, kVehFlags, kVfReverse);
    // After a turn, the row just left is checked for a road opposite the new direction. If there
    // is one, the vehicle backs clear of the junction and later drives forward across it; the
    // blocked bit bars the road it first came by.
    const u32 back = (b(r, kDirection) + 2u) & 3;
    if (vf(r, kVfTurnPending) && exit_index(prev_row(r), back) != 0xFF) {
      set_sub_step(r, 3);
      or_h(r, kBlocked, 0x8000u >> ((b(r, kPrevDirection) + 2u) & 3));
      s = 3;
    } else {
      and_h(r, kVehFlags, ~kVfTurnPending);
      s = 2;
    }
  }
  if (s == 2) {
    if (squared_xz(r, row(r)) > kJunctionReach) {
      set_yaw(r, yaw(r) + turn_toward_target(r, c_angle(yaw(r) + 2048), 2048));
    } else {
      const u32 old = b(r, kDirection);
      u32 dir = old;
      // Only the fact that a side road exists matters here; the picked number is dropped. The
      // vehicle backs straight past the junction, so that it can later drive forward into a side
      // road.
      if (St05_select_adjacent_route_exit(r) != 4) {
        set_sub_step(r, 3);
      } else {
        const u32 e = St05_select_actor_exit_direction(r);
        if (e != old) {
          set_sub_step(r, 0);
          or_h(r, kVehFlags, kVfTurnPending);
          set_state(r, 4);
          set_rider_turning(r);
        }
        dir = e;
      }
      leave_row(r, dir);
      set_b(r, kDirection, dir & 3);
      set_b(r, kPrevDirection, old);
    }
  } else if (s == 3) {
    // Distance is measured from the junction just passed, which leave_row made the previous row.
    // There is no steering on this run.
    if (squared_xz(r, prev_row(r)) > kSideRoadRun) {
      set_sub_step(r, 4);
      want_clip(r, 6);
      set_speed(r, 0);
      set_h(r, kVehTimer, 9);
      return 0;
    }
  } else if (s == 4) {
    if (timer_ran_out(r)) {
      set_sub_step(r, 0);
      set_state(r, 5);
      and_h(r, kVehFlags, ~kVfMetAhead);
      // Must come before the swap, which reverses the direction. Backing in direction 1 blocks
      // exit 3; after the swap the vehicle drives in direction 3, so it cannot go straight on at
      // the junction and has to look for a side road.
      if (!vf(r, kVfTurnPending)) or_h(r, kBlocked, 0x8000u >> ((b(r, kDirection) + 2u) & 3));
      St05_swap_route_descriptors(r);
      and_h(r, kVehFlags, ~kVfTurnPending);
      set_h(r, kHold, 120);
    }
    return 0;
  } else {
    return 0;
  }
  speed_up(r);
  backward(r);
  return 0;
}

// The reverse walk's second console entry.
i32 St05_step_route_walk_and_retreat_2(Ps1Address r) { return St05_step_route_walk_and_retreat_0(r); }

// Leaves out exits without a row, the row last left and blocked directions. The blocked bits count
// for one choice only, since they are cleared on every path.
i32 St05_select_actor_exit_direction(Ps1Address r) {
  u8 v[4];
  exit_marks(v);
  u32 n = 0;
  const Ps1Address at = row(r);
  const u16 blocked = uh(r, kBlocked);
  auto usable = [&](u32 d) {
    const u8 i = exit_index(at, d);
    return i != 0xFF && i != b(r, kRowLeft) && !(blocked & (0x8000u >> d));
  };
  // Rounds the player's bearing to the nearest quarter: 500 gives 0, 600 gives 1, and 3700 gives
  // 4, which the mask wraps to 0.
  const u32 q = c_sra(c_add(Bearing_between_svec(r + 0x14, kPlayer + 0x14), 512), 10) & 3;
  const u32 sub = subtype(r);
  // Subtype 1 heads for the player whenever that exit is usable.
  if (sub == 1 && usable(q)) {
    v[q] = 1;
    n = 1;
    set_h(r, kBlocked, 0);
    return static_cast<i32>(pick_marked(r, v, n));
  }
  for (u32 d = 0; d < 4; ++d)
    if (usable(d)) {
      v[d] = 1;
      ++n;
    }
  // Subtype 0 avoids the player's side, but only while another exit remains.
  if (sub == 0 && v[q] != 0 && n > 1) {
    v[q] = 0;
    --n;
  }
  set_h(r, kBlocked, 0);
  if (n == 0) return 4;
  return static_cast<i32>(pick_marked(r, v, n));
}

// Returns 4 unless the row has both a road straight on and at least one at the side. Unlike the
// other selector, it ignores blocked bits and the row last left.
i32 St05_select_adjacent_route_exit(Ps1Address r) {
  u8 v[4];
  exit_marks(v);
  u32 n = 0;
  const Ps1Address at = row(r);
  const u32 dir = b(r, kDirection);
  for (u32 d : {(dir - 1) & 3, (dir + 1) & 3})
    if (exit_index(at, d) != 0xFF) {
      v[d] = 1;
      ++n;
    }
  if (exit_index(at, dir) == 0xFF || n == 0) return 4;
  return static_cast<i32>(pick_marked(r, v, n));
}

// Both rows are read before either is written. Storing the current row's id as the one left keeps
// the exit selector from sending the vehicle straight back to it.
i32 St05_swap_route_descriptors(Ps1Address r) {
  const Ps1Address cur = row(r), prev = prev_row(r);
  set_b(r, kRowLeft, ps1_r8(cur + kRowId));
  set_target(r, prev);
  ps1_w32(r + kRow, prev);
  ps1_w32(r + kPrevRow, cur);
  const u32 dir = (b(r, kDirection) + 2u) & 3;
  set_b(r, kDirection, dir);
  return static_cast<i32>(dir);
}

}  // namespace st05

PC_R4_OVL(st05, St05_step_chase_approach, 0x8011476C)
PC_R4_OVL(st05, St05_step_chase_retreat, 0x8011493C)
PC_R4_OVL(st05, St05_step_chase_timed_wait, 0x80114AE0)
PC_R4_OVL(st05, St05_step_actor_brake_forward, 0x80114B8C)
PC_R4_OVL(st05, St05_step_actor_brake_reverse, 0x80114CA0)
PC_R4_OVL(st05, St05_step_route_walk_and_swap, 0x80114DB8)
PC_R4_OVL(st05, St05_step_route_walk, 0x80114FF4)
PC_R4_OVL(st05, St05_step_route_walk_with_range_gate, 0x801151E8)
PC_R4_OVL(st05, St05_step_route_walk_and_retreat_0, 0x80115430)
PC_R4_OVL(st05, St05_step_route_walk_and_retreat_2, 0x801157E4)
PC_R4_OVL(st05, St05_select_actor_exit_direction, 0x80115E98)
PC_R4_OVL(st05, St05_select_adjacent_route_exit, 0x801160F8)
PC_R4_OVL(st05, St05_swap_route_descriptors, 0x80116528)
