/*
 * Runs one foe record in layers: the frame update calls a mode routine, the step calls a state
 * routine, and the state routines advance a step byte of their own. A state asks for a clip
 * through +0xAC and reports its end with kEnemyStateDone, from which Stg_actor4e0_step picks the
 * next state; hits, leaving the roaming rectangle and some state routines switch at once. The hit
 * word is zeroed at the end of a frame and read in the next. The states share kTimer, kContact and
 * kHomeHeight, so a state has to set what it needs of them in its step 0.
 */
#include "game/stage/enemies/heavy_foe.h"

#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/conventions.h"
#include "game/stage/enemies/foe_fields.h"
#include "game/stage/framework/framework.h"
#include "game/stage/objects/objects.h"

namespace stg {
using namespace foe;

namespace {

constexpr u32 kFlags = 0x4E0;
constexpr u32 kRand = 0x4E2;
// The four halfwords from here to kDamageMemory are cleared in init by one 8-byte memset, and so
// are the four from kFireTimer to kLookTurn; moving a field means changing those clears.
constexpr u32 kTimer = 0x4E4;
constexpr u32 kLookPeriod = 0x4E6;
constexpr u32 kContact = 0x4E8;
constexpr u32 kDamageMemory = 0x4EA;
constexpr u32 kBodyPos = 0x4EC;
constexpr u32 kHitWordOff = 0x4F4;
constexpr u32 kSightProbe = 0x504;
constexpr u32 kFireTimer = 0x514;
constexpr u32 kDropCoolDown = 0x516;
constexpr u32 kLookAngle = 0x518;
constexpr u32 kLookTurn = 0x51A;
constexpr u32 kStoryFlag = 0x51C;
// Height at which a vertical move ends: the floor for drops, falls and hops, the ceiling for the
// jump. The state sets it before moving, since the last value may belong to the other surface.
constexpr u32 kHomeHeight = 0x51E;
constexpr u32 kJoint0Y = 0x182;
constexpr Ps1Address kScratchLookAngle = 0x1F80013C;

const KindParamRecord& params(Ps1Address r) {
  return ps1_rec<KindParamRecord>(kind_param_row(kKindParamTable40, b(r, 2), b(r, 0x0D)));
}
// Scaled by 16 like the life in init: a knock_back of 5 in the row means 80 points of damage
// memory.
i32 threshold(Ps1Address r) { return params(r).knock_back * 16; }
u16 flags(Ps1Address r) { return uh(r, kFlags); }
void set_flags(Ps1Address r, u32 bits) { or_uh(r, kFlags, bits); }
void clear_flags(Ps1Address r, u32 bits) { clr_uh(r, kFlags, bits); }
bool seen(Ps1Address r) { return flags(r) & kHeavySeen; }
// Bit 7 of byte 3 makes the foe awake without a flag; otherwise it wakes when the flag numbered by
// kStoryFlag is set.
bool awake(Ps1Address r) { return (b(r, 3) & 0x80) || Sce_flag_test(uh(r, kStoryFlag)); }
bool damaging_hit(Ps1Address r) { return (w(r, kHitWordOff) & 0xFFFFFF) != 0; }
bool player_below(Ps1Address r) { return player_dist(r) < 0x20000 || damaging_hit(r); }
void clip_to(Ps1Address r, i32 clip) { set_b(r, 0xAC, clip); }
// The clip that ran at the frame's start goes on, whatever the state asked for.
void keep_running_clip(Ps1Address r) { set_b(r, 0xAC, b(r, 0xAD)); }
void sound(Ps1Address r, i32 id) { func_8001A050(id, r + 0x14); }
void step_sound(Ps1Address r) {
  if (clip_event(r) != 0) sound(r, kSoundHeavySteps);
}
// Counts the state timer down; true once it went below 0.
bool timer_out(Ps1Address r) {
  // A timer set to 2 goes 1, 0, -1, so the third call returns true; timer_was_one would return
  // true on the second.
  set_h(r, kTimer, h(r, kTimer) - 1);
  return h(r, kTimer) < 0;
}
// Counts it down; true when it was 1 or less.
bool timer_was_one(Ps1Address r) {
  const i16 t = h(r, kTimer);
  set_h(r, kTimer, t - 1);
  return t <= 1;
}
void set_y(Ps1Address r, i32 y) { put_on_ground(r, y); }
void add_y(Ps1Address r, i32 dy) {
  // The whole height and its 16.16 copy must move together: 200 adds 200 here and 200 << 16 to the
  // word at +0x20.
  set_h(r, 0x16, h(r, 0x16) + dy);
  set_w(r, 0x20, static_cast<u32>(c_add(static_cast<i32>(w(r, 0x20)), c_sll(dy, 16))));
}
void restore_position(Ps1Address r) {
  // Takes back both forms of the position, halfwords and fixed-point words, which undoes this
  // frame's move.
  std::memcpy(ps1_to_host(r + 0x14), ps1_to_host(r + 0x2C), 6);
  std::memcpy(ps1_to_host(r + 0x1C), ps1_to_host(r + 0x34), 12);
}
i32 full_turn(Ps1Address r) { return func_80031BEC(r + 0x14, kPlayerPos, yaw(r), 2048); }
void enter_sub(Ps1Address r, i32 state) {
  enter(r, state);
  set_b(r, kRecSubStep, 0);
}
// A walking move: forward `speed`, the map move; the map's result.
u32 walk(Ps1Address r, i32 speed) {
  func_8002FEA4(r, speed, 0, 0);
  const u32 res = func_8004B414(r);
  step_sound(r);
  return res;
}
bool climbed(Ps1Address r) {
  const i32 dy = h(r, 0x16) - h(r, 0x2E);
  return dy > 32 || dy < -32;
}
// Burst, free, drop and sound: the foe is gone.
void destroy(Ps1Address r) {
  burst_at(r + 0x14, 0x40);
  Pool_defer_class40_free(r);
  Stage_pickup_drop_row(r, r + 0x14, b(r, 0x0D));
  func_8001A050(kSoundEnemyDefeat, r + 0x180);
}
// The vertical fall of the drop and the knock-down: the move, the map move
// from the body's height; true on landing (y put on the home height).
bool fall_from_body(Ps1Address r, i32 sign) {
  // Heights grow downward, so a drop has a positive speed and a jump a negative one; `sign` must
  // match the speed's direction.
  const i32 v = h(r, 0x46);
  func_8002FEA4(r, 0, v, 0);
  const i16 moved = h(r, 0x16);
  const u32 moved_fx = w(r, 0x20);
  // The map move starts from joint 0 instead of the record's own height. With speed 256 and sign
  // 1, or -256 and sign -1, the start is 16 below the joint.
  set_h(r, 0x16, h(r, kJoint0Y) + sign * c_div(v, 16));
  const u32 res = func_8004B414(r);
  set_h(r, 0x46, v + h(r, 0x4E));
  const bool down = sign > 0;
  // The landing is taken from the map's bit or from passing the home height, so a fast fall that
  // the map move misses still ends.
  const bool arrived = down ? (res & 0x1000) || moved >= h(r, kHomeHeight) : (res & 0x2000) || moved <= h(r, kHomeHeight);
  if (arrived) {
    set_y(r, h(r, kHomeHeight));
    return true;
  }
  // Still in the air: the height before the map move comes back, because that move ran from the
  // joint's height.
  set_h(r, 0x16, moved);
  set_w(r, 0x20, moved_fx);
  return false;
}
bool fall_plain(Ps1Address r) {
  func_8002FEA4(r, 0, h(r, 0x46), 0);
  const u32 res = func_8004B414(r);
  set_h(r, 0x46, h(r, 0x46) + h(r, 0x4E));
  if ((res & 0x1000) || h(r, 0x16) >= h(r, kHomeHeight)) {
    set_y(r, h(r, kHomeHeight));
    return true;
  }
  return false;
}
// Getting up after a knock-down or bounce (steps 3 and 4).
void get_up(Ps1Address r) {
  if (!timer_out(r)) return;
  if (step(r) == 3) {
    set_step(r, 4);
    clip_to(r, 19);
    set_h(r, kTimer, 18);
  } else {
    set_flags(r, kEnemyStateDone | kHeavyKnockBack);
  }
}
void landed_after_hit(Ps1Address r) {
  // With no life left the state ends at once and Stg_actor4e0_step destroys the foe in the same
  // frame; otherwise it lies for step 3 and get_up does the rest.
  if (h(r, 0x6E) <= 0) {
    set_flags(r, kEnemyStateDone | kHeavyKnockBack);
    sound(r, kSoundHeavyFloor);
    return;
  }
  set_step(r, 3);
  clip_to(r, 16);
  set_h(r, kTimer, 16);
}
bool in_rect(Ps1Address r, Ps1Address rect) {
  // The unsigned compare tests both edges at once: one unit left of the rectangle gives
  // 0xFFFFFFFF, which is not below the width. The far edge itself is outside.
  return static_cast<u32>(h(r, 0x14) - h(rect, 0)) < static_cast<u32>(h(rect, 4)) &&
         static_cast<u32>(h(r, 0x18) - h(rect, 2)) < static_cast<u32>(h(rect, 6));
}

}  // namespace

i32 Stg_actor4e0_frame_update(Ps1Address r, const HeavyFoeDataBlock& d) {
  save_previous_pose(r);
  // Remembers the running clip before the mode routine may ask for another; the two bytes are
  // compared below to choose between starting a clip and stepping it.
  set_b(r, 0xAD, b(r, 0xAC));
  // Set back before the mode routine runs, so the 0x7FFF that a hit writes lasts for one frame.
  ps1_rec<BigActorRecord>(r).colour = 0x4210;
  // One draw per frame: the states and the wander pick that run in this frame read the same
  // number.
  set_h(r, kRand, psyq_rand());
  call({d.block, 1}, b(r, kRecMode), r, "heavy foe mode table");
  if (b(r, 0xAC) != b(r, 0xAD))
    Actor_anim_select_no_yaw_pose(r, b(r, 0xAC), 0);
  else
    Actor_anim_step_pose(r);
  // Must be stored before the pose is built below, so that the build finds this frame's look angle
  // in the scratchpad.
  ps1_store<i16>(kScratchLookAngle, h(r, kLookAngle));
  Actor_pose_build_yaw(r);
  if (drawn(r)) func_8002C8CC(r, 128, 512, 0);
  if ((b(r, 0) & 1) && (flags(r) & kHeavyBody)) {
    std::memcpy(ps1_to_host(r + kBodyPos), ps1_to_host(r + 0x180), 8);
    func_800341BC(r + kBodyPos, 80, 0, 0x8000, b(r, 1), r + kHitWordOff, uh(r, kContact) | 0x05880000u, 0x800000, 0);
  }
  // Cleared after the mode routine has used it, so one hit is not counted in two frames.
  set_w(r, kHitWordOff, 0);
  return 0;
}

i32 Stg_actor4e0_init(Ps1Address r, const HeavyFoeDataBlock& d) {
  set_h(r, 0x54, 0);
  set_h(r, 0x58, 0);
  or_b(r, 0, 2);
  set_w(r, 0x64, 0);
  func_8002F9C4(r, 0);
  std::memset(ps1_to_host(r + kTimer), 0, 8);
  // Writes the whole flag word, so done, seen and going-home start cleared.
  ps1_w16(r + kFlags, kHeavyHits | kHeavyKnockBack | kHeavyBody | kHeavyProbe);
  auto& a = ps1_rec<BigActorRecord>(r);
  a.scale[0] = a.scale[1] = a.scale[2] = 512;
  std::memset(ps1_to_host(r + kHitWordOff), 0, 8);
  Chase_init(r + kSightProbe, params(r).sight_row, -96);
  std::memset(ps1_to_host(r + kFireTimer), 0, 8);
  ps1_w16(r + kStoryFlag, uh(r, 0x1A));
  set_w(r, 0x10, 0);
  set_w(r, 0x78, d.block + 0x3C);
  const i32 life = params(r).hit_points * 16;
  set_h(r, 0x6E, life);
  set_h(r, 0xB0, life);
  set_h(r, 0xB2, life);
  // The low seven bits of byte 3 choose the start: nonzero stands on the floor in state 0, zero
  // hangs from the ceiling in state 1.
  const bool floor = b(r, 3) & 0x7F;
  const i32 y = floor ? func_80048E6C(r) : Map_probe_record_ceiling(r);
  set_y(r, y);
  set_h(r, kHomeHeight, y);
  set_b(r, kRecMode, 1);
  enter(r, floor ? 0 : 1);
  clip_to(r, floor ? 0 : 1);
  a.colour = 0x4210;
  return 0;
}

// One frame of the active foe: sight, hits, the roaming check, the state routine, the follow-up of
// a finished state, then the countdowns. Hits come before the state routine so that a state they
// choose starts in the same frame.
i32 Stg_actor4e0_step(Ps1Address r, const HeavyFoeDataBlock& d) {
  if (flags(r) & kHeavyProbe) {
    if (func_8003648C(r + kSightProbe, r))
      set_flags(r, kHeavySeen);
    else
      clear_flags(r, kHeavySeen);
  } else {
    clear_flags(r, kHeavySeen);
  }
  if ((flags(r) & kHeavyHits) && awake(r)) Stg_take_hit_stagger_or_defeat(r);
  // The going-home flag keeps state 11 from being entered anew each frame while the foe is still
  // outside; Stg_actor4e0_return_to_area clears it.
  if (ps1_r8(kGameStageArea) == 0 && !(flags(r) & kHeavyGoingHome) && h(r, 0x6E) > 0 && !in_rect(r, d.block + 0x48)) {
    set_flags(r, kHeavyGoingHome);
    enter_sub(r, 11);
  }
  call({d.block + 0x0C, 1}, state(r), r, "heavy foe state table");
  if (flags(r) & kEnemyStateDone) {
    // The finished state decides what follows: floor states lead to 5 once the player is seen, 5
    // leads to the chase in 3, and the hit states 6 to 8 lead to 5 or, without life, to the
    // defeat.
    switch (state(r)) {
      case 0:
      case 10: enter(r, seen(r) ? 5 : 0); break;
      case 4: enter(r, seen(r) ? 5 : 10); break;
      case 5: enter(r, 3); break;
      case 6:
      case 7:
      case 8:
        if (h(r, 0x6E) <= 0)
          destroy(r);
        else
          enter(r, 5);
        break;
      case 11: enter(r, 1); break;
      default:
        if (seen(r))
          enter(r, 3);
        else
          Stg_actor4e0_pick_wander(r, d);
        break;
    }
    set_step(r, 0);
    clear_flags(r, kEnemyStateDone);
  }
  // These count down to 0 by one per frame. For the damage memory this means hits add up only when
  // close: with a threshold of 80, a hit of 48 has faded to 38 ten frames later, and another 48
  // makes 86.
  for (u32 off : {kDamageMemory, kFireTimer, kDropCoolDown})
    if (h(r, off) != 0) set_h(r, off, h(r, off) - 1);
  return 0;
}

i32 Stg_actor4e0_pick_wander(Ps1Address r, const HeavyFoeDataBlock& d) {
  // Weighted pick with a roll of 0 to 15. With weights 4, 4, 4, 4 a roll of 5 passes 4 but not 8,
  // so the second entry wins and the foe wanders turning by 6.
  const i32 roll = uh(r, kRand) & 15;
  static constexpr i32 kTurns[3] = {0, 6, -6};
  i32 total = 0;
  for (u32 i = 0; i < 4; ++i) {
    total += ps1_r8(d.block + 0x58 + i);
    if (total > roll) {
      // The fourth weight has no turn: it means state 1, as does a roll that the sum of the
      // weights does not exceed.
      if (i == 3) break;
      set_h(r, 0x66, kTurns[i]);
      enter(r, 2);
      return 1;
    }
  }
  enter(r, 1);
  return 1;
}

// Applies the hit word: the low 24 bits are damage, which counts only if one of the bits
// 0x38000000 is set. It may change the state, so it runs before the state table is called.
i32 Stg_take_hit_stagger_or_defeat(Ps1Address r) {
  const u32 hit = w(r, kHitWordOff);
  i32 damage = static_cast<i32>(hit & 0xFFFFFF);
  if (damage == 0) return 1;
  if (!(hit & 0x38000000)) {
    sound(r, kSoundEnemyNoDamage);
    return 1;
  }
  set_h(r, 0xB2, h(r, 0x6E));
  set_h(r, 0x6E, c_sub(h(r, 0x6E), damage));
  if (h(r, 0x6E) <= 0) {
    // A defeating hit must reach the knock-back branch whatever was remembered, so the flag is
    // forced on and the damage raised to the full threshold. With kHeavyHits off, no later hit is
    // taken.
    clear_flags(r, kHeavyHits);
    set_flags(r, kHeavyKnockBack);
    damage = threshold(r);
  }
  if (flags(r) & kHeavyKnockBack) {
    set_h(r, kDamageMemory, c_add(h(r, kDamageMemory), damage));
    if (h(r, kDamageMemory) < threshold(r)) {
      sound(r, kSoundEnemyHit);
    } else {
      sound(r, kSoundEnemyKnockBack);
      // Ceiling states fall in state 7 and the floor state 0 staggers in 6. States 6 to 8 match no
      // case and simply start over from step 0.
      switch (state(r)) {
        case 1:
        case 2:
        case 3:
        case 9:
        case 11: enter(r, 7); break;
        case 4:
        case 5:
        case 10:
          // These states move between floor and ceiling, so the height decides: on the floor 6, at
          // the ceiling 7, anywhere between the foe is destroyed whatever life it has left.
          if (h(r, 0x16) == func_80048E6C(r))
            enter(r, 6);
          else if (h(r, 0x16) == Map_probe_record_ceiling(r))
            enter(r, 7);
          else
            destroy(r);
          break;
        case 0: enter(r, 6); break;
        default: break;
      }
      set_step(r, 0);
      set_b(r, kRecSubStep, 0);
      set_h(r, kDamageMemory, 0);
    }
  } else {
    // Knock-back is switched off: life was still taken, but the memory stays as it is and only
    // picks the sound.
    sound(r, h(r, kDamageMemory) < threshold(r) ? kSoundEnemyHit : kSoundEnemyKnockBack);
  }
  ps1_rec<BigActorRecord>(r).colour = 0x7FFF;
  return 1;
}

i32 Stg_actor4e0_wait_for_flag(Ps1Address r) {
  if (step(r) == 0) {
    set_step(r, 1);
    clip_to(r, 0);
    set_h(r, kContact, 0);
    set_h(r, kTimer, 15);
  }
  if (!awake(r)) return 0;
  if (damaging_hit(r)) {
    enter_sub(r, 10);
    return 0;
  }
  // Stops at -1, so the distance test below opens on the sixteenth awake frame and stays open.
  if (h(r, kTimer) >= 0) set_h(r, kTimer, h(r, kTimer) - 1);
  if (h(r, kTimer) < 0 && player_dist(r) <= 244999) {
    enter_sub(r, 10);
    return 0;
  }
  if (seen(r)) set_flags(r, kEnemyStateDone);
  return 0;
}

i32 Stg_actor4e0_look_around(Ps1Address r) {
  switch (step(r)) {
    case 0: {
      set_step(r, 1);
      clip_to(r, 1);
      const i32 rnd = uh(r, kRand);
      const i32 bit = rnd & 1;
      // Bit 0 chooses 10 turns of 512 or 5 turns of 1024, both 5120 in all: a full turn of 4096
      // and a quarter. Bit 1 chooses the direction.
      set_h(r, kLookPeriod, (2 >> bit) + (8 >> bit));
      set_h(r, kLookTurn, c_sll((rnd & 2) ? 512 : -512, bit));
      set_h(r, kContact, 0);
      // One less than the period, because the first turn is made right here.
      set_h(r, kTimer, h(r, kLookPeriod) - 1);
      set_h(r, kLookAngle, h(r, kLookAngle) + h(r, kLookTurn));
      break;
    }
    case 1:
      if (timer_was_one(r)) {
        set_b(r, kRecSubStep, b(r, kRecSubStep) + 1);
        set_step(r, 2);
        set_h(r, kTimer, 8);
      }
      set_h(r, kLookAngle, c_angle(h(r, kLookAngle) + h(r, kLookTurn)));
      break;
    default:
      if (timer_out(r)) {
        // Ends after the pause of the fourth sweep; a foe that is not awake goes on sweeping.
        if (b(r, kRecSubStep) > 3 && awake(r)) set_flags(r, kEnemyStateDone);
        set_step(r, 1);
        set_h(r, kTimer, h(r, kLookPeriod));
      }
      break;
  }
  if (!awake(r)) return 0;
  if (player_below(r)) {
    // A done flag raised above would make Stg_actor4e0_step treat the new state 4 as finished and
    // replace it in the same frame.
    clear_flags(r, kEnemyStateDone);
    enter_sub(r, 4);
    keep_running_clip(r);
  }
  return 0;
}

i32 Stg_actor4e0_wander(Ps1Address r) {
  if (step(r) == 0) {
    set_step(r, 1);
    clip_to(r, 3);
    set_h(r, kTimer, 90);
    set_h(r, kContact, 0);
  }
  if (player_below(r)) {
    enter_sub(r, 4);
    keep_running_clip(r);
    return 0;
  }
  if (timer_was_one(r)) set_flags(r, kEnemyStateDone);
  // The turn picked with the state, 0, 6 or -6, is added each frame; over 90 frames 6 makes 540,
  // an arc of about 47 degrees.
  set_yaw(r, c_add(yaw(r), h(r, 0x66)));
  if (walk(r, 112) & 0xF00) set_yaw(r, c_add(yaw(r), 2048));
  if (climbed(r)) {
    restore_position(r);
    set_yaw(r, c_add(yaw(r), 2048));
  }
  return 0;
}

// Follows the player and fires while he is seen; losing sight ends the state. While the fire timer
// runs it may drop on him instead, once the drop cool-down is over.
i32 Stg_actor4e0_chase_player(Ps1Address r) {
  if (step(r) == 0) {
    clip_to(r, 4);
    set_step(r, 1);
    set_b(r, kRecSubStep, 0);
    set_h(r, kContact, 0);
    return 0;
  }
  if (!seen(r)) {
    set_flags(r, kEnemyStateDone);
    return 0;
  }
  if (h(r, kFireTimer) != 0) {
    if (h(r, kDropCoolDown) == 0 && player_dist(r) <= 0x1FFFF) {
      enter_sub(r, 4);
      return 0;
    }
  } else if (player_dist(r) < 0x200000) {
    const Ps1Address s = func_80031518();
    // Without a free slot the shot is left out, but the burst counter and fire timer below advance
    // all the same.
    if (s != 0) {
      auto& o = ps1_rec<ObjectRecord>(s);
      o.flags = 1;
      o.kind = 6;
      o.subtype = 0;
      for (int a = 0; a < 3; ++a) o.pos[a] = c_s16(h(r, 0x180 + 2 * a) + (a == 1 ? 96 : 0));
      for (int a = 0; a < 3; ++a) o.pos_fx[a] = c_sll(o.pos[a], 16);
      std::memset(ps1_to_host(s + 0x9C), 0, 8);
      set_h(s, 0x64, uh(r, kRand) & 0xFFF);
      sound(r, kSoundHeavyShot);
    }
    // A family[1] of 3 gives four shots: three followed by 30 frames, and a fourth that resets the
    // counter and waits 120.
    if (b(r, kRecSubStep) < params(r).family[1]) {
      set_b(r, kRecSubStep, b(r, kRecSubStep) + 1);
      set_h(r, kFireTimer, 30);
    } else {
      set_b(r, kRecSubStep, 0);
      set_h(r, kFireTimer, 120);
    }
  }
  set_h(r, 0x66, turn_to_player(r, 32));
  // A wall sends it to state 9 and restarts the burst count.
  if (walk(r, 256) & 0xF00) {
    set_b(r, kRecSubStep, 0);
    enter(r, 9);
  }
  if (climbed(r)) restore_position(r);
  return 0;
}

i32 Stg_actor4e0_drop_and_land(Ps1Address r) {
  switch (step(r)) {
    case 0:
      set_step(r, 1);
      set_h(r, 0x46, 256);
      set_h(r, 0x4E, 256);
      set_h(r, kTimer, 20);
      clip_to(r, 6);
      // A contact value from the parameter row goes with the drop; the other states set it to 0 in
      // their step 0.
      set_h(r, kContact, params(r).family[0]);
      set_h(r, kHomeHeight, func_80048E6C(r));
      break;
    case 1:
      if (timer_out(r)) {
        set_step(r, 2);
        // Joint 0 and the record are lowered by the same 200, since fall_from_body reads the
        // joint's height.
        set_h(r, kJoint0Y, h(r, kJoint0Y) + 200);
        clip_to(r, 7);
        add_y(r, 200);
      }
      break;
    case 2:
      if (fall_from_body(r, 1)) {
        set_h(r, kTimer, 3);
        set_step(r, 3);
        clip_to(r, 8);
        sound(r, kSoundHeavyFloor);
      }
      break;
    case 3:
      if (timer_out(r)) {
        set_step(r, 4);
        set_h(r, kTimer, 24);
      }
      break;
    default:
      if (timer_out(r)) {
        set_flags(r, kEnemyStateDone);
        set_h(r, kDropCoolDown, 120);
      }
      break;
  }
  return 0;
}

// Mirror of the drop: speed and acceleration are negative, the home height is the ceiling and the
// foe is raised by 350 before the flight.
i32 Stg_actor4e0_jump_up_and_land(Ps1Address r) {
  switch (step(r)) {
    case 0:
      set_step(r, 1);
      clip_to(r, 10);
      set_h(r, 0x46, -256);
      set_h(r, 0x4E, -256);
      set_h(r, kTimer, 10);
      set_h(r, kContact, 0);
      set_h(r, kHomeHeight, Map_probe_record_ceiling(r));
      break;
    case 1:
      if (timer_was_one(r)) {
        set_step(r, 2);
        set_h(r, kJoint0Y, h(r, kJoint0Y) - 350);
        clip_to(r, 11);
        add_y(r, -350);
        sound(r, kSoundHeavyTakeOff);
      }
      break;
    case 2:
      if (fall_from_body(r, -1)) {
        set_h(r, kTimer, 45);
        set_step(r, 3);
        clip_to(r, 12);
        sound(r, kSoundHeavyCeiling);
      }
      break;
    default:
      if (clip_event(r) != 0) sound(r, kSoundHeavyCeilingSteps);
      if (timer_out(r)) set_flags(r, kEnemyStateDone);
      break;
  }
  return 0;
}

i32 Stg_actor4e0_hit_stagger(Ps1Address r) {
  switch (step(r)) {
    case 0:
      set_step(r, 1);
      // Off during the reaction, so further hits take life without restarting it; the end of the
      // state sets it again.
      clear_flags(r, kHeavyKnockBack);
      clip_to(r, 14);
      set_h(r, kContact, 0);
      set_h(r, kTimer, 2);
      break;
    case 1:
      if (timer_out(r)) {
        set_step(r, 2);
        clip_to(r, 16);
        set_h(r, kTimer, 16);
      }
      break;
    case 2:
      if (!timer_out(r)) break;
      if (h(r, 0x6E) > 0) {
        set_step(r, 3);
        clip_to(r, 19);
        set_h(r, kTimer, 18);
      } else {
        set_flags(r, kEnemyStateDone | kHeavyKnockBack);
      }
      break;
    default:
      if (timer_out(r)) set_flags(r, kEnemyStateDone | kHeavyKnockBack);
      break;
  }
  return 0;
}

i32 Stg_actor4e0_hit_knock_up(Ps1Address r) {
  switch (step(r)) {
    case 0:
      set_step(r, 1);
      clip_to(r, 15);
      clear_flags(r, kHeavyKnockBack);
      set_h(r, 0x46, 256);
      set_h(r, 0x4E, 256);
      set_h(r, kTimer, 3);
      set_h(r, kContact, 0);
      set_h(r, kHomeHeight, func_80048E6C(r));
      break;
    case 1:
      if (!timer_out(r)) break;
      set_step(r, 2);
      // The fall below runs in this same frame and starts from the joint, so the joint must be
      // moved along with the record.
      set_h(r, kJoint0Y, h(r, kJoint0Y) + 200);
      clip_to(r, 17);
      add_y(r, 200);
      [[fallthrough]];
    case 2:
      if (fall_from_body(r, 1)) landed_after_hit(r);
      break;
    default: get_up(r); break;
  }
  return 0;
}

i32 Stg_actor4e0_hit_bounce(Ps1Address r) {
  switch (step(r)) {
    case 0:
      set_step(r, 1);
      clear_flags(r, kHeavyKnockBack);
      clip_to(r, 18);
      set_h(r, kTimer, 9);
      set_h(r, kContact, 0);
      set_h(r, kHomeHeight, func_80048E6C(r));
      break;
    case 1: {
      const i32 t = h(r, kTimer);
      set_h(r, kTimer, t - 1);
      if (t - 1 >= 0) {
        // The nine moves go from -512 (t = 9) through 0 (t = 5) to 512 (t = 1) and add up to 0.
        // After them, or on the map's 0x2000 bit, the plain fall takes over.
        set_h(r, 0x46, 5 - t);
        func_8002FEA4(r, 0, 640 - 128 * t, 0);
        if (!(func_8004B414(r) & 0x2000)) break;
      }
      set_step(r, 2);
      clip_to(r, 17);
      set_h(r, 0x46, 256);
      set_h(r, 0x4E, 256);
      [[fallthrough]];
    }
    case 2:
      if (fall_plain(r)) {
        // Stg_actor4e0_step destroys the foe in this same frame, and destroy plays the defeat
        // sound at joint 0, so the joint is put on the floor first.
        if (h(r, 0x6E) <= 0) set_h(r, kJoint0Y, h(r, kHomeHeight));
        landed_after_hit(r);
      }
      break;
    default: get_up(r); break;
  }
  return 0;
}

i32 Stg_actor4e0_turn_to_player(Ps1Address r) {
  if (step(r) == 0) {
    set_step(r, 1);
    clip_to(r, 4);
    set_h(r, kContact, 0);
    // A sixteenth of the turn is added now and on the next 15 frames: a turn of 1600 goes in 16
    // steps of 100. The division drops up to 15 units.
    set_h(r, 0x66, c_div(full_turn(r), 16));
    set_h(r, kTimer, 15);
  } else if (timer_was_one(r)) {
    set_flags(r, kEnemyStateDone);
  }
  set_yaw(r, c_add(yaw(r), h(r, 0x66)));
  step_sound(r);
  return 0;
}

i32 Stg_actor4e0_hop_to_player(Ps1Address r) {
  switch (step(r)) {
    case 0:
      set_step(r, 1);
      clip_to(r, 7);
      set_h(r, 0x66, c_div(full_turn(r), 16));
      // The speed climbs by 64 a frame, so the foe rises for eight frames and then falls until the
      // floor ends the hop, turning by the same share each airborne frame.
      set_h(r, 0x46, -512);
      set_h(r, 0x4E, 64);
      set_h(r, kTimer, 16);
      set_h(r, kContact, 0);
      sound(r, kSoundHeavyTakeOff);
      set_h(r, kHomeHeight, func_80048E6C(r));
      break;
    case 1:
      set_yaw(r, c_add(yaw(r), h(r, 0x66)));
      if (fall_plain(r)) {
        set_step(r, 2);
        clip_to(r, 8);
        set_h(r, kTimer, 13);
        sound(r, kSoundHeavyFloor);
      }
      break;
    default:
      if (timer_out(r)) set_flags(r, kEnemyStateDone);
      break;
  }
  return 0;
}

i32 Stg_actor4e0_return_to_area(Ps1Address r, const HeavyFoeDataBlock& d) {
  const Ps1Address home = d.block + 0x50, target = d.home_target;
  const auto turn_to_target = [&](i32 limit) { set_yaw(r, c_add(yaw(r), func_80031BEC(r + 0x14, target, yaw(r), limit))); };
  switch (step(r)) {
    case 0:
      set_step(r, 1);
      clip_to(r, 4);
      // Aims at the middle of the home rectangle: a left edge of 1000 and a width of 600 give
      // 1300. The point lies in stage data and is written afresh at each start of the state.
      set_h(target, 0, h(home, 0) + c_div(h(home, 4), 2));
      set_h(target, 2, 0);
      set_h(target, 4, h(home, 2) + c_div(h(home, 6), 2));
      clear_flags(r, kHeavyKnockBack);
      set_h(r, kContact, 0);
      set_h(r, kTimer, 15);
      turn_to_target(128);
      break;
    case 1:
      // With the turn in step 0 this makes 17 turns of up to 128, or 2176, enough for a half turn
      // of 2048 before it walks.
      turn_to_target(128);
      if (timer_out(r)) {
        set_step(r, 2);
        clip_to(r, 3);
        set_h(r, kContact, 0);
        set_h(r, kTimer, 300);
      }
      break;
    default:
      turn_to_target(32);
      walk(r, 112);
      // Gives up after 301 frames as well; if it is then still outside the roaming rectangle, the
      // next step sends it home again.
      if (timer_out(r) || in_rect(r, home)) {
        clear_flags(r, kHeavyGoingHome);
        set_flags(r, kEnemyStateDone | kHeavyKnockBack);
      }
      break;
  }
  return 0;
}

}  // namespace stg
