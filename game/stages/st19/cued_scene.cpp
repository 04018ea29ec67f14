// Stage overlay 0x19: the cue-table scene played to its XA stream: the
// stepper that holds the player, loads its pack, starts the stream and ends
// in a re-entry of the stage at area 3; its set-up and the cue handlers that
// move three scene actors; and the script actors whose texture scripts
// switch at fixed frames of the scene's cues.
#include <initializer_list>
#include <utility>

#include "game/render/render.h"
#include "game/stages/st19/scenes.h"
#include "game/stages/st19/st19.h"

namespace st19 {
namespace {

// Drives one scripted scene on the stage's work record. The stepper waits for fades and the CD,
// starts the stream, builds the cue table, and ends by filing a stage change once the script ends
// or is skipped. While the scene plays, cue handlers act on exact frames of the current cue: they
// pose the player, pick texture scripts and write state and step bytes into up to three actor
// slots. Each actor's frame update dispatches on its state byte, and the state routines use the
// step byte to run their set-up once. The stepper zeroes the player's weapon bytes at the start
// and puts them back at the end.
u8 step(Ps1Address w) { return rb(w, kScenePhase); }
void set_step(Ps1Address w, i32 s) { wb(w, kScenePhase, s); }

void player_pose(i32 x, i32 y, i32 z) {
  set_pose(0, x);
  set_pose(1, y);
  set_pose(2, z);
}
// Must run once per scene: a second pass before restore_weapons would overwrite the saved pair
// with the zeros written here. The stepper ensures this by leaving phase 0 in the same call.
void save_weapons() {
  for (u32 i = 0; i < 2; ++i) {
    ps1_w8(kCuedWeaponSave[i], rb(kPlayerRecordAddr, kPlayerWeapons + i));
    wb(kPlayerRecordAddr, kPlayerWeapons + i, 0);
  }
}
void restore_weapons() {
  for (u32 i = 0; i < 2; ++i) wb(kPlayerRecordAddr, kPlayerWeapons + i, ps1_r8(kCuedWeaponSave[i]));
}

// The cue handlers' texture cursors of the player.
void cursor1(u32 n) { Stg_script_cursor1_select(n); }
void cursor2(u32 n) { Stg_script_cursor2_select(n); }
void advance_cursors() { Stg_script_cursors_advance(); }
// Writes state and step together, so a state can be entered or resumed past step 0, the step on
// which the actor routines below do their one-time set-up.
void slot_state_step(u32 n, i32 state, i32 s) {
  slot_byte(n, kRecState, state);
  slot_step(n, s);
}
// Swaps the parts shown on joints 5 and 8. The cues pass 20 and 21 for a stretch of frames and
// later 5 and 8, the joints' own numbers, to undo it.
void slot_parts(u32 n, i32 joint5, i32 joint8) {
  slot_byte(n, joint_part(5), joint5);
  slot_byte(n, joint_part(8), joint8);
}

// ---- script actors ----
u8 actor_step(Ps1Address r) { return rb(r, kRecStep); }
void to_step_1(Ps1Address r) { wb(r, kRecStep, 1); }
void clip(Ps1Address r, i32 c) { func_800322A8(r, c, 0); }
void entry(Ps1Address r, u32 n) { Stg_init_script_pair_cursor(r, r + kActorCursor, n); }
// A zero hold byte makes the frame update run func_80032488 on the actor; any other value sends it
// to hold_pose instead.
void release_hold(Ps1Address r) { wb(r, kActorHold, 0); }
// Script entry `n` when the scene's frames-in-cue counter reads one of `at`.
void entry_at(Ps1Address r, std::initializer_list<u32> at, u32 n) {
  // Matches by equality against one reading of the counter, so an entry is selected on its listed
  // frame and left to run until another is chosen.
  const u32 t = scene_frames();
  for (const u32 a : at)
    if (t == a) entry(r, n);
}

}  // namespace

// ---- the scene ----

i32 St19_step_cd_cued_scene(Ps1Address w) {
  // The phase is read once. Later tests on s see the phase at entry, not one set during this call.
  const u8 s = step(w);
  switch (s) {
    case 0:
      // Nothing is touched until the mix fade is over and func_80042238 accepts the player; until
      // then each call tries again from phase 0.
      if (ps1_r8(kFieldMixFadeByte) != 0 || func_80042238(kPlayerRecordAddr) == 0) break;
      wb(kPlayerRecordAddr, kPlayerControlFlags, rb(kPlayerRecordAddr, kPlayerControlFlags) | 0x10);
      wh(kPlayerRecordAddr, 0x08, 0x0103);
      player_pose(560, -1, 380);
      save_weapons();
      // Angles run 4096 to a full turn, so 1024 is a quarter turn; phase 10 sets it back to 0.
      set_pose_angles(0, 1024, 0);
      pose_clip(48);
      Scene_add_fade_step(15);
      Camera_init_scene_motion(0, 0, 0);
      func_8002EE90(86, 128);
      Moji_work_stop_all();
      set_step(w, 1);
      break;
    case 1:
      Stage_queue_sound_entry(kCuedPack, 1, 1);
      set_step(w, 2);
      break;
    case 2:
      // The pack queued in phase 1 has to finish before the stream is enqueued, hence the wait for
      // an idle drive.
      if (Cd_is_busy() != 0) break;
      Cd_enqueue_4_id(kCuedStream);
      set_step(w, 3);
      break;
    case 3:
      // Waits for the opposite condition to phase 2: the drive must have begun reading before the
      // start delay is set.
      if (Cd_is_reading() == 0) break;
      set_step(w, 4);
      ps1_w32(w + kSceneDelay, 5);
      break;
    case 4:
      // Decrements before testing, so a delay of 5 counts 4, 3, 2, 1, 0 and the fifth call in this
      // phase moves on. The starting value must be at least 1, as 0 would wrap.
      ps1_w32(w + kSceneDelay, ps1_r32(w + kSceneDelay) - 1);
      if (ps1_r32(w + kSceneDelay) == 0) set_step(w, 5);
      break;
    case 5:
    case 6:
    case 7:
      // Phases 5 to 7 share a body. Phase 5 adds the fade and the player flag, 5 and 6 both build
      // the cue table, and all end up in 7.
      if (s == 5) {
        Fade_start_task(5);
        wb(kPlayerRecordAddr, 0, rb(kPlayerRecordAddr, 0) | 2);
      }
      if (s <= 6) {
        St19_setup_actor_cue_table(w);
        set_step(w, 7);
      }
      // Uses the phase at entry, so the call that builds the table can't also end the scene. A
      // running fade blocks both the 0xFF end mark and a skip request, which keeps the opening
      // fade from being cut short.
      if (s == 7 && !fade_running() && (rb(w, 0x08) == 0xFF || Scene_check_skip_request() != 0)) {
        Fade_start_task(11);
        set_step(w, 10);
      }
      break;
    case 10: {
      // Leaving the switch here still reaches the scene update below, so the picture keeps moving
      // under the closing fade.
      if (fade_running()) break;
      auto& r = stage_change_request();
      r.x = 0;
      r.y = 0;
      r.z = 0;
      r.heading = 0;
      r.mode = kRequestChange;
      r.target_stage = 0x19;
      r.target_area = 3;
      r.place_flag = 0;
      r.fade_in = 2;
      r.fade_out = 0xFF;
      wb(w, 0, 0);
      player_pose(260, -1, 380);
      // Both ways out, script end and skip, pass through phase 10, so the saved weapons are
      // restored in this one place.
      restore_weapons();
      set_pose_angles(0, 0, 0);
      func_8002EE90(86, 128);
      Cd_enqueue_2(0, 1, 0);
      func_80042314(kPlayerRecordAddr);
      break;
    }
    default:
      break;
  }
  // In phase 5 the table has just been built when these run, so the first scene frame is processed
  // in that same call. The call that moves phase 4 to 5 does not come here, because s is still 4.
  if ((s >= 5 && s <= 7) || s == 10) {
    Stg_run_row_handler(w);
    Camera_step_scene_script();
    Scene_step_script_record();
  }
  return 0;
}
PC_R4_OVL(st19, St19_step_cd_cued_scene, PLACEHOLDER)

i32 St19_setup_actor_cue_table(Ps1Address) {
  Scene_start_script(kCuedCues, kCuedCamera);
  // Two batches of records: 9 with subtype 0 and 12 with subtype 1, 21 in all. Byte 0x0C holds the
  // index within the batch and starts again at 0 for the second.
  for (const auto& [parameter, count] : {std::pair<i32, i32>{0, 9}, {1, 12}}) {
    for (i32 i = 0; i < count; ++i) {
      const Ps1Address e = func_80031618();
      // A failed allocation drops only that record; i still advances, so the later ones keep their
      // own index.
      if (e == 0) continue;
      wb(e, 0, 1);
      wb(e, 2, 0x1B);
      wb(e, kRecSubtype, parameter);
      wb(e, 0x0C, i);
    }
  }
  for (const Ps1Address s : kCuedSpawns) Scene_spawn_record(s);
  return 0;
}
PC_R4_OVL(st19, St19_setup_actor_cue_table, PLACEHOLDER)

// ---- cue handlers (t: frames in the cue record) ----

i32 St19_actor_cue_00_restart_linked_actor_states(Ps1Address w) {
  const u32 t = cue_frame(w);
  if (t == 0) {
    for (u32 n = 1; n <= 3; ++n) {
      slot_shown(n, true);
      slot_byte(n, kRecState, 0);
    }
  }
  // Slot 2 restarts every 20 frames from 40 to 240.
  for (const u32 a : {40u, 60u, 80u, 100u, 120u, 140u, 160u, 180u, 200u, 220u, 240u})
    if (t == a) slot_restart(2, 1);
  // Slot 1 answers 10 frames after slot 2, but 170 and 190 are left out, so it gets no restart
  // between 150 and 210.
  for (const u32 a : {50u, 70u, 90u, 110u, 130u, 150u, 210u, 230u, 250u})
    if (t == a) slot_restart(1, 1);
  return 0;
}
PC_R4_OVL(st19, St19_actor_cue_00_restart_linked_actor_states, PLACEHOLDER)

i32 St19_actor_cue_01_restart_single_actor(Ps1Address w) {
  const u32 t = cue_frame(w);
  if (t == 0) {
    slot_restart(1, 1);
    slot_shown(2, false);
    slot_shown(3, false);
    // 260 is also the x at which the stepper leaves the player when the scene ends.
    set_pose(0, 260);
  }
  if (t == 10) slot_restart(1, 1);
  if (t == 30) slot_restart(1, 2);
  return 0;
}
PC_R4_OVL(st19, St19_actor_cue_01_restart_single_actor, PLACEHOLDER)

i32 St19_actor_cue_02_select_scripts(Ps1Address w) {
  const u32 t = cue_frame(w);
  if (t == 0 || t == 30) {
    cursor1(0);
    cursor2(0);
  }
  // Runs on every frame of the cue and after the selection, so a newly chosen script takes its
  // first step on the frame it is picked.
  advance_cursors();
  return 0;
}
PC_R4_OVL(st19, St19_actor_cue_02_select_scripts, PLACEHOLDER)

i32 St19_actor_cue_03_slide_player_and_select_script(Ps1Address w) {
  const u32 t = cue_frame(w);
  if (t == 0) {
    slot_restart(1, 3);
    pose_clip(129);
  }
  // Frames 0 to 11 make twelve moves of -3, or -36 in total: a player at x 260 ends at 224. The
  // new clip and cursor follow on frame 12, once the slide is over.
  if (t < 12) move_pose(0, -3);
  if (t == 12) {
    cursor1(1);
    pose_clip(130);
  }
  advance_cursors();
  return 0;
}
PC_R4_OVL(st19, St19_actor_cue_03_slide_player_and_select_script, PLACEHOLDER)

i32 St19_actor_cue_04_set_linked_actor_state(Ps1Address w) {
  if (cue_frame(w) == 0) slot_restart(1, 4);
  return 0;
}
PC_R4_OVL(st19, St19_actor_cue_04_set_linked_actor_state, PLACEHOLDER)

i32 St19_actor_cue_05_select_scripts(Ps1Address w) {
  const u32 t = cue_frame(w);
  if (t == 10) cursor1(2);
  if (t == 25) {
    cursor2(2);
    pose_clip(131);
  }
  advance_cursors();
  return 0;
}
PC_R4_OVL(st19, St19_actor_cue_05_select_scripts, PLACEHOLDER)

i32 St19_actor_cue_06_advance_linked_actor_state(Ps1Address w) {
  const u32 t = cue_frame(w);
  if (t == 10) {
    cursor1(1);
    cursor2(0);
  }
  if (t == 25) slot_restart(1, 8);
  // State 8 stays in force from frame 25; only its step is moved on, to 2 here, 3 at frame 350 and
  // 4 at frame 440.
  if (t == 170) slot_state_step(1, 8, 2);
  // The replacement parts stay on for 38 frames, until frame 220 puts 5 and 8 back.
  if (t == 182) slot_parts(1, 20, 21);
  if (t == 220) slot_parts(1, 5, 8);
  if (t == 350) slot_state_step(1, 8, 3);
  if (t == 440) slot_state_step(1, 8, 4);
  advance_cursors();
  return 0;
}
PC_R4_OVL(st19, St19_actor_cue_06_advance_linked_actor_state, PLACEHOLDER)

i32 St19_actor_cue_07_set_linked_actor_states(Ps1Address w) {
  const u32 t = cue_frame(w);
  if (t == 0) {
    slot_shown(2, true);
    slot_restart(2, 2);
    slot_restart(1, 10);
  }
  if (t == 5) {
    slot_step(1, 2);
    slot_step(2, 2);
  }
  return 0;
}
PC_R4_OVL(st19, St19_actor_cue_07_set_linked_actor_states, PLACEHOLDER)

i32 St19_actor_cue_08_set_linked_actor_state(Ps1Address w) {
  const u32 t = cue_frame(w);
  if (t == 0) slot_restart(1, 11);
  if (t == 10) slot_step(1, 2);
  return 0;
}
PC_R4_OVL(st19, St19_actor_cue_08_set_linked_actor_state, PLACEHOLDER)

i32 St19_actor_cue_09_set_linked_actor_states(Ps1Address w) {
  // Acts on exact frames only; on the others the slots carry on with the state they were last
  // given.
  switch (cue_frame(w)) {
    case 0:
      slot_restart(1, 12);
      slot_restart(2, 3);
      slot_shown(3, true);
      slot_restart(3, 1);
      break;
    case 8:
      // These parts stay on from frame 8 to 88, across slot 1's change to state 13 at frame 80, so
      // that state must not reset joints 5 and 8 itself.
      slot_parts(1, 20, 21);
      break;
    case 80:
      slot_restart(1, 13);
      break;
    case 85:
      slot_restart(2, 4);
      slot_step(3, 2);
      break;
    case 88:
      slot_parts(1, 5, 8);
      break;
    case 98:
      slot_restart(2, 5);
      break;
    case 109:
      slot_restart(1, 14);
      break;
    case 130:
      slot_restart(2, 6);
      break;
    case 152:
      slot_restart(3, 2);
      break;
    default:
      break;
  }
  return 0;
}
PC_R4_OVL(st19, St19_actor_cue_09_set_linked_actor_states, PLACEHOLDER)

i32 St19_actor_cue_0A_select_scripts_and_set_linked_actor_states(Ps1Address w) {
  const u32 t = cue_frame(w);
  if (t == 0) pose_clip(128);
  if (t == 1) {
    cursor1(3);
    cursor2(0);
  }
  if (t == 10) cursor1(4);
  if (t == 40) {
    cursor2(4);
    pose_clip(132);
  }
  // The same three states that cue 0B requests on its frame 0; keep the two sets in step when
  // changing either.
  if (t == 400) {
    slot_restart(1, 15);
    slot_restart(2, 7);
    slot_restart(3, 3);
  }
  advance_cursors();
  return 0;
}
PC_R4_OVL(st19, St19_actor_cue_0A_select_scripts_and_set_linked_actor_states, PLACEHOLDER)

i32 St19_actor_cue_0B_set_linked_actor_states(Ps1Address w) {
  if (cue_frame(w) == 0) {
    slot_restart(1, 15);
    slot_restart(2, 7);
    slot_restart(3, 3);
  }
  return 0;
}
PC_R4_OVL(st19, St19_actor_cue_0B_set_linked_actor_states, PLACEHOLDER)

i32 St19_actor_cue_0C_set_linked_actor_state(Ps1Address w) {
  if (cue_frame(w) == 0) slot_restart(2, 8);
  return 0;
}
PC_R4_OVL(st19, St19_actor_cue_0C_set_linked_actor_state, PLACEHOLDER)

i32 St19_actor_cue_0D_set_linked_actor_state(Ps1Address w) {
  if (cue_frame(w) == 0) slot_restart(1, 16);
  return 0;
}
PC_R4_OVL(st19, St19_actor_cue_0D_set_linked_actor_state, PLACEHOLDER)

i32 St19_actor_cue_0E_set_linked_actor_state_09(Ps1Address w) {
  if (cue_frame(w) == 0) slot_restart(2, 9);
  return 0;
}
PC_R4_OVL(st19, St19_actor_cue_0E_set_linked_actor_state_09, PLACEHOLDER)

i32 St19_actor_cue_0F_set_linked_actor_states(Ps1Address w) {
  const u32 t = cue_frame(w);
  if (t == 0) {
    slot_restart(1, 17);
    slot_restart(3, 4);
  }
  if (t == 110) slot_step(3, 2);
  return 0;
}
PC_R4_OVL(st19, St19_actor_cue_0F_set_linked_actor_states, PLACEHOLDER)

i32 St19_actor_cue_10_set_linked_actor_state(Ps1Address w) {
  if (cue_frame(w) == 0) slot_restart(2, 10);
  return 0;
}
PC_R4_OVL(st19, St19_actor_cue_10_set_linked_actor_state, PLACEHOLDER)

i32 St19_actor_cue_11_advance_three_linked_actors(Ps1Address w) {
  switch (cue_frame(w)) {
    case 0:
      slot_restart(1, 18);
      slot_restart(2, 11);
      slot_restart(3, 5);
      break;
    case 160:
      // Steps don't just count up: slot 2 is sent to step 3 here and back to 1 at frame 185, while
      // slot 1 goes from 1 to 2.
      slot_step(1, 1);
      slot_step(2, 3);
      break;
    case 185:
      slot_step(1, 2);
      slot_step(2, 1);
      break;
    case 200:
      slot_step(3, 2);
      break;
    case 230:
      slot_restart(3, 5);
      break;
    default:
      break;
  }
  return 0;
}
PC_R4_OVL(st19, St19_actor_cue_11_advance_three_linked_actors, PLACEHOLDER)

// ---- script actors ----

i32 St19_early_script_actor_frame_update(Ps1Address r) {
  // The state routine runs first, so a hold it releases or a script it selects already counts in
  // the pose and cursor work below.
  stg::call({kCuedActorStates, 1}, rb(r, kRecState), r, "script actor state table");
  stg::save_previous_pose(r);
  if (rb(r, kActorHold) != 0)
    hold_pose(r);
  else
    func_80032488(r);
  Stg_step_model_row_halfword_script_pair_rows_10_12(r, r + kActorCursor);
  return 0;
}
PC_R4_OVL(st19, St19_early_script_actor_frame_update, PLACEHOLDER)

i32 St19_init_early_script_actor(Ps1Address r) {
  if (actor_step(r) != 0) return 0;
  wb(r, 0, rb(r, 0) | 2);
  ps1_w32(r + 0x54, 0);
  wh(r, 0x58, 0);
  scale_and_colour(r);
  func_8002F9C4(r, r + kRecSubtype);
  clip(r, 2);
  entry(r, 0);
  // A non-zero slide byte switches on the per-frame z movement in the state routines that test it.
  wb(r, kActorSlide, rb(r, kActorSlide) + 1);
  release_hold(r);
  // State and step both go up by one, so the next state is entered at step 1 and any set-up
  // guarded by step 0 is passed over.
  wb(r, kRecState, rb(r, kRecState) + 1);
  wb(r, kRecStep, rb(r, kRecStep) + 1);
  return 0;
}
PC_R4_OVL(st19, St19_init_early_script_actor, PLACEHOLDER)

i32 St19_step_actor_negative_z_until_script_1_cue(Ps1Address r) {
  const u32 t = scene_frames();
  // Clearing the slide byte before the test below means frame 90 itself no longer moves the actor;
  // up to then it goes -3 in z per call.
  if (t == 90) {
    entry(r, 1);
    wb(r, kActorSlide, 0);
  }
  if (t == 155) clip(r, 3);
  if (rb(r, kActorSlide) != 0) move_actor(r, 2, -3);
  return 0;
}
PC_R4_OVL(st19, St19_step_actor_negative_z_until_script_1_cue, PLACEHOLDER)

i32 St19_step_actor_clip_04_script_cues(Ps1Address r) {
  if (actor_step(r) == 0) {
    clip(r, 4);
    entry(r, 4);
    // Puts part 19 on joint 4; the clip 5 routine sets it back to 4.
    wb(r, joint_part(4), 19);
    set_actor_at(r, 0, -100);
    set_actor_at(r, 2, 100);
    wh(r, 0x56, 1024);
    release_hold(r);
    to_step_1(r);
  }
  entry_at(r, {10}, 8);
  entry_at(r, {22}, 7);
  return 0;
}
PC_R4_OVL(st19, St19_step_actor_clip_04_script_cues, PLACEHOLDER)

i32 St19_step_actor_clip_05_script_cues(Ps1Address r) {
  if (actor_step(r) == 0) {
    clip(r, 5);
    wb(r, joint_part(4), 4);
    entry(r, 7);
    release_hold(r);
    to_step_1(r);
  }
  entry_at(r, {10}, 8);
  return 0;
}
PC_R4_OVL(st19, St19_step_actor_clip_05_script_cues, PLACEHOLDER)

i32 St19_select_actor_script_by_stage_id(Ps1Address r) {
  // Selection depends on the frame counter of the scene, not on a stage number. There is no step 0
  // block, so clip, position and hold carry over from the state before.
  entry_at(r, {5, 40}, 11);
  entry_at(r, {20}, 12);
  entry_at(r, {90}, 13);
  entry_at(r, {105}, 14);
  return 0;
}
PC_R4_OVL(st19, St19_select_actor_script_by_stage_id, PLACEHOLDER)

i32 St19_step_actor_clip_06_script_cues(Ps1Address r) {
  // No script is chosen at set-up, so the earlier one runs on until frame 10 selects 15.
  if (actor_step(r) == 0) {
    clip(r, 6);
    to_step_1(r);
    release_hold(r);
  }
  entry_at(r, {10, 30}, 15);
  return 0;
}
PC_R4_OVL(st19, St19_step_actor_clip_06_script_cues, PLACEHOLDER)

i32 St19_step_actor_script_11_cues(Ps1Address r) {
  entry_at(r, {1, 30, 50, 80}, 17);
  return 0;
}
PC_R4_OVL(st19, St19_step_actor_script_11_cues, PLACEHOLDER)

i32 St19_step_actor_clip_07_script_cues(Ps1Address r) {
  if (actor_step(r) == 0) {
    clip(r, 7);
    entry(r, 18);
    to_step_1(r);
    release_hold(r);
  }
  entry_at(r, {5}, 19);
  entry_at(r, {60}, 18);
  return 0;
}
PC_R4_OVL(st19, St19_step_actor_clip_07_script_cues, PLACEHOLDER)

i32 St19_step_actor_clip_08_script_cues(Ps1Address r) {
  if (actor_step(r) == 0) {
    clip(r, 8);
    entry(r, 20);
    release_hold(r);
    to_step_1(r);
  }
  entry_at(r, {30}, 21);
  entry_at(r, {135}, 22);
  entry_at(r, {140, 150}, 23);
  return 0;
}
PC_R4_OVL(st19, St19_step_actor_clip_08_script_cues, PLACEHOLDER)

i32 St19_place_script_actor_at_z_300(Ps1Address r) {
  // Changes only z and the hold; clip and texture script stay as the previous state left them.
  if (actor_step(r) == 0) {
    release_hold(r);
    set_actor_at(r, 2, 300);
    to_step_1(r);
  }
  return 0;
}
PC_R4_OVL(st19, St19_place_script_actor_at_z_300, PLACEHOLDER)

i32 St19_step_actor_clip_09_script_cues(Ps1Address r) {
  if (actor_step(r) == 0) {
    clip(r, 9);
    entry(r, 24);
    set_actor_at(r, 2, 100);
    release_hold(r);
    to_step_1(r);
  }
  // The full sequence is 24 at set-up, 25 at frame 10, 26 at 80, 25 again at 105 and 24 at 170.
  entry_at(r, {10, 105}, 25);
  entry_at(r, {80}, 26);
  entry_at(r, {170}, 24);
  return 0;
}
PC_R4_OVL(st19, St19_step_actor_clip_09_script_cues, PLACEHOLDER)

i32 St19_step_actor_clip_0A_script_cues(Ps1Address r) {
  // Set-up hangs on the frame rather than the step byte, so the previous clip plays on for the
  // first ten frames.
  if (scene_frames() == 10) {
    clip(r, 10);
    entry(r, 25);
  }
  entry_at(r, {105}, 24);
  return 0;
}
PC_R4_OVL(st19, St19_step_actor_clip_0A_script_cues, PLACEHOLDER)

i32 St19_select_late_actor_script_cues(Ps1Address r) {
  if (scene_frames() == 155) {
    clip(r, 11);
    // Joint 7 keeps part 20 until the clip 1 routine sets it back to 7.
    wb(r, joint_part(7), 20);
    entry(r, 27);
    release_hold(r);
  }
  entry_at(r, {170}, 28);
  entry_at(r, {200}, 29);
  return 0;
}
PC_R4_OVL(st19, St19_select_late_actor_script_cues, PLACEHOLDER)

i32 St19_step_actor_clip_01_slide_z(Ps1Address r) {
  if (actor_step(r) == 0) {
    wh(r, 0x14, 60);
    wh(r, 0x16, 0);
    set_actor_at(r, 2, 150);
    wh(r, 0x56, 0);
    clip(r, 1);
    wb(r, joint_part(7), 7);
    entry(r, 31);
    release_hold(r);
    to_step_1(r);
    wb(r, kActorSlide, rb(r, kActorSlide) + 1);
  }
  // The slide byte was raised in the set-up above, so the first call already moves: z goes from
  // 150 to 142, then 8 less per call. Nothing in this state stops it.
  if (rb(r, kActorSlide) != 0) move_actor(r, 2, -8);
  return 0;
}
PC_R4_OVL(st19, St19_step_actor_clip_01_slide_z, PLACEHOLDER)

}  // namespace st19
