/*
 * Runs a large foe that fights together with two child objects. Each frame the update saves the
 * pose and clip, calls the current mode's routine from the data block, then animates, draws and
 * places the hit volume. The mode routines process hits and call the current state function, which
 * either enters another state itself or sets the done flag and leaves the choice to them. State
 * functions work in steps, with step 0 as their set-up, and share the timer, charge and flag
 * fields of the record. Children are steered by writing their state bytes and answer through bits
 * in their status byte.
 */
#include "game/stage/enemies/arena_foe.h"

#include <cstdlib>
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

// Offsets of this foe's own fields in the actor record. kTimer, kCharge, kValue and kStagger must
// stay adjacent, because the set-up clears them with one 8-byte write.
constexpr u32 kFlags = 0x4E0;
constexpr u32 kRand = 0x4E2;
constexpr u32 kTimer = 0x4E4;
constexpr u32 kCharge = 0x4E6;
constexpr u32 kValue = 0x4E8;
constexpr u32 kStagger = 0x4EA;
constexpr u32 kCentre = 0x4EC;
constexpr u32 kHitWordOff = 0x4F4;
constexpr u32 kProbe = 0x504;
constexpr u32 kChild1 = 0x514;
constexpr u32 kChild2 = 0x518;
constexpr u32 kCoolDown = 0x51C;
constexpr u32 kRouteRow = 0x51E;
constexpr u32 kRouteTable = 0x520;

// kDone is raised by a state function and cleared by close_state. kHits lets damage be processed,
// and kStaggers lets it interrupt the running state. kVolume enables the hit volume, kStepClip
// lets the update select clips, kSeen is refreshed before each state call, and kFlagGiven makes
// the defeat reward happen once.
constexpr u16 kDone = 0x01, kHits = 0x02, kStaggers = 0x04, kVolume = 0x08, kStepClip = 0x10, kSeen = 0x20,
              kFlagGiven = 0x40;
constexpr i32 kNear = 819200;

u16 flags(Ps1Address r) { return uh(r, kFlags); }
bool has(Ps1Address r, u16 bits) { return flags(r) & bits; }
void set_flags(Ps1Address r, u32 bits) { or_uh(r, kFlags, bits); }
void clear_flags(Ps1Address r, u32 bits) { clr_uh(r, kFlags, bits); }
const KindParamRecord& params(Ps1Address r) {
  return ps1_rec<KindParamRecord>(kind_param_row(kKindParamTable40, b(r, 2), b(r, 3)));
}
void clip_to(Ps1Address r, i32 clip) { set_b(r, 0xAC, clip); }
// Puts back the clip the frame began with. The update then sees no change of clip and does not
// start the one chosen earlier in this frame.
void keep_clip(Ps1Address r) { set_b(r, 0xAC, b(r, 0xAD)); }
void sound(Ps1Address r, i32 id) { func_8001A050(id, r + 0x14); }
void set_timer(Ps1Address r, i32 t) { set_h(r, kTimer, t); }
// Returns the value after the decrement. Callers that wait for a negative result let a timer of 13
// pass 13 calls (12 down to 0) and act on the 14th.
i16 tick(Ps1Address r) {
  set_h(r, kTimer, h(r, kTimer) - 1);
  return h(r, kTimer);
}
bool near(Ps1Address r) { return player_dist(r) < static_cast<u32>(kNear); }
// Step 0's common part: step 1 and the volume's extra bits cleared.
void begin(Ps1Address r) {
  set_step(r, 1);
  set_h(r, kValue, 0);
}
void enter_sub(Ps1Address r, i32 state) {
  enter(r, state);
  set_b(r, kRecSubStep, 0);
}
// Byte 0x0D holds the state to enter once the turn of state 3 is over; the mode routines read it
// when that state reports done.
void turn_then(Ps1Address r, i32 n) {
  set_b(r, 0x0D, n);
  enter(r, 3);
}
bool in_front(Ps1Address r, i32 window) { return faces_player(r, window, 2048); }
bool behind(Ps1Address r) {
  return Bearing_in_windows_vec(kPlayerPosFx, h(kPlayerYaw, 0), 2048, r + 0x1C, yaw(r), 1024) != 0;
}
// Enters state n at once if the player lies within the window ahead, otherwise turns first and
// continues with n.
void state_by_front(Ps1Address r, i32 n, i32 window) {
  if (in_front(r, window))
    enter(r, n);
  else
    turn_then(r, n);
  set_b(r, kRecSubStep, 0);
}
// Moves, then collides, then settles on the ground, in that order, so the ground height belongs to
// the corrected position. The collision bits are returned for blocked().
u32 walk(Ps1Address r, i32 n) {
  func_8002FEA4(r, n, 0, 0);
  const u32 res = func_8004B414(r);
  put_on_ground(r, func_80048E6C(r));
  return res;
}
// Undoes a step that changed the height by more than 32 units since the frame began: from 100, a
// height of 132 stands and 133 is refused. The short and the 16.16 position must be restored
// together, or they would disagree.
bool rejected(Ps1Address r) {
  const i32 dy = h(r, 0x16) - h(r, 0x2E);
  if (dy <= 32 && dy >= -32) return false;
  std::memcpy(ps1_to_host(r + 0x14), ps1_to_host(r + 0x2C), 8);
  std::memcpy(ps1_to_host(r + 0x1C), ps1_to_host(r + 0x34), 16);
  return true;
}
bool blocked(u32 res) { return res & 0xF00; }
void footstep(Ps1Address r) {
  if ((b(r, 0xA4) & 3) == 0) sound(r, kSoundArenaStep);
}
bool in_box(Ps1Address box, Ps1Address point, bool inclusive) {
  const ArenaBox& a = ps1_rec<ArenaBox>(box);
  // The unsigned difference tests both edges at once, as a point below the origin wraps to a huge
  // value. With x0 500 and width 100, 499 fails, 599 passes, and 600 passes in the inclusive form
  // alone.
  const u32 dx = static_cast<u32>(h(point, 0) - a.x0), dz = static_cast<u32>(h(point, 4) - a.z0);
  const u32 w = static_cast<u32>(a.width), dd = static_cast<u32>(a.depth);
  return inclusive ? dx <= w && dz <= dd : dx < w && dz < dd;
}
Ps1Address child(Ps1Address r, u32 n) { return w(r, n == 0 ? kChild1 : kChild2); }
u8 status(Ps1Address c) { return b(c, 0x0E); }
// Each child needs at least one of the bits, and the two may satisfy the test with different ones.
bool both_children(Ps1Address r, u8 bits) {
  return (status(child(r, 0)) & bits) && (status(child(r, 1)) & bits);
}
void child_state(Ps1Address c, i32 state) {
  set_b(c, kRecState, state);
  set_b(c, kRecStep, 0);
  set_b(c, kRecSubStep, 0);
}

