// Stage overlay 0x17: the air battle's opening scene on XA stream 0x20010002:
// its set-up (pools out of play, the player held and hidden, the stream
// started), its closing (the player back on the carrier's deck in area 3)
// and the cue handlers that switch the backdrop layers, free and spawn the
// scene records, move between the stage's areas and shake the camera.
#include "game/stages/st17/scenes.h"

namespace st17 {
namespace {

void spawn(Ps1Address record) { Scene_spawn_record(record); }
// Both layers on with a preset each, or off.
void layers_on(bool on) {
  // Only the on switch is set here; callers that pass true go on to load a preset, a preset row or
  // a title entry into the layers.
  layer_on(0, on);
  layer_on(1, on);
}
// Handlers are entered again as the row's frame count rises, so one-shot cues act on frame 0
// alone; without the test they would free and spawn records on later frames too.
bool first_frame(Ps1Address w) { return cue_frame(w) == 0; }

}  // namespace

// One scene step runs per call, and a step that has to wait breaks out and is tried again on the
// next call. The skip check and the scene scripts run after the switch in either case.
i32 St17_start_cd_scene(Ps1Address w) {
  switch (scene_step(w)) {
    case 0:
      func_8002EE90(94, 128);
      Camera_init_scene_motion(0, 0, 0);
      set_scene_flags(w, kRowsHeld);
      // Cue 06 adds to this word and shakes the camera while it is nonzero, so it has to start at
      // zero.
      ps1_w32(w + kSceneDelay, 0);
      Scene_start_script(kOpeningCuesFirst, kOpeningCameraFirst);
      spawn(kOpeningSpawnA);
      spawn(kOpeningSpawnB);
      layers_on(true);
      layer_preset(0, 0);
      layer_preset(1, 1);
      layer_speed(1, 0);
      next_scene_step(w);
      break;
    case 1:
      // The player record is posed only after this call returns nonzero; until then the step
      // repeats and writes nothing.
      if (func_80042238(kPlayerRecordAddr) == 0) break;
      wh(kPlayerRecordAddr, kPoseAngles + 2, 0);
      player_drawn(false);
      wb(kPlayerRecordAddr, kPlayerControl, rb(kPlayerRecordAddr, kPlayerControl) | 0x10);
      wh(kPlayerRecordAddr, kPlayerModeWord, kModeScenePose);
      player_clip(48);
      wb(kPlayerRecordAddr, kPlayerCarried, 0);
      wb(kPlayerRecordAddr, kPlayerCollision, 0);
      player_pose(0, 0, 0);
      next_scene_step(w);
      break;
    case 2:
      // The stream request waits for the fade to end, and the next step waits in turn for the read
      // to begin.
      if (fade_running()) break;
      Cd_enqueue_4_id(kOpeningStream);
      next_scene_step(w);
      break;
    case 3:
      // The opening cues are counted in frames, so their counters are reset and the script started
      // once reading is reported, not when the request was queued.
      if (Cd_is_reading() == 0) break;
      Scene_reset_script_counters();
      Scene_start_script(kOpeningCues, kOpeningCamera);
      // Masking with kSkipAsked drops the kRowsHeld flag set in step 0 but keeps a skip that was
      // asked for during the set-up.
      set_scene_flags(w, scene_flags(w) & kSkipAsked);
      // The phase moves on and the step returns to 0 in the same call, so the next phase begins at
      // its own first step.
      wb(w, kScenePhase, rb(w, kScenePhase) + 1);
      layer_speed(0, 140);
      layer_speed(1, -60);
      wh(w, kSceneStep, 0);
      break;
    default:
      break;
  }
  mark_skip(w);
  step_scene_scripts();
  return 0;
}

i32 St17_start_playable_scene(Ps1Address w) {
  switch (scene_step(w)) {
    case 0:
      // Nothing of the backdrop or the player is changed until the fade has ended.
      if (fade_running()) break;
      layers_on(false);
      func_8002EE90(94, 128);
      player_back_on_deck();
      Cd_enqueue_2(0, 1, 0);
      Fog_first_setup();
      ps1_w8(kCameraModeByte, 1);
      Camera_reset_to_player();
      next_scene_step(w);
      break;
    case 1:
      func_80042314(kPlayerRecordAddr);
      wb(kPlayerRecordAddr, kPlayerControl, rb(kPlayerRecordAddr, kPlayerControl) | 0x40);
      wb(kPlayerRecordAddr, 0, rb(kPlayerRecordAddr, 0) & ~3);
      wb(kPlayerRecordAddr, kPlayerCarried, 0);
      next_scene_step(w);
      break;
    case 2:
      // The step number is not advanced here; the area request and the clearing of the record's
      // first byte end the sequence.
      request_area_at(3, -1473, 2048);
      wb(w, 0, 0);
      break;
    default:
      break;
  }
  // Unlike the set-up, the scripts are stepped here only while some scene flag is set.
  if (scene_flags(w) != 0) step_scene_scripts();
  return 0;
}

// ---- the cue handlers (frames counted in the cue row) ----

i32 St17_cue_00_set_link_f0C_modes_on_ticks(Ps1Address w) {
  // Frames are matched exactly, so each write is made once. Slot 1's byte 0x0C goes to 1 at frame
  // 390 and to 2 at 530, with slot 0's going to 1 between them at 480.
  switch (cue_frame(w)) {
    case 390:
      slot_byte(1, 0x0C, 1);
      layer_slot(0, 2);
      break;
    case 480: slot_byte(0, 0x0C, 1); break;
    case 530: slot_byte(1, 0x0C, 2); break;
    default: break;
  }
  return 0;
}

i32 St17_cue_01_place_player_and_select_scripts(Ps1Address w) {
  const u32 t = cue_frame(w);
  // The area entry is requested on frame 0, one frame before the layers, records and player are
  // rearranged.
  if (t == 0) St17_request_entry(1);
  if (t == 1) {
    layer_on(1, false);
    layer_on(0, true);
    layer_preset(0, 5);
    layer_slot(0, 6);
    free20(0);
    free40(1);
    player_drawn(true);
    player_pose(-420, 20, -300);
    player_angles(0, 1024, 0);
    wh(kPlayerRecordAddr, 0x444, 0);
    player_clip(128);
  }
  // The pairs run 0, 1, 1, 2, 0 at frames 1, 15, 30, 50 and 70; the second choice of pair 1
  // selects it afresh.
  if (t == 1 || t == 70) Stg_select_script_pair(0);
  if (t == 15 || t == 30) Stg_select_script_pair(1);
  if (t == 50) Stg_select_script_pair(2);
  // This runs on every frame of the cue, while the selections above happen only on the listed
  // ones.
  Stg_script_pair_advance_player(kPlayerRecordAddr);
  return 0;
}

i32 St17_cue_02_00_request_entry_2(Ps1Address w) {
  if (!first_frame(w)) return 0;
  player_drawn(false);
  layer_on(0, false);
  spawn(kOpeningSpawnC);
  St17_request_entry(2);
  return 0;
}

i32 St17_cue_02_01_reset_linked_actor(Ps1Address w) {
  // The guard matters most for the byte that is stepped up below: repeated calls would raise it
  // once per frame.
  if (!first_frame(w)) return 0;
  slot_byte_up(1, 0x0D);
  slot_state(1, 2);
  return 0;
}

i32 St17_cue_03_copy_title_release_link_request_entry_3(Ps1Address w) {
  if (!first_frame(w)) return 0;
  layer_on(1, true);
  // The second argument matches the layer just switched on: 1 here, 0 in cue 06.
  St17_copy_title_record_entry(1, 1);
  layer_slot(1, 6);
  free40(0);
  spawn(kOpeningSpawnH);
  St17_request_entry(3);
  return 0;
}

i32 St17_cue_04_request_entry_2(Ps1Address w) {
  if (!first_frame(w)) return 0;
  // Slot 1 is hidden, not freed, because cue 05_00 shows it again.
  slot_shown(1, false);
  spawn(kOpeningSpawnC);
  St17_request_entry(2);
  return 0;
}

i32 St17_cue_05_00_release_link_and_request_entry_3(Ps1Address w) {
  if (!first_frame(w)) return 0;
  free40(0);
  slot_shown(1, true);
  St17_request_entry(3);
  return 0;
}

i32 St17_cue_05_01_copy_title_and_release_link(Ps1Address w) {
  if (!first_frame(w)) return 0;
  // Layer 1 is switched on and filled before layer 0 goes off, so the backdrop passes from one
  // layer to the other within the frame.
  layer_on(1, true);
  St17_copy_title_record_entry(2, 1);
  layer_on(0, false);
  free20(1);
  spawn(kOpeningSpawnA);
  return 0;
}

// The camera shakes from frame 30 to frame 80 of the row: the scene's delay
// word counts as the shake's switch.
i32 St17_cue_06_request_entry_1_with_jitter(Ps1Address w) {
  const u32 t = cue_frame(w);
  if (t == 0) {
    layer_on(1, false);
    layer_on(0, true);
    St17_copy_title_record_entry(3, 0);
    layer_slot(0, 6);
    free20(0);
    spawn(kOpeningSpawnI);
    spawn(kOpeningSpawnJ);
    St17_request_entry(1);
  }
  // Step 0 of the set-up left this word at zero, so adding 1 turns the shake on.
  if (t == 30) ps1_w32(w + kSceneDelay, ps1_r32(w + kSceneDelay) + 1);
  // Both words are cleared before the test below, which then fails on this same frame and leaves
  // the camera offset at zero.
  if (t == 80) {
    ps1_w32(w + kSceneDelay, 0);
    ps1_w32(kSceneCameraJitter, 0);
  }
  if (ps1_r32(w + kSceneDelay) != 0) {
    // The low two bits of the frame counter pick one of four halfwords: a counter of 7 gives index
    // 3, byte offset 6. The value then goes into the upper half of the jitter word.
    const i32 e = rh(kOpeningJitter, 2 * (frame_counter() & 3));
    ps1_w32(kSceneCameraJitter, static_cast<u32>(c_sll(e, 16)));
  }
  return 0;
}

i32 St17_cue_07_copy_titles_release_links_request_entry_3(Ps1Address w) {
  if (!first_frame(w)) return 0;
  layers_on(true);
  layer_from_row(0, kPresetRowA28);
  St17_copy_title_record_entry(6, 1);
  layer_slot(1, 2);
  free40(0);
  free20(1);
  spawn(kOpeningSpawnA);
  St17_request_entry(3);
  return 0;
}

i32 St17_cue_08_release_link_spawn_and_request_entry_2(Ps1Address w) {
  if (!first_frame(w)) return 0;
  layers_on(false);
  free20(0);
  spawn(kOpeningSpawnC);
  St17_request_entry(2);
  return 0;
}

i32 St17_cue_09_copy_titles_release_link_request_entry_3(Ps1Address w) {
  if (!first_frame(w)) return 0;
  layers_on(true);
  layer_from_row(0, kPresetRowA30);
  St17_copy_title_record_entry(7, 1);
  layer_slot(1, 2);
  free40(0);
  spawn(kOpeningSpawnB);
  St17_request_entry(3);
  return 0;
}

i32 St17_cue_0A_00_copy_titles_and_spawn_record(Ps1Address w) {
  const u32 t = cue_frame(w);
  if (t == 0) {
    layers_on(true);
    layer_from_row(0, kPresetRowA08);
    layer_slot(0, 2);
    layer_from_row(1, kPresetRowA10);
    layer_slot(1, 6);
    free40(1);
    spawn(kOpeningSpawnA);
  }
  // Layer 0 keeps slot value 2 from frame 0 until this frame, then takes 6, the value layer 1 had
  // from the start.
  if (t == 124) layer_slot(0, 6);
  return 0;
}

i32 St17_cue_0A_01_clear_titles_set_link_mode_5(Ps1Address w) {
  if (!first_frame(w)) return 0;
  layers_on(false);
  slot_state(0, 5);
  return 0;
}

i32 St17_cue_0A_02_start_linked_actor(Ps1Address w) {
  const u32 t = cue_frame(w);
  if (t == 0) {
    layers_on(true);
    layer_from_row(0, kPresetRowA20);
    layer_slot(0, 2);
    layer_from_row(1, kPresetRowA18);
    layer_slot(1, 6);
    spawn(kOpeningSpawnB);
    slot_state(0, 6);
  }
  // The same late change as in cue 0A_00, two frames earlier in the row.
  if (t == 122) layer_slot(0, 6);
  return 0;
}

i32 St17_cue_0A_03_set_link_state_4_and_release(Ps1Address w) {
  if (!first_frame(w)) return 0;
  layers_on(false);
  slot_state(1, 4);
  free20(0);
  return 0;
}

i32 St17_cue_0B_00_spawn_five_and_request_entry_2(Ps1Address w) {
  if (!first_frame(w)) return 0;
  free40(1);
  // The five records are spawned in this order after the free40 call above and before the entry is
  // requested.
  for (const Ps1Address r : {kOpeningSpawnC, kOpeningSpawnD, kOpeningSpawnE, kOpeningSpawnF, kOpeningSpawnG}) spawn(r);
  St17_request_entry(2);
  return 0;
}

i32 St17_cue_0B_01_release_links_and_step_linked_actor(Ps1Address w) {
  if (!first_frame(w)) return 0;
  // Indices 1 to 4 are freed and index 0 is left alone.
  for (u32 n = 1; n <= 4; ++n) free20(n);
  slot_byte_up(0, 0x0D);
  slot_state(0, 6);
  return 0;
}

}  // namespace st17

