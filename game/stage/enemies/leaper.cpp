/*
 * Runs a foe that walks, waits, approaches the player on sight and leaps at him or over ground
 * edges, bursting soon after a hit. Each frame applies a pending hit, probes for the player, runs
 * the state routine and then tests walls and ground. That test and the hit query answer through
 * stored words, which the state routines read in the following frame. A walk or wait that runs out
 * goes back to the action picker, which runs a nested frame of its own.
 */
#include "game/stage/enemies/leaper.h"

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

constexpr u32 kForward = 0x44;
constexpr u32 kVertical = 0x46;
constexpr u32 kSideways = 0x48;
constexpr u32 kGravity = 0x4E;
constexpr u32 kTilt = 0x54;
constexpr u32 kAirborne = 0x74;
constexpr u32 kAirborneAtStart = 0x75;
constexpr u32 kDrawMatrix = 0x8C;
constexpr u32 kDrawPos = 0xAC;
constexpr u32 kColour = 0xB4;
constexpr u32 kBob = 0xCC;
constexpr u32 kWobble = 0xCD;
constexpr u32 kWalkFrames = 0xCE;
constexpr u32 kWaitFrames = 0xD0;
constexpr u32 kApproachFrames = 0xD2;
constexpr u32 kKnockedFrames = 0xD4;
constexpr u32 kTargetYaw = 0xD6;
constexpr u32 kSight = 0xD8;
constexpr u32 kSightResult = 0xE8;
constexpr u32 kMoveResult = 0xEC;
constexpr u32 kSphereCentre = 0xF0;
constexpr u32 kHitWordOff = 0xF8;
constexpr u32 kHitSource = 0x100;
constexpr u32 kContact = 0x108;
constexpr u32 kSway = 0x10A;

u32 moved(Ps1Address r) { return w(r, kMoveResult); }
void move(Ps1Address r) { func_8002FEA4(r, h(r, kForward), h(r, kVertical), h(r, kSideways)); }
// The speed is applied before gravity is added, so the first move of a leap has its full starting
// speed.
void fall(Ps1Address r) {
  move(r);
  set_h(r, kVertical, h(r, kVertical) + h(r, kGravity));
}
void set_speeds(Ps1Address r, i32 forward, i32 vertical, i32 gravity) {
  set_h(r, kForward, forward);
  set_h(r, kVertical, vertical);
  set_h(r, kGravity, gravity);
}
void restore_previous(Ps1Address r) {
  std::memcpy(ps1_to_host(r + 0x14), ps1_to_host(r + 0x2C), 6);
  std::memcpy(ps1_to_host(r + 0x1C), ps1_to_host(r + 0x34), 12);
}
// The tilt moved 32 toward level (up from the back half of the turn).
void level_tilt(Ps1Address r) {
  // From 384 it takes twelve calls down to 0, and from 0xE80 twelve calls up to the full turn of
  // 0x1000. The tilts set here are multiples of 32, so level is met exactly.
  const i32 t = h(r, kTilt);
  if (t == 0) return;
  set_h(r, kTilt, c_angle(t >= 0x800 ? t + 32 : t - 32));
}
// State 3 shares its routine with the wait of state 2 but does not react to seeing the player.
void pause(Ps1Address r, i32 frames) {
  set_h(r, kWaitFrames, frames);
  enter(r, 3);
}
// The routine that stands for the overlay's state table entry where the
// binding says the entry is not the leaper's, else none.
StgRoutine* unfit_routine(const Leaper& l, u8 s) {
  // The first matching entry wins; a null result sends the frame to the overlay's own table.
  for (u32 i = 0; i < l.unfit_count; ++i)
    if (l.unfit[i].state == s) return l.unfit[i].routine;
  return nullptr;
}

}  // namespace