// Body leaves a puff at the height of the moved body; Ground replaces that with the ground height
// below it.
enum class PuffY { Body, Ground };
// Three dust puffs at forward offsets; the body ends where the frame began.
void puffs(Ps1Address r, Ps1Address offsets, bool marked, PuffY y, i32 sound_id) {
  for (u32 i = 0; i < 3; ++i) {
    const Ps1Address fx = func_80031618();
    // With no free effect slot this puff is dropped, before the body has been moved.
    if (fx == 0) continue;
    auto& e = ps1_rec<EffectSlot>(fx);
    e.flags = 5;
    e.kind = 0x80;
    e.subtype = 0x42;
    if (marked) set_b(fx, 0x0D, 2);
    // The body itself is moved to find the puff's place and put back at the frame's starting
    // position afterwards, so each offset is measured from the same point.
    func_8002FEA4(r, h(offsets, 2 * i), 0, 0);
    std::memcpy(ps1_to_host(fx + 0x38), ps1_to_host(r + 0x14), 8);
    if (y == PuffY::Ground) e.pos_b[1] = c_s16(func_80048E6C(r));
    std::memcpy(ps1_to_host(r + 0x14), ps1_to_host(r + 0x2C), 8);
    std::memcpy(ps1_to_host(r + 0x1C), ps1_to_host(r + 0x34), 16);
  }
  Camera_set_shake_from_distance(30, 2000, 5000, r + 0x14);
  sound(r, sound_id);
}
void hit_volume(Ps1Address r, u32 damage) {
  // The centre is taken anew each frame from joint 0 at 0x180, since other code may use the field
  // as scratch in between.
  std::memcpy(ps1_to_host(r + kCentre), ps1_to_host(r + 0x180), 8);
  func_800341BC(r + kCentre, 208, 0, 0x8000, b(r, 1), r + kHitWordOff, 0x4880000u | damage | uh(r, kValue), 0x800000, 0);
}
void run_state(Ps1Address r, const ArenaFoeDataBlock& d) {
  // The sight flag and any hit are dealt with before the state number is read, so a hit that
  // enters state 4 runs that state in the same frame.
  if (func_8003648C(r + kProbe, r))
    set_flags(r, kSeen);
  else
    clear_flags(r, kSeen);
  if (has(r, kHits)) Stg_take_hit_mark_children(r);
  call({d.block + 0x14, 1}, state(r), r, "arena foe state table");
}
// Leaves the newly chosen state at step 0, where its set-up runs on the next call.
void close_state(Ps1Address r) {
  set_step(r, 0);
  set_b(r, kRecSubStep, 0);
  clear_flags(r, kDone);
}