// Each row ties one routine to its overlay address, so a renamed routine needs its row changed
// with it.
PC_R4_OVL(st17, St17_start_cd_scene, 0x80116B04)
PC_R4_OVL(st17, St17_start_playable_scene, 0x80116E28)
PC_R4_OVL(st17, St17_cue_00_set_link_f0C_modes_on_ticks, 0x80117058)
PC_R4_OVL(st17, St17_cue_01_place_player_and_select_scripts, 0x801170D4)
PC_R4_OVL(st17, St17_cue_02_00_request_entry_2, 0x80117264)
PC_R4_OVL(st17, St17_cue_02_01_reset_linked_actor, 0x801172C0)
PC_R4_OVL(st17, St17_cue_03_copy_title_release_link_request_entry_3, 0x801172F4)
PC_R4_OVL(st17, St17_cue_04_request_entry_2, 0x80117370)
PC_R4_OVL(st17, St17_cue_05_00_release_link_and_request_entry_3, 0x801173C4)
PC_R4_OVL(st17, St17_cue_05_01_copy_title_and_release_link, 0x80117420)
PC_R4_OVL(st17, St17_cue_06_request_entry_1_with_jitter, 0x8011748C)
PC_R4_OVL(st17, St17_cue_07_copy_titles_release_links_request_entry_3, 0x801175B4)
PC_R4_OVL(st17, St17_cue_08_release_link_spawn_and_request_entry_2, 0x80117648)
PC_R4_OVL(st17, St17_cue_09_copy_titles_release_link_request_entry_3, 0x801176A8)
PC_R4_OVL(st17, St17_cue_0A_00_copy_titles_and_spawn_record, 0x80117740)
PC_R4_OVL(st17, St17_cue_0A_01_clear_titles_set_link_mode_5, 0x801177F0)
PC_R4_OVL(st17, St17_cue_0A_02_start_linked_actor, 0x80117830)
PC_R4_OVL(st17, St17_cue_0A_03_set_link_state_4_and_release, 0x801178EC)
PC_R4_OVL(st17, St17_cue_0B_00_spawn_five_and_request_entry_2, 0x80117948)
PC_R4_OVL(st17, St17_cue_0B_01_release_links_and_step_linked_actor, 0x801179C0)