i32 Stg_leaper_init(Ps1Address r, const Leaper& l) {
  set_h(r, kTilt, 0);
  set_h(r, 0x58, 0);
  or_b(r, 0, 6);
  std::memset(ps1_to_host(r + kForward), 0, 6);
  std::memset(ps1_to_host(r + 0x4C), 0, 6);
  func_8002F9C4(r, 0);
  Chase_init(r + kSight, 9, -96);
  set_w(r, 0x78, l.block + 0x0C);
  set_b(r, kAirborne, 0);
  set_b(r, kBob, 0);
  // This clears the sight result and the move result together, so the first state call finds no
  // old wall or edge.
  std::memset(ps1_to_host(r + kSightResult), 0, 8);
  std::memset(ps1_to_host(r + kHitWordOff), 0, 8);
  set_h(r, kContact, 0);
  set_b(r, kRecMode, 1);
  enter(r, 0);
  // The picker runs a whole frame, so it must come after the fields above are set up.
  Stg_leaper_pick_action(r, l);
  return 0;
}

i32 Stg_leaper_pick_action(Ps1Address r, const Leaper& l) {
  const Ps1Address durations = l.block + 0x74;
  // Two of the sixteen values, 14 and 15, choose a wait; the other fourteen choose a walk. Either
  // way the length comes from a table of eight 16-bit counts.
  if ((psyq_rand() & 15) >= 14) {
    set_h(r, kWaitFrames, ps1_load<i16>(durations + 2 * (psyq_rand() & 7)));
    enter(r, 2);
  } else {
    set_h(r, kForward, 100);
    set_h(r, kVertical, 0);
    // The side is drawn once per walk, so the random turns in the walk step bend it in one
    // direction.
    set_b(r, kWobble, psyq_rand() & 1);
    set_h(r, kGravity, 0);
    set_h(r, kWalkFrames, ps1_load<i16>(durations + 2 * (psyq_rand() & 7)));
    enter(r, 0);
  }
  // QUIRK: the new state runs a whole frame at once, nested in the frame that
  // picked it (its sphere is queued twice that frame).
  Stg_leaper_frame_update(r, l);
  return 0;
}

i32 Stg_leaper_frame_update(Ps1Address r, const Leaper& l) {
  save_previous_pose(r);
  set_w(r, kColour, 0x808080);
  // Taken before the hit and state routines, this copy lets the ground test tell a landing from a
  // step over an edge.
  set_b(r, kAirborneAtStart, b(r, kAirborne));
  Stg_start_hit_knockback(r);
  set_w(r, kSightResult, static_cast<u32>(func_8003648C(r + kSight, r)));
  if (StgRoutine* own = unfit_routine(l, state(r)))
    own(r);
  else
    call({l.block + 0x18, 1}, state(r), r, "leaper state table");
  // Mode 2 is set when the foe bursts, so nothing more is drawn, moved or queued for it.
  if (b(r, kRecMode) == 2) return 0;
  std::memcpy(ps1_to_host(r + kDrawPos), ps1_to_host(r + 0x14), 6);
  // The bob is added to the drawn height alone and leaves the position used for movement as it
  // was; its index runs through 32 table entries and wraps.
  set_h(r, kDrawPos + 2, h(r, 0x16) + ps1_load<i16>(l.block + 0x34 + 2 * b(r, kBob)));
  set_b(r, kBob, (b(r, kBob) + 1) & 31);
  auto& m = ps1_rec<GteMatrix>(r + kDrawMatrix);
  RotMatrixYXZ(&ps1_rec<GteVectorShort>(r + 0x54), &m);
  const GteVectorLong scale{0x200, 0x200, 0x200, 0};
  ScaleMatrix(&m, &scale);
  Stg_leaper_check_wall_and_ground(r);
  if (state(r) != 6) Stg_leaper_queue_hit_test(r);
  if (drawn(r)) func_8002C8CC(r, 40, 512, 0);
  return 0;
}

i32 Stg_leaper_check_wall_and_ground(Ps1Address r) {
  // The tilt is zero during the map tests and put back at the end, so a new early return would
  // have to restore it too.
  const i16 tilt = h(r, kTilt);
  set_h(r, kTilt, 0);
  u32 f = 0;
  if (func_8004B414(r) & 0xF00) f |= kLeaperWall;
  if (b(r, kAirborne) == 0) {
    const i32 g = func_80048E6C(r);
    // On the ground, height different from the previous frame's counts as an edge and the step is
    // undone. A foe that began the frame in the air is exempt, since a landing changes its height.
    if (g == h(r, 0x2E)) {
      set_h(r, 0x16, g);
      set_w(r, 0x38, static_cast<u32>(c_sll(g, 16)));
    } else if (b(r, kAirborneAtStart) == 0) {
      restore_previous(r);
      f |= kLeaperEdge;
    }
    f |= kLeaperGroundTested;
  }
  set_w(r, kMoveResult, f);
  set_h(r, kTilt, tilt);
  return 0;
}