// The slam of states 6 and 13, to its last step.
bool slam(Ps1Address r, Ps1Address offsets, bool marked) {
  // Plays clips 11, 12 and 13 in turn. Steps 0 to 3 fall through, so a timer set on entering them
  // already counts down in the same frame. In the last step the result stays true once the timer
  // has run out, and the caller must then change state.
  if (step(r) == 0) {
    clip_to(r, 11);
    set_timer(r, 13);
    sound(r, kSoundArenaSlam);
    begin(r);
  }
  if (step(r) == 1) {
    if (tick(r) >= 0) return false;
    set_step(r, 2);
    set_timer(r, 10);
    // Both children are started together with the slam's second phase.
    child_state(child(r, 0), 3);
    child_state(child(r, 1), 3);
  }
  if (step(r) == 2) {
    if (tick(r) >= 0) return false;
    clip_to(r, b(r, 0xAC) + 1);
    set_timer(r, 20);
    set_step(r, 3);
    sound(r, kSoundArenaSlamDown);
  }
  if (step(r) == 3) {
    const i16 t = tick(r);
    if (t < 0) {
      set_step(r, 4);
      set_timer(r, 9);
    } else if (t == 3) {
      // The timer starts at 20, so the dust comes on the 17th tick of this step.
      puffs(r, offsets, marked, PuffY::Body, kSoundArenaSlamDust);
    }
    return false;
  }
  if (step(r) == 4) {
    if (tick(r) < 0) {
      clip_to(r, b(r, 0xAC) + 1);
      set_step(r, 5);
      set_timer(r, 14);
    }
    return false;
  }
  return tick(r) < 0;
}

// The child attack of states 7 and 12, to its last step.
bool cue(Ps1Address r) {
  if (step(r) == 0) {
    set_timer(r, 50);
    clear_flags(r, kStaggers);
    clip_to(r, 6);
    sound(r, kSoundArenaCue);
    begin(r);
  }
  switch (step(r)) {
    case 1: {
      const i16 t = tick(r);
      if (t >= 0) {
        // Losing sight of the player ahead during the wind-up skips to the closing step. Clip 9
        // and a timer of 11 are what the full course 6, 7, 8, 9 also ends with.
        if (!in_front(r, 256)) {
          set_step(r, 4);
          clip_to(r, 9);
          set_timer(r, 11);
        } else if (t == 8) {
          for (u32 n = 0; n < 2; ++n)
            if (!(status(child(r, n)) & kChildGone)) set_b(child(r, n), kRecState, 4);
          // The halfword write clears the child's step and the byte after it, so state 4 begins
          // from its set-up.
          for (u32 n = 0; n < 2; ++n) set_h(child(r, n), kRecStep, 0);
          sound(r, kSoundArenaChildrenOut);
        }
      } else {
        clip_to(r, b(r, 0xAC) + 1);
        set_step(r, 2);
        set_timer(r, 19);
      }
      return false;
    }
    case 2:
      // This timer must rest at 0 instead of running negative, because the step may go on waiting
      // for the children for any number of frames.
      if (h(r, kTimer) != 0) {
        set_timer(r, h(r, kTimer) - 1);
      } else if (both_children(r, kChildGone | kChildStruck)) {
        set_step(r, 3);
        clip_to(r, b(r, 0xAC) + 1);
        set_timer(r, 10);
        // The answer bit is taken back once seen, or the next attack would find it already set.
        for (u32 n = 0; n < 2; ++n) clr_b(child(r, n), 0x0E, kChildStruck);
      }
      return false;
    case 3:
      if (h(r, kTimer) != 0) {
        set_timer(r, h(r, kTimer) - 1);
      } else if (both_children(r, kChildGone | kChildBack)) {
        clip_to(r, b(r, 0xAC) + 1);
        set_timer(r, 11);
        set_step(r, 4);
        for (u32 n = 0; n < 2; ++n) clr_b(child(r, n), 0x0E, kChildBack);
      } else {
        // The request is repeated each frame until both children are either back or gone.
        for (u32 n = 0; n < 2; ++n) or_b(child(r, n), 0x0E, kChildComeBack);
      }
      return false;
    default:
      if (tick(r) >= 0) return false;
      // Hits may interrupt again from here on, and the charge that can follow gets its full 60
      // frames.
      set_flags(r, kStaggers);
      set_h(r, kCharge, 60);
      return true;
  }
}

// A child of the set-up: its header and spawn bytes.
void make_child(Ps1Address c, Ps1Address body, u8 subtype, u8 joint, u8 status_byte, u8 first) {
  auto& o = ps1_rec<ObjectRecord>(c);
  o.flags = 0x25;
  o.kind = 10;
  o.subtype = subtype;
  set_b(c, 0x0C, b(body, 1));
  set_b(c, 0x0D, joint);
  set_b(c, 0x0E, status_byte);
  set_b(c, 0x0F, first);
}

}  // namespace

i32 Stg_two_child_actor_update(Ps1Address r, const ArenaFoeDataBlock& d) {
  // Must come before the mode routine, which may pick another clip: the comparison further down
  // decides between continuing a clip and starting one.
  set_b(r, 0xAD, b(r, 0xAC));
  save_previous_pose(r);
  // Resets the tint each frame, so the brighter colour set by a hit lasts for that one frame.
  ps1_rec<BigActorRecord>(r).colour = 0x4210;
  set_h(r, kRand, psyq_rand());
  call({d.block, 1}, b(r, kRecMode), r, "arena foe mode table");
  if (has(r, kStepClip)) {
    if (b(r, 0xAC) == b(r, 0xAD))
      func_80032488(r);
    else
      func_800322A8(r, b(r, 0xAC), 0);
  } else {
    Actor_anim_unpack_pose(r);
    Actor_pose_build_yaw(r);
  }
  if (drawn(r)) func_8002C8CC(r, 256, 512, 0);
  if ((b(r, 0) & 1) && has(r, kVolume)) hit_volume(r, 8);
  // Cleared after the mode routine has read it, so one hit is not counted again in the next frame.
  set_w(r, kHitWordOff, 0);
  return 0;
}

