// Stage overlay 0x06: the city hall's arrival intro with its streamed
// soundtrack and fed pad input, the raid's branch scene that picks one of
// five variant scripts by the cue flags, the second intro that ends in a move
// within the stage, and the scene with two disc loads whose cue handlers
// drive one scene actor through its states and switch background layers.
#include "game/stage/framework/scene_rows.h"
#include "game/stages/st06/raid.h"

namespace st06 {
namespace {

// The intro's scripts, spawn and stream.
constexpr Ps1Address kIntroCamera = 0x801231F4, kIntroCues = 0x80123240, kIntroSpawn = 0x801231E0;
// Installed after Scene_reset_script_counters once the drive reports it is reading, so this pair
// starts along with the stream and not with the first camera move.
constexpr Ps1Address kIntroCameraB = 0x80123250, kIntroCuesB = 0x80123468;
constexpr u32 kIntroStream = 0x000B000A;
// The branch scene's word tables by variant, its spawn and its pack.
constexpr Ps1Address kBranchCameras = 0x801238CC, kBranchCues = 0x801238E0, kBranchStreams = 0x801238F4;
constexpr Ps1Address kBranchSpawn = 0x801234AC;
constexpr u32 kBranchStreamCd = 0x20000013;
// The second intro.
constexpr Ps1Address kSecondCamera = 0x80123944, kSecondCues = 0x801239C0;
constexpr Ps1Address kSecondSpawnA = 0x80123908, kSecondSpawnB = 0x80123930, kSecondSpawnC = 0x8012391C;
constexpr u32 kSecondStream = 0x2000000B;
// The scene with two disc loads and its layer values.
constexpr Ps1Address kCdCamera = 0x80123A30, kCdCues = 0x80123E70, kCdCameraB = 0x80123A80, kCdCuesB = 0x80123E80;
constexpr Ps1Address kCdSpawnA = 0x801239F4, kCdSpawnB = 0x80123A08, kCdSpawnC = 0x80123A1C;
constexpr Ps1Address kLayer0Values = 0x80123EF0, kLayers1to4Values = 0x80123EF6;
constexpr u32 kCdStream = 0x20000007, kCdPack = 98;

// SceneWork bytes.
constexpr u32 kFlags = 0x0A, kVariant = 0x0B, kCounter = 0x0C, kHandlerStep = 0x06;
// Both bits share the kFlags byte, so a skip can be noted while it is still blocked. 0x81 holds
// the request back; clearing bit 7 leaves 0x01, which skipping() accepts at its next test.
constexpr u8 kSkipRequested = 0x01, kSkipBlocked = 0x80;
constexpr u32 kFlagVariantZeroSeen = 1578;
// The player's held mask and pad mask (PlayerRecord).
constexpr u32 kPlayerHeld = 0x124, kPlayerPad = 0x12A;
u16 player_mask(u32 off) { return ps1_r16(kPlayerRecordAddr + off); }

// Byte 4 holds the step and byte 5 the position within it. next_step leaves byte 5 alone, so a
// caller that advances must also set the sub-step where the next step is to begin.
u8 step(Ps1Address w) { return sbyte(w, 4); }
void set_step(Ps1Address w, i32 s) { set_sbyte(w, 4, s); }
void next_step(Ps1Address w) { set_step(w, step(w) + 1); }
u8 sub_step(Ps1Address w) { return sbyte(w, 5); }
void set_sub_step(Ps1Address w, i32 s) { set_sbyte(w, 5, s); }
void next_sub_step(Ps1Address w) { set_sub_step(w, sub_step(w) + 1); }
// Byte 8 at 0xFF marks the end of the cue script. The steps that run cue rows test it first, so no
// row is run past the end.
bool last_cue(Ps1Address w) { return sbyte(w, 8) == 0xFF; }
bool skip() { return Scene_check_skip_request() != 0; }
// The bit is only ORed in, so one request stays noted until kFlags is rewritten, even if later
// calls see no skip.
void note_skip(Ps1Address w) {
  if (skip()) set_sbyte(w, kFlags, sbyte(w, kFlags) | kSkipRequested);
}
// A skip noted while skipping is allowed.
bool skipping(Ps1Address w) { return (sbyte(w, kFlags) & (kSkipRequested | kSkipBlocked)) == kSkipRequested; }
bool reading() { return Cd_is_reading() != 0; }
bool mix_fading() { return ps1_r8(kMixerFadeByte) != 0; }
void stream_stop() { Cd_enqueue_2(0, 1, 0); }
// Only the two script addresses change here. A swap in the middle of a scene therefore calls
// Scene_reset_script_counters first, or the new pair would be entered with the old pair's counts.
void scripts(Ps1Address camera, Ps1Address cues) {
  ps1_w32(kSceneCameraScriptAddr, camera);
  ps1_w32(kSceneWorkAddr + 0xA4, cues);
}
void player_keeps_place() { ps1_w16(kPlayerRecordAddr + kPlayerModeWord, 0x0003); }
void player_action_next() { ps1_w8(kPlayerRecordAddr + 9, c_u8(ps1_r8(kPlayerRecordAddr + 9) + 1)); }
void camera_to_player() {
  camera_follow();
  Camera_reset_to_player();
}
// Each table is five words long: 0x801238CC to 0x801238E0 is 20 bytes. Variant 4 reads at offset
// 16, the last word; a larger variant byte would read into whatever follows, so kVariant must stay
// within 0 to 4.
u32 variant_word(Ps1Address table, Ps1Address w) { return ps1_r32(table + 4u * sbyte(w, kVariant)); }

// Fills in the request but starts nothing in this scene's state. A later call overwrites these
// same fields, which the disc-load scene relies on: its cue asks for area 3 and its finish then
// asks for area 2.
void request_in_stage(u8 mode, u8 area, u8 fade_in) {
  StageChangeRequest& r = stage_change_request();
  r.mode = mode;
  r.target_stage = 6;
  r.target_area = area;
  r.x = r.y = r.z = 0;
  r.heading = 0;
  r.place_flag = 0;
  r.fade_out = 255;
  r.fade_in = fade_in;
}

BackdropLayer& layer(u32 n) { return ps1_rec<BackdropLayer>(kBackdropLayersAddr + n * kBackdropLayerSize); }
// A value entry is six bytes: the flags at 0, then halfwords at 2 and 4 that go to the layer's
// 0x20 and 0x22. Byte 1 is not read. Layer 0's entry at 0x80123EF0 ends where the shared entry at
// 0x80123EF6 begins.
void set_layer(u32 n, Ps1Address values) {
  layer(n).flags = ps1_r8(values);
  ps1_w16(kBackdropLayersAddr + n * kBackdropLayerSize + 0x20, ps1_r16(values + 2));
  ps1_w16(kBackdropLayersAddr + n * kBackdropLayerSize + 0x22, ps1_r16(values + 4));
}

// The scene slots' records; a 0 word names none.
void set_mode(u32 slot, u8 mode) {
  if (const Ps1Address r = scene_slot(slot)) ps1_w8(r + kRecMode, mode);
}
// The slot-1 actor restarted in state n, its hold byte cleared or kept.
void actor_state(i32 n) {
  if (const Ps1Address r = scene_slot(1)) {
    ps1_w8(r + kRecState, c_u8(n));
    // The step inside the state goes back to 0 as well; otherwise the new state would be entered
    // at the step the old one had reached.
    ps1_w8(r + kRecStep, 0);
  }
}
// actor_state does not touch this byte, so a cue can change the state first and clear the hold on
// a later frame, as the state 5 cue does at frame 30.
void actor_hold(i32 v) {
  if (const Ps1Address r = scene_slot(1)) ps1_w8(r + 0x0D, c_u8(v));
}
void actor_state_released(i32 n) {
  actor_state(n);
  actor_hold(0);
}

}  // namespace

// ---- The arrival intro ------------------------------------------------------

i32 St06_setup_city_hall_intro(Ps1Address w) {
  // Each call handles one sub-step, except that 0 falls through into 1. A sub-step that is still
  // waiting breaks without advancing and is tried again on the next call.
  switch (sub_step(w)) {
    case 0:
      Camera_init_scene_motion(0, 0, 0);
      scripts(kIntroCamera, kIntroCues);
      ps1_w32(w + kCounter, 0);
      set_sbyte(w, kFlags, 0);
      set_sub_step(w, 1);
      [[fallthrough]];
    case 1:
      if (!hold_player()) break;
      // Cleared before control turns scripted in sub-step 3, so the player does not start out on a
      // mask left from earlier.
      ps1_w16(kScriptedHeld, 0);
      place_player(0, -1, -9600, 2048, 48);
      Scene_spawn_record(kIntroSpawn);
      set_sub_step(w, 2);
      break;
    case 2:
      player_action_next();
      set_sub_step(w, 3);
      break;
    case 3:
      // From here the player is driven by the mask in kScriptedHeld, which the cue handlers below
      // fill from the real pad during chosen frames.
      player_control_set(kControlScripted);
      ps1_w16(kCdVolumeLevel, 110);
      Cd_enqueue_4_id(kIntroStream);
      set_sub_step(w, 4);
      break;
    case 4:
      // The stream was only queued in sub-step 3. Waiting for the drive to read keeps the second
      // script pair from running ahead of the soundtrack.
      if (!reading()) break;
      Scene_reset_script_counters();
      scripts(kIntroCameraB, kIntroCuesB);
      set_step(w, 1);
      set_sub_step(w, 0);
      break;
    default: break;
  }
  // Reached by the waiting sub-steps too, so the first script pair keeps moving while the disc is
  // awaited. On the call that swaps the pair, the new scripts get their first step at once.
  step_scripts();
  return 0;
}

// There are two ways out, told apart by the sub-step left for the finish. The natural end leaves
// 1; a skip leaves 0 and sets kFlags to 1, which adds the fog setup, the player's placement and
// the camera reset. On a skip the current cue row still runs once more.
i32 St06_step_intro_cues_until_skip(Ps1Address w) {
  if (last_cue(w)) {
    next_step(w);
    set_sub_step(w, 1);
  } else {
    if (skip()) {
      next_step(w);
      set_sbyte(w, kFlags, 1);
      set_sub_step(w, 0);
    }
    run_cue_row(w);
  }
  // The cue record only: the cue handlers step the camera script.
  Scene_step_script_record();
  return 0;
}

// A case that breaks moves on to the next sub-step; a case that returns stays where it is. That is
// how the two waits below hold the sequence without a state of their own.
i32 Stg_finish_city_hall_intro(Ps1Address w) {
  switch (sub_step(w)) {
    case 0:
      // Only after a skip: a natural end starts at sub-step 1.
      Fog_first_setup();
      place_player(-1837, -769, 157, 2568, 0);
      break;
    case 1:
      stream_stop();
      free_actor(scene_slot(0));
      release_player();
      // Setup cleared this byte, so it is nonzero only when the intro was skipped. After a natural
      // end the camera is left as the cues put it.
      if (sbyte(w, kFlags) != 0) camera_to_player();
      break;
    case 2:
      // The message waits for the mixer fade, and sound 9 in turn waits until the message window
      // has closed.
      if (mix_fading()) return 0;
      message(11);
      break;
    case 3:
      if (window0_open()) return 0;
      sound(9);
      break;
    case 4: end_scene(w); return 0;
    default: return 0;
  }
  next_sub_step(w);
  return 0;
}

// The intro's step function advances only the cue record, so a cue whose handler makes no such
// call leaves the camera script standing still.
i32 St06_step_scene_camera_script_2878(Ps1Address) {
  Camera_step_scene_script();
  return 0;
}
i32 St06_step_scene_camera_script_2898(Ps1Address) {
  Camera_step_scene_script();
  return 0;
}

i32 St06_step_camera_feed_input_from_131(Ps1Address w) {
  // Cleared on each call before the test, so up to frame 304 the player gets no input. From frame
  // 305 the live held mask is copied in.
  ps1_w16(kScriptedHeld, 0);
  if (cue_frame(w) >= 305) ps1_w16(kScriptedHeld, player_mask(kPlayerHeld));
  Camera_step_scene_script();
  return 0;
}

// Frame 0 hands the player a fixed pose and frame 1 resets the camera to him, one call after the
// pose was set. The later frames only feed input. The camera script is not stepped here.
i32 Stg_step_intro_player_input(Ps1Address w) {
  const u32 f = cue_frame(w);
  if (f == 0) {
    pose_position(-2052, -1, -3616);
    ps1_w16(kPlayerRecordAddr + kPoseAngles, 0);
    set_pose_yaw(2048);
    ps1_w16(kPlayerRecordAddr + kPoseAngles + 4, 0);
    player_control_set(kControlTakePose);
  } else if (f == 1) {
    camera_to_player();
  }
  // The player keeps his own control through the cue up to frame 119.
  u16 held = 0;
  if (f <= 119) held = player_mask(kPlayerHeld);
  // The pad mask is mixed in for a short window. Frame 104 gives the held mask alone, frame 110
  // gives held and pad together, frame 118 gives held alone again, and from frame 120 the result
  // is 0.
  if (f >= 105 && f <= 117) held = static_cast<u16>(held | player_mask(kPlayerPad));
  ps1_w16(kScriptedHeld, held);
  return 0;
}

// ---- The branch scene ---------------------------------------------------------

i32 St06_select_city_hall_scene_branch(Ps1Address w) {
  // Nothing is chosen until the player can be held; the step stays as it is and the same test runs
  // on the next call.
  if (!hold_player()) return 0;
  // With the raid over, the other flags are not looked at. This branch goes to step 4, while
  // variants 0 to 3 go to step 1.
  if (flag(kFlagRaidOver)) {
    set_sbyte(w, kVariant, 4);
    set_step(w, 4);
  } else {
    if (flag(kFlagThreeEnded) && !flag(kFlagVariantZeroSeen)) {
      // Set when the variant is chosen, not when it has played, so variant 0 is picked here once
      // even if the player skips it.
      set_flag(kFlagVariantZeroSeen);
      set_sbyte(w, kVariant, 0);
    } else {
      // The later flag wins; none keeps the variant as it was.
      if (flag(kFlagTilesA)) set_sbyte(w, kVariant, 1);
      if (flag(kFlagTilesB)) set_sbyte(w, kVariant, 2);
      if (flag(kFlagTilesC)) set_sbyte(w, kVariant, 3);
    }
    set_step(w, 1);
  }
  set_sub_step(w, 0);
  return 0;
}

i32 St06_step_load_variant_scene_script(Ps1Address w) {
  // The variant's stream is queued first and its scripts are installed only when the drive reads,
  // so picture and sound start together. Until then each call returns with nothing changed.
  if (sub_step(w) == 0) {
    Cd_enqueue_4_id(variant_word(kBranchStreams, w));
    set_sub_step(w, 1);
  } else if (sub_step(w) == 1 && reading()) {
    Camera_init_scene_motion(0, 0, 0);
    scripts(variant_word(kBranchCameras, w), variant_word(kBranchCues, w));
    ps1_w32(w + kCounter, 0);
    player_keeps_place();
    hide_player();
    // A clear byte means no block, so this branch can be skipped from its first step on.
    set_sbyte(w, kFlags, 0);
    step_scripts();
    next_step(w);
    set_sub_step(w, 0);
  }
  return 0;
}

i32 St06_step_skippable_cutscene(Ps1Address w) {
  note_skip(w);
  // A skip and the natural end lead to the same next step with the same sub-step, so the finish
  // does not have to tell them apart.
  if (last_cue(w) || skipping(w)) {
    next_step(w);
    set_sub_step(w, 0);
  }
  step_scripts();
  return 0;
}

i32 St06_finish_city_hall_initial_scene(Ps1Address w) {
  stream_stop();
  Fog_first_setup();
  release_player();
  camera_to_player();
  Sce_flag_clear(kFlagRaidCue);
  end_scene(w);
  return 0;
}

i32 St06_setup_city_hall_scene_script(Ps1Address w) {
  func_8002EE90(26, 128);
  Camera_init_scene_motion(0, 0, 0);
  scripts(variant_word(kBranchCameras, w), variant_word(kBranchCues, w));
  ps1_w32(w + kCounter, 0);
  place_player(512, -1, 0, 2048, 0);
  hide_player();
  Scene_spawn_record(kBranchSpawn);
  // Skipping stays blocked until a cue handler clears bit 7 on frame 2 of its cue. A request made
  // before that is noted and kept.
  set_sbyte(w, kFlags, kSkipBlocked);
  Stage_queue_sound_entry(96, 0, 1);
  next_step(w);
  set_sub_step(w, 0);
  step_scripts();
  return 0;
}

i32 St06_step_city_hall_scene_script(Ps1Address w) {
  note_skip(w);
  if (last_cue(w)) {
    next_step(w);
    set_sub_step(w, 0);
  } else {
    run_cue_row(w);
    // Tested after the cue row because a handler in that row may lift the block. A request noted
    // earlier then takes effect in this same call.
    if (skipping(w)) {
      next_step(w);
      set_sub_step(w, 0);
    }
  }
  step_scripts();
  return 0;
}

i32 St06_finish_city_hall_scene(Ps1Address w) {
  const Ps1Address flyer = scene_slot(0);
  stream_stop();
  Fog_first_setup();
  camera_follow();
  // Only the request bit is tested, since the block bit may still be set in this byte. A skip can
  // cut off the cues that show the player and place the actor, so both are done here before the
  // camera is reset.
  if (sbyte(w, kFlags) & kSkipRequested) {
    show_player();
    place_record(flyer, 512, -1200, 2048, 0);
    Camera_reset_to_player();
  } else {
    Camera_reset_behind_player();
  }
  release_player();
  Sce_flag_clear(kFlagRaidCue);
  if (flyer != 0) {
    // The spawn is given the actor, so it has to come before that actor is handed over to be
    // freed.
    St06_spawn_class_0D_at_actor(flyer);
    Pool_defer_class40_free(flyer);
  }
  end_scene(w);
  return 0;
}

i32 St06_step_city_hall_scene_cd_cue(Ps1Address w) {
  // This handler keeps its own state in byte 6, because one cue covers the whole exchange: wait
  // out the mixer fade, queue the stream, wait for the drive to read.
  switch (sbyte(w, kHandlerStep)) {
    case 0:
      if (mix_fading()) break;
      sound(10);
      set_sbyte(w, kHandlerStep, 1);
      break;
    case 1:
      // Both conditions must hold: an idle drive and a frame past 100. Frame 100 still waits; 101
      // is the first that can queue the stream.
      if (Cd_is_busy() != 0 || cue_frame(w) <= 100) break;
      Cd_enqueue_4_id(kBranchStreamCd);
      set_sbyte(w, kHandlerStep, 2);
      break;
    case 2:
      if (!reading()) break;
      // Put back to 0 so that the next use of the byte begins at the first state.
      set_sbyte(w, kHandlerStep, 0);
      func_8001F158();
      break;
    default: break;
  }
  return 0;
}

i32 St06_enable_scene_skip_at_frame_2(Ps1Address w) {
  // Only bit 7 is removed, so a request noted during the block survives and is acted on.
  if (cue_frame(w) == 2) set_sbyte(w, kFlags, sbyte(w, kFlags) & ~kSkipBlocked);
  return 0;
}

i32 St06_place_cue_actor_at_start(Ps1Address w) {
  if (cue_frame(w) == 0) place_record(scene_slot(0), -1760, -1600, 8400, 3968);
  return 0;
}

i32 St06_place_city_hall_linked_actor(Ps1Address w) {
  if (cue_frame(w) == 0) {
    show_player();
    // The cue starts the actor at -1800, whereas the finish after a skip puts it at -1200
    // directly.
    place_record(scene_slot(0), 512, -1800, 2048, 0);
  }
  return 0;
}

i32 St06_step_city_hall_actor_mode_2_then_1(Ps1Address w) {
  const u32 f = cue_frame(w);
  if (f == 0) set_mode(0, 2);
  if (f == 89) set_mode(0, 1);
  return 0;
}

i32 St06_step_city_hall_linked_actor_modes(Ps1Address w) {
  // The changes hang on exact frame numbers, so the handler depends on being called on each of
  // them. A frame passed over would lose its mode change, with nothing later to make up for it.
  switch (cue_frame(w)) {
    case 15: set_mode(2, 2); break;
    case 30: set_mode(1, 5); break;
    case 55: set_mode(1, 3); break;
    case 59:
      set_mode(2, 1);
      set_mode(1, 4);
      break;
    default: break;
  }
  return 0;
}

i32 St06_step_city_hall_actor_cues(Ps1Address w) {
  switch (cue_frame(w)) {
    case 0:
      set_mode(0, 4);
      set_mode(1, 2);
      break;
    // The fade starts 30 frames before slot 0 changes to mode 1 at frame 89.
    case 59: Fade_start_task(10); break;
    case 89: set_mode(0, 1); break;
    default: break;
  }
  return 0;
}

i32 St06_step_city_hall_actor_cue_00_idle(Ps1Address) { return 0; }
i32 func_80103384(Ps1Address) { return 0; }

// ---- The second intro -----------------------------------------------------------

i32 St06_setup_intro_scene_cues(Ps1Address w) {
  Camera_init_scene_motion(0, 0, 0);
  scripts(kSecondCamera, kSecondCues);
  // Clears bytes 0x0A to 0x0D: the flags, the variant and the first half of the counter. The
  // halfword at 0x0E written next is the counter's other half.
  for (u32 b = 0; b < 4; ++b) set_sbyte(w, kFlags + b, 0);
  ps1_w16(w + 0x0E, 0);
  func_8002EE90(86, 128);
  set_step(w, 1);
  return 0;
}

i32 St06_step_intro(Ps1Address w) {
  // The whole scene runs from this one function, with byte 4 as its state from 0 to 6. Each call
  // handles one state, and the waiting ones break without changing it.
  switch (step(w)) {
    case 0: St06_setup_intro_scene_cues(w); break;
    case 1:
      if (!hold_player()) break;
      pose_clip(0);
      player_keeps_place();
      Scene_spawn_record(kSecondSpawnA);
      Scene_spawn_record(kSecondSpawnB);
      Cd_enqueue_4_id(kSecondStream);
      set_step(w, 2);
      break;
    case 2:
      if (!reading()) break;
      // In this scene bit 0 does not record a request; it opens the skip. Step 4 accepts one only
      // while the byte equals exactly 1, and note_skip is never called here.
      set_sbyte(w, kFlags, sbyte(w, kFlags) | kSkipRequested);
      Hud_rows_clear();
      set_step(w, 3);
      ps1_w32(w + kCounter, 0);
      break;
    case 3: {
      const u32 n = ps1_r32(w + kCounter) + 1;
      ps1_w32(w + kCounter, n);
      // The counter was set to 0 on leaving step 2, so the first call here makes it 1 and the 32nd
      // call spawns the last record and moves on.
      if (n != 32) break;
      set_step(w, 4);
      player().flags ^= 2;
      Scene_spawn_record(kSecondSpawnC);
      break;
    }
    case 4:
      if (last_cue(w)) {
        set_step(w, 5);
      } else if (skip() && sbyte(w, kFlags) == 1 && !fade_running() && !mix_fading()) {
        // The whole byte: a blocked skip (bit 7) reads as no skip here.
        Fade_start_task(10);
        set_step(w, 5);
      } else {
        Stg_run_row_handler(w);
        step_scripts();
      }
      break;
    case 5:
      // Reached after a skip, which started a fade, and after a natural end, which did not.
      // Waiting on both fades serves either case and keeps the camera change until they are over.
      if (fade_running() || mix_fading()) break;
      camera_to_player();
      set_step(w, 6);
      if (!flag(kFlagTilesDown)) Scene_add_fade_step(18);
      break;
    case 6:
      if (window0_open()) break;
      stream_stop();
      player_action_next();
      Camera_reset_to_player();
      func_8002EE90(86, 128);
      // Clears bits 0 and 1, so bit 1 ends at 0 whichever way the toggle in step 3 left it.
      player().flags &= 0xFC;
      request_in_stage(0xFF, 5, 2);
      ps1_w8(kPlayerRecordAddr + 0x76, 0);
      end_scene(w);
      break;
    default: break;
  }
  return 0;
}

// ---- The scene with two disc loads ------------------------------------------------

i32 St06_setup_scene_with_cd_loads(Ps1Address w) {
  // Runs before the switch, so a request made on the first call is wiped when sub-step 0 writes
  // kFlags. Requests from sub-step 1 on are kept behind the block.
  note_skip(w);
  switch (sub_step(w)) {
    case 0:
      Camera_init_scene_motion(0, 0, 0);
      set_sbyte(w, kFlags, kSkipBlocked);
      ps1_w32(w + kCounter, 0);
      scripts(kCdCamera, kCdCues);
      Scene_spawn_record(kCdSpawnA);
      set_layer(0, kLayer0Values);
      set_sub_step(w, 1);
      break;
    case 1:
      Fade_start_task(3);
      Cd_enqueue_6(kCdPack);
      set_sub_step(w, 2);
      break;
    case 2:
      // The fade and the pack load run side by side, and the stream is queued only when both are
      // done, so the two disc requests do not overlap.
      if (fade_running() || Cd_is_busy() != 0) break;
      Cd_enqueue_4_id(kCdStream);
      set_sub_step(w, 3);
      break;
    case 3:
      if (!reading()) break;
      Scene_reset_script_counters();
      scripts(kCdCameraB, kCdCuesB);
      // Drops the block and keeps a noted request: 0x81 becomes 0x01, which the next step can act
      // on at once, and 0x80 becomes 0.
      set_sbyte(w, kFlags, sbyte(w, kFlags) & kSkipRequested);
      set_sub_step(w, 0);
      next_step(w);
      break;
    default: break;
  }
  step_scripts();
  return 0;
}

i32 St06_finish_cd_scene(Ps1Address w) {
  if (fade_running()) return 0;
  // The teardown and the end take separate calls: sub-step 0 stops the stream and files the stage
  // request, and the scene ends on a later call with no fade running.
  if (sub_step(w) == 0) {
    stream_stop();
    func_8002EE90(126, 128);
    Fog_first_setup();
    camera_to_player();
    request_in_stage(2, 2, 255);
    set_sub_step(w, 1);
  } else if (sub_step(w) == 1) {
    // Turns on bits 0 and 1 of layer 0, whose flags the first actor cue sets to 0.
    layer(0).flags |= 3;
    end_scene(w);
  }
  // A noted skip leaves this byte nonzero, and the scripts then go on being stepped through the
  // finish. With the byte at 0 they are left alone.
  if (sbyte(w, kFlags) != 0) step_scripts();
  return 0;
}

i32 St06_start_scene_actor_mode_1(Ps1Address w) {
  const u32 f = cue_frame(w);
  if (f == 0) {
    layer(0).flags = 0;
    free_actor(scene_slot(0));
    Scene_spawn_record(kCdSpawnB);
    request_in_stage(0xFF, 3, 255);
  } else if (f == 1) {
    // One frame after the spawn, because actor_state does nothing while slot 1 is empty.
    actor_state(1);
  }
  return 0;
}

i32 St06_step_scene_actor_modes_2_to_4(Ps1Address w) {
  // State 2 begins with the hold byte as it was and is released at frame 50. States 3 and 4 clear
  // the hold in the same frame they begin.
  switch (cue_frame(w)) {
    case 0:
      set_sub_step(w, 0);
      actor_state(2);
      break;
    case 50: actor_hold(0); break;
    case 120: actor_state_released(3); break;
    case 450: actor_state_released(4); break;
    default: break;
  }
  return 0;
}

i32 St06_step_scene_actor_mode_5_cue(Ps1Address w) {
  if (cue_frame(w) == 0) actor_state(5);
  if (cue_frame(w) == 30) actor_hold(0);
  return 0;
}

i32 St06_step_scene_actor_modes_6_and_7(Ps1Address w) {
  if (cue_frame(w) == 0) actor_state_released(6);
  if (cue_frame(w) == 30) actor_state_released(7);
  return 0;
}

i32 St06_cue_spawn_and_set_entries_1_to_4(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  Scene_spawn_record(kCdSpawnC);
  actor_state(8);
  // The four layers get the same six-byte entry. The next cue sets only their flags back to 0; the
  // two halfwords written here stay.
  for (u32 n = 1; n <= 4; ++n) set_layer(n, kLayers1to4Values);
  return 0;
}

i32 St06_step_scene_actor_mode_cues(Ps1Address w) {
  switch (cue_frame(w)) {
    case 0:
      free_actor(scene_slot(2));
      for (u32 n = 1; n <= 4; ++n) layer(n).flags = 0;
      // Raised before state 9 begins, and actor_state keeps it. Frame 110 writes 0 outright, so
      // the release does not depend on how high the byte had counted.
      if (const Ps1Address r = scene_slot(1)) ps1_w8(r + 0x0D, c_u8(ps1_r8(r + 0x0D) + 1));
      actor_state(9);
      break;
    case 110: actor_hold(0); break;
    case 190: actor_state_released(10); break;
    case 250: actor_state_released(11); break;
    default: break;
  }
  return 0;
}

i32 St06_start_scene_actor_mode_C(Ps1Address w) {
  if (cue_frame(w) == 0) actor_state_released(12);
  return 0;
}
i32 St06_start_scene_actor_mode_D(Ps1Address w) {
  if (cue_frame(w) == 0) actor_state_released(13);
  return 0;
}

i32 St06_step_scene_actor_modes_E_to_11(Ps1Address w) {
  // States 14 to 17 follow one another inside a single cue, lasting 360, 40 and 80 frames before
  // the next; the last stays until something else changes it.
  switch (cue_frame(w)) {
    case 0: actor_state_released(14); break;
    case 360: actor_state_released(15); break;
    case 400: actor_state_released(16); break;
    case 480: actor_state_released(17); break;
    default: break;
  }
  return 0;
}

i32 St06_start_scene_actor_mode_12_at_50(Ps1Address w) {
  // The change comes at frame 80, so until then the actor stays in the state the previous cue gave
  // it.
  if (cue_frame(w) == 80) actor_state_released(18);
  return 0;
}

i32 St06_step_scene_actor_mode_cue_00_idle(Ps1Address) { return 0; }
i32 St06_step_scene_actor_mode_cue_03_group_01_idle(Ps1Address) { return 0; }
i32 St06_step_scene_actor_mode_cue_07_group_01_idle(Ps1Address) { return 0; }

// Takes an area number, not the scene work address. It is cut to eight bits, so 258 would ask for
// area 2.
i32 St06_set_stage_6_entry_request(i32 area) {
  request_in_stage(0xFF, c_u8(area), 255);
  return 0;
}

}  // namespace st06