i32 Stg_leaper_queue_hit_test(Ps1Address r) {
  std::memcpy(ps1_to_host(r + kSphereCentre), ps1_to_host(r + 0x14), 6);
  set_h(r, kSphereCentre + 2, h(r, 0x16) - 40);
  // The word is cleared before the query, so its answer stays in place for the knock-back test of
  // the next frame.
  set_w(r, kHitWordOff, 0);
  func_800341BC(r + kSphereCentre, 40, 0, 0x8000, b(r, 1), r + kHitWordOff, 0x4080000u | uh(r, kContact), 0x800000, 0);
  return 0;
}

i32 Stg_start_hit_knockback(Ps1Address r) {
  // A foe already knocked away ignores further hits, which would otherwise restart its countdown.
  if (state(r) == 6 || !(w(r, kHitWordOff) & 0x38000000)) return 0;
  set_h(r, kContact, 0);
  const i32 d = func_80031F84(r + 0x14, r + kHitSource, yaw(r), 0);
  set_b(r, kAirborne, 1);
  set_h(r, kKnockedFrames, 8);
  set_speeds(r, 128, -768, 128);
  // A result outside 0 to 0xFFFF, which includes a negative one, is turned by half a turn before
  // use.
  set_yaw(r, static_cast<u32>(d) <= 0xFFFF ? d : c_add(d, 0x800));
  func_8002FEA4(r, 128, -768, h(r, kSideways));
  set_h(r, kVertical, h(r, kVertical) + h(r, kGravity));
  enter(r, 6);
  return 0;
}

i32 Stg_leaper_leap_start(Ps1Address r) {
  // 0xE80 is 384 short of a full turn, the opposite tilt to the one used in the approach.
  set_h(r, kTilt, 0xE80);
  set_speeds(r, 384, -512, 80);
  func_8001A050(kSoundLeaperLeap, r + 0x14);
  set_b(r, kAirborne, 1);
  fall(r);
  // The contact value is raised for the leap and set back to 0 when it strikes, lands or is hit.
  set_h(r, kContact, ps1_rec<KindParamRecord>(kind_param_row(kKindParamTable60, b(r, 2), 0)).family[0]);
  enter(r, 5);
  return 0;
}

i32 Stg_leaper_tilt_forward(Ps1Address r) {
  set_h(r, kTilt, h(r, kTilt) + 32);
  // From level this takes six calls. The test is for equality, so the tilt must start as a
  // multiple of 32 below 192.
  if (h(r, kTilt) == 192) set_step(r, step(r) + 1);
  return 0;
}

i32 Stg_leaper_turn_to_player(Ps1Address r) {
  if (turn_to_player(r, 128) == 0) set_step(r, step(r) + 1);
  return 0;
}

i32 Stg_leaper_turn_back_start(Ps1Address r) {
  enter(r, 1);
  set_h(r, kTargetYaw, c_angle(yaw(r) + 0x800));
  return 0;
}

i32 Stg_leaper_check_blocked(Ps1Address r) {
  // A wall is tested before an edge and returns 1, while an edge returns -1 after starting a leap.
  // Callers stop on either, as the state has already changed.
  if (moved(r) & kLeaperWall) {
    restore_previous(r);
    Stg_leaper_turn_back_start(r);
    return 1;
  }
  if (moved(r) & kLeaperEdge) {
    Stg_leaper_leap_start(r);
    return -1;
  }
  return 0;
}

i32 Stg_leaper_start_approach(Ps1Address r) {
  if (w(r, kSightResult) == 0) return 0;
  set_h(r, kTilt, 64);
  set_h(r, kSway, 32);
  set_h(r, kApproachFrames, 90);
  set_speeds(r, 200, 0, 0);
  enter(r, 4);
  return 1;
}