i32 Stg_two_child_actor_init(Ps1Address r, const ArenaFoeDataBlock& d) {
  // Byte 3 of the record selects the variant: non-zero starts in mode 1 and state 0 with a HUD
  // row, zero in mode 4 and state 14.
  const bool hunting = b(r, 3) != 0;
  // MENDED: a child that cannot be taken left the set-up writing its bytes
  // through console address 0 (and, for child 1, taking child 2 for a body
  // already freed); the body is freed with what it took and the set-up goes
  // on without the missing child.
  const Ps1Address c1 = func_80031518();
  set_w(r, kChild1, c1);
  Ps1Address c2 = 0;
  if (c1 == 0) {
    Pool_defer_class40_free(r);
  } else {
    make_child(c1, r, 0, 2, kChildLeapSide, 1);
    c2 = func_80031518();
    if (c2 == 0) {
      Pool_defer_class40_free(r);
      func_800318D8(c1);
    } else {
      make_child(c2, r, 1, 4, hunting ? 1 : 0, 0);
    }
  }
  set_w(r, kChild2, c2);
  or_b(r, 0, 2);
  set_h(r, 0x54, 0);
  set_h(r, 0x58, 0);
  set_w(r, 0x64, 0);
  func_8002F9C4(r, 0);
  ps1_w16(r + kFlags, kHits | kStaggers | kVolume | kStepClip);
  // Covers the timer, charge, extra volume bits and stagger total.
  std::memset(ps1_to_host(r + kTimer), 0, 8);
  auto& a = ps1_rec<BigActorRecord>(r);
  a.scale[0] = a.scale[1] = a.scale[2] = 512;
  set_h(r, 0x15E, 0);
  std::memset(ps1_to_host(r + kHitWordOff), 0, 8);
  Chase_init(r + kProbe, params(r).sight_row, -96);
  set_w(r, 0x10, 0);
  set_w(r, 0x78, d.block + 0x50);
  // Life is kept in units of 1/32 hit point, so 10 hit points give 320. 0x6E is the running value
  // and 0xB2 receives the value before the latest hit.
  const i32 life = params(r).hit_points * 32;
  set_h(r, 0x6E, life);
  set_h(r, 0xB0, life);
  set_h(r, 0xB2, life);
  put_on_ground(r, func_80048E6C(r));
  if (hunting) {
    // This is byte 0xF8 + 4 * j + 3 for joint 3, the same one the defeat sets to 0xFF for other
    // joints.
    set_b(r, 0x107, 0xFF);
    set_b(r, kRecMode, 1);
    enter_sub(r, 0);
    func_800322A8(r, 0, 0);
    Hud_row_take(r, 0, 0, 0x51, 0x203050);
  } else {
    set_b(r, kRecMode, 4);
    enter_sub(r, 14);
    func_800322A8(r, 1, 0);
  }
  a.colour = 0x4210;
  return 0;
}

i32 Stg_two_child_actor_step_hud(Ps1Address r, const ArenaFoeDataBlock& d) {
  run_state(r, d);
  if (has(r, kDone)) {
    // With no life left the foe returns to state 0. In area 0 the defeat flag is given and the HUD
    // row removed on the first pass alone, though this branch can be reached again.
    if (h(r, 0x6E) <= 0) {
      enter(r, 0);
      if (ps1_r8(kGameStageArea) == 0 && !has(r, kFlagGiven)) {
        set_flags(r, kFlagGiven);
        func_8001DA8C(kArenaDefeatFlag);
        Hud_row_remove_object(r);
      }
    } else {
      switch (state(r)) {
        case 0:
        case 4: turn_then(r, 1); break;
        case 2: enter(r, 1); break;
        case 3: enter(r, b(r, 0x0D)); break;
        // Other finished states go back to the approach while the player is seen, otherwise to
        // idling.
        default: enter(r, has(r, kSeen) ? 1 : 0); break;
      }
    }
    close_state(r);
  }
  // The stagger total drains by one a frame, so hits must follow each other quickly to add up to a
  // knock-back.
  if (h(r, kStagger) != 0) set_h(r, kStagger, h(r, kStagger) - 1);
  return 0;
}

