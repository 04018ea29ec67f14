// Stage overlay 0x1B: the airship's scene actors: the group actor and its
// bobbing and dropping forms, model set-ups, clip starters, the walking,
// retreating and flying state routines, the scene-cue actor with its
// talking face, the vertex-cue and animation-track actors and the pool frees.
#include "game/stages/st1b/skeldane.h"

namespace st1b {
namespace {

using BlockRoutine = i32(Ps1Address record, Ps1Address block);
// Offset within the record of the block that group_mode hands to its routines as their second
// argument.
constexpr u32 kFamilyBlock = 0x328;

// Mode routine [mode] of the group table, called with the record and its family block.
i32 group_mode(Ps1Address r) {
  // This table value serves only the miss report; the lookup itself reads the address directly,
  // because these routines take two arguments.
  const stg::Table t{kGroupActorModes, 0};
  const u32 mode = rb(r, kRecMode);
  const u32 fn = ps1_r32(kGroupActorModes + 4 * mode);
  const PcR4Cell* c = fn ? pc_ps1_cell_find(fn) : nullptr;
  // A zero entry and an address with no registered cell both end up here.
  if (!c) stg::call_miss(t, mode, fn, "group actor mode table");
  return PcR4Callable<BlockRoutine>(*c)(r, r + kFamilyBlock);
}

// The wanted clip started when it differs from the one the frame began with, else advanced.
void start_or_advance(Ps1Address r) {
  // The running clip is a copy taken at the start of the frame, so a mode routine asks for a new
  // clip just by writing kAnimWanted. Writing the number already there lets the clip play on.
  if (rb(r, kAnimWanted) != rb(r, kAnimRunning))
    start_clip(r, rb(r, kAnimWanted));
  else
    func_80032488(r);
}
// The 16.16 position starts at +0x1C with four bytes an axis, which puts y at +0x20.
i32 fx_y(Ps1Address r) { return ps1_load<i32>(r + 0x20); }
void set_fx_y(Ps1Address r, i32 y) { ps1_store<i32>(r + 0x20, y); }
void add_fx(Ps1Address r, u32 axis, i32 d) { ps1_store<i32>(r + 0x1C + 4 * axis, c_add(ps1_load<i32>(r + 0x1C + 4 * axis), d)); }
// One less on the countdown +0x0C; true when it reached 0.
bool count_down(Ps1Address r) {
  // The count is a byte, so loading 80 gives true on the 80th call, while starting from 0 wraps to
  // 255 and takes 256 calls.
  wb(r, 0x0C, rb(r, 0x0C) - 1);
  return rb(r, 0x0C) == 0;
}
void next_step(Ps1Address r) { wb(r, kRecStep, rb(r, kRecStep) + 1); }

// The set-up the model modules share: drawn, bound, scaled; mode moved on.
void model_setup(Ps1Address r) {
  wb(r, 0, rb(r, 0) | 2);
  bind(r);
  // The mode is advanced by one, not set, so the caller's table must hold the follow-up routine in
  // the next entry.
  wb(r, kRecMode, rb(r, kRecMode) + 1);
  scale_and_colour(r);
}
// The frame routines' set-up at mode 0 (mode 1 after it).
void frame_setup(Ps1Address r) {
  // The frame routines call this every frame; the test makes the set-up run once, and mode 1 marks
  // it done.
  if (rb(r, kRecMode) != 0) return;
  wb(r, 0, rb(r, 0) | 2);
  bind(r);
  wb(r, kRecMode, 1);
  scale_and_colour(r);
}
void cue_cursors(Ps1Address r, Ps1Address cursors, const Ps1Address (&scene72)[2], const Ps1Address (&other)[2]) {
  wb(r, 0, rb(r, 0) | 2);
  bind(r);
  // Scene 72 has its own pair of scripts and every other value takes the common pair. The choice
  // is made once, at set-up, so a later scene change does not move the cursors.
  const bool in72 = ps1_r8(kSceneWorkAddr + 1) == 72;
  ps1_w32(cursors, in72 ? scene72[0] : other[0]);
  ps1_w32(cursors + 4, in72 ? scene72[1] : other[1]);
  wb(r, kRecMode, rb(r, kRecMode) + 1);
  scale_and_colour(r);
}

}  // namespace

// ---- the group actor ----
i32 Skeldane_step_group_actor_animation(Ps1Address r) {
  // The previous fields must be filled before the mode routine moves the actor, or they would hold
  // this frame's place instead of the last one's.
  keep_previous(r);
  wb(r, kAnimRunning, rb(r, kAnimWanted));
  group_mode(r);
  start_or_advance(r);
  // Either of the two low flag bits is enough for this call.
  if (rb(r, 0) & 3) func_80051B68(r, 1, -1, 0);
  return 0;
}

i32 Skeldane_init_bobbing_actor(Ps1Address r, Ps1Address block) {
  wb(r, 0, rb(r, 0) | 0x42);
  bind(r);
  wb(r, 0x0C, 0);
  scale_and_colour(r);
  wb(r, kAnimWanted, 0);
  // 0xFF differs from the wanted clip 0, so start_or_advance starts clip 0 later in this same
  // frame. On the next frame the running clip is copied from the wanted one, both are 0, and the
  // clip advances.
  wb(r, kAnimRunning, 0xFF);
  ps1_w32(r + 0x78, 0);
  for (u32 i = 0; i < 6; i += 2) ps1_w16(r + 0x44 + i, 0);
  // The starting height is saved in the block because the bobbing step computes each height from
  // it afresh, which keeps the motion from drifting.
  ps1_w16(block, ps1_r16(r + 0x16));
  wb(r, kRecMode, rb(r, kRecMode) + 1);
  wb(r, kRecState, 0);
  return 0;
}

// Twenty units up and down about its base height, one cycle in 64 frames.
i32 Skeldane_step_bobbing_actor(Ps1Address r, Ps1Address block) {
  const u8 phase = c_u8(rb(r, 0x0C) + 1);
  wb(r, 0x0C, phase);
  // A full turn is 4096 for rsin, and its peak is 4096 too. At phase 16 the angle is 1024, a
  // quarter turn, and 320 * 4096 is 20 units in 16.16. The signed phase jumps from 127 to -128,
  // but that angle, -8192, is a whole number of turns, so the bob stays smooth.
  set_fx_y(r, c_add(c_sll(h16(block), 16), c_mul(320, rsin(c_mul(c_s8(phase), 64)))));
  sync(r);
  return 0;
}

// Step 0 pins the height every frame until a cue handler moves the step on.
i32 Skeldane_step_group_actor_vertical_drop(Ps1Address r) {
  switch (rb(r, kRecStep)) {
    case 0:
      // The height is an absolute -1000 units, so whatever was set before is overwritten.
      set_fx_y(r, c_sll(-1000, 16));
      break;
    case 1:
      // One whole unit a frame at constant speed; nothing in this routine leaves step 1.
      set_fx_y(r, c_sub(fx_y(r), 0x10000));
      break;
    case 2:
      wb(r, kRecStep, 3);
      // 0x20880 is about 2.03 units, and it matches the speed stored next: 0xDF78 is -8328 as an
      // i16, and times 16 that is -0x20880. Step 3 therefore carries on without a jump.
      set_fx_y(r, c_sub(fx_y(r), 0x20880));
      ps1_w16(r + 0x46, 0xDF78);
      break;
    case 3: {
      // The speed changes by -136 each frame, so the first value here is -8464, or about -2.07
      // units. The i16 lasts for 179 of these frames; on the 180th it wraps to a positive speed.
      const i32 v = c_s16(c_sub(h16(r + 0x46), 0x88));
      ps1_w16(r + 0x46, c_u16(v));
      set_fx_y(r, c_add(fx_y(r), c_mul(v, 16)));
      break;
    }
    default:
      break;
  }
  return 0;
}

// ---- model set-ups and clip starters ----
i32 Skeldane_init_actor_model_a(Ps1Address r) {
  model_setup(r);
  return 0;
}
i32 Skeldane_init_actor_model_b(Ps1Address r) {
  model_setup(r);
  return 0;
}
i32 Skeldane_init_actor_model_anim_0_a(Ps1Address r) {
  model_setup(r);
  // The clip starts only after model_setup has bound the model.
  start_clip(r, 0);
  return 0;
}
i32 Skeldane_init_actor_model_anim_0_b(Ps1Address r) {
  model_setup(r);
  start_clip(r, 0);
  return 0;
}
// Clip numbers are hexadecimal in these names as well, so 15 is clip 21.
i32 Stg_scene_start_animation_15_a(Ps1Address r) { return stg::Stg_start_animation(r, 0x15); }
i32 Stg_scene_start_animation_15_b(Ps1Address r) { return stg::Stg_start_animation(r, 0x15); }
i32 Stg_scene_start_animation_16_a(Ps1Address r) { return stg::Stg_start_animation(r, 0x16); }
i32 Stg_scene_start_animation_16_b(Ps1Address r) { return stg::Stg_start_animation(r, 0x16); }
i32 Stg_start_animation_17_b(Ps1Address r) { return stg::Stg_start_animation(r, 0x17); }
i32 Stg_start_animation_19_b(Ps1Address r) { return stg::Stg_start_animation(r, 0x19); }
i32 Stg_start_animation_1A_a(Ps1Address r) { return stg::Stg_start_animation(r, 0x1A); }
i32 Stg_start_animation_1A_b(Ps1Address r) { return stg::Stg_start_animation(r, 0x1A); }
i32 St1b_start_animation_1B(Ps1Address r) { return stg::Stg_start_animation(r, 0x1B); }
i32 Stg_start_animation_1D(Ps1Address r) { return stg::Stg_start_animation(r, 0x1D); }

// ---- moving state routines ----
i32 Skeldane_step_linked_actor_anim_08(Ps1Address r) {
  if (rb(r, kRecStep) == 0) {
    start_clip(r, 8);
    wb(r, kRecStep, 1);
  } else if (rb(r, kRecStep) == 1 && keyframe_number(r) == 18) {
    // Going back to step 0 at keyframe 18 restarts clip 8 on the next frame, which makes it loop.
    wb(r, kRecStep, 0);
  }
  return 0;
}

i32 Skeldane_step_actor_walk_anim_02(Ps1Address r) {
  if (rb(r, kRecStep) == 0) {
    start_clip(r, 2);
    wb(r, kRecStep, 1);
  }
  // This lies outside the step test, so the actor already moves on the frame that starts the clip.
  move_ahead(r, 61);
  return 0;
}

i32 Skeldane_step_actor_retreat(Ps1Address r) {
  switch (rb(r, kRecStep)) {
    case 0:
      start_clip(r, 24);
      wb(r, kRecStep, 1);
      break;
    case 1: {
      const u8 k = keyframe_number(r);
      // The actor stays in place up to keyframe 48 and then backs off 64 a frame. Keyframe 69
      // still moves before switching to clip 25, so the retreat has no pause.
      if (k > 48) move_ahead(r, -64);
      if (k == 69) {
        start_clip(r, 25);
        wb(r, kRecStep, 2);
      }
      break;
    }
    case 2:
      move_ahead(r, -64);
      break;
    default:
      break;
  }
  return 0;
}

// Step 1 waits for a cue handler to move it on.
i32 Skeldane_step_actor_anim_7_to_8(Ps1Address r) {
  switch (rb(r, kRecStep)) {
    case 0:
      start_clip(r, 7);
      // The count is loaded here but is first used in step 2, so the wait in step 1 does not
      // consume it.
      wb(r, 0x0C, 80);
      wb(r, kRecStep, 1);
      break;
    case 2:
      // Over the 80 frames these add up to about 18.4 units on x and 289.3 on y.
      add_fx(r, 0, 0x3AEE);
      add_fx(r, 1, 0x39DCC);
      if (count_down(r)) next_step(r);
      break;
    case 3:
      start_clip(r, 8);
      // 1024 is a quarter turn on the 4096 scale, applied once because the step moves on in the
      // same frame.
      ps1_w16(r + kRecYaw, c_u16(c_sub(h16(r + kRecYaw), 1024)));
      wb(r, kRecStep, 4);
      break;
    case 4:
      if (keyframe_number(r) != 17) break;
      wb(r, 0x0C, 22);
      wb(r, kRecStep, 5);
      break;
    case 5:
      // This is -3.125 units on z, or -68.75 over the 22 frames. The last one moves on to step 6,
      // which has no case, so the actor then rests.
      add_fx(r, 2, -0x32000);
      if (count_down(r)) next_step(r);
      break;
    default:
      break;
  }
  return 0;
}

// ---- the scene-cue actor ----
// Held, it keeps pose and place; its face animates while the talk switch is
// on, the frame counter running on between talks.
i32 Skeldane_step_scene_actor_cue(Ps1Address r) {
  // The state routine runs first, so a hold it sets or clears takes effect in this same frame.
  stg::call({kSceneCueActorStates, 1}, rb(r, kRecState), r, "scene-cue actor state table");
  if (rb(r, kHold) == 0) {
    sync(r);
    func_80032488(r);
  }
  // The face set is read as signed and used as an index into both cell tables.
  const i32 set = c_s8(rb(r, kFaceSet));
  if (rb(r, kTalkSwitch) == 0) {
    wb(r, kFaceCell, ps1_r8(c_add(kStillFaceCells, set)));
  } else {
    const u8 f = c_u8((rb(r, kFaceFrame) + 1) & 31);
    wb(r, kFaceFrame, f);
    // Each set has 32 cells, so set 1 at frame 5 reads cell 37. The still cells begin 64 bytes
    // after this table, which leaves room for sets 0 and 1.
    wb(r, kFaceCell, ps1_r8(c_add(kTalkingFaceCells, c_add(c_mul(set, 32), f))));
  }
  return 0;
}

i32 St1b_step_scene_cue_actor(Ps1Address r) {
  // Set-up does not use up the frame: the first call also runs the state, face and shadow steps.
  frame_setup(r);
  Skeldane_step_scene_actor_cue(r);
  shadow(r);
  return 0;
}

i32 St1b_step_animated_actor_model(Ps1Address r) {
  frame_setup(r);
  Stg_actor_run_step_and_animate_c(r);
  shadow(r);
  return 0;
}

// ---- the vertex-cue and animation-track actors ----
i32 Skeldane_init_actor_vertex_cues(Ps1Address r) {
  // These cursors lie 0x10 past the kSlot5 address in scene_rows.cpp, and those of the track actor
  // lie equally far past kSlot6.
  cue_cursors(r, kVertexCueCursors, kVertexCueScene72, kVertexCueOther);
  return 0;
}
// This strong definition replaces the weak trap in pending.cpp.
i32 Skeldane_init_scene_animation_tracks(Ps1Address r) {
  cue_cursors(r, kTrackCursors, kTrackScene72, kTrackOther);
  return 0;
}

i32 St1b_step_vertex_cue_actor(Ps1Address r) {
  // The set-up moves the mode on from 0, so it runs once, and it fills the cursors before the
  // schedule step below.
  if (rb(r, kRecMode) == 0) Skeldane_init_actor_vertex_cues(r);
  Stg_step_scheduled_animation(r);
  shadow(r);
  return 0;
}

// ---- pool frees ----
i32 St1b_defer_record_3C0_free_50E8(Ps1Address r) {
  // The three 3C0 routines make the same call and stay separate because each has its own row; the
  // 10C pair below works alike.
  func_80031824(r);
  return 0;
}
i32 St1b_defer_record_3C0_free_6A34(Ps1Address r) {
  func_80031824(r);
  return 0;
}
i32 St1b_defer_record_3C0_free_79A0(Ps1Address r) {
  func_80031824(r);
  return 0;
}
i32 St1b_defer_record_10C_free_A054(Ps1Address r) {
  func_800318D8(r);
  return 0;
}
i32 St1b_defer_record_10C_free_AF7C(Ps1Address r) {
  func_800318D8(r);
  return 0;
}
i32 St1b_defer_class40_free_9028(Ps1Address r) {
  Pool_defer_class40_free(r);
  return 0;
}

}  // namespace st1b

