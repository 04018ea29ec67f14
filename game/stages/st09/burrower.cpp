// Stage overlay 0x09: the creatures that live under the junk-shop ruin's
// floor. Buried 50 units down, one rises when the player comes near or its
// group's alarm runs, looks for the player, then chases, wanders or burrows
// again; close to the player it charges and blows itself up, raising its
// group's alarm; knocked out it flies back and explodes. Beaten creatures
// drop their pickups.
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/conventions.h"
#include "game/stage/enemies/foe_fields.h"
#include "game/stage/objects/objects.h"
#include "game/stages/st09/junk_shop.h"
#include "game/stages/st09/st09.h"

namespace st09 {
namespace {

using namespace stg::foe;

// Runs each creature as a small state machine: the per-frame step saves the old pose, calls the
// mode handler, then animates, scales, draws and posts the hit volume. The run mode handles sight,
// damage, the charge and the alarm before calling the current state's step. A state does not
// choose its successor; it raises kBurrowEnded, and the run mode picks the next state or drops the
// pickup and frees the creature. Members of a group share two bytes in kBurrowerGroups, through
// which one creature's charge alerts the rest. While a creature is under the floor, its height
// plus its ground offset should give the floor height, so the two are changed together.
u16 flags(Ps1Address r) { return uh(r, kBurrowerFlags); }
bool has(Ps1Address r, u16 bits) { return (flags(r) & bits) != 0; }
void set_flags(Ps1Address r, u16 bits) { or_uh(r, kBurrowerFlags, bits); }
void clear_flags(Ps1Address r, u16 bits) { clr_uh(r, kBurrowerFlags, bits); }
u8 param(Ps1Address r, u32 byte) { return ps1_r8(kind_param_row(kKindParamTable20, b(r, 2), 0) + byte); }

i16 counter(Ps1Address r) { return h(r, kBurrowerCounter); }
void set_counter(Ps1Address r, i32 v) { set_h(r, kBurrowerCounter, v); }
// The counter lowered; the new value.
i32 count_down(Ps1Address r) {
  // Callers mostly wait with >= 0, so a count of 3 is seen as 2, 1, 0 on three working calls and
  // the fourth call gets -1 and moves on.
  set_counter(r, counter(r) - 1);
  return counter(r);
}
void set_clip(Ps1Address r, i32 c) { set_b(r, 0xAC, c); }
void no_attack(Ps1Address r) { set_h(r, kBurrowerAttack, 0); }
void part(Ps1Address r, i32 p) { set_b(r, 0x108, p); }
void sound_at(i32 id, Ps1Address r) { func_8001A050(id, r + 0x14); }

// The group's two bytes: the buffer byte it last saw, its alarm timer.
Ps1Address group(Ps1Address r) { return c_add(kBurrowerGroups, c_mul(c_s8(b(r, 0x0D)), 2)); }
// Non-zero while the alarm runs. The value belongs to the group, so a write by one member is seen
// by the others.
u8 alarm(Ps1Address r) { return ps1_r8(group(r) + 1); }

void put_y(Ps1Address r, i32 y) {
  // Height is held as whole units and as 16.16; both are written so that later moves start from
  // the same place.
  set_h(r, 0x16, y);
  set_w(r, 0x20, static_cast<u32>(c_sll(y, 16)));
}
void add_y(Ps1Address r, i32 dy) { put_y(r, c_add(h(r, 0x16), dy)); }
void add_ground_offset(Ps1Address r, i32 d) { set_h(r, kBurrowerGround, c_add(h(r, kBurrowerGround), d)); }
void y_scale(Ps1Address r, i32 s) { set_w(r, kBurrowerJointScale + 4, static_cast<u32>(s)); }
void add_y_scale(Ps1Address r, i32 d) { y_scale(r, c_add(static_cast<i32>(w(r, kBurrowerJointScale + 4)), d)); }
// A sink or rise row: the y step (taken off the ground offset) and the y scale.
void apply_row(Ps1Address r, Ps1Address steps, Ps1Address scales, i32 k) {
  // The step is a signed byte. Adding it to the height and taking it off the offset leaves their
  // sum, the floor height, unchanged: a step of 5 from offset -50 gives -55.
  const i32 dy = c_s8(ps1_r8(steps + static_cast<u32>(k)));
  add_y(r, dy);
  add_ground_offset(r, -dy);
  y_scale(r, ps1_load<i16>(scales + 2 * static_cast<u32>(k)));
}
// Only a signal: the run mode acts on it right after the state's step returns, then clears it.
void end_state(Ps1Address r) { set_flags(r, kBurrowEnded); }

void move(Ps1Address r, i32 forward, i32 vertical) { func_8002FEA4(r, forward, vertical, 0); }
void undo_move(Ps1Address r) {
  // Goes back to the position saved at the start of this frame's step, in both number forms.
  std::memcpy(ps1_to_host(r + 0x14), ps1_to_host(r + 0x2C), 6);
  std::memcpy(ps1_to_host(r + 0x1C), ps1_to_host(r + 0x34), 12);
}

// An explosion at joint 0; a full effect pool makes none.
void explode(Ps1Address r) {
  const Ps1Address e = func_80031618();
  if (e == 0) return;
  ps1_w8(e, 5);
  ps1_w16(e + 2, 0x280);
  // Copies just the three position halfwords of joint 0, leaving the rest of the effect record as
  // it was handed out.
  std::memcpy(ps1_to_host(e + 0x38), ps1_to_host(r + 0x180), 6);
}

// The ground walk after a move: on the ground, or back where it stood and
// turned round at a step of more than 32 units or a wall; in the chase a
// drop switches to the drop state (true).
bool ground_walk(Ps1Address r) {
  const u32 met = func_8004B414(r);
  // Height is snapped to the floor before the comparison, so dy is the floor's change since the
  // last frame. Y grows downward, so a positive dy is a drop.
  put_y(r, func_80048E6C(r));
  set_h(r, kBurrowerGround, 0);
  const i32 dy = c_sub(h(r, 0x16), h(r, 0x2E));
  // A drop from 100 to 140 gives 40. In state 7 the creature is set back at the edge and enters
  // state 6; in other states it turns half round. The true result tells the caller that the state
  // has already changed.
  if (state(r) == 7 && dy > 32) {
    undo_move(r);
    enter(r, 6);
    return true;
  }
  if (dy > 32 || dy < -32 || (met & 0xF00) != 0) {
    undo_move(r);
    set_yaw(r, c_add(yaw(r), 2048));
  }
  return false;
}

// The heading of a knock-out: away from the hitter's contact point, or along
// the hitter's direction of travel.
void knock_out_heading(Ps1Address r) {
  const i32 heading = yaw(r);
  // Bit 0 of the contact's fourth halfword picks the method. The bearing to the contact point is
  // used as it is, or turned by 2048, whichever lies within a quarter turn of the present heading:
  // heading 100 with bearing 0 keeps 0, heading 2048 gives 2048.
  if (h(r, kBurrowerContact + 6) & 1) {
    const i32 e = Bearing_between_svec(r + 0x14, r + kBurrowerContact);
    set_h(r, 0x56, (c_add(c_sub(heading, e), 1024) & 0x800) == 0 ? e : c_add(e, 2048));
  } else {
    // Here the choice goes the other way, to the direction in the half facing away from the
    // present heading. With heading 0, a bearing of 100 becomes 2148, while 2048 is kept.
    const i32 e = Bearing_between_svec(kHitOrigin, r + kBurrowerContact);
    set_h(r, 0x56, (c_add(c_sub(e, heading), 1024) & 0x800) != 0 ? e : c_add(e, 2048));
  }
}

}  // namespace

i32 St09_step_ground_offset_actor(Ps1Address r) {
  // Remembers the old clip so that the test after the mode can tell a new clip, which is started,
  // from the same one, which is advanced. Setting the clip already playing therefore does not
  // restart it.
  set_b(r, 0xAD, b(r, 0xAC));
  // Saved before the mode runs: undo_move and the drop test in ground_walk compare with or return
  // to these values.
  std::memcpy(ps1_to_host(r + 0x2C), ps1_to_host(r + 0x14), 8);
  std::memcpy(ps1_to_host(r + 0x34), ps1_to_host(r + 0x1C), 16);
  std::memcpy(ps1_to_host(r + 0x5C), ps1_to_host(r + 0x54), 8);
  // The tint is reset on each frame, so the hit flash and the blink colour last one frame unless
  // set again.
  set_h(r, 0x15E, 0x4210);
  // One random number per frame, read later by St09_mode_pick_weighted.
  set_h(r, kBurrowerRand, psyq_rand());
  stg::call({kBurrowerModes, 1}, b(r, kRecMode), r, "burrower mode table");
  if (b(r, 0xAC) != b(r, 0xAD))
    func_800322A8(r, b(r, 0xAC), 0);
  else
    func_80032488(r);
  if (has(r, kBurrowScaled)) {
    const GteVectorLong s{static_cast<i32>(w(r, kBurrowerJointScale)), static_cast<i32>(w(r, kBurrowerJointScale + 4)),
                          static_cast<i32>(w(r, kBurrowerJointScale + 8)), 0};
    for (u32 j = 1; j <= 3; ++j) ScaleMatrix(&ps1_rec<GteMatrix>(r + 0x1E8 + 0x20 * j), &s);
  }
  if (drawn(r)) {
    // Lifts the creature to floor level just for this call and puts it back: at offset -50 the
    // height drops by 50 and is then raised by 50.
    const i32 off = h(r, kBurrowerGround);
    add_y(r, off);
    func_8002C8CC(r, 48, 512, 0);
    add_y(r, -off);
  }
  if ((b(r, 0) & 1) && has(r, kBurrowVolumeOn)) {
    std::memcpy(ps1_to_host(r + kBurrowerVolume), ps1_to_host(r + 0x180), 8);
    func_800341BC(r + kBurrowerVolume, 48, 0, 0x8000, b(r, 1), r + kBurrowerHit,
                  uh(r, kBurrowerAttack) | 0x4880000u, 0x800000, 0);
  }
  // Cleared after the mode has used it, so the same hit is not taken twice.
  set_w(r, kBurrowerHit, 0);
  return 0;
}
PC_R4_OVL(st09, St09_step_ground_offset_actor, 0x80105658)

i32 St09_init_ground_offset_actor(Ps1Address r) {
  or_b(r, 0, 2);
  set_h(r, 0x54, 0);
  set_h(r, 0x58, 0);
  set_h(r, 0x64, 0);
  // Each member's setup also resets the group's shared bytes, leaving the alarm off.
  ps1_w8(group(r), ps1_r8(kScratchBufferIndex));
  ps1_w8(group(r) + 1, 0);
  func_8002F9C4(r, 0);
  // Starts squashed flat: full width and depth, with a height scale of 1 out of 4096. Rising adds
  // 3 times 1365, which lands exactly on 4096.
  set_w(r, kBurrowerJointScale, 4096);
  set_w(r, kBurrowerJointScale + 4, 1);
  set_w(r, kBurrowerJointScale + 8, 4096);
  for (u32 a = 0; a < 3; ++a) set_h(r, 0x158 + 2 * a, 512);
  set_h(r, kBurrowerFlags, 0xEE);
  std::memset(ps1_to_host(r + kBurrowerCounter), 0, 8);
  std::memset(ps1_to_host(r + kBurrowerHit), 0, 8);
  Chase_init(r + kBurrowerSight, param(r, 15), -96);
  set_w(r, 0x78, kBurrowerProbe);
  set_w(r, 0x10, 0);
  // Three halfwords get the kind's starting health. Damage is taken from +0x6E, and +0xB2 receives
  // the value before a hit.
  for (u32 off : {0x6Eu, 0xB0u, 0xB2u}) set_h(r, off, param(r, 8));
  // Sets up the buried pair: height at the floor plus kBurrowDepth, offset at minus the same
  // amount.
  set_h(r, kBurrowerGround, -kBurrowDepth);
  put_y(r, c_add(func_80048E6C(r), kBurrowDepth));
  set_b(r, kRecMode, 1);
  enter(r, 1);
  set_clip(r, 12);
  set_h(r, 0x15E, 0x4210);
  return 0;
}
PC_R4_OVL(st09, St09_init_ground_offset_actor, 0x80105870)

i32 St09_mode_actor_run(Ps1Address r) {
  // Without kBurrowLooks the sight flag is cleared as well, so an old sighting cannot trigger a
  // chase later.
  if (has(r, kBurrowLooks) && func_8003648C(r + kBurrowerSight, r) != 0)
    set_flags(r, kBurrowInSight);
  else
    clear_flags(r, kBurrowInSight);
  if (has(r, kBurrowTakesHits)) St09_damage_take_with_stun(r);
  // States 0 and 1, sinking and rising, and the drop state 6 cannot start a charge. Clearing
  // kBurrowArmed makes it happen once, and the group's alarm is set for the others.
  if (has(r, kBurrowArmed) && state(r) > 1 && state(r) != 6 && player_dist(r) <= 45000) {
    set_b(r, kRecSubStep, 0);
    clear_flags(r, kBurrowArmed | kBurrowHeedsAlarm);
    enter(r, 5);
    ps1_w8(group(r) + 1, kAlarmFrames);
  }
  // Answers an alarm once. In states 0 and 1 the flag is used up without a change of state, as the
  // rise step tests the alarm itself.
  if (has(r, kBurrowHeedsAlarm) && alarm(r) != 0) {
    if (state(r) > 1) {
      set_b(r, kRecSubStep, 0);
      enter(r, 7);
    }
    clear_flags(r, kBurrowHeedsAlarm);
  }
  stg::call({kBurrowerStates, 1}, state(r), r, "burrower state table");
  if (has(r, kBurrowEnded)) {
    // The alarm and the sighting are read after the state's step, so what that step did to the
    // flags counts here.
    const bool chase = alarm(r) != 0 || has(r, kBurrowInSight);
    switch (state(r)) {
      case 0: enter(r, 1); break;
      // A creature that has risen and seen the player chases; otherwise it goes back down.
      case 1: enter(r, has(r, kBurrowInSight) ? 7 : 0); break;
      // The states that end in an explosion leave their pickup at joint 0, and the record is
      // released.
      case 4:
      case 5:
      case 8:
        Stage_pickup_drop_first(r, r + 0x180);
        func_80031824(r);
        break;
      case 6:
      case 9: enter(r, 7); break;
      default:
        // Wandering, the hit pause and the chase lead into a new chase while the alarm runs or the
        // player is in sight, and to a weighted pick otherwise.
        if (chase)
          enter(r, 7);
        else
          St09_mode_pick_weighted(r);
        break;
    }
    set_b(r, kRecStep, 0);
    set_b(r, kRecSubStep, 0);
    clear_flags(r, kBurrowEnded);
  }
  // The stun total drains by one per frame, so spaced-out hits need not add up to a knock-out.
  if (h(r, kBurrowerStun) != 0) set_h(r, kBurrowerStun, h(r, kBurrowerStun) - 1);
  const u8 buffer = ps1_r8(kScratchBufferIndex);
  // The buffer index changes once per drawn frame. The first member to see the change stores it
  // and lowers the alarm; the others find it equal, so a group of three still counts down by 1,
  // not 3.
  if (buffer != ps1_r8(group(r)) && alarm(r) != 0) {
    ps1_w8(group(r), buffer);
    ps1_w8(group(r) + 1, c_u8(alarm(r) - 1));
  }
  if (has(r, kBurrowBlinking)) {
    const u16 old = uh(r, kBurrowerBlink);
    set_h(r, kBurrowerBlink, old + 1);
    // The test uses the count before the increment, so three calls in four show the tinted part
    // and the fourth the normal one.
    if (old & 3) {
      part(r, 5);
      set_h(r, 0x15E, 31);
    } else {
      part(r, 6);
    }
  }
  return 0;
}
PC_R4_OVL(st09, St09_mode_actor_run, 0x801059D4)

i32 St09_defer_record_3C0_free_5D20(Ps1Address r) {
  func_80031824(r);
  return 0;
}
PC_R4_OVL(st09, St09_defer_record_3C0_free_5D20, 0x80105D20)

i32 St09_mode_pick_weighted(Ps1Address r) {
  // The roll is 0 to 15 and is compared with a running sum. If the weights were 4, 4, 4, 4, a roll
  // of 9 would pass 4 and 8 and stop at 12, picking 2.
  const i32 roll = uh(r, kBurrowerRand) & 15;
  i32 sum = 0, pick = -1;
  for (u32 i = 0; i < 4 && pick < 0; ++i) {
    sum = c_add(sum, ps1_r8(kWanderWeights + i));
    if (sum > roll) pick = static_cast<i32>(i);
  }
  if (pick == 0) {
    enter(r, 0);
    return 0;
  }
  enter(r, 2);
  // The value at +0x66 is the yaw change per call for the wander step; picks 1 and 2 turn one way
  // and pick 3 the other.
  if (pick == 1 || pick == 2) set_h(r, 0x66, 16);
  if (pick == 3) set_h(r, 0x66, -16);
  return 0;
}
PC_R4_OVL(st09, St09_mode_pick_weighted, 0x80106C44)

i32 St09_damage_take_with_stun(Ps1Address r) {
  const u32 hit = w(r, kBurrowerHit);
  // The low 24 bits are the damage and the top bits describe the hit. Zero damage means there was
  // no hit to handle.
  i32 d = static_cast<i32>(hit & 0xFFFFFF);
  if (d == 0) return 0;
  // A buried creature, or a hit with none of these three bits, gives just the no-damage sound and
  // costs no health.
  if (has(r, kBurrowBuried) || (hit & 0x38000000) == 0) {
    sound_at(kSoundEnemyNoDamage, r);
    return 0;
  }
  set_h(r, 0xB2, h(r, 0x6E));
  set_h(r, 0x6E, c_sub(h(r, 0x6E), d));
  const i32 threshold = param(r, 9);
  // At zero health further hits are switched off, and raising the damage to the full threshold
  // forces the knock-out below.
  if (h(r, 0x6E) <= 0) {
    clear_flags(r, kBurrowTakesHits);
    set_flags(r, kBurrowKeepsStun);
    d = threshold;
  }
  const bool forced = has(r, kBurrowBlinking) || (hit & 0x20000000) != 0;
  if (has(r, kBurrowKeepsStun)) {
    // With a threshold of 30 and 20 already stored, a hit of 12 knocks out, while a hit of 5 gives
    // 25 and leads to the short pause. A blinking creature or bit 0x20000000 needs no total.
    set_h(r, kBurrowerStun, c_add(h(r, kBurrowerStun), d));
    if (forced || h(r, kBurrowerStun) >= threshold) {
      sound_at(kSoundEnemyKnockBack, r);
      knock_out_heading(r);
      enter(r, 4);
      set_b(r, kRecSubStep, 0);
      set_h(r, kBurrowerStun, 0);
    } else {
      sound_at(kSoundEnemyHit, r);
      // A second hit during the pause does not restart it.
      if (state(r) != 3) {
        enter(r, 3);
        set_b(r, kRecSubStep, 0);
      }
    }
  } else {
    // While stun is not being gathered a hit still costs health, but it changes neither the stun
    // total nor the state.
    sound_at(forced || h(r, kBurrowerStun) >= threshold ? kSoundEnemyKnockBack : kSoundEnemyHit, r);
  }
  part(r, 6);
  set_h(r, 0x15E, 0x7FFF);
  return 0;
}
PC_R4_OVL(st09, St09_damage_take_with_stun, 0x80106D1C)

i32 St09_step_actor_sink_below_ground(Ps1Address r) {
  auto bury = [r] {
    // Sets the buried pair outright instead of trusting the sum of the steps, so the creature ends
    // exactly kBurrowDepth down.
    put_y(r, c_add(func_80048E6C(r), kBurrowDepth));
    set_h(r, kBurrowerGround, -kBurrowDepth);
    end_state(r);
  };
  switch (step(r)) {
    case 0:
      clear_flags(r, kBurrowKeepsStun);
      set_step(r, 1);
      set_clip(r, 11);
      no_attack(r);
      set_counter(r, 11);
      sound_at(188, r);
      [[fallthrough]];
    case 1:
      if (count_down(r) >= 0) break;
      set_step(r, 2);
      set_flags(r, kBurrowScaled);
      y_scale(r, 4096);
      set_counter(r, 3);
      // Row 3 is applied here and rows 2, 1 and 0 on the next three calls, so the tables are read
      // from the back.
      apply_row(r, kSinkSteps, kSinkScales, 3);
      break;
    case 2:
      if (count_down(r) >= 0) {
        apply_row(r, kSinkSteps, kSinkScales, counter(r));
        break;
      }
      set_step(r, 3);
      set_counter(r, 3);
      sound_at(187, r);
      [[fallthrough]];
    case 3:
      if (count_down(r) >= 0) {
        // Three equal steps move 17 units each, 51 in total, while the height scale shrinks by
        // 1365 a time. The exact end values are set right after.
        add_ground_offset(r, -17);
        add_y_scale(r, -1365);
        add_y(r, 17);
        break;
      }
      set_step(r, 4);
      part(r, 4);
      y_scale(r, 1);
      set_counter(r, -1);
      bury();
      break;
    case 4:
      if (count_down(r) < 0) bury();
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st09, St09_step_actor_sink_below_ground, 0x80105D40)

i32 St09_step_actor_rise_and_face_player(Ps1Address r) {
  auto finish = [r] {
    // Stops looking from the next frame on, but leaves kBurrowInSight alone, because the run mode
    // reads it next to choose between chasing and sinking.
    clear_flags(r, kBurrowLooks);
    end_state(r);
  };
  switch (step(r)) {
    case 0:
      no_attack(r);
      clear_flags(r, kBurrowKeepsStun);
      set_flags(r, kBurrowBuried);
      // Waits underground, repeating this step, until the group's alarm runs or the player is near
      // enough.
      if (alarm(r) == 0 && player_dist(r) > 0x20000) break;
      set_step(r, 1);
      part(r, 5);
      set_counter(r, 3);
      // Looking begins only with the rise, and the sight record is reset first so that it starts
      // afresh.
      set_flags(r, kBurrowLooks | kBurrowBuried);
      Chase_reset(r + kBurrowerSight);
      sound_at(187, r);
      [[fallthrough]];
    case 1:
      if (count_down(r) >= 0) {
        add_y_scale(r, 1365);
        add_y(r, -17);
        add_ground_offset(r, 17);
        break;
      }
      set_step(r, 2);
      part(r, 6);
      y_scale(r, 4096);
      set_counter(r, 3);
      apply_row(r, kRiseSteps, kRiseScales, 3);
      break;
    case 2:
      if (count_down(r) >= 0) {
        apply_row(r, kRiseSteps, kRiseScales, counter(r));
        break;
      }
      set_step(r, 3);
      set_counter(r, 4);
      break;
    case 3:
      if (count_down(r) >= 0) break;
      set_step(r, 4);
      set_counter(r, 11);
      set_clip(r, 0);
      sound_at(188, r);
      // From here on hits can hurt it and stun is gathered; until now kBurrowBuried turned them
      // away.
      clear_flags(r, kBurrowBuried | kBurrowScaled);
      set_flags(r, kBurrowKeepsStun);
      [[fallthrough]];
    case 4:
      if (count_down(r) >= 0) {
        turn_to_player(r, 128);
        break;
      }
      set_step(r, 5);
      put_y(r, func_80048E6C(r));
      set_counter(r, 59);
      set_h(r, kBurrowerGround, 0);
      if (has(r, kBurrowInSight)) finish();
      break;
    case 5:
      // Stands looking for at most 60 calls. A sighting ends the wait at once.
      if (count_down(r) < 0 || has(r, kBurrowInSight)) finish();
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st09, St09_step_actor_rise_and_face_player, 0x80105F58)

i32 St09_step_actor_advance_and_rebound(Ps1Address r) {
  const bool first = step(r) == 0;
  if (first) {
    set_step(r, 1);
    set_clip(r, 1);
    no_attack(r);
    set_counter(r, 63);
  }
  // The turn chosen by the weighted pick is applied on each of the 64 calls: 16 a time makes 1024,
  // a quarter turn, unless ground_walk turns it round.
  set_yaw(r, c_add(yaw(r), h(r, 0x66)));
  move(r, 72, 0);
  ground_walk(r);
  // The first call does not count, so 63 reaches 0 on the 64th.
  if (!first && count_down(r) == 0) end_state(r);
  return 0;
}
PC_R4_OVL(st09, St09_step_actor_advance_and_rebound, 0x80106238)

i32 St09_hit_pause_4_frames(Ps1Address r) {
  if (step(r) == 0) {
    // Hits taken during the pause add no stun; gathering is switched on again when it ends. The
    // count of 3 runs out on the fifth call.
    clear_flags(r, kBurrowKeepsStun);
    set_step(r, 1);
    set_clip(r, 2);
    no_attack(r);
    set_counter(r, 3);
    return 0;
  }
  if (count_down(r) < 0) set_flags(r, kBurrowEnded | kBurrowKeepsStun);
  return 0;
}
PC_R4_OVL(st09, St09_hit_pause_4_frames, 0x801063A4)

i32 St09_step_actor_impact_lunge(Ps1Address r) {
  if (step(r) == 0) {
    set_step(r, 1);
    set_clip(r, 3);
    set_h(r, 0x44, 256);
    no_attack(r);
    set_h(r, 0x56, yaw(r) & 0xFFF);
    // Once knocked out it ignores hits, cannot charge and does not answer the alarm.
    clear_flags(r, kBurrowTakesHits | kBurrowArmed | kBurrowHeedsAlarm);
    set_flags(r, kBurrowBlinking);
    set_h(r, 0x46, -384);
    set_counter(r, 11);
  } else {
    // The vertical speed climbs by 64 a call: -384 at first, then -320 and -256, passing 0 when
    // the counter is 6. Negative is upward, so this draws an arc that falls faster until something
    // is met.
    set_h(r, 0x46, c_mul(c_sub(6, counter(r)), 64));
    count_down(r);
  }
  move(r, 256, h(r, 0x46));
  // No time limit here; touching a wall or the floor brings the explosion.
  if ((func_8004B414(r) & 0x1F00) != 0) {
    explode(r);
    set_flags(r, kBurrowEnded | kBurrowKeepsStun);
  }
  return 0;
}
PC_R4_OVL(st09, St09_step_actor_impact_lunge, 0x80106424)

i32 St09_chase_player_then_spawn_fx(Ps1Address r) {
  switch (step(r)) {
    case 0:
      set_step(r, 1);
      set_flags(r, kBurrowBlinking);
      set_clip(r, 1);
      set_counter(r, 60);
      no_attack(r);
      [[fallthrough]];
    case 1:
      Hud_life_gauge_blink_once();
      if (clip_event(r) == 1) sound_at(189, r);
      turn_to_player(r, 32);
      move(r, 128, 0);
      ground_walk(r);
      // The counter is lowered before the hit bit is looked at. Either 60 calls running out or a
      // hit with bit 0x02000000 starts the final phase.
      if (count_down(r) >= 0 && (w(r, kBurrowerHit) & 0x02000000) == 0) break;
      set_step(r, 2);
      set_clip(r, 4);
      set_counter(r, 9);
      [[fallthrough]];
    case 2:
      // Nine calls with a vertical speed of 512 and no forward motion, then the explosion.
      if (count_down(r) >= 0) {
        if (clip_event(r) == 1) sound_at(190, r);
        move(r, 0, 512);
        func_8004B414(r);
        break;
      }
      explode(r);
      set_flags(r, kBurrowEnded | kBurrowKeepsStun);
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st09, St09_chase_player_then_spawn_fx, 0x80106550)

i32 Stg_step_actor_hop(Ps1Address r) {
  switch (step(r)) {
    case 0:
      set_step(r, 1);
      set_h(r, 0x44, 256);
      set_clip(r, 6);
      clear_flags(r, kBurrowKeepsStun);
      no_attack(r);
      set_h(r, 0x46, -256);
      set_counter(r, 11);
      break;
    case 1:
      // From 256 upward, the speed goes to -192, -128 and so on, turning downward once the counter
      // falls below 8.
      set_h(r, 0x46, c_mul(c_sub(8, counter(r)), 64));
      count_down(r);
      break;
    case 2:
      if (count_down(r) < 0) set_flags(r, kBurrowEnded | kBurrowKeepsStun);
      // After landing nothing moves any more; the return skips the move and the landing test while
      // the clip plays out.
      return 0;
    default: return 0;
  }
  move(r, h(r, 0x44), h(r, 0x46));
  if (func_8004B414(r) & 0x1000) {
    set_step(r, 2);
    set_clip(r, 7);
    set_counter(r, 4);
  }
  return 0;
}
PC_R4_OVL(st09, Stg_step_actor_hop, 0x801067E4)

i32 St09_step_chase_player_hop_at_drop(Ps1Address r) {
  if (step(r) == 0) {
    set_step(r, 1);
    set_clip(r, 1);
    set_counter(r, 120);
    no_attack(r);
  }
  Hud_life_gauge_blink_once();
  turn_to_player(r, 32);
  move(r, 128, 0);
  // A true result means the drop state has been entered. Going on could raise kBurrowEnded, and
  // the run mode would then take the drop for finished.
  if (ground_walk(r)) return 0;
  // Lets the creature answer an alarm again, since the run mode used that flag up.
  if (count_down(r) < 0) set_flags(r, kBurrowEnded | kBurrowHeedsAlarm);
  return 0;
}
PC_R4_OVL(st09, St09_step_chase_player_hop_at_drop, 0x80106904)

i32 St09_spawn_fx_and_finish(Ps1Address r) {
  no_attack(r);
  explode(r);
  end_state(r);
  return 0;
}
PC_R4_OVL(st09, St09_spawn_fx_and_finish, 0x80106AFC)

i32 Stg_turn_toward_player(Ps1Address r) {
  if (step(r) == 0) {
    set_step(r, 1);
    set_clip(r, 1);
    no_attack(r);
  }
  const i32 d = turn_to_player(r, 32);
  // The turn is limited to 32 a call, so a smaller step means it now faces the player.
  if (d < 32 && d > -32) end_state(r);
  return 0;
}
PC_R4_OVL(st09, Stg_turn_toward_player, 0x80106B78)

}  // namespace st09