i32 Stg_two_child_actor_step(Ps1Address r, const ArenaFoeDataBlock& d) {
  run_state(r, d);
  if (has(r, kDone)) {
    switch (state(r)) {
      case 3:
      case 10: enter(r, b(r, 0x0D)); break;
      // State 4 leads on to the defeat in state 5 when it ends with no life left.
      case 4: enter(r, h(r, 0x6E) > 0 ? 8 : 5); break;
      default: enter(r, 8); break;
    }
    close_state(r);
  }
  // Both counters stop at 0, which the states read as expired.
  for (u32 off : {kStagger, kCoolDown})
    if (h(r, off) != 0) set_h(r, off, h(r, off) - 1);
  if (drawn(r)) func_8002C8CC(r, 256, 512, 0);
  if ((b(r, 0) & 1) && has(r, kVolume)) hit_volume(r, 0);
  set_w(r, kHitWordOff, 0);
  return 0;
}

i32 Stg_two_child_actor_release(Ps1Address r) {
  Pool_defer_class40_free(r);
  // Either pointer can be 0 if the set-up found no free object. The body was handed to the
  // deferred free first, and its child fields are still read here.
  for (u32 n = 0; n < 2; ++n)
    if (child(r, n) != 0) func_800318D8(child(r, n));
  return 0;
}

i32 Stg_take_hit_mark_children(Ps1Address r) {
  const u32 hit = w(r, kHitWordOff);
  i32 damage = static_cast<i32>(hit & 0xFFFFFF);
  if (damage == 0) return 0;
  // Damage counts when bit 27 or 28 of the hit word is set; without them just the no-damage sound
  // is played.
  if (!(hit & 0x18000000)) {
    sound(r, kSoundEnemyNoDamage);
    return 0;
  }
  // With knock_back 10 the threshold is 40: a hit of 40 knocks back at once, and a hit of 15 does
  // so when the total already stands at 25 or more.
  const i32 threshold = params(r).knock_back * 4;
  set_h(r, 0xB2, h(r, 0x6E));
  set_h(r, 0x6E, c_sub(h(r, 0x6E), damage));
  if (h(r, 0x6E) <= 0) {
    if (ps1_r8(kGameStageArea) != 0) {
      set_h(r, 0x6E, 0);
      clear_flags(r, kHits);
      set_flags(r, kStaggers);
      enter_sub(r, 4);
      // State 4 is already chosen, so the killing blow is weighed as an ordinary one in the
      // stagger test below, however large it was.
      damage = params(r).knock_back;
    } else if (Player_disable_hits_if_alive() == 1) {
      set_h(r, 0x6E, 0);
      clear_flags(r, kHits);
    } else {
      // The foe is held at 1 life, and its defeat has to wait for a later hit.
      set_h(r, 0x6E, 1);
    }
  }
  if (has(r, kStaggers)) {
    // Even the weakest hit adds 10, so a run of small ones can still break the foe's stance.
    set_h(r, kStagger, c_add(h(r, kStagger), damage > 10 ? damage : 10));
    if (damage < threshold && h(r, kStagger) < threshold) {
      sound(r, kSoundEnemyHit);
    } else {
      sound(r, kSoundEnemyKnockBack);
      enter_sub(r, 4);
      set_h(r, kStagger, 0);
    }
  } else {
    // While staggering is off the strength of the hit changes the sound but neither the state nor
    // the total.
    sound(r, damage >= threshold || h(r, kStagger) >= threshold ? kSoundEnemyKnockBack : kSoundEnemyHit);
  }
  ps1_rec<BigActorRecord>(r).colour = 0x7FFF;
  for (u32 n = 0; n < 2; ++n)
    if (child(r, n) != 0) or_b(child(r, n), 0x0E, kChildFlash);
  return 0;
}

i32 Stg_idle_until_contact_or_hit(Ps1Address r) {
  if (step(r) == 0) {
    clip_to(r, 0);
    begin(r);
  }
  // Any damage wakes the foe, even a hit that the hit routine turned down for lack of the right
  // bits.
  if (has(r, kSeen) || (w(r, kHitWordOff) & 0xFFFFFF) != 0) set_flags(r, kDone);
  return 0;
}

i32 Stg_approach_player_step(Ps1Address r) {
  if (step(r) == 0) {
    clip_to(r, 1);
    set_timer(r, 80);
    begin(r);
  }
  if (near(r)) {
    keep_clip(r);
    state_by_front(r, 6, 128);
    return 0;
  }
  // After 80 frames without getting near, the foe switches to state 2. The step below is still
  // carried out, and a blocked one replaces this choice with a turn back to state 1.
  if (tick(r) < 0) {
    state_by_front(r, 2, 128);
    set_h(r, kCharge, 60);
  }
  set_yaw(r, c_add(yaw(r), func_80031BEC(r + 0x14, kPlayerPos, yaw(r), 32)));
  const u32 res = walk(r, 256);
  footstep(r);
  // Both calls have effects beyond their result: walk has already moved the body and rejected may
  // put it back.
  if (rejected(r) || blocked(res)) {
    turn_then(r, 1);
    keep_clip(r);
  }
  return 0;
}