// Each function defined above outside the unnamed namespace has its own entry here, including the
// idle ones and the pair with equal bodies.
PC_R4_OVL(st06, St06_setup_city_hall_intro, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_intro_cues_until_skip, PLACEHOLDER)
PC_R4_OVL(st06, Stg_finish_city_hall_intro, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_scene_camera_script_2878, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_scene_camera_script_2898, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_camera_feed_input_from_131, PLACEHOLDER)
PC_R4_OVL(st06, Stg_step_intro_player_input, PLACEHOLDER)
PC_R4_OVL(st06, St06_select_city_hall_scene_branch, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_load_variant_scene_script, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_skippable_cutscene, PLACEHOLDER)
PC_R4_OVL(st06, St06_finish_city_hall_initial_scene, PLACEHOLDER)
PC_R4_OVL(st06, St06_setup_city_hall_scene_script, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_city_hall_scene_script, PLACEHOLDER)
PC_R4_OVL(st06, St06_finish_city_hall_scene, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_city_hall_scene_cd_cue, PLACEHOLDER)
PC_R4_OVL(st06, St06_enable_scene_skip_at_frame_2, PLACEHOLDER)
PC_R4_OVL(st06, St06_place_cue_actor_at_start, PLACEHOLDER)
PC_R4_OVL(st06, St06_place_city_hall_linked_actor, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_city_hall_actor_mode_2_then_1, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_city_hall_linked_actor_modes, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_city_hall_actor_cues, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_city_hall_actor_cue_00_idle, PLACEHOLDER)
PC_R4_OVL(st06, func_80103384, 0x80103384)
PC_R4_OVL(st06, St06_setup_intro_scene_cues, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_intro, PLACEHOLDER)
PC_R4_OVL(st06, St06_setup_scene_with_cd_loads, PLACEHOLDER)
PC_R4_OVL(st06, St06_finish_cd_scene, PLACEHOLDER)
PC_R4_OVL(st06, St06_start_scene_actor_mode_1, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_scene_actor_modes_2_to_4, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_scene_actor_mode_5_cue, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_scene_actor_modes_6_and_7, PLACEHOLDER)
PC_R4_OVL(st06, St06_cue_spawn_and_set_entries_1_to_4, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_scene_actor_mode_cues, PLACEHOLDER)
PC_R4_OVL(st06, St06_start_scene_actor_mode_C, PLACEHOLDER)
PC_R4_OVL(st06, St06_start_scene_actor_mode_D, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_scene_actor_modes_E_to_11, PLACEHOLDER)
PC_R4_OVL(st06, St06_start_scene_actor_mode_12_at_50, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_scene_actor_mode_cue_00_idle, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_scene_actor_mode_cue_03_group_01_idle, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_scene_actor_mode_cue_07_group_01_idle, PLACEHOLDER)
PC_R4_OVL(st06, St06_set_stage_6_entry_request, PLACEHOLDER)