// These rows need no bound constant because the functions above name their tables themselves.
// group_mode finds its routines by address through registered cells, so one whose row is removed
// ends in the miss report.
PC_R4_OVL(st1b, Skeldane_step_group_actor_animation, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_init_bobbing_actor, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_step_bobbing_actor, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_step_group_actor_vertical_drop, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_init_actor_model_a, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_init_actor_model_b, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_init_actor_model_anim_0_a, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_init_actor_model_anim_0_b, PLACEHOLDER)
PC_R4_OVL(st1b, Stg_scene_start_animation_15_a, PLACEHOLDER)
PC_R4_OVL(st1b, Stg_scene_start_animation_15_b, PLACEHOLDER)
PC_R4_OVL(st1b, Stg_scene_start_animation_16_a, PLACEHOLDER)
PC_R4_OVL(st1b, Stg_scene_start_animation_16_b, PLACEHOLDER)
PC_R4_OVL(st1b, Stg_start_animation_17_b, PLACEHOLDER)
PC_R4_OVL(st1b, Stg_start_animation_19_b, PLACEHOLDER)
PC_R4_OVL(st1b, Stg_start_animation_1A_a, PLACEHOLDER)
PC_R4_OVL(st1b, Stg_start_animation_1A_b, PLACEHOLDER)
PC_R4_OVL(st1b, St1b_start_animation_1B, PLACEHOLDER)
PC_R4_OVL(st1b, Stg_start_animation_1D, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_step_linked_actor_anim_08, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_step_actor_walk_anim_02, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_step_actor_retreat, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_step_actor_anim_7_to_8, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_step_scene_actor_cue, PLACEHOLDER)
PC_R4_OVL(st1b, St1b_step_scene_cue_actor, PLACEHOLDER)
PC_R4_OVL(st1b, St1b_step_animated_actor_model, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_init_actor_vertex_cues, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_init_scene_animation_tracks, PLACEHOLDER)
PC_R4_OVL(st1b, St1b_step_vertex_cue_actor, PLACEHOLDER)
PC_R4_OVL(st1b, St1b_defer_record_3C0_free_50E8, PLACEHOLDER)
PC_R4_OVL(st1b, St1b_defer_record_3C0_free_6A34, PLACEHOLDER)
PC_R4_OVL(st1b, St1b_defer_record_3C0_free_79A0, PLACEHOLDER)
PC_R4_OVL(st1b, St1b_defer_record_10C_free_A054, PLACEHOLDER)
PC_R4_OVL(st1b, St1b_defer_record_10C_free_AF7C, PLACEHOLDER)
PC_R4_OVL(st1b, St1b_defer_class40_free_9028, PLACEHOLDER)