i32 Stg_charge_forward(Ps1Address r, const ArenaFoeDataBlock& d) {
  if (step(r) == 0) {
    clip_to(r, 2);
    set_timer(r, h(r, kCharge));
    begin(r);
  }
  const i16 t = tick(r);
  // The charge ends when its time is up, on bit 25 of the hit word (bit 1 of its top byte), or
  // close to the player.
  if (t < 0 || (b(r, 0x4F7) & 2) || player_dist(r) <= 294911) {
    set_flags(r, kDone);
    return 0;
  }
  const u32 res = walk(r, 512);
  if (rejected(r) || blocked(res)) {
    turn_then(r, 2);
    keep_clip(r);
    // The frames left are saved, so the charge resumes after the turn with the rest of its time
    // and not with a fresh 60.
    set_h(r, kCharge, t);
  } else if (behind(r)) {
    turn_then(r, 1);
    keep_clip(r);
    set_h(r, kCharge, t);
  } else if (clip_event(r) == 1) {
    puffs(r, d.block + 0xF8, false, PuffY::Ground, kSoundArenaDust);
  }
  return 0;
}

i32 Stg_timed_turn_to_player(Ps1Address r) {
  if (step(r) == 0) {
    clip_to(r, 3);
    set_timer(r, 11);
    // The angle to the player is split over 12 frames: this one, which turns without ticking, and
    // the 11 the timer counts. The magnitude serves as the turn limit, so its sign is dropped.
    set_h(r, 0x66, std::abs(c_div(func_80031BEC(r + 0x14, kPlayerPos, yaw(r), 2048), 12)));
    begin(r);
  } else if (tick(r) <= 0) {
    set_flags(r, kDone);
  }
  set_yaw(r, c_add(yaw(r), func_80031BEC(r + 0x14, kPlayerPos, yaw(r), h(r, 0x66))));
  if (b(r, 0xA4) & 1) sound(r, kSoundArenaStep);
  return 0;
}

i32 Stg_timed_ground_walk(Ps1Address r) {
  if (step(r) == 0) {
    // Staggering stays off until the state is done, so further hits cannot restart it halfway.
    clear_flags(r, kStaggers);
    clip_to(r, 4);
    set_h(r, 0x44, 0);
    set_timer(r, 27);
    begin(r);
  } else if (tick(r) <= 0) {
    set_flags(r, kDone | kStaggers);
  }
  walk(r, 8 * h(r, 0x44));
  // Called for its effect of putting back a step onto a ledge or drop; the answer makes no
  // difference here.
  rejected(r);
  return 0;
}

i32 Stg_defeat_bursts_sink_release(Ps1Address r, const ArenaFoeDataBlock& d) {
  switch (step(r)) {
    case 0:
      set_step(r, 1);
      set_b(r, kRecSubStep, 0);
      set_timer(r, 17);
      return 0;
    case 1: {
      const i16 t = tick(r);
      if (t < 0) {
        set_step(r, 2);
        clip_to(r, 4);
        // No clip matches 0xFF, so the update starts clip 4 from its beginning even if it was
        // already playing.
        set_b(r, 0xAD, 0xFF);
        set_timer(r, 3);
        return 0;
      }
      // The ticks run from 16 down to 0, so bursts come at 16, 12, 8, 4 and 0, five in all, for
      // joints 0 to 4.
      if (t % 4 != 0) return 0;
      const u8 n = b(r, kRecSubStep);
      const Ps1Address fx = func_80031618();
      if (fx != 0) {
        auto& e = ps1_rec<EffectSlot>(fx);
        e.flags = 5;
        e.kind = 0x80;
        e.subtype = 0x40;
        const i16 body_yaw = yaw(r);
        // Borrows the body to place the burst: it takes the joint's position and an offset yaw,
        // moves 2880 ahead, hands that point to the effect, and then gets its own position and yaw
        // back.
        set_yaw(r, c_add(body_yaw, h(d.block, 0x108 + 2 * n)));
        for (u32 a = 0; a < 3; ++a) {
          set_h(r, 0x14 + 2 * a, h(r, 0x180 + 8 * n + 2 * a));
          set_w(r, 0x1C + 4 * a, static_cast<u32>(c_sll(h(r, 0x180 + 8 * n + 2 * a), 16)));
        }
        func_8002FEA4(r, 2880, 0, 0);
        std::memcpy(ps1_to_host(fx + 0x38), ps1_to_host(r + 0x14), 8);
        std::memcpy(ps1_to_host(r + 0x14), ps1_to_host(r + 0x2C), 8);
        std::memcpy(ps1_to_host(r + 0x1C), ps1_to_host(r + 0x34), 16);
        set_h(r, 0x56, body_yaw);
      }
      // The index advances even when no effect slot was free, so later bursts keep their own joint
      // and angle.
      set_b(r, kRecSubStep, n + 1);
      return 0;
    }
    case 2:
      if (tick(r) >= 0) return 0;
      set_step(r, 3);
      set_h(r, 0x46, 0);
      set_h(r, 0x4E, 4);
      for (u32 j = 6; j < 12; ++j) set_b(r, 0xF8 + 4 * j + 3, 0xFF);
      [[fallthrough]];
    case 3: {
      // The fall speeds up by 4 each frame, giving moves of 0, 64, 128 and so on.
      func_8002FEA4(r, 0, h(r, 0x46) * 16, 0);
      set_h(r, 0x46, h(r, 0x46) + h(r, 0x4E));
      // The height is shifted by 70 for the collision test and shifted back after it, so the body
      // sinks further before contact is reported.
      set_h(r, 0x16, h(r, 0x16) - 70);
      if (func_8004B414(r) & 0x1000) {
        clr_b(r, 0, 2);
        for (u32 n = 0; n < 2; ++n) {
          const Ps1Address c = child(r, n);
          // A remaining child goes to state 2 if it is out or the behind test holds, otherwise to
          // state 1.
          if (!(status(c) & kChildGone)) set_b(c, kRecState, 1 + ((status(c) & kChildOut) || behind(r) ? 1 : 0));
          set_h(c, kRecStep, 0);
        }
        for (u32 j = 0; j < 6; ++j) {
          const Ps1Address fx = burst_at(r + 0x180 + 8 * j, 0x40);
          // Once the effect pool is empty the remaining joints would fail too, and they keep their
          // byte as it is.
          if (fx == 0) break;
          set_b(r, 0xF8 + 4 * j + 3, 0xFF);
        }
        set_step(r, 4);
      }
      set_h(r, 0x16, h(r, 0x16) + 70);
      return 0;
    }
    default:
      // The body stays until both children have reported themselves gone, since it holds the
      // pointers needed to free them.
      if (!both_children(r, kChildGone)) return 0;
      Hud_row_remove_object(r);
      Pool_defer_class40_free(r);
      func_800318D8(child(r, 0));
      func_800318D8(child(r, 1));
      Stage_pickup_drop_row(r, r + 0x180, b(r, 3));
      return 0;
  }
}

