// Stage overlay 0x1D: the foot soldiers' own states in the subcity (the
// soldiers are the ruin patrol's second instance): turning at walls, turning
// to the player and running, hops, the wait for the player or area 2.
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/stage/enemies/foe_fields.h"
#include "game/stage/enemies/ruin_patrol.h"
#include "game/stages/st1d/st1d.h"

namespace st1d {
namespace {
using namespace stg::foe;

// The offsets differ in width: kSpeed, kFall and kTintWork are written as halves, kTintLevel and
// kAirborne as bytes.
inline constexpr u32 kSpeed = 0x44, kFall = 0x46, kTintWork = 0x64, kTintLevel = 0x66, kAirborne = 0x74;
inline constexpr u32 kMapResult = 0xC4, kFlags = 0xCA, kTint = 0x15E, kTarget = 0x380, kTurnLimit = 0x382;
// kTimer is the high byte of the half at kCounter, so set_h on kCounter writes both: 0 clears the
// timer, and 0x7800 leaves the counter 0 and the timer 0x78, or 120 steps.
inline constexpr u32 kCounter = 0x384, kTimer = 0x385, kHold = 0x387;
inline constexpr i32 kWalk = 128, kRun = 720;

void clip(Ps1Address r, i32 n) { func_800322A8(r, n, 0); }
void speed(Ps1Address r, i32 v) { set_h(r, kSpeed, v); }
void forward(Ps1Address r) { func_8002FEA4(r, h(r, kSpeed), 0, 0); }
bool wall(Ps1Address r) { return (w(r, kMapResult) & 0xF00) != 0; }
// A half turn: the target yaw behind, clip 13 (14 toward the smaller yaw).
void half_turn(Ps1Address r) {
  // A full turn is 4096. Yaw 1000 gives target 3048 and clip 13; yaw 3000 gives 5048, wrapped to
  // 952, and clip 14.
  const i32 target = c_angle(c_add(yaw(r), 2048));
  set_h(r, kTarget, target);
  clip(r, target < yaw(r) ? 14 : 13);
}
// A turn of 128 a frame toward the target; true once the yaw is on it.
bool turned(Ps1Address r) {
  // The test is for equality, so the target must lie a multiple of 128 away. A half turn does:
  // 2048 / 128 is 16 steps, and the next call returns true. The direction follows plain
  // comparison, so the turn does not pass through 0.
  const i16 target = h(r, kTarget);
  if (yaw(r) == target) return true;
  set_yaw(r, target < yaw(r) ? c_sub(yaw(r), 128) : c_add(yaw(r), 128));
  return false;
}
// Back to the patrol walk's first step.
void patrol_again(Ps1Address r) {
  clr_b(r, kFlags, kPatrolEngaged);
  speed(r, kWalk);
  set_b(r, kRecSubStep, 0);
  // Written as a half, so a leftover kTimer is cleared as well.
  set_h(r, kCounter, 0);
  clip(r, 1);
}

}  // namespace

i32 St1d_actor_move_on_or_turn_at_wall(Ps1Address r) {
  // The turn routine is called in the same step, so the first 128 of the turn is made at once. It
  // needs the target half_turn has just stored.
  if (wall(r)) {
    speed(r, kWalk);
    enter(r, 0, 5);
    half_turn(r);
    St1d_actor_turn_to_f380_then_patrol_walk(r);
    return 0;
  }
  // The timer runs out first; after that the soldier still moves on until the clip raises event 1.
  // The step that sees the event makes no move.
  if (b(r, kTimer) != 0) {
    set_b(r, kTimer, b(r, kTimer) - 1);
  } else if (clip_event(r) == 1) {
    set_b(r, kRecState, 0);
    speed(r, kWalk);
    return 0;
  }
  forward(r);
  return 0;
}
PC_R4_OVL(st1d, St1d_actor_move_on_or_turn_at_wall, 0x8010E710)

i32 St1d_actor_turn_to_f380_then_patrol_walk(Ps1Address r) {
  // The step is cleared only when the yaw is exactly on target; until then each call turns by 128
  // and leaves the rest alone.
  if (!turned(r)) return 0;
  set_step(r, 0);
  patrol_again(r);
  return 0;
}
PC_R4_OVL(st1d, St1d_actor_turn_to_f380_then_patrol_walk, 0x8010E1DC)

i32 St1d_actor_turn_to_player_then_run(Ps1Address r) {
  set_b(r, kHold, 1);
  // While the timer runs the soldier only turns, up to the 128 passed a step; the run is set up on
  // the first step that finds it 0.
  if (b(r, kTimer) != 0) {
    set_b(r, kTimer, b(r, kTimer) - 1);
    turn_to_player(r, 128);
    return 0;
  }
  clip(r, 2);
  set_step(r, 2);
  speed(r, kRun);
  set_h(r, kTurnLimit, 16);
  // Subtype 2 carries a tint: it takes another hold value and starts the run with its tint work
  // and level cleared.
  if (b(r, kRecSubtype) == 2) {
    set_b(r, kHold, 7);
    set_h(r, kTintWork, 0);
    set_b(r, kTintLevel, 0);
  }
  return 0;
}
PC_R4_OVL(st1d, St1d_actor_turn_to_player_then_run, 0x8010E4E4)

i32 St1d_actor_count_f385_then_patrol(Ps1Address r) {
  // A pure delay: nothing moves while it counts, then the state and the speed go back to the
  // walk's.
  if (b(r, kTimer) != 0) {
    set_b(r, kTimer, b(r, kTimer) - 1);
    return 0;
  }
  set_b(r, kRecState, 0);
  speed(r, kWalk);
  return 0;
}
PC_R4_OVL(st1d, St1d_actor_count_f385_then_patrol, 0x8010E804)

i32 St1d_actor_hop_launch_on_fa6(Ps1Address r) {
  // Nothing happens until the clip reaches its event, so the launch speed, the airborne mark and
  // the sound start on the same step.
  if (clip_event(r) != 1) return 0;
  set_step(r, 1);
  set_h(r, kFall, -768);
  set_b(r, kAirborne, 1);
  func_8001A050(kSoundPatrolHop, r + 0x14);
  return 0;
}
PC_R4_OVL(st1d, St1d_actor_hop_launch_on_fa6, 0x8010F02C)

i32 St1d_actor_hop_end_then_patrol(Ps1Address r) {
  if (!clip_ended(r)) return 0;
  clip(r, 1);
  set_b(r, kRecSubStep, 0);
  clr_b(r, kFlags, kPatrolEngaged | kPatrolStrike);
  speed(r, kWalk);
  enter(r, 0, 0);
  // Low byte 0 and high byte 0x78: the counter is cleared and kTimer starts at 120. It also
  // differs from patrol_again in that the strike flag is dropped too.
  set_h(r, kCounter, 0x7800);
  return 0;
}
PC_R4_OVL(st1d, St1d_actor_hop_end_then_patrol, 0x8010F110)

i32 Subcity_start_actor_anim_02(Ps1Address r) {
  // The same run as in St1d_actor_turn_to_player_then_run, but with no turning first, with step 3
  // and with the tint started at level 16 for any subtype.
  clip(r, 2);
  set_step(r, 3);
  speed(r, kRun);
  set_h(r, kTurnLimit, 16);
  set_b(r, kHold, 15);
  set_h(r, kTintWork, 0x1010);
  set_b(r, kTintLevel, 16);
  return 0;
}
PC_R4_OVL(st1d, Subcity_start_actor_anim_02, 0x8010F6D0)

i32 Subcity_step_actor_choose_turn(Ps1Address r) {
  // Runs straight on until a wall or a player distance above 0x480000 stops it; the step that
  // decides to turn makes no move.
  if (!wall(r) && player_dist(r) <= 0x480000) {
    forward(r);
    return 0;
  }
  half_turn(r);
  set_step(r, 4);
  return 0;
}
PC_R4_OVL(st1d, Subcity_step_actor_choose_turn, 0x8010F738)

i32 Subcity_step_actor_turn(Ps1Address r) {
  if (!turned(r)) return 0;
  enter(r, 0, 0);
  patrol_again(r);
  return 0;
}
PC_R4_OVL(st1d, Subcity_step_actor_turn, 0x8010F7F0)

i32 St1d_wait_actor_f80_or_area_2(Ps1Address r) {
  // Either a distance of at most 0x120000 or the stage-and-area word ends the wait, so in that one
  // area the soldier rises however far away the player is. Otherwise its clip plays on.
  if (player_dist(r) < 0x120001 || ps1_r16(kGameStateBlockAddr + 0x50) == kPatrolDropInStageArea) {
    set_step(r, 0);
    set_b(r, kRecMode, 1);
    set_b(r, kRecState, 5);
    clip(r, 6);
    or_b(r, kFlags, kPatrolRising);
  } else {
    func_80032488(r);
  }
  // Runs on both paths, so a waiting subtype 2 has its tint reset on each step and still has it
  // reset on the step it rises.
  if (b(r, kRecSubtype) == 2) {
    set_b(r, kTintLevel, 0);
    ps1_w16(r + kTint, 0x8000);
    set_h(r, kTintWork, 0);
  }
  return 0;
}
PC_R4_OVL(st1d, St1d_wait_actor_f80_or_area_2, 0x8010DD58)

}  // namespace st1d