i32 Stg_leaper_walk_step(Ps1Address r, const Leaper& l) {
  if (Stg_leaper_check_blocked(r) != 0) return 0;
  set_h(r, kWalkFrames, h(r, kWalkFrames) - 1);
  if (h(r, kWalkFrames) == 0) {
    Stg_leaper_pick_action(r, l);
    return 0;
  }
  // Six of the sixteen values turn it, by 64 each time.
  if ((psyq_rand() & 15) > 9) set_yaw(r, yaw(r) + (b(r, kWobble) == 1 ? 64 : -64));
  move(r);
  // This comes last, so seeing the player replaces the walk just stepped.
  Stg_leaper_start_approach(r);
  return 0;
}

i32 Stg_leaper_turn_back_step(Ps1Address r, const Leaper& l) {
  const i16 target = h(r, kTargetYaw);
  if (yaw(r) == target) {
    Stg_leaper_pick_action(r, l);
    return 0;
  }
  level_tilt(r);
  // Half a turn is 0x800, or 32 steps of 64, so the equality test above is met exactly. From 0x900
  // it counts down to 0x100.
  set_yaw(r, yaw(r) > target ? yaw(r) - 64 : yaw(r) + 64);
  return 0;
}

i32 Stg_leaper_wait_step(Ps1Address r, const Leaper& l) {
  level_tilt(r);
  if (h(r, kWaitFrames) == 0) {
    Stg_leaper_pick_action(r, l);
    return 0;
  }
  set_h(r, kWaitFrames, h(r, kWaitFrames) - 1);
  if (state(r) == 2) Stg_leaper_start_approach(r);
  return 0;
}

i32 Stg_leaper_approach_step(Ps1Address r) {
  if (Stg_leaper_check_blocked(r) != 0) return 0;
  set_h(r, kTilt, h(r, kTilt) + h(r, kSway));
  // The tilt swings between 64 and 384, ten frames each way; steps of 32 make both equality tests
  // hit.
  if (h(r, kTilt) == 64) set_h(r, kSway, 32);
  if (h(r, kTilt) == 384) set_h(r, kSway, -32);
  if (h(r, kApproachFrames) == 0) {
    pause(r, 30);
    return 0;
  }
  set_h(r, kApproachFrames, h(r, kApproachFrames) - 1);
  move(r);
  // A player in front is leapt at within 40000 and otherwise still approached; distance gives up
  // the approach only when he is not in front.
  if (faces_player(r, 0x400, 0x800)) {
    if (player_dist(r) <= 40000) Stg_leaper_leap_start(r);
  } else if (player_dist(r) > 249999) {
    pause(r, 30);
  }
  return 0;
}

namespace {
// Both stages of the leap share this: the first looks for a strike, which drops the contact value
// and turns the foe round, and the rebound falls without looking. A wall only stops the forward
// speed, so the fall goes on until landing.
void leap(Ps1Address r, bool strike_test) {
  if (moved(r) & kLeaperWall) set_h(r, kForward, 0);
  if (b(r, kAirborne) != 0) {
    if (strike_test && (w(r, kHitWordOff) & 0x02000000)) {
      set_step(r, 1);
      set_h(r, kContact, 0);
      set_yaw(r, yaw(r) + 0x800);
    } else {
      fall(r);
    }
    return;
  }
  set_h(r, kContact, 0);
  pause(r, 30);
}
}  // namespace

i32 Stg_leaper_leap_air(Ps1Address r) {
  leap(r, true);
  return 0;
}

i32 Stg_leaper_leap_rebound_fall(Ps1Address r) {
  leap(r, false);
  return 0;
}

i32 Stg_leaper_hit_spin_and_explode(Ps1Address r) {
  set_h(r, kKnockedFrames, h(r, kKnockedFrames) - 1);
  // An eighth of a turn each frame spins it once over eight frames, the length of the countdown; a
  // wall or the ground ends it sooner.
  set_h(r, kTilt, c_angle(h(r, kTilt) + 512));
  if ((moved(r) & kLeaperWall) || b(r, kAirborne) == 0 || h(r, kKnockedFrames) == 0) {
    burst_at(r + 0x14, 0);
    Stage_pickup_drop_first(r, r + 0x14);
    set_b(r, kRecMode, 2);
    enter(r, 0);
    return 0;
  }
  fall(r);
  return 0;
}

}  // namespace stg