i32 Stg_ground_slam_with_children(Ps1Address r, const ArenaFoeDataBlock& d) {
  if (slam(r, d.block + 0x114, false)) set_flags(r, kDone);
  return 0;
}

i32 Stg_ground_slam_then_midpoint(Ps1Address r, const ArenaFoeDataBlock& d) {
  if (!slam(r, d.block + 0x11C, true)) return 0;
  keep_clip(r);
  // The next state is entered directly, without the done flag: a turn and another slam when the
  // player is near, otherwise state 10 followed by state 8.
  if (near(r)) {
    turn_then(r, 13);
  } else {
    set_b(r, 0x0D, 8);
    enter(r, 10);
  }
  set_b(r, kRecSubStep, 0);
  return 0;
}

i32 Stg_cue_children_and_wait(Ps1Address r) {
  if (cue(r)) state_by_front(r, 2, 128);
  return 0;
}

i32 Stg_cue_children_then_midpoint(Ps1Address r) {
  if (!cue(r)) return 0;
  set_b(r, 0x0D, 8);
  enter_sub(r, 10);
  // For 120 frames state 8 cannot choose the child attack of state 12 again on account of
  // distance.
  set_h(r, kCoolDown, 120);
  return 0;
}

i32 Stg_walk_in_arena(Ps1Address r, const ArenaFoeDataBlock& d) {
  if (step(r) == 0) {
    clip_to(r, 1);
    begin(r);
  }
  // The order sets the priority: the player's two boxes come first, then closeness, then walking,
  // and the child attack is left for a distant player with the cool-down expired.
  if (in_box(d.block + 0x60, kPlayerPos, false)) {
    set_b(r, 0x0D, 9);
    enter_sub(r, 10);
  } else if (!in_box(d.block + 0xD8, kPlayerPos, true)) {
    keep_clip(r);
    enter_sub(r, 0);
  } else if (near(r)) {
    keep_clip(r);
    state_by_front(r, 13, 128);
  } else if (h(r, kCoolDown) != 0 || player_dist(r) <= 2097152) {
    walk(r, 256);
    footstep(r);
    // A step that leaves the foe's own box is undone before the half turn of state 11, so the foe
    // is inside when it walks on.
    if (!in_box(d.block + 0x6C, r + 0x14, true)) {
      std::memcpy(ps1_to_host(r + 0x14), ps1_to_host(r + 0x2C), 8);
      std::memcpy(ps1_to_host(r + 0x1C), ps1_to_host(r + 0x34), 16);
      enter_sub(r, 11);
    }
  } else {
    state_by_front(r, 12, 1024);
  }
  return 0;
}

