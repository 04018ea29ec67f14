// Stage overlay 0x0A: the actors of the two woods cut scenes. Two walkers
// climb down the ledges and take turns with the answering actor through the
// scene's hand-off byte, a talking actor changes face at fixed moments, an
// object rises and flies off, another turns and slides away, and a prop is
// drawn scaled. They follow the scene's sub-cue, cue step and frame count.
#include "game/stages/st0a/woods_scene_actors.h"

#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/foe_fields.h"
#include "game/stage/framework/framework.h"
#include "game/stage/objects/spark_rows.h"
#include "game/stages/st0a/st0a.h"

namespace st0a {
namespace {

using namespace stg::foe;
using SceneActorRoutine = i32(Ps1Address actor, Ps1Address scene, Ps1Address block);

u8 sub_cue(Ps1Address s) { return ps1_r8(s + 0x09); }
// The scripted moments compare this count for equality, so each one fires on its own frame only,
// and only if the actor is already in the mode that looks for it.
u32 frames(Ps1Address s) { return ps1_r32(s + 0x10); }
u8 cue_step(Ps1Address s) { return ps1_r8(s + 0x06); }
u8 handoff(Ps1Address s) { return ps1_r8(s + kSceneHandOff); }
// The walker writes 1 when its approach ends, which lets the answering actor begin. It writes 2
// after its first steps back, and the answering actor writes 3 to release it.
void set_handoff(Ps1Address s, i32 v) { ps1_w8(s + kSceneHandOff, c_u8(v)); }

// The block's first i16 is the counter. For walkers the next i16 is the shadow flag; the answering
// actor keeps its counter at the same place in its cursor.
i16 counter(Ps1Address blk) { return ps1_load<i16>(blk); }
void set_counter(Ps1Address blk, i32 v) { ps1_store<i16>(blk, c_s16(v)); }
// Counts a frame; true once `n` have been counted (the count starts again).
bool counted(Ps1Address blk, i32 n) {
  // With `n` at 6, five calls return false and the sixth returns true. Callers move before they
  // count, so 6 also means six moves.
  set_counter(blk, counter(blk) + 1);
  if (counter(blk) < n) return false;
  set_counter(blk, 0);
  return true;
}
void shadow_flag(Ps1Address blk, bool on) { ps1_store<i16>(blk + 2, on ? 1 : 0); }

void set_clip(Ps1Address r, i32 c) { set_b(r, 0xAC, c); }
// The clip from its first frame, held there while this is written each frame.
void restart_clip(Ps1Address r, i32 c) {
  set_clip(r, c);
  // 0xFF matches no clip used here, so animate sees a change and starts the clip over. Once a
  // caller stops writing it, the clip plays on from there.
  set_b(r, 0xAD, 0xFF);
}
// The clip `c` has played to its end.
bool clip_done(Ps1Address r, u8 c) { return clip(r) == c && b(r, 0xAD) == c && clip_ended(r); }
u8 clip_frame(Ps1Address r) { return b(r, 0xA4); }
void move(Ps1Address r, i32 forward, i32 vertical = 0, i32 side = 0) { func_8002FEA4(r, forward, vertical, side); }
void turn(Ps1Address r, i32 by) { set_yaw(r, c_add(yaw(r), by)); }
void put_y(Ps1Address r, i32 y) {
  // The i16 and the 16.16 height are set together; otherwise the next move would go on from the
  // old height.
  set_h(r, 0x16, y);
  set_w(r, 0x20, static_cast<u32>(c_sll(y, 16)));
}
void next_state(Ps1Address r, Ps1Address blk) {
  set_b(r, kRecState, state(r) + 1);
  // The counter restarts with each state, so a state may rely on it being 0 on entry. The end of a
  // mode leaves it alone.
  set_counter(blk, 0);
}
void end_mode(Ps1Address r) {
  set_b(r, kRecMode, b(r, kRecMode) + 1);
  set_b(r, kRecState, 0);
}

// The first frame of the walkers and the timed actors.
void setup(Ps1Address r, i32 clip, i32 scale) {
  or_b(r, 0, 2);
  func_8002F9C4(r, 0);
  set_w(r, 0x78, 0);
  auto& a = ps1_rec<ActorRecord>(r);
  a.scale[0] = a.scale[1] = a.scale[2] = c_s16(scale);
  a.colour = 0x4210;
  // Comes last in the setup so that animate, later in the same frame, starts the clip on the model
  // just looked up.
  restart_clip(r, clip);
}
void setup_walker(Ps1Address r, Ps1Address blk, i32 clip) {
  setup(r, clip, 512);
  shadow_flag(blk, false);
}

// The clip start, or one frame on, with joint matrices.
void animate(Ps1Address r) {
  // A difference means that this frame's routine chose a clip or asked for a restart; otherwise
  // the running clip goes one frame on.
  if (clip(r) != b(r, 0xAD)) {
    func_800322A8(r, clip(r), 0);
  } else {
    func_80032488(r);
  }
}

// The climb up a ledge that both walkers end with, on the clip's frames.
void climb_up_frame(Ps1Address r, Ps1Address blk) {
  const u8 f = clip_frame(r);
  if (f == 18) shadow_flag(blk, false);
  // Forward and up by the same amount through frames 10 to 26. Frame 27 then sets the ledge's
  // height outright, so the climb need not add up exactly.
  if (f >= 10 && f <= 26) move(r, 48, -48);
  if (f == 27) put_y(r, -52);
}

// The climb down a ledge on clip 7: `n` frames of its moves, or, counted
// past, until the count passes `n` with the shadow turned on at count 5.
bool drop_down(Ps1Address r, Ps1Address blk, i32 n, bool count_past) {
  move(r, 48, 64);
  // Plain counting with `n` at 8 gives 8 moves. Counting past with 12 gives 13, as the count must
  // exceed 12. In both cases the caller's next state sets the landing height exactly.
  if (!count_past) return counted(blk, n);
  set_counter(blk, counter(blk) + 1);
  if (counter(blk) == 5) shadow_flag(blk, true);
  return counter(blk) > n;
}

}  // namespace

// ---- walkers ----

i32 St0a_step_woods_scene_actor(Ps1Address r) {
  stg::save_previous_pose(r);
  // Must come before the subtype routine: it records the clip to compare against, and the routine
  // may overwrite it with 0xFF to hold the first frame.
  set_b(r, 0xAD, clip(r));
  // The subtype routine gets the shared scene record and the walker's own block. It sets clip,
  // position and counters, and animate then builds the pose from what it left.
  game_table_fn<SceneActorRoutine>(kWoodsWalkerSubtypes, b(r, kRecSubtype), "woods walker subtypes")(
      r, kSceneWorkAddr, r + kWalkerBlock);
  animate(r);
  return 0;
}
PC_R4_OVL(st0a, St0a_step_woods_scene_actor, 0x80102DA8)

i32 St0a_set_woods_actor_anim_19_wait_scene_5(Ps1Address r, Ps1Address s, Ps1Address blk) {
  switch (b(r, kRecMode)) {
    case 0:
      setup_walker(r, blk, 25);
      set_b(r, kRecMode, 1);
      break;
    case 1:
      if (sub_cue(s) == 5) {
        set_b(r, kRecMode, 2);
      } else {
        // Holds the first frame of clip 25 until sub-cue 5. On that frame the byte is left alone,
        // so the clip starts to run.
        set_b(r, 0xAD, 0xFF);
      }
      break;
    default:
      break;
  }
  func_8002C8CC(r, 40, 512, 0);
  return 0;
}
PC_R4_OVL(st0a, St0a_set_woods_actor_anim_19_wait_scene_5, 0x80102E8C)

i32 St0a_set_woods_actor_anim_9_move_on_scene_5(Ps1Address r, Ps1Address s, Ps1Address blk) {
  if (b(r, kRecMode) == 0) {
    setup_walker(r, blk, 9);
    set_b(r, kRecMode, 1);
  } else if (sub_cue(s) == 5) {
    move(r, 128);
  }
  func_8002C8CC(r, 40, 512, 0);
  return 0;
}
PC_R4_OVL(st0a, St0a_set_woods_actor_anim_9_move_on_scene_5, 0x80102F58)

i32 St0a_step_woods_scene_actor_mode(Ps1Address r, Ps1Address s, Ps1Address blk) {
  game_table_fn<SceneActorRoutine>(kFirstWalkerModes, b(r, kRecMode), "first walker modes")(r, s, blk);
  // Looked at after the mode routine, so a shadow turned on or off by a drop or climb takes effect
  // in the same frame.
  if (ps1_load<i16>(blk + 2) != 0) func_8002C8CC(r, 40, 512, 0);
  return 0;
}
PC_R4_OVL(st0a, St0a_step_woods_scene_actor_mode, 0x80103028)

i32 St0a_step_woods_partner_mode(Ps1Address r, Ps1Address s, Ps1Address blk) {
  game_table_fn<SceneActorRoutine>(kSecondWalkerModes, b(r, kRecMode), "second walker modes")(r, s, blk);
  if (ps1_load<i16>(blk + 2) != 0) func_8002C8CC(r, 40, 512, 0);
  return 0;
}
PC_R4_OVL(st0a, St0a_step_woods_partner_mode, 0x8010387C)

i32 St0a_set_woods_actor_anim_10_wait_scene_4(Ps1Address r, Ps1Address s, Ps1Address blk) {
  if (state(r) == 0) {
    setup_walker(r, blk, 16);
    set_b(r, kRecState, 1);
  } else if (cue_step(s) == 4) {
    end_mode(r);
  }
  return 0;
}
PC_R4_OVL(st0a, St0a_set_woods_actor_anim_10_wait_scene_4, 0x80103098)

i32 Stg_step_woods_actor_climb(Ps1Address r, Ps1Address, Ps1Address blk) {
  switch (state(r)) {
    case 0:
      set_clip(r, 2);
      next_state(r, blk);
      // Falls through so that the first step is taken on the frame the clip is chosen. State 1
      // then makes 6 moves and turns 6 * 32 = 192 in all.
      [[fallthrough]];
    case 1:
      move(r, 128);
      turn(r, 32);
      if (counted(blk, 6)) {
        set_clip(r, 7);
        next_state(r, blk);
      }
      break;
    case 2:
      if (drop_down(r, blk, 8, false)) {
        set_clip(r, 8);
        next_state(r, blk);
      }
      break;
    case 3:
      // Written on each frame of the landing clip, which pins the walker to the middle ledge
      // whatever height the drop reached.
      put_y(r, -52);
      if (clip_done(r, 8)) {
        set_clip(r, 2);
        next_state(r, blk);
      }
      break;
    case 4:
      move(r, 128);
      if (counted(blk, 20)) {
        set_clip(r, 7);
        next_state(r, blk);
      }
      break;
    case 5:
      // The second drop counts past 12 and turns the shadow on at its fifth frame; it stays on for
      // the modes that follow until a climb up clears it.
      if (drop_down(r, blk, 12, true)) {
        set_clip(r, 8);
        next_state(r, blk);
      }
      break;
    case 6:
      // The second landing holds the height at -1, the lower level, until clip 8 has played out
      // and the mode ends.
      put_y(r, -1);
      if (clip_done(r, 8)) end_mode(r);
      break;
    default:
      break;
  }
  return 0;
}
PC_R4_OVL(st0a, Stg_step_woods_actor_climb, 0x80103168)

i32 Stg_step_woods_actor_approach_and_turn(Ps1Address r, Ps1Address s, Ps1Address blk) {
  switch (state(r)) {
    case 0:
      set_clip(r, 2);
      next_state(r, blk);
      [[fallthrough]];
    case 1:
      move(r, 128);
      if (counted(blk, 12)) {
        set_clip(r, 1);
        next_state(r, blk);
      }
      break;
    case 2:
      // Six frames of -128 swing the walker by 768, a little under a fifth of a turn, while it
      // still moves forward.
      turn(r, -128);
      move(r, 64);
      if (counted(blk, 6)) {
        // Lets the answering actor leave its waiting mode, which it does only while the sub-cue is
        // 1.
        set_handoff(s, 1);
        set_counter(blk, 0);
        end_mode(r);
      }
      break;
    default:
      break;
  }
  return 0;
}
PC_R4_OVL(st0a, Stg_step_woods_actor_approach_and_turn, 0x80103384)

i32 St0a_step_woods_actor_timed_pause(Ps1Address r, Ps1Address, Ps1Address blk) {
  if (state(r) == 0) {
    set_clip(r, 18);
    set_b(r, 0x110, 8);
    set_b(r, kRecState, 1);
  }
  // The count goes on from where the approach left it.
  set_counter(blk, counter(blk) + 1);
  // The approach leaves the count at 0, so the pause ends on its 57th frame. It does not restart
  // the counter itself.
  if (counter(blk) >= 57) end_mode(r);
  return 0;
}
PC_R4_OVL(st0a, St0a_step_woods_actor_timed_pause, 0x801034B4)

i32 St0a_step_woods_actor_backstep_handoff(Ps1Address r, Ps1Address s, Ps1Address blk) {
  switch (state(r)) {
    case 0:
      set_clip(r, 19);
      next_state(r, blk);
      [[fallthrough]];
    case 1:
      turn(r, 192);
      move(r, -48);
      // Three frames of turning by 192 make 576. The hand-off to 2 then starts the answering
      // actor's own move.
      if (counted(blk, 3)) {
        set_handoff(s, 2);
        next_state(r, blk);
      }
      break;
    case 2:
      // The walker keeps backing off by 55 a frame until the answering actor writes 3. The length
      // of this state is therefore set by the other actor's counter, not by this one's.
      if (handoff(s) == 3) {
        end_mode(r);
      } else {
        move(r, -55);
      }
      break;
    default:
      break;
  }
  return 0;
}
PC_R4_OVL(st0a, St0a_step_woods_actor_backstep_handoff, 0x80103530)

i32 Stg_step_woods_actor_retreat(Ps1Address r, Ps1Address, Ps1Address blk) {
  switch (state(r)) {
    case 0:
      set_clip(r, 1);
      next_state(r, blk);
      [[fallthrough]];
    case 1:
      // The third amount is sideways, so this is a diagonal step back, taken 15 times.
      move(r, -48, 0, -48);
      if (counted(blk, 15)) next_state(r, blk);
      break;
    case 2:
      turn(r, -128);
      if (counted(blk, 12)) {
        set_b(r, 0x110, 6);
        next_state(r, blk);
      }
      break;
    case 3:
      move(r, 64);
      if (counted(blk, 4)) {
        set_clip(r, 21);
        next_state(r, blk);
      }
      break;
    case 4:
      // The end of clip 21 is tested before the climb, so the frame that picks the next clip makes
      // no climbing move.
      if (clip_done(r, 21)) {
        set_clip(r, 1);
        next_state(r, blk);
        break;
      }
      climb_up_frame(r, blk);
      break;
    case 5:
      // 32 frames of -32 make 1024, a quarter turn walked as a curve. The next state turns another
      // quarter on the spot, in 4 frames of -256.
      turn(r, -32);
      move(r, 56);
      if (counted(blk, 32)) next_state(r, blk);
      break;
    case 6:
      turn(r, -256);
      if (counted(blk, 4)) {
        // The state after this one has no case, so the walker stays where it is on clip 22 and
        // this mode does not end by itself.
        set_clip(r, 22);
        next_state(r, blk);
      }
      break;
    default:
      break;
  }
  return 0;
}
PC_R4_OVL(st0a, Stg_step_woods_actor_retreat, 0x80103630)

i32 Stg_step_woods_actor_turn_entry(Ps1Address r, Ps1Address s, Ps1Address blk) {
  switch (state(r)) {
    case 0:
      setup_walker(r, blk, 9);
      set_b(r, 0x110, 7);
      set_b(r, kRecState, 1);
      break;
    case 1:
      // Spins by 128 a frame until cue step 3. The frame that sees the cue makes no turn and only
      // hands over to the state that looks for the final heading.
      if (cue_step(s) == 3) {
        set_b(r, kRecState, 2);
      } else {
        turn(r, 128);
      }
      break;
    case 2:
      // Masking brings the yaw into one turn. The window is 1023 wide against steps of 128, so the
      // spin cannot jump over it. Coming from below, 2944 steps to 3072 exactly and 2900 to 3028,
      // which is then set to 3072.
      if (const i32 heading = yaw(r) & 0xFFF; heading >= 2945 && heading <= 3967) {
        set_yaw(r, 3072);
        set_b(r, kRecState, 3);
      } else {
        turn(r, 128);
      }
      break;
    case 3:
      if (cue_step(s) == 4) end_mode(r);
      break;
    default:
      break;
  }
  return 0;
}
PC_R4_OVL(st0a, Stg_step_woods_actor_turn_entry, 0x801038EC)

i32 Stg_step_woods_partner_climb(Ps1Address r, Ps1Address, Ps1Address blk) {
  switch (state(r)) {
    case 0:
      set_clip(r, 9);
      next_state(r, blk);
      [[fallthrough]];
    case 1:
      move(r, 128);
      if (counted(blk, 13)) {
        set_clip(r, 7);
        next_state(r, blk);
      }
      break;
    case 2:
      if (drop_down(r, blk, 8, false)) {
        set_clip(r, 8);
        next_state(r, blk);
      }
      break;
    case 3:
      put_y(r, -52);
      if (clip_done(r, 8)) {
        set_clip(r, 9);
        next_state(r, blk);
      }
      break;
    case 4:
      // Bends the path by 8 a frame, 24 * 8 = 192 over the state, while it crosses the middle
      // ledge.
      turn(r, 8);
      move(r, 128);
      if (counted(blk, 24)) next_state(r, blk);
      break;
    case 5:
      // One more level step on the frame that picks the drop clip; the drop itself starts on the
      // next frame with a fresh counter.
      move(r, 128);
      set_clip(r, 7);
      next_state(r, blk);
      break;
    case 6:
      if (drop_down(r, blk, 12, true)) {
        set_clip(r, 8);
        next_state(r, blk);
      }
      break;
    case 7:
      // As on the middle ledge, the height is pinned while the landing clip plays, here at the
      // lower level of -1.
      put_y(r, -1);
      if (clip_done(r, 8)) end_mode(r);
      break;
    default:
      break;
  }
  return 0;
}
PC_R4_OVL(st0a, Stg_step_woods_partner_climb, 0x80103A3C)

i32 Stg_step_woods_partner_turn_away(Ps1Address r, Ps1Address, Ps1Address blk) {
  switch (state(r)) {
    case 0:
      set_clip(r, 9);
      next_state(r, blk);
      [[fallthrough]];
    case 1:
      turn(r, 8);
      move(r, 128);
      if (counted(blk, 4)) next_state(r, blk);
      break;
    case 2:
      // The move goes on while clip 5 is chosen. The clip's end cannot be tested until the next
      // frame, when it has been started.
      move(r, 128);
      set_clip(r, 5);
      next_state(r, blk);
      break;
    case 3:
      if (clip_done(r, 5)) {
        next_state(r, blk);
        break;
      }
      // Walks on at half the earlier pace for as long as clip 5 runs, so the distance follows the
      // clip's length and not a count.
      move(r, 64);
      break;
    case 4:
      // Fifty frames standing still before clip 35.
      if (counted(blk, 50)) {
        set_clip(r, 35);
        set_b(r, 0x110, 8);
        next_state(r, blk);
      }
      break;
    case 5:
      if (clip_done(r, 35)) {
        set_clip(r, 20);
        next_state(r, blk);
      }
      break;
    case 6:
      // 16 frames of 114 make 1824, about 160 degrees, turned on the spot.
      turn(r, 114);
      if (counted(blk, 16)) next_state(r, blk);
      break;
    case 7:
      move(r, 48);
      if (counted(blk, 46)) next_state(r, blk);
      break;
    case 8:
      // The closing state adds one more step before the mode ends, so the walk is 47 steps of 48.
      move(r, 48);
      end_mode(r);
      break;
    default:
      break;
  }
  return 0;
}
PC_R4_OVL(st0a, Stg_step_woods_partner_turn_away, 0x80103C58)

i32 Stg_step_woods_partner_descent(Ps1Address r, Ps1Address, Ps1Address blk) {
  switch (state(r)) {
    case 0:
      set_clip(r, 21);
      next_state(r, blk);
      // No fall through here: on this frame the clip frame is still that of the clip before, and
      // the climb would read it as its own.
      break;
    case 1:
      if (clip_done(r, 21)) {
        set_clip(r, 20);
        next_state(r, blk);
        break;
      }
      climb_up_frame(r, blk);
      break;
    case 2:
      // 17 frames of -56 turn 952 in all, a little short of a quarter, at a slow pace.
      turn(r, -56);
      move(r, 16);
      if (counted(blk, 17)) next_state(r, blk);
      break;
    case 3:
      move(r, 64);
      if (counted(blk, 11)) {
        set_clip(r, 23);
        next_state(r, blk);
      }
      break;
    default:
      // The last state holds the yaw at 3072 each frame, which takes up what the counted turn left
      // over. The mode does not end from here.
      set_yaw(r, 3072);
      break;
  }
  return 0;
}
PC_R4_OVL(st0a, Stg_step_woods_partner_descent, 0x80103E24)

// ---- the rising and the turning object ----

i32 Stg_step_woods_rising_actor(Ps1Address r) {
  stg::save_previous_pose(r);
  set_b(r, 0xAD, clip(r));
  // Read before the switch, so both are this frame's starting speeds even where a case below
  // writes new ones.
  const i16 f = h(r, kRisingForward), u = h(r, kRisingUp);
  switch (b(r, kRecMode)) {
    case 0: {
      or_b(r, 0, 2);
      Table_lookup_entry_alt(r, 0);
      set_h(r, kRisingForward, 0);
      set_h(r, kRisingUp, 0);
      auto& a = ps1_rec<ActorRecord>(r);
      a.scale[0] = a.scale[1] = a.scale[2] = 512;
      a.colour = 0x4210;
      restart_clip(r, 0);
      set_b(r, kRecMode, 1);
      break;
    }
    case 1:
      if (sub_cue(kSceneWorkAddr) == 4) {
        set_b(r, kRecMode, 2);
        // The speeds are set on this frame and first used on the next: 6 and 12 give 96 forward
        // and 192 up, since both are taken 16 times.
        set_h(r, kRisingForward, 6);
        set_h(r, kRisingUp, 12);
      }
      break;
    case 2:
      move(r, 16 * f, -16 * u);
      // Steady speed until the scene's frame 150, whatever the sub-cue is by then. The last steady
      // step is still taken on that frame.
      if (frames(kSceneWorkAddr) == 150) set_b(r, kRecMode, 3);
      break;
    default:
      // The speeds move after their steps: the u step of 3 is the 48 a
      // frame more climb, the f step of 2 the 32 more forward.
      if (f <= 11) {
        // Starting from 6 and 12, three frames take the forward speed to 8, 10 and 12 and the
        // climb to 15, 18 and 21.
        set_h(r, kRisingForward, f + 2);
        set_h(r, kRisingUp, u + 3);
        move(r, 16 * (f + 2), -16 * (u + 3));
      } else if (f <= 23) {
        // At 12 the forward speed stops growing, so the object keeps 192 forward a frame while its
        // climb steepens by 48 each frame.
        set_h(r, kRisingUp, u + 3);
        move(r, 16 * f, -16 * (u + 3));
      } else {
        move(r, 16 * f, -16 * u);
      }
      break;
  }
  animate(r);
  return 0;
}
PC_R4_OVL(st0a, Stg_step_woods_rising_actor, 0x80107428)

i32 Stg_step_woods_turning_actor(Ps1Address r) {
  // This routine writes no mode above 1, so the change to 2 and beyond has to come from outside
  // it.
  switch (b(r, kRecMode)) {
    case 0: {
      or_b(r, 0, 0x42);
      func_8002F9C4(r, 0);
      auto& a = ps1_rec<BigActorRecord>(r);
      a.scale[0] = a.scale[1] = a.scale[2] = 640;
      a.colour = 0x4210;
      set_h(r, kTurningCount, 0);
      set_w(r, 0x78, 0);
      restart_clip(r, 0);
      func_800322A8(r, 0, 0);
      set_b(r, kRecMode, 1);
      break;
    }
    case 1:
      // Starts the clip over on each frame, which holds its first pose. Mode 2 lets the same clip
      // run.
      func_800322A8(r, clip(r), 0);
      break;
    case 2:
      func_80032488(r);
      break;
    default:
      // 64 frames of 32 make 2048, half a turn, while x falls by 4 * 64 = 256. After that only the
      // clip goes on.
      if (h(r, kTurningCount) < 64) {
        set_h(r, kTurningCount, h(r, kTurningCount) + 1);
        turn(r, 32);
        set_h(r, 0x14, h(r, 0x14) - 4);
        // The long form follows the i16 x, so the two do not drift apart.
        set_w(r, 0x1C, static_cast<u32>(c_sll(h(r, 0x14), 16)));
      }
      func_80032488(r);
      break;
  }
  return 0;
}
PC_R4_OVL(st0a, Stg_step_woods_turning_actor, 0x8010BCC0)

// ---- the timed actors ----

i32 St0a_update_timed_scene_actor(Ps1Address r) {
  stg::save_previous_pose(r);
  set_b(r, 0xAD, clip(r));
  game_table_fn<SceneActorRoutine>(kTimedActorSubtypes, b(r, kRecSubtype), "woods timed actors")(
      r, kSceneWorkAddr, r + kTimedCursor);
  // Runs after the subtype routine, so a row chosen on this frame is already the one being
  // stepped, and before animate builds the joints.
  Stg_step_model_row_script_pair_2A_40(r, r + kTimedCursor);
  animate(r);
  return 0;
}
PC_R4_OVL(st0a, St0a_update_timed_scene_actor, 0x8010F0F4)

i32 St0a_reset_timer_from_table(Ps1Address r, Ps1Address cursor, i32 k) {
  // Subtype 0 has its own pair of tables, and any other subtype shares the second pair.
  const bool first = b(r, kRecSubtype) == 0;
  const Ps1Address a = first ? kExpressionsA0 : kExpressionsA1, bt = first ? kExpressionsB0 : kExpressionsB1;
  ps1_w32(cursor + 12, 0xFF00);
  ps1_store<i16>(cursor + 16, 0xFF);
  // Both pointers come from the same row, 4 bytes an entry, so row 3 is read at offset 12. The
  // index is not checked; the callers here pass 0 to 10. The counter at the cursor's start is left
  // as it was.
  ps1_w32(cursor + 4, ps1_r32(c_add(a, c_mul(4, k))));
  ps1_w32(cursor + 8, ps1_r32(c_add(bt, c_mul(4, k))));
  return 0;
}
PC_R4_OVL(st0a, St0a_reset_timer_from_table, 0x8010FA0C)

i32 Stg_step_timed_scene_actor(Ps1Address r, Ps1Address s, Ps1Address cur) {
  const u8 sc = sub_cue(s);
  const u32 f = frames(s);
  const auto row = [&](i32 k) { St0a_reset_timer_from_table(r, cur, k); };
  const auto mode = [&](i32 m) { set_b(r, kRecMode, m); };
  switch (b(r, kRecMode)) {
    case 0:
      setup(r, 1, 320);
      // The face row and step bytes are set on the setup frame, so the script stepper has valid
      // pointers the first time it runs.
      row(0);
      enter(r, 0);
      mode(1);
      break;
    case 1:
      // Holds clip 1 at its first frame while the face changes at frames 10 and 40. From frame 45
      // the next mode lets it run.
      set_b(r, 0xAD, 0xFF);
      if (sc == 2 && f == 10) row(1);
      if (sc == 2 && f == 40) row(2);
      if (sc == 2 && f == 45) mode(2);
      break;
    case 2:
      // The forward move belongs to the part of the clip after frame 36 and stops when the clip
      // ends, even if sub-cue 3 has not come yet.
      if (clip_frame(r) > 36 && !clip_ended(r)) move(r, 72);
      if (sc == 3 && f == 1) {
        row(4);
        mode(3);
      }
      break;
    case 3:
      // Modes like this one last a single frame: they pick the clip and pass on, so the next mode
      // tests its end only once it has been started.
      set_clip(r, 2);
      mode(4);
      break;
    case 4:
      move(r, 64);
      if (clip_done(r, 2)) mode(5);
      break;
    case 5:
      set_clip(r, 7);
      mode(6);
      break;
    case 6:
      if (sc == 4 && f == 60) row(3);
      if (sc == 4 && f == 130) row(4);
      if (sc == 4 && f == 140) mode(7);
      break;
    case 7:
      set_clip(r, 3);
      row(5);
      mode(8);
      break;
    case 8:
      if (sc == 4 && f == 150) row(6);
      if (sc == 5 && f == 1) {
        row(8);
        mode(9);
      }
      break;
    case 9:
      // Restarting on each frame holds clip 4's first pose until frame 110 of sub-cue 5, when the
      // run forward begins.
      restart_clip(r, 4);
      if (sc == 5 && f == 110) mode(10);
      break;
    case 10:
      move(r, 160);
      // Only the frame count is read, ten frames after the mode was entered if the count goes up
      // by one a frame.
      if (f == 120) row(7);
      if (clip_done(r, 4)) {
        row(8);
        mode(11);
      }
      break;
    case 11:
      set_clip(r, 8);
      mode(12);
      break;
    case 12:
      if (sc == 6 && f == 1) {
        set_clip(r, 5);
        row(10);
        mode(13);
      }
      break;
    case 13:
      // Any sub-cue: only the frame count is read.
      set_b(r, 0xAD, 0xFF);
      // Row 9 and row 10 take turns: 9 is on from frame 10 to 100, 110 to 170, 200 to 240 and 260
      // to 310, and 10 fills the gaps.
      if (f == 10 || f == 110 || f == 200 || f == 260) row(9);
      if (f == 100 || f == 170 || f == 240 || f == 310) row(10);
      if (f == 350) {
        row(9);
        mode(14);
      }
      break;
    case 14:
      // Clip 5 is no longer held here, so it starts to run while the face changes for the last
      // time.
      if (sc == 6 && f == 360) row(10);
      if (sc == 7 && f == 10) mode(15);
      break;
    case 15:
      set_clip(r, 6);
      mode(16);
      break;
    default:
      // From clip frame 18 on the actor backs away at 160 a frame and turns by 20 each time. This
      // goes on as long as the routine is called.
      if (clip_frame(r) >= 18) {
        turn(r, 20);
        move(r, -160);
      }
      break;
  }
  return 0;
}
PC_R4_OVL(st0a, Stg_step_timed_scene_actor, 0x8010F1F0)

i32 Stg_step_scene_actor_reply(Ps1Address r, Ps1Address s, Ps1Address cur) {
  const u8 sc = sub_cue(s);
  const u32 f = frames(s);
  const auto row = [&](i32 k) { St0a_reset_timer_from_table(r, cur, k); };
  const auto mode = [&](i32 m) { set_b(r, kRecMode, m); };
  // The mode is read before the switch, so the frame that leaves mode 5 still queues its shadow.
  if (b(r, kRecMode) < 6) func_8002C8CC(r, 64, 512, 0);
  switch (b(r, kRecMode)) {
    case 0:
      setup(r, 16, 512);
      row(1);
      // Needs the position as it stands at setup, because the six points are worked out from it
      // here and not moved along later.
      St0a_init_scripted_actor_timer_rows(r, cur);
      enter(r, 0);
      mode(1);
      break;
    case 1:
      if (sc == 0 && (f == 45 || f == 95)) row(0);
      if (sc == 0 && (f == 65 || f == 235)) row(1);
      // Both conditions must hold, so a walker that arrives early waits for sub-cue 1, and the
      // sub-cue alone starts nothing.
      if (sc == 1 && handoff(s) == 1) {
        row(0);
        set_counter(cur, 0);
        mode(2);
      }
      break;
    case 2:
      set_clip(r, 17);
      mode(3);
      break;
    case 3:
      if (handoff(s) == 2) mode(4);
      break;
    case 4:
      set_counter(cur, 0);
      set_clip(r, 18);
      mode(5);
      break;
    case 5:
      set_counter(cur, counter(cur) + 1);
      // The 31st frame of this mode writes 3 and stops the walker's backing off. Later frames
      // write it again, which changes nothing.
      if (counter(cur) > 30) set_handoff(s, 3);
      // The mode may change on this frame and the step back below still be taken, as the two tests
      // are separate.
      if (clip_done(r, 18)) mode(6);
      if (clip_frame(r) > 15) move(r, -55);
      break;
    case 6:
      set_clip(r, 19);
      row(2);
      mode(7);
      break;
    case 7:
      // MENDED: the table may not exist (its take found the class-0x20
      // pool full); only a table that was taken is freed.
      if (const Ps1Address t = ps1_r32(cur + kCursorRowTable); t != 0) func_80031824(t);
      // Mode 8 has no case, so the table is given back once and the actor then only runs its clip
      // and face rows.
      mode(8);
      break;
    default:
      break;
  }
  return 0;
}
PC_R4_OVL(st0a, Stg_step_scene_actor_reply, 0x8010F774)

i32 St0a_init_scripted_actor_timer_rows(Ps1Address r, Ps1Address cur) {
  const Ps1Address t = static_cast<Ps1Address>(stg::Stg_row_table_alloc(r, kRowsByHealth, cur + kCursorPoints));
  ps1_w32(cur + kCursorRowTable, t);
  // MENDED: a full class-0x20 pool gives no table; the byte is written only
  // into a table that was taken.
  if (t != 0) ps1_w8(t + 0x0C, 63);
  for (u32 i = 0; i < 6; ++i) {
    // Each point takes 8 bytes: the actor's position plus its own offset in three i16. The fourth
    // i16 is not written.
    const Ps1Address point = cur + kCursorPoints + 8 * i, offset = kReplyPointOffsets + 8 * i;
    for (u32 a = 0; a < 3; ++a)
      ps1_store<i16>(point + 2 * a, c_s16(h(r, 0x14 + 2 * a) + ps1_load<i16>(offset + 2 * a)));
  }
  return 0;
}
PC_R4_OVL(st0a, St0a_init_scripted_actor_timer_rows, 0x8010FBD0)

// ---- the scaled prop ----

i32 St0a_update_scaled_model(Ps1Address r) {
  // The setup frame goes on into the drawing part below, so the prop has its scaled matrix from
  // its first frame.
  if (b(r, kRecMode) == 0) {
    or_b(r, 0, 6);
    Table_lookup_entry_alt(r, r + kRecSubtype);
    set_w(r, 0x40, 0x808080);
    set_b(r, kRecMode, 1);
  }
  // The rotation part only: the translation words stay as they are.
  GteMatrix& m = ps1_rec<GteMatrix>(r + 0x18);
  // Set back to the unit matrix each frame, with 4096 for one, because ScaleMatrix multiplies in
  // place and the scale would otherwise build up.
  for (u32 i = 0; i < 3; ++i)
    for (u32 j = 0; j < 3; ++j) m.m[i][j] = i == j ? 4096 : 0;
  const GteVectorLong scale = ps1_load<GteVectorLong>(kScaledPropScale);
  ScaleMatrix(&m, &scale);
  if (b(r, kRecSubtype) == 0) Shadow_queue_at_ground(r + 0x38, 320, 512, 0);
  return 0;
}
PC_R4_OVL(st0a, St0a_update_scaled_model, 0x80114580)

}  // namespace st0a
