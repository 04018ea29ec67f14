// Stage overlay 0x1B: the airship's scenes: the talk scene that moves the
// player to area 7 and goes on there, the departures to uptown and to the
// ending (which records the clear), the post-main-gate scene with its
// stream and cue script, and the cue handlers that move the actors of
// scenes 72 and 73.
#include "game/stages/st1b/skeldane.h"

namespace st1b {
namespace {

SceneWork& work(Ps1Address w) { return ps1_rec<SceneWork>(w); }
// Scene state lives in the work record: the step at +4, the sub-step at +5 and a countdown word at
// +0x0C. Steps are stored as bytes, so values wrap at 256.
u8 step(Ps1Address w) { return ps1_r8(w + 4); }
void set_step(Ps1Address w, i32 s) { ps1_w8(w + 4, c_u8(s)); }
u8 sub_step(Ps1Address w) { return ps1_r8(w + 5); }
void set_sub_step(Ps1Address w, i32 s) { ps1_w8(w + 5, c_u8(s)); }
void next_sub_step(Ps1Address w) { set_sub_step(w, sub_step(w) + 1); }
i32 counter(Ps1Address w) { return ps1_load<i32>(w + 0x0C); }
void set_counter(Ps1Address w, i32 v) { ps1_store<i32>(w + 0x0C, v); }
// Byte 0 of the work record is cleared to end the scene. The step and the counter keep their last
// values.
void end_scene(Ps1Address w) { ps1_w8(w, 0); }
// A first byte of 0xFF in the record under the cursor marks the end of the cue script.
bool cue_ended(Ps1Address w) { return ps1_r8(work(w).cursor) == 0xFF; }
void stop_stream() { Cd_enqueue_2(0, 1, 0); }
void camera_follow() {
  ps1_w8(kCameraModeByte, 1);
  Camera_reset_to_player();
}

SceneCameraMotion& camera() { return ps1_rec<SceneCameraMotion>(kSceneCameraMotionAddr); }
// Whole units go into the high half of a 16.16 fixed-point word: -18 becomes 0xFFEE0000. This lets
// the dialogue's pan move by fractions of a unit.
void camera_target(i32 x, i32 y, i32 z) {
  camera().base[0] = c_sll(x, 16);
  camera().base[1] = c_sll(y, 16);
  camera().base[2] = c_sll(z, 16);
}

// A scene's cue script, camera script and six spawn records, from the camera's current view.
void start_scripts(const SceneScripts& s) {
  // The motion is reset first, so the camera script does not start from what an earlier scene left
  // in it.
  Camera_init_scene_motion(0, 0, 0);
  Scene_start_script(s.cues, s.camera);
  // Spawn records are 20 bytes each, so the sixth lies at offset 100. The slot numbers in the cue
  // handlers refer to the actors spawned for the scene.
  for (u32 i = 0; i < kSceneSpawnCount; ++i) Scene_spawn_record(s.spawns + 20 * i);
}
// The running part of a cue-scripted scene: its cue handler, then both scripts.
void run_scripts(Ps1Address w) {
  // The cue handler goes first, so it sees the record's frame count before this frame's script
  // step. The handlers match exact counts, and moving this call would shift their timing.
  stg::Stg_run_row_handler(w);
  Camera_step_scene_script();
  Scene_step_script_record();
}

// ---- the cue handlers' writes to scene slot records ----
// A slot word of 0 (its spawn found the pool full) names no record: every
// write through it is skipped.
template <typename F>
void with_slot(u32 n, F&& f) {
  if (const Ps1Address r = scene_slot(n)) f(r);
}
// The store is 16 bits wide, so for these small values it also clears the byte after the state.
void state(u32 n, i32 s) {
  with_slot(n, [s](Ps1Address r) { ps1_w16(r + kRecState, c_u16(s)); });
}
void next_step(u32 n) {
  with_slot(n, [](Ps1Address r) { wb(r, kRecStep, rb(r, kRecStep) + 1); });
}
void slot_byte(u32 n, u32 off, i32 v) {
  with_slot(n, [off, v](Ps1Address r) { wb(r, off, v); });
}
void talk(u32 n, bool on) { slot_byte(n, kTalkSwitch, on ? 1 : 0); }
void hold(u32 n, bool on) { slot_byte(n, kHold, on ? 1 : 0); }
void face(u32 n, i32 set) { slot_byte(n, kFaceSet, set); }
// Only x and z are written, as 16.16 words. The height at +0x20 keeps its value, so a handler that
// needs it changed must write it itself.
void place(u32 n, i32 x, i32 z) {
  with_slot(n, [x, z](Ps1Address r) {
    ps1_store<i32>(r + 0x1C, c_sll(x, 16));
    ps1_store<i32>(r + 0x24, c_sll(z, 16));
  });
}
// Angles use 4096 units for a full turn, so 2048 is half a turn and 800 is about 70 degrees.
void yaw(u32 n, i32 y) {
  with_slot(n, [y](Ps1Address r) { ps1_w16(r + kRecYaw, c_u16(y)); });
}
u32 frame(Ps1Address w) { return work(w).frames_in_record; }

}  // namespace

// ---- the talk scene (its steps dispatched by Stg_dispatch_f04) ----
i32 Skeldane_begin_scene_dialogue(Ps1Address w) {
  // Until the player can be held nothing is written and the step stays put, so the whole set-up is
  // tried again on the next call.
  if (!hold_player()) return 0;
  player_scene_mode();
  ps1_w16(kPlayerRecordAddr + kPoseAngles, 0);
  ps1_w16(kPlayerRecordAddr + kPoseYaw, 2860);
  ps1_w16(kPlayerRecordAddr + kPoseAngles + 4, 0);
  // The pose is taken from the player's present position, so he turns to the new yaw without being
  // moved. The pose is filled in before the flag below asks for it to be used.
  pose_position(h16(kPlayerPosAddr), h16(kPlayerPosAddr + 2), h16(kPlayerPosAddr + 4));
  player().control_flags |= kControlTakePose;
  Camera_init_scene_motion(0, 0, 0);
  camera_target(-18, -151, -52);
  // 4096 is a full turn, not 0, so that the pan can count down from it to 2860 without crossing
  // zero.
  camera().angles[0] = c_sll(4096, 16);
  camera().angles[1] = 0;
  camera().angles[2] = 0;
  set_step(w, step(w) + 1);
  // The next step's routine switches on the sub-step and needs to begin at 0.
  set_sub_step(w, 0);
  ps1_w16(w + 6, 0);
  return 0;
}

i32 Skeldane_step_scene_dialogue(Ps1Address w) {
  auto& r = stage_change_request();
  switch (sub_step(w)) {
    case 0:
      if (fade_running()) break;
      func_80053A08(0, 10);
      next_sub_step(w);
      break;
    case 1:
      if (window0_open()) break;
      player().control_flags |= kControlTakePose;
      player_scene_mode();
      pose_clip(48);
      ps1_w16(kPlayerRecordAddr + 0x168, 0x0C0C);
      // The frame count of the work record serves as the pan's countdown here, as no cue script is
      // started for this scene.
      work(w).frames_in_record = 8;
      next_sub_step(w);
      break;
    case 2: {
      // The camera pans for eight frames, then settles on the second view.
      auto& c = camera();
      // Eight of these steps land exactly on the second view. In x, 0x18C000 is 24.75 units, and
      // -18 - 8 * 24.75 = -216. Likewise y gains 41 to reach -110, z loses 67 to reach -119, and
      // the angle loses 8 * 154.5 = 1236 to reach 2860. Changing the frame count or one end means
      // recomputing the steps.
      c.base[0] = c_sub(c.base[0], 0x18C000);
      c.base[1] = c_add(c.base[1], 0x52000);
      c.base[2] = c_sub(c.base[2], 0x86000);
      c.angles[0] = c_sub(c.angles[0], 0x9A8000);
      work(w).frames_in_record = c_sub(static_cast<i32>(work(w).frames_in_record), 1);
      if (work(w).frames_in_record != 0) break;
      camera_target(-216, -110, -119);
      c.angles[0] = c_sll(2860, 16);
      func_80053A08(0, 11);
      next_sub_step(w);
      break;
    }
    case 3:
      if (window0_open()) break;
      // The request names this same stage, 0x1B, with 7 as the area. The scene stays alive across
      // the move and follows its progress through the request's mode.
      request_stage(1, 0x1B, 7, 193, -1, -257, 1, 9);
      next_sub_step(w);
      break;
    case 4:
      // Waits for the mode to reach kRequestChange and replaces it with 3. The next sub-step then
      // waits for kRequestNone before the talk goes on.
      if (r.mode != kRequestChange) break;
      r.mode = 3;
      camera_follow();
      next_sub_step(w);
      break;
    case 5:
      if (r.mode != kRequestNone) break;
      func_80053A08(0, 45);
      // Undoes the clip and the halfword at 0x168 that sub-step 1 set on the player.
      pose_clip(0);
      ps1_w16(kPlayerRecordAddr + 0x168, 0);
      next_sub_step(w);
      break;
    case 6:
      if (!window0_open()) set_sub_step(w, 7);
      break;
    case 7:
      set_step(w, step(w) + 1);
      set_sub_step(w, 0);
      break;
    default:
      break;
  }
  return 0;
}

i32 Skeldane_end_scene_dialogue(Ps1Address w) {
  // Gives back the hold taken in Skeldane_begin_scene_dialogue. Without it the player would stay
  // held after the scene is gone.
  release_player();
  stop_stream();
  end_scene(w);
  return 0;
}

// ---- departures ----
i32 Skeldane_finish_uptown_departure(Ps1Address w) {
  switch (step(w)) {
    case 0:
      Fade_start_task(10);
      set_step(w, 1);
      break;
    case 1:
      // Flag 557 is raised only after the fade has run out. Skeldane_check_uptown_return_scene
      // reads it to choose between scene 84 and the return record.
      if (fade_running()) break;
      set_flag(557);
      set_step(w, 2);
      break;
    case 2:
      request_stage(kRequestChange, 8, 1, -256, -1, 128, 2, 0xFF);
      end_scene(w);
      break;
    default:
      break;
  }
  return 0;
}

// The clear is recorded as the cue script starts, before the request.
i32 Skeldane_begin_ending_departure(Ps1Address) {
  // The old actors go before start_scripts spawns its six, so that the cue handlers' slots belong
  // to the new scene.
  Scene_release_spawned_actors();
  start_scripts(kEndingDeparture);
  auto& g = game_block();
  // The count stops at 0xFFFF, which reads as -1 when signed: 0xFFFE still goes up by one, 0xFFFF
  // stays and does not wrap to 0.
  if (static_cast<i16>(g.unk_18) != -1) g.unk_18 = c_u16(g.unk_18 + 1);
  g.unk_14 = g.play_time;
  // A play time up to and including the limit sets the mark, and mode 2 sets it at any time. It is
  // not cleared here when neither holds.
  if (g.play_time <= kClearFastFrames || g.mode == 2) g.unk_1A = 1;
  return 0;
}

i32 Skeldane_step_ending_departure(Ps1Address w) {
  // Steps 0 to 3 return directly, since no script has been started for them to run. Steps 4 to 6
  // break out of the switch and reach run_scripts.
  switch (step(w)) {
    case 0:
      Fade_start_task(10);
      set_step(w, 1);
      return 0;
    case 1:
      if (!hold_player()) return 0;
      // Clears bits 0 and 1 of the player's flags for the length of the scene. Step 6 sets bit 0
      // again.
      player().flags = static_cast<u8>(player().flags & ~3);
      func_8002EE90(kPoolsAllButPlayers, 0x80);
      Cd_enqueue_4_id(kStreamEnding);
      set_step(w, 2);
      return 0;
    case 2:
      // Waits for the drive to start reading the queued stream, so the countdown runs from the
      // stream's start and not from the request.
      if (Cd_is_reading() == 0) return 0;
      set_counter(w, 20);
      set_step(w, 3);
      return 0;
    case 3:
      // The counter is lowered before it is tested, so a start of 20 gives 20 calls, with the fade
      // starting in the last. A start of 0 would not end at once but count below zero.
      set_counter(w, c_sub(counter(w), 1));
      if (counter(w) != 0) return 0;
      Fade_start_task(2);
      set_step(w, 4);
      return 0;
    case 4:
      // Called straight from here, and the step moves on at once, because a second call would
      // count the clear twice.
      Skeldane_begin_ending_departure(w);
      set_step(w, 5);
      [[fallthrough]];
    case 5:
      // The opening fade must be over as well as the cue script, so the closing fade does not
      // start on top of it.
      if (fade_running() || !cue_ended(w)) break;
      Fade_start_task(11);
      set_step(w, 6);
      [[fallthrough]];
    case 6:
      if (fade_running()) break;
      request_stage(kRequestChange, 0x1E, 0, 0, 0, 0, 0xFF, 0xFF);
      end_scene(w);
      stop_stream();
      player().flags |= 1;
      release_player();
      break;
    default:
      return 0;
  }
  // Keeps actors and camera moving while the closing fade runs.
  run_scripts(w);
  return 0;
}

// Skippable once its cue script runs (step 4) and no fade runs; the skip
// ends it as the script's end does, with the player's life refilled.
i32 Skeldane_step_post_maingate_scene(Ps1Address w) {
  switch (step(w)) {
    case 0:
      // Hiding and placing the player wait until he is held. A failed hold leaves the step at 0
      // and is tried again.
      if (!hold_player()) return 0;
      hide_player();
      player_scene_mode();
      ps1_w16(kPlayerRecordAddr + kPoseYaw, 2048);
      pose_position(-3648, -1, -135);
      Cd_enqueue_4_id(kStreamPostMainGate);
      set_step(w, 1);
      return 0;
    case 1:
      set_counter(w, 50);
      set_step(w, 2);
      return 0;
    case 2:
      // From 50 this takes 50 calls, which delays the fade and the scripts after the stream has
      // been queued.
      set_counter(w, c_sub(counter(w), 1));
      if (counter(w) != 0) return 0;
      Fade_start_task(2);
      set_step(w, 3);
      return 0;
    case 3:
      start_scripts(kPostMainGate);
      set_step(w, 4);
      [[fallthrough]];
    case 4:
      // While the opening fade runs, neither the script's end nor a skip request is acted on.
      // After it, either one leads into the same closing fade.
      if (fade_running() || (!cue_ended(w) && Scene_check_skip_request() == 0)) break;
      Fade_start_task(10);
      set_step(w, 5);
      [[fallthrough]];
    case 5:
      if (fade_running()) break;
      stop_stream();
      camera_follow();
      show_player();
      release_player();
      // Both the normal end and a skip pass through here, so the refill does not depend on how the
      // scene ended.
      player().life = player().max_life;
      Hud_life_gauge_release_hold();
      func_8002EE90(kPoolsAllButPlayers, 0x80);
      // The work record lives one more call: the scripts run a last time below, and step 6 then
      // ends the scene without running them.
      set_step(w, 6);
      break;
    case 6:
      end_scene(w);
      return 0;
    default:
      return 0;
  }
  run_scripts(w);
  return 0;
}

// ---- scene 72's cue handlers ----
i32 Skeldane_cue_01_step_scene_48_actor_2(Ps1Address w) {
  // The 48 in these handlers' names is hexadecimal, 0x48 = 72. A handler runs every frame of its
  // cue and acts on exact frame counts, so a cue shorter than a listed frame never reaches that
  // action.
  switch (frame(w)) {
    case 0:
      state(2, 5);
      with_slot(5, [](Ps1Address r) { wb(r, 0, rb(r, 0) & ~2); });
      break;
    case 200:
      next_step(2);
      break;
    case 351:
      state(2, 0);
      // The height is cleared here because place() does not touch it, and the next cue only sets x
      // and z.
      with_slot(2, [](Ps1Address r) { ps1_store<i32>(r + 0x20, 0); });
      break;
    default:
      break;
  }
  return 0;
}

i32 Skeldane_cue_02_place_scene_48_actor_2(Ps1Address w) {
  if (frame(w) != 0) return 0;
  place(2, -4030, -200);
  state(2, 1);
  return 0;
}

i32 Skeldane_cue_03_update_scene_48_pair(Ps1Address w) {
  // Slot 3 talks from frame 25 to 130 and again from 140 to 315. Each start needs its matching
  // stop, as the switch stays on until it is written again.
  switch (frame(w)) {
    case 0:
      place(2, -3950, -750);
      state(2, 2);
      break;
    case 25:
    case 140:
      talk(3, true);
      break;
    case 100:
      hold(3, false);
      break;
    case 130:
    case 315:
      talk(3, false);
      break;
    default:
      break;
  }
  return 0;
}

i32 Skeldane_cue_04_place_scene_48_actor_4(Ps1Address w) {
  // Later frames of the cue leave the slot alone, so the actor's own state routine can move it
  // from this start without being pulled back.
  if (frame(w) != 0) return 0;
  yaw(4, 2700);
  place(4, -4200, -850);
  state(4, 0);
  return 0;
}

i32 Skeldane_cue_05_set_scene_48_pair_mode(Ps1Address w) {
  if (frame(w) != 120) return 0;
  state(4, 1);
  state(3, 1);
  return 0;
}

i32 Skeldane_cue_06_place_scene_48_pair(Ps1Address w) {
  if (frame(w) != 0) return 0;
  state(1, 0);
  place(1, -3950, -750);
  yaw(1, 800);
  place(2, -4000, -700);
  state(2, 2);
  yaw(2, 600);
  return 0;
}

i32 Skeldane_cue_07_update_scene_48_actor(Ps1Address w) {
  // The hold from frame 34 to 60 lies inside the talk from 15 to 159, so the two switches overlap
  // and are released separately.
  switch (frame(w)) {
    case 0:
      state(3, 2);
      break;
    case 15:
      talk(3, true);
      break;
    case 34:
      hold(3, true);
      break;
    case 60:
      hold(3, false);
      break;
    case 159:
      talk(3, false);
      break;
    default:
      break;
  }
  return 0;
}

i32 Skeldane_cue_0A_step_scene_48_actor_4(Ps1Address w) {
  // The hold set at 25 is released at 55, well before the change to state 4 at frame 200.
  switch (frame(w)) {
    case 0:
      state(4, 2);
      break;
    case 25:
      hold(4, true);
      break;
    case 55:
      hold(4, false);
      break;
    case 200:
      state(4, 4);
      break;
    default:
      break;
  }
  return 0;
}

i32 Skeldane_cue_0B_step_scene_48_actor_3(Ps1Address w) {
  if (frame(w) == 0) {
    state(3, 3);
    slot_byte(3, kFaceCell, 12);
    talk(3, true);
    face(3, 1);
  } else if (frame(w) == 85) {
    talk(3, false);
  }
  return 0;
}

i32 Skeldane_cue_0D_set_scene_48_pair_modes(Ps1Address w) {
  if (frame(w) != 0) return 0;
  state(1, 1);
  state(2, 3);
  return 0;
}

i32 Skeldane_cue_0E_place_scene_48_actors(Ps1Address w) {
  // Both actors are placed on frame 0, while slot 2 changes state only at frame 5, after its new
  // position is in.
  switch (frame(w)) {
    case 0:
      state(1, 2);
      yaw(1, 1300);
      place(1, -3950, -800);
      place(2, -3900, -700);
      yaw(2, 600);
      hold(4, true);
      state(4, 3);
      break;
    case 5:
      state(2, 4);
      break;
    case 60:
      hold(4, false);
      break;
    case 65:
      state(3, 4);
      break;
    default:
      break;
  }
  return 0;
}

// ---- scene 73's cue handlers ----
i32 Skeldane_cue_01_step_scene_49_actor_3(Ps1Address w) {
  // The cases are not in time order. Slot 3 talks from 10 to 90 and from 105 to 163, and its hold
  // lasts from 0 to 100, ending between the two.
  switch (frame(w)) {
    case 0:
      state(3, 6);
      hold(3, true);
      break;
    case 10:
      talk(3, true);
      break;
    case 105:
      talk(3, true);
      face(3, 1);
      break;
    case 90:
    case 163:
      talk(3, false);
      break;
    case 100:
      hold(3, false);
      break;
    default:
      break;
  }
  return 0;
}

i32 Skeldane_cue_02_step_scene_49_actor_group(Ps1Address w) {
  switch (frame(w)) {
    case 0:
      state(1, 3);
      state(2, 6);
      hold(2, true);
      state(4, 5);
      hold(4, true);
      break;
    case 32:
      hold(2, false);
      break;
    case 52:
      hold(4, false);
      break;
    case 110:
      state(5, 1);
      break;
    case 175:
      // Does nothing if a fade is already running, so that one is not restarted.
      if (!fade_running()) Fade_start_task(10);
      break;
    default:
      break;
  }
  return 0;
}

i32 Skeldane_cue_03_switch_scene_49_actor_group(Ps1Address w) {
  if (frame(w) == 0) {
    Fade_start_task(2);
    // Slots 1, 2, 4 and 5 leave the scene here. The two cues after this one write only to slots 3
    // and 0, and a new write to a removed slot would reach a record that may no longer be that
    // actor's.
    with_slot(1, Pool_defer_class40_free);
    with_slot(2, Pool_defer_class40_free);
    with_slot(4, func_80031824);
    with_slot(5, func_80031824);
    yaw(3, 1630);
    state(3, 7);
    state(0, 1);
  } else if (frame(w) == 75) {
    // Slot 0 was put in state 1 at frame 0. It moves on one step here and one more at the start of
    // cue 05.
    next_step(0);
  }
  return 0;
}

i32 Skeldane_cue_04_set_scene_49_actor_bytes(Ps1Address w) {
  // Slot 3 talks from frame 5 to 50, with its face set back to 0 from the 1 that cue 01 gave it.
  if (frame(w) == 5) {
    talk(3, true);
    face(3, 0);
  } else if (frame(w) == 50) {
    talk(3, false);
  }
  return 0;
}

i32 Skeldane_cue_05_advance_scene_49_actor_0(Ps1Address w) {
  // The frame test matters: without it the step byte would go up on every frame of the cue.
  if (frame(w) == 0) next_step(0);
  return 0;
}

}  // namespace st1b

PC_R4_OVL(st1b, Skeldane_begin_scene_dialogue, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_step_scene_dialogue, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_end_scene_dialogue, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_finish_uptown_departure, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_begin_ending_departure, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_step_ending_departure, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_step_post_maingate_scene, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_cue_01_step_scene_48_actor_2, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_cue_02_place_scene_48_actor_2, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_cue_03_update_scene_48_pair, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_cue_04_place_scene_48_actor_4, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_cue_05_set_scene_48_pair_mode, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_cue_06_place_scene_48_pair, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_cue_07_update_scene_48_actor, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_cue_0A_step_scene_48_actor_4, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_cue_0B_step_scene_48_actor_3, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_cue_0D_set_scene_48_pair_modes, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_cue_0E_place_scene_48_actors, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_cue_01_step_scene_49_actor_3, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_cue_02_step_scene_49_actor_group, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_cue_03_switch_scene_49_actor_group, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_cue_04_set_scene_49_actor_bytes, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_cue_05_advance_scene_49_actor_0, PLACEHOLDER)