i32 Stg_follow_four_point_route(Ps1Address r, const ArenaFoeDataBlock& d) {
  const auto dust = [&](PuffY y) {
    if (clip_event(r) & 1) puffs(r, d.block + 0x100, true, y, kSoundArenaDust);
  };
  if (step(r) == 0) {
    clip_to(r, 2);
    set_timer(r, 32);
    clear_flags(r, kStaggers);
    set_h(r, kRouteRow, 0);
    // The yaw on entry selects one of two tables of four 12-byte rows, each row a turn amount
    // followed by a box.
    set_w(r, kRouteTable, d.block + (yaw(r) > 2048 ? 0x74 : 0xA4));
    begin(r);
    return 0;
  }
  if (step(r) == 1) {
    const Ps1Address row = w(r, kRouteTable) + sizeof(ArenaRouteRow) * static_cast<u32>(h(r, kRouteRow));
    if (in_box(row + 4, r + 0x14, false)) {
      // Inside a row's box the foe turns on the spot for 32 frames by the row's amount, so a turn
      // of 32 adds up to 1024, a quarter circle. The next tick moves on to the following row.
      if (tick(r) >= 0) {
        clip_to(r, 3);
        set_yaw(r, c_add(yaw(r), ps1_rec<ArenaRouteRow>(row).turn));
        return 0;
      }
      set_timer(r, 32);
      set_h(r, kRouteRow, h(r, kRouteRow) + 1);
      if (h(r, kRouteRow) <= 3) {
        dust(PuffY::Ground);
        return 0;
      }
      // After the fourth corner the foe walks straight on until the timer, just set to 32, runs
      // out.
      set_step(r, 2);
      clip_to(r, 2);
    } else {
      clip_to(r, 2);
      walk(r, 512);
      dust(PuffY::Ground);
      return 0;
    }
  }
  walk(r, 512);
  dust(PuffY::Body);
  if (tick(r) < 0) set_flags(r, kDone | kStaggers);
  return 0;
}

i32 Stg_turn_to_box_midpoint(Ps1Address r, const ArenaFoeDataBlock& d) {
  if (step(r) == 0) {
    clip_to(r, 3);
    const bool front = in_front(r, 1024);
    // Picks row 3 when the yaw is at most 2048 and the player is ahead, or when the yaw is larger
    // and the player is not; otherwise row 0. The + 4 below steps over the row's turn to its box.
    const bool row3 = yaw(r) <= 2048 ? front : !front;
    const Ps1Address box = d.block + 0x74 + 12 * (row3 ? 3 : 0) + 4;
    // The middle is a point for the bearing step; the hit volume's centre is
    // free until the frame routine copies joint 0 there.
    set_h(r, kCentre, h(box, 0) + c_sra(h(box, 4), 1));
    set_h(r, kCentre + 2, 0);
    set_h(r, kCentre + 4, h(box, 2) + c_sra(h(box, 6), 1));
    // The signed twelfth is added on each of 12 frames, this one included, so the sign has to be
    // kept here.
    set_h(r, 0x66, c_div(func_80031BEC(r + 0x14, r + kCentre, yaw(r), 2048), 12));
    set_timer(r, 12);
    begin(r);
  }
  set_yaw(r, c_add(yaw(r), h(r, 0x66)));
  if (b(r, 0xA4) & 1) sound(r, kSoundArenaStep);
  if (tick(r) <= 0) {
    set_flags(r, kDone);
    // Snaps to an exact quarter angle, as the division can lose some units: 1000 / 12 is 83, and
    // 12 * 83 reaches just 996.
    set_h(r, 0x56, yaw(r) >= 2049 ? 3072 : 1024);
  }
  return 0;
}

i32 Stg_timed_spin(Ps1Address r) {
  if (step(r) == 0) {
    clip_to(r, 3);
    set_timer(r, 16);
    begin(r);
  }
  // 16 frames of 128 make 2048, exactly half a turn.
  set_yaw(r, c_add(yaw(r), 128));
  if (b(r, 0xA4) & 1) sound(r, kSoundArenaStep);
  const i16 t = h(r, kTimer);
  set_timer(r, t - 1);
  if (t <= 1) set_flags(r, kDone);
  return 0;
}

i32 Stg_wait_player_in_entry_box(Ps1Address r, const ArenaFoeDataBlock& d) {
  if (step(r) == 0) {
    clip_to(r, 0);
    begin(r);
  }
  const bool a = in_box(d.block + 0xE4, kPlayerPos, false);
  if (!a && !in_box(d.block + 0xF0, kPlayerPos, false)) return 0;
  // State 9 is entered at step 1, past its own set-up, which would choose the table by yaw and
  // restart at row 0. Everything that set-up does must therefore be done here: clip, timer,
  // stagger flag, table and row.
  enter(r, 9, 1);
  clear_flags(r, kStaggers);
  clip_to(r, 2);
  set_timer(r, 32);
  if (a) {
    set_h(r, 0x56, 0);
    set_w(r, kRouteTable, d.block + 0x74);
    set_h(r, kRouteRow, 3);
  } else {
    set_h(r, 0x56, 2048);
    set_h(r, 0x18, h(r, 0x18) + 512);
    // The 16.16 depth has to move by the same 512 as the short one above, or the next move would
    // start from the old place.
    set_w(r, 0x24, static_cast<u32>(c_add(static_cast<i32>(w(r, 0x24)), 512 << 16)));
    set_w(r, kRouteTable, d.block + 0xA4);
    set_h(r, kRouteRow, 1);
  }
  return 0;
}

}  // namespace stg
