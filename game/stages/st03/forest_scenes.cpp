// Stage overlay 0x03: the turn scene (28) and the north scene (31), each in
// three phases, the two skippable scenes 96 and 97 run from cue and camera
// scripts, and the player cue routines that move the player inside them.
#include "game/stages/st03/forest.h"

namespace st03 {
namespace {

constexpr Ps1Address kTurnSkipped = kTurnSkippedAddr;
constexpr Ps1Address kNorthSkipped = kNorthSkippedAddr;
// An address, not a coordinate: the approach routine hands it to the turn call, which reads the
// point there.
constexpr Ps1Address kApproachPoint = 0x80100108;

u8 phase_step(Ps1Address w) { return sbyte(w, 5); }
// Phase and step are written together because a new phase has to begin at step 0; the finish
// routines do their cleanup there.
void set_phase(Ps1Address w, i32 phase, i32 step) {
  set_sbyte(w, 4, phase);
  set_sbyte(w, 5, step);
}
Ps1Address scene_actor(Ps1Address w) { return ps1_r32(w + 0x24); }

// Actor writes of the phase scenes go through these; the turn scene's actor
// may be missing (no free record at its setup).
void request_clip(Ps1Address a, i32 clip) {
  if (a == 0) return;
  // Used on the scene's actor. On the player's record the cue routines below use the same two
  // offsets, 0x0D and 0x0E, as step and counter, so this must not be given that record.
  ps1_w8(a + 0x0D, 1);
  ps1_w8(a + 0x0E, c_u8(clip));
}
void actor_speed(Ps1Address a, i32 speed) {
  if (a != 0) ps1_w16(a + kRecSpeed, c_u16(speed));
}
void actor_z(Ps1Address a, i32 z) {
  if (a == 0) return;
  // A position is held twice, as an i16 and as a 16.16 word, and both must agree: z 16700 is also
  // stored as 16700 x 65536. Writing just one would leave the two copies apart.
  ps1_w16(a + 0x18, c_u16(z));
  ps1_w32(a + 0x24, static_cast<u32>(c_sll(z, 16)));
}
// The scene camera's look-at point, yaw, pitch and distance as 16.16 words.
void scene_view(i32 x, i32 y, i32 z, i32 yaw, i32 pitch, i32 distance) {
  // The camera is initialised before the words are written, so the view set here is what stands
  // when the function returns.
  Camera_init_scene_motion(0, 0, 0);
  const i32 v[6] = {x, y, z, yaw, pitch, distance};
  for (u32 i = 0; i < 3; ++i) ps1_w32(0x800BC740 + 4 * i, static_cast<u32>(c_sll(v[i], 16)));
  for (u32 i = 0; i < 3; ++i) ps1_w32(0x800BC770 + 4 * i, static_cast<u32>(c_sll(v[3 + i], 16)));
}
void stop_stream() { Cd_enqueue_2(0, 1, 0); }

}  // namespace

// ---- Scene 28: the turn scene ----
i32 Stg_setup_forest_turn_scene(Ps1Address w) {
  // Nothing is written until the player is held, so a failed call leaves the phase as it was and
  // the setup can simply be called again.
  if (!hold_player()) return 0;
  // MENDED: with no free record the slot word stays as it was (a record of
  // an earlier scene, or 0); the scene then drives no actor (its writes are
  // skipped) instead of whatever that word names.
  ps1_w32(w + 0x24, 0);
  if (const Ps1Address a = Pool_take_class20_actor()) {
    auto& h = ps1_rec<ObjectHeader>(a);
    h.flags = 1;
    h.slot = 4;
    ps1_w16(a + 2, 0x0024);
    // The actor starts at z 23775. The step routine stops it once z is 17799 or less, a walk of
    // about 6000 units.
    const i32 at[3] = {6276, -1, 23775};
    for (u32 i = 0; i < 3; ++i) {
      ps1_w16(a + 0x14 + 2 * i, c_u16(at[i]));
      ps1_w32(a + 0x1C + 4 * i, static_cast<u32>(c_sll(at[i], 16)));
    }
    ps1_w16(a + kRecYaw, 0);
    ps1_w8(a + 0x0E, 0);
    ps1_w32(w + 0x24, a);
  }
  ps1_w8(kTurnSkipped, 0);
  ps1_w16(kScriptedPressed, 0);
  ps1_w16(kScriptedHeld, 0);
  // Player input is swapped for the scripted words. They are zeroed first, so no press or held
  // direction from earlier is acted on.
  player().control_flags = static_cast<u8>((player().control_flags & ~kControlNoInput) | kControlScripted);
  set_phase(w, 1, 0);
  set_sbyte(w, 6, 0);
  set_sbyte(w, 7, 0);
  return 0;
}

i32 Stg_step_forest_turn_scene(Ps1Address w) {
  const Ps1Address a = scene_actor(w);
  switch (phase_step(w)) {
    case 0:
      message(109);
      set_sbyte(w, 5, 1);
      break;
    case 1:
      // Message 109 must be closed before anybody moves.
      if (window0_open()) break;
      actor_speed(a, 800);
      request_clip(a, 2);
      // The held direction depends on the player's yaw, so that the turn ends near 2048 from
      // either side: yaw 3000 holds mask A, and yaw 1000 holds mask B.
      ps1_w16(kScriptedHeld, ps1_r16(kPlayerRecordAddr + (h16(kPlayerRecordAddr + kRecYaw) > 2047 ? kPlayerDirMaskA
                                                                                                    : kPlayerDirMaskB)));
      set_sbyte(w, 5, 2);
      break;
    case 2: {
      // Actor and player finish independently: the actor stops by position here, the player by yaw
      // below.
      if (a != 0 && h16(a + 0x18) <= 17799) actor_speed(a, 0);
      const i32 yaw = h16(kPlayerRecordAddr + kRecYaw);
      const u16 held = ps1_r16(kScriptedHeld);
      // The mask that is held tells the side the turn came from. With mask A the turn is done at
      // yaw 2048 or less; with mask B it is done above 2047.
      if (held & ps1_r16(kPlayerRecordAddr + kPlayerDirMaskA)) {
        if (yaw <= 2048) ps1_w16(kScriptedHeld, 0);
      } else if (yaw > 2047) {
        ps1_w16(kScriptedHeld, 0);
      }
      // Both must be finished. A missing actor counts as stopped; otherwise the step would wait
      // for a speed that nothing writes.
      if (ps1_r16(kScriptedHeld) == 0 && (a == 0 || h16(a + kRecSpeed) == 0)) {
        request_clip(a, 0);
        set_sbyte(w, 5, 3);
      }
      break;
    }
    case 3:
      // From here the player is posed directly instead of being steered by scripted input, so the
      // pair stands in the same place however the walk ended. Player and actor are set 190 units
      // apart, at z 16510 and 16700.
      player_control_set(kControlTakePose);
      player_scene_mode();
      place_player(6276, -1, 16510, 2048);
      pose_clip(48);
      request_clip(a, 8);
      actor_z(a, 16700);
      scene_view(6561, -140, 16818, 2702, 64, 0);
      message(104);
      set_sbyte(w, 5, 4);
      [[fallthrough]];
    case 4:
      // Reached by fallthrough in the call that posts message 104, and on later calls until that
      // window is closed.
      if (!window0_open()) set_phase(w, 2, 0);
      break;
    default:
      break;
  }
  // Phase 1 is tested again because step 4 may just have moved to phase 2; a skip request arriving
  // in that call is then not recorded as a skip.
  if (sbyte(w, 4) == 1 && Scene_check_skip_request()) {
    Moji_stop_slot(0);
    set_phase(w, 2, 0);
    ps1_w8(kTurnSkipped, 1);
  }
  return 0;
}

i32 Stg_finish_forest_turn_scene(Ps1Address w) {
  const Ps1Address a = scene_actor(w);
  if (phase_step(w) == 0) {
    // A skip may come before step 3 has placed the pair, so the same end positions are written
    // here. The skip path plays no clip and sets no scene view.
    if (ps1_r8(kTurnSkipped)) {
      player_control_set(kControlTakePose);
      place_player(6276, -1, 16510, 2048);
      actor_z(a, 16700);
    }
    if (a != 0) {
      ps1_w8(a + 0x0C, 105);
      ps1_w8(a + 0x0D, 0);
      // The actor is kept, not freed: it goes back to mode 0, and its slot changes from 4 to 0, so
      // it outlives the scene.
      ps1_w8(a + kRecMode, 0);
      ps1_w8(a + kRecSlot, 0);
    }
    // The scripted buttons are cleared one call before the player is released, so no scripted
    // direction is still held at that point.
    ps1_w16(kScriptedHeld, 0);
    ps1_w16(kScriptedPressed, 0);
    set_sbyte(w, 5, 1);
  } else if (phase_step(w) == 1) {
    release_player();
    camera_follow();
    Camera_reset_to_player();
    end_scene(w);
  }
  return 0;
}

// ---- Scene 31: the north scene ----
i32 Stg_setup_forest_north_scene(Ps1Address w) {
  // As in the turn scene, a failed hold leaves everything unwritten for the next call.
  if (!hold_player()) return 0;
  // The north actor that started the scene: the first live one in pool order.
  for (u32 i = 0; i < kPool20.slots; ++i) {
    const Ps1Address r = kPool20.first + kPool20.size * i;
    const auto& h = ps1_rec<ObjectHeader>(r);
    // The record must be live and carry the kind and slot that St03_spawn_kind_09_actor_4F7C_0
    // gives its actor.
    if (h.flags != 0 && h.kind == 9 && h.slot == 2) {
      ps1_w32(w + 0x24, r);
      break;
    }
  }
  PlayerRecord& p = player();
  // The current position, in both forms, and the yaw are copied into the saved fields before the
  // control mode changes; the x and z angles are saved as 0.
  for (u32 i = 0; i < 3; ++i) {
    p.saved_pos[i] = p.pos[i];
    p.saved_pos_fx[i] = p.pos_fx[i];
  }
  p.saved_angle[0] = 0;
  p.saved_angle[1] = p.angle[1];
  p.saved_angle[2] = 0;
  player_control_set(kControlTakePose);
  ps1_w8(kNorthSkipped, 0);
  set_phase(w, 1, 0);
  set_sbyte(w, 6, 0);
  set_sbyte(w, 7, 0);
  return 0;
}

i32 Stg_step_forest_north_scene(Ps1Address w) {
  const Ps1Address a = scene_actor(w);
  switch (phase_step(w)) {
    case 0:
      message(112);
      request_clip(a, 8);
      // The pose is moved before place_player because the bearing on the next line is measured
      // from the pose point. With no actor the current pose yaw is kept.
      pose_position(-2834, -1, -21129);
      place_player(-2834, -1, -21129, a ? Bearing_between_svec(kPlayerRecordAddr + kPose, a + 0x14) : pose_yaw());
      Camera_init_scene_motion(0, 0, 0);
      // The player stays hidden while message 112 is open; step 1 shows them again, and so does
      // the finish routine after a skip.
      hide_player();
      set_sbyte(w, 5, 1);
      scene_view(-2496, -132, -20807, 2048, 0, 0);
      break;
    case 1:
      if (window0_open()) break;
      // When the window closes, the player reappears, the actor sets off at speed 800 and the
      // camera returns to the player.
      show_player();
      request_clip(a, 2);
      actor_speed(a, 800);
      camera_follow();
      Camera_reset_to_player();
      set_sbyte(w, 5, 2);
      break;
    case 2: {
      if (a == 0) break;
      // The free below clears the flags byte at once; the scene moves on
      // when it sees that on its next call.
      const bool freed = ps1_r8(a) == 0;
      // The actor's walk has two legs. At yaw 2048 the player keeps turning to face it until its z
      // reaches -15139; then its yaw becomes 3072, a quarter turn on. The second leg ends when x
      // passes 300.
      if (h16(a + kRecYaw) == 2048) {
        player_control_set(kControlTakePose);
        set_pose_yaw(Bearing_between_svec(kPlayerPosAddr, a + 0x14));
        if (h16(a + 0x18) >= -15139) ps1_w16(a + kRecYaw, 3072);
      } else if (h16(a + 0x14) > 300) {
        free_actor(a);
      }
      if (freed) set_phase(w, 2, 0);
      break;
    }
    default:
      break;
  }
  // As in the turn scene, a skip counts just while phase 1 is still running.
  if (sbyte(w, 4) == 1 && Scene_check_skip_request()) {
    ps1_w8(kNorthSkipped, 1);
    Moji_stop_slot(0);
    set_phase(w, 2, 0);
  }
  return 0;
}

i32 Stg_finish_forest_north_scene(Ps1Address w) {
  if (phase_step(w) == 0) {
    // A skip can come while the player is hidden and the actor still walking, so this does what
    // the remaining steps would have done: show, place, free and restore the camera.
    if (ps1_r8(kNorthSkipped)) {
      show_player();
      place_player(-2834, -1, -21129, 2048);
      if (const Ps1Address a = scene_actor(w)) free_actor(a);
      camera_follow();
      Camera_reset_to_player();
    }
    set_sbyte(w, 5, 1);
  } else if (phase_step(w) == 1) {
    release_player();
    // Runs after both a full viewing and a skip, so the story moves on either way.
    Game_advance_pending_chapter();
    end_scene(w);
  }
  return 0;
}

// ---- Scenes 96 and 97: run from their scripts, skippable ----
namespace {

// Steps 1-9 of both scenes: the script's end or a skip, then the cue
// handler, the player's cue routine and both scripts.
void run_scripted_steps(Ps1Address w, i32 (*player_cue)(Ps1Address)) {
  u8 s = sbyte(w, 4);
  if (s == 1) {
    // Byte 8 at 0xFF marks the script's end and gives state 2. The skip is tested second, so it
    // wins when both happen in one call: state 10 is stored and the range test below returns at
    // once.
    if (sbyte(w, 8) == 0xFF) s = 2;
    if (Scene_check_skip_request()) s = 10;
    set_sbyte(w, 4, s);
  }
  if (s < 1 || s > 9) return;
  // The cue handler is left out once the script has ended, but the player cue and both scripts
  // still run one last time in state 2.
  if (sbyte(w, 8) != 0xFF) run_cue(w);
  player_cue(kPlayerRecordAddr);
  Camera_step_scene_script();
  Scene_step_script_record();
  // A natural end goes 1, 2, 11 within one call, passing over the skip cleanup in state 10. A skip
  // goes 1, 10, 11 over three calls.
  if (s == 2) set_sbyte(w, 4, 11);
}

}  // namespace

i32 St03_init_scene_camera_and_player_mode(Ps1Address) {
  Camera_init_scene_motion(0, 0, 0);
  ps1_w32(kSceneCameraScriptAddr, 0x801166C0);
  ps1_w32(kSceneWorkAddr + 0xA4, 0x80116768);
  PlayerRecord& p = player();
  p.mode = 3;
  p.state = 0;
  // This word covers bytes 0x0C to 0x0F, among them the cue step and counter at 0x0D and 0x0E, so
  // the player cue routine starts from its step 0.
  ps1_w32(kPlayerRecordAddr + 0x0C, 0);
  return 0;
}

i32 St03_step_skippable_scene_end_flag_45(Ps1Address w) {
  switch (sbyte(w, 4)) {
    case 0:
      // The setup is retried on later calls until the player can be held.
      if (!hold_player()) return 0;
      St03_init_scene_camera_and_player_mode(w);
      set_sbyte(w, 4, 1);
      return 0;
    case 10:
      // State 10 is entered by a skip alone and stops what the scripts left running: the message,
      // the stream, the fog and the camera.
      Moji_stop_slot(0);
      stop_stream();
      Fog_first_setup();
      camera_follow();
      Camera_reset_to_player();
      if (const Ps1Address r = scene_slot_word(0)) ps1_w8(r + 6, c_u8(ps1_r8(r + 6) & ~1));
      set_sbyte(w, 4, 11);
      return 0;
    case 11:
      release_player();
      ps1_w8(kGameResultRequest, 1);
      end_scene(w);
      // Both paths pass through state 11, so flag 69 is raised after a skip too. Step 5 of
      // St03_step_area_2_scene_select waits for it before starting scene 97.
      func_8001DA8C(69);
      return 0;
    default:
      run_scripted_steps(w, &Stg_cue_player_run);
      return 0;
  }
}

i32 St03_init_skip_52A_scene_scripts_and_actors(Ps1Address) {
  Camera_init_scene_motion(0, 0, 0);
  ps1_w32(kSceneCameraScriptAddr, 0x80116794);
  ps1_w32(kSceneWorkAddr + 0xA4, 0x80116810);
  // A failed spawn returns 0, and the enable bit is then left alone. The second record below keeps
  // its bits as spawned.
  if (const Ps1Address r = Scene_spawn_record(0x801167E8))
    ps1_rec<ObjectHeader>(r).enable &= static_cast<u8>(~0x20);
  Scene_spawn_record(0x801167FC);
  PlayerRecord& p = player();
  p.mode = 3;
  p.state = 0;
  ps1_w32(kPlayerRecordAddr + 0x0C, 0);
  return 0;
}

i32 St03_step_skippable_scene_skip_flag_52A(Ps1Address w) {
  switch (sbyte(w, 4)) {
    case 0:
      if (!hold_player()) return 0;
      St03_init_skip_52A_scene_scripts_and_actors(w);
      // Unlike scene 96, the camera script is stepped once during the setup, so this call already
      // ends with the script's camera.
      Camera_step_scene_script();
      set_sbyte(w, 4, 1);
      return 0;
    case 10:
      Moji_stop_slot(0);
      stop_stream();
      camera_follow();
      Camera_reset_to_player();
      // After a skip the record in slot 1 is freed, while the one in slot 0 stays and is put in
      // mode 8.
      if (const Ps1Address r = scene_slot_word(1)) free_actor(r);
      if (const Ps1Address r = scene_slot_word(0)) ps1_w8(r + kRecMode, 8);
      // In this routine flag 1322 (0x52A) is raised on the skip path alone; a scene watched to its
      // end goes straight to state 11.
      func_8001DA8C(1322);
      set_sbyte(w, 4, 11);
      return 0;
    case 11:
      release_player();
      camera_follow();
      // This scene ends with the camera behind the player, which also replaces the reset done in
      // state 10.
      Camera_reset_behind_player();
      end_scene(w);
      return 0;
    default:
      run_scripted_steps(w, &Stg_cue_player_run_b);
      return 0;
  }
}

i32 St03_idle_flag_45_scene_cue(Ps1Address) { return 0; }
i32 St03_idle_flag_52A_scene_cue(Ps1Address) { return 0; }

// ---- Player cue routines ----
namespace {
constexpr u32 kCueStep = 0x0D, kCueCount = 0x0E;
u8 cue_step(Ps1Address p) { return ps1_r8(p + kCueStep); }
void set_cue_step(Ps1Address p, i32 s) { ps1_w8(p + kCueStep, c_u8(s)); }
// The pose at a point with its yaw, angles x and z 0.
void pose_at(i32 x, i32 y, i32 z, i32 yaw) {
  pose_position(x, y, z);
  ps1_w16(kPlayerRecordAddr + kPoseAngles, 0);
  set_pose_yaw(yaw);
  ps1_w16(kPlayerRecordAddr + kPoseAngles + 4, 0);
}
// The pose yaw turned by the whole turn toward a slot record.
void pose_face_slot(u32 n) {
  // A limit of 2048 is half a turn, the largest turn that can be needed, so the player faces the
  // record in one call. An empty slot leaves the yaw as it is.
  if (const Ps1Address r = slot_record(n))
    set_pose_yaw(c_add(pose_yaw(), func_80031BEC(kPlayerPosAddr, r + 0x14, h16(kPlayerRecordAddr + kRecYaw), 2048)));
}
}  // namespace

i32 Stg_step_forest_approach_player(Ps1Address p) {
  switch (cue_step(p)) {
    case 0:
      // The pose is set first, and the fallthrough starts the clip in the same call.
      pose_at(5963, -1, 19872, 1316);
      set_cue_step(p, 1);
      [[fallthrough]];
    case 1:
      set_cue_step(p, 2);
      pose_clip(48);
      ps1_w32(p + kPlayerSelected, 0);
      break;
    case 2:
      // Byte 9 of the scene work is the cue the player waits for; here the turn starts at 3.
      if (sbyte(kSceneWorkAddr, 9) == 3) set_cue_step(p, 3);
      break;
    case 3: {
      // The limit of 64 spreads the turn over several calls, where pose_face_slot makes it at
      // once. A result of 0 means there is nothing left to turn, and it ends the step.
      const i32 d = func_80031BEC(p + 0x14, kApproachPoint, h16(p + kRecYaw), 64);
      set_pose_yaw(c_angle(c_add(pose_yaw(), d)));
      if (d == 0) {
        set_cue_step(p, 4);
        pose_clip(12);
        ps1_w8(p + kCueCount, 10);
      }
      break;
    }
    case 4:
      // The counter starts at 10 and is lowered before the test, so this step lasts ten calls.
      ps1_w8(p + kCueCount, c_u8(ps1_r8(p + kCueCount) - 1));
      if (ps1_r8(p + kCueCount) == 0) set_cue_step(p, 5);
      break;
    case 5:
      // This step has no end of its own: the player moves on by 80 per call until the scene stops
      // calling the routine.
      Player_move_saved_position(p, 80, 0, 0);
      break;
    default:
      break;
  }
  return 0;
}

i32 Stg_step_forest_dialog_player(Ps1Address p) {
  switch (cue_step(p)) {
    case 0:
      pose_at(5879, -1, 20122, 3100);
      pose_clip(48);
      ps1_w32(p + kPlayerSelected, 0);
      set_cue_step(p, 1);
      break;
    case 1:
      pose_face_slot(1);
      set_cue_step(p, 2);
      [[fallthrough]];
    case 2:
      // The routine keeps pace with the script through byte 9: message 179 waits for 1, the turn
      // to slot 0 for 5, and message 184 for 6.
      if (sbyte(kSceneWorkAddr, 9) != 1) break;
      message(179);
      set_cue_step(p, 3);
      break;
    case 3:
      // The next cue is not looked at until the message window has closed.
      if (window0_open()) break;
      set_cue_step(p, 4);
      func_8001F158();
      break;
    case 4:
      if (sbyte(kSceneWorkAddr, 9) != 5) break;
      pose_face_slot(0);
      set_cue_step(p, 5);
      break;
    case 5:
      if (sbyte(kSceneWorkAddr, 9) != 6) break;
      message(184);
      set_cue_step(p, 6);
      break;
    case 6:
      if (window0_open()) break;
      set_cue_step(p, 7);
      func_8001F158();
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace st03

PC_R4_OVL(st03, Stg_setup_forest_turn_scene, PLACEHOLDER)
PC_R4_OVL(st03, Stg_step_forest_turn_scene, PLACEHOLDER)
PC_R4_OVL(st03, Stg_finish_forest_turn_scene, PLACEHOLDER)
PC_R4_OVL(st03, Stg_setup_forest_north_scene, PLACEHOLDER)
PC_R4_OVL(st03, Stg_step_forest_north_scene, PLACEHOLDER)
PC_R4_OVL(st03, Stg_finish_forest_north_scene, PLACEHOLDER)
PC_R4_OVL(st03, St03_init_scene_camera_and_player_mode, PLACEHOLDER)
PC_R4_OVL(st03, St03_step_skippable_scene_end_flag_45, PLACEHOLDER)
PC_R4_OVL(st03, St03_init_skip_52A_scene_scripts_and_actors, PLACEHOLDER)
PC_R4_OVL(st03, St03_step_skippable_scene_skip_flag_52A, PLACEHOLDER)
PC_R4_OVL(st03, St03_idle_flag_45_scene_cue, PLACEHOLDER)
PC_R4_OVL(st03, St03_idle_flag_52A_scene_cue, PLACEHOLDER)
PC_R4_OVL(st03, Stg_step_forest_approach_player, PLACEHOLDER)
PC_R4_OVL(st03, Stg_step_forest_dialog_player, PLACEHOLDER)
