// Stage overlay 0x17: the air battle's later scenes: the scene on stream
// 0x20010003 with its darkening tile and the player's byte scripts, the scene
// on streams 0x20010006/7, the tinted scene with its particle emitters and
// the player scene it hands over to, and the last scene that leaves for stage
// 0x1B. A skipped scene loads the data pack its rows would have loaded.
#include <initializer_list>

#include "game/stages/st17/scenes.h"

namespace st17 {
namespace {

void spawn(Ps1Address record) { Scene_spawn_record(record); }
// The mask picks pools by bit: 94 is bits 1 to 4 and 6, 126 adds bit 5, 96 is bits 5 and 6 alone,
// and 4 is bit 2 alone.
void pools_out(u32 mask) { func_8002EE90(mask, 128); }
bool first_frame(Ps1Address w) { return cue_frame(w) == 0; }
// A step counter for the cue handlers, separate from the scene step. Handlers that use it put it
// back to 0 when done, since the next one to use it starts from case 0.
u8 cue_step(Ps1Address w) { return rb(w, kSceneCueStep); }
void set_cue_step(Ps1Address w, i32 s) { wb(w, kSceneCueStep, s); }
// Changes the kRowsHeld bit alone, so a skip already marked in the flags outlasts a hold and can
// act once the rows are let go.
void hold_rows(Ps1Address w, bool held) {
  set_scene_flags(w, held ? (scene_flags(w) | kRowsHeld) : (scene_flags(w) & ~kRowsHeld));
}
void fade_in() { Fade_start_task(1); }
// Only adds bits to the control byte; nothing here clears one that is already set.
void player_control(u8 bits) { wb(kPlayerRecordAddr, kPlayerControl, rb(kPlayerRecordAddr, kPlayerControl) | bits); }

// The player held in the scene's pose block: live and drawn, carried by the
// record of scene slot `slot`, at the pose given.
void place_player(u32 slot, i32 x, i32 y, i32 z, i32 clip) {
  // The scene pose mode is set first, then the carrier and the pose. Callers come here only after
  // func_80042238 has returned non-zero for the player record.
  wh(kPlayerRecordAddr, kPlayerModeWord, kModeScenePose);
  wb(kPlayerRecordAddr, 0, rb(kPlayerRecordAddr, 0) | 3);
  player_control(0x10);
  wb(kPlayerRecordAddr, kPlayerCarried, 1);
  ps1_w32(kPlayerRecordAddr + kPlayerCarrier, slot_record(slot));
  player_pose(x, y, z);
  player_angles(0, 1024, 0);
  player_clip(clip);
}

// The set-up's first step: pools out of play, the camera on its scene
// motion, the rows held, the first camera script and rows.
void open_scene(Ps1Address w, u32 pools, Ps1Address cues, Ps1Address camera) {
  pools_out(pools);
  Camera_init_scene_motion(0, 0, 0);
  // Overwrites the whole flags word, so skip bits left from earlier are dropped and the scene
  // starts with its rows held.
  set_scene_flags(w, kRowsHeld);
  ps1_w32(w + kSceneDelay, 0);
  Scene_start_script(cues, camera);
}

// The rows' own step once the stream plays: the main camera script and rows.
void start_rows(Ps1Address w, Ps1Address cues, Ps1Address camera) {
  // The counters go back to 0 before the main script starts, so it doesn't carry on from the
  // counts of the opening script. The step then moves on, which keeps this from running twice.
  Scene_reset_script_counters();
  Scene_start_script(cues, camera);
  next_scene_step(w);
}

void run_handler(Ps1Address w) {
  // kCueNone marks the end of the cue rows, where there is no handler to call.
  if (rb(w, kSceneCue) != kCueNone) stg::call_cue_handler(w);
}

// A rows step that may end the scene: at the end of the cue rows, or on a
// skip while the rows are not held (fade 8, the skipped bit).
void rows_may_end(Ps1Address w) {
  // The natural end starts no fade here, because the closing cue handlers have already started
  // one. A skip starts its own.
  if (rb(w, kSceneCue) == kCueNone) {
    // The next phase is close_on_deck, which first waits for whatever fade is still running.
    next_scene_phase(w);
  } else if ((scene_flags(w) & (kSkipAsked | kRowsHeld)) == kSkipAsked) {
    Fade_start_task(8);
    // close_on_deck reads this bit to learn that the cue which queues the data pack may not have
    // run.
    set_scene_flags(w, scene_flags(w) | kSkipped);
    next_scene_phase(w);
  }
}

// The closings of the streamed scenes: the player back on the deck, a
// skipped scene's data pack loaded before he is released, then the move to
// area 3 and the scene's end.
void close_on_deck(Ps1Address w, i32 pack) {
  // Read again on every call, because the closing is spread over many frames and keeps nothing
  // between them but the step and the flags.
  const bool skipped = (scene_flags(w) & kSkipped) != 0;
  switch (scene_step(w)) {
    case 0:
      // The player and camera are moved only after the fade has finished.
      if (fade_running()) break;
      player_back_on_deck();
      Fog_first_setup();
      ps1_w8(kCameraModeByte, 1);
      Camera_reset_to_player();
      Cd_enqueue_2(0, 1, 0);
      next_scene_step(w);
      break;
    case 1:
      // After a full run the pack was queued by a cue handler, so only a skipped scene queues it
      // here. Both paths still pass through steps 1 and 2.
      if (skipped) Cd_enqueue_6(static_cast<u32>(pack));
      next_scene_step(w);
      break;
    case 2:
      // Waits for the queued pack; a scene that wasn't skipped goes straight on.
      if (skipped && Cd_is_busy() != 0) break;
      next_scene_step(w);
      break;
    case 3:
      func_80042314(kPlayerRecordAddr);
      pools_out(94);
      request_area_at(3, -1473, 2048);
      player_control(0x40);
      // Clearing the first byte of the work record ends the scene, so it comes after the release
      // and the area request.
      wb(w, 0, 0);
      break;
    default:
      break;
  }
  // The flags are non-zero after a skip (kSkipped) and also after a natural end, where the closing
  // cue has set kRowsHeld, so the scripts keep stepping through the closing.
  if (scene_flags(w) != 0) step_scene_scripts();
}

// A move inside the stage to area n at the player's pose block.
void request_at_pose(i32 n) {
  St17_request_entry(n);
  St17_set_stage17_entry_request_saved_pose_a(n);
}

// The stage's class-0xC0 record of kind 6.
void take_kind6_control() {
  // The pool returns 0 when it has no object to give; the scene then goes on without this record.
  const Ps1Address c = Pool_take_classC0_object();
  if (c == 0) return;
  wb(c, 0, 1);
  wb(c, 2, 6);
  wb(c, 0x0F, 0);
}

void slot_angles(u32 n) {
  // A slot with no record is passed over. Otherwise three halfwords are cleared, at 0x54, 0x56 and
  // 0x58.
  if (const Ps1Address r = slot_record(n))
    for (u32 a = 0; a < 3; ++a) wh(r, 0x54 + 2 * a, 0);
}

void slots_shown(std::initializer_list<u32> slots, bool shown) {
  for (const u32 n : slots) slot_shown(n, shown);
}

// The colour scripts of the player scene: a half's script from its table,
// and every cursor and value of the pair back to 0.
void colour_script(u32 half, u32 index) {
  // Table A's entries start 8 bytes in, table B's at its start. For example, colour_script(0, 3)
  // reads the pointer at kColourScriptsA + 20 and stores it at kColourPairWork + 8; half 1 is
  // stored at + 12.
  const Ps1Address table = half == 0 ? kColourScriptsA + 8 : kColourScriptsB;
  ps1_w32(kColourPairWork + 8 + 4 * half, ps1_r32(table + 4 * index));
  // The six bytes serve both halves, so starting a script on one half also rewinds the other.
  for (u32 i = 0; i < 6; ++i) ps1_w8(kColourPairWork + i, 0);
}

}  // namespace

// ---- the scene on stream 0x20010003 ----

i32 St17_queue_scene_data_03(Ps1Address w) {
  // Three steps over several frames: open the scene, take the player, then queue the stream. Each
  // step waits by leaving the step number unchanged.
  switch (scene_step(w)) {
    case 0:
      open_scene(w, 94, kScene03CuesFirst, kScene03CameraFirst);
      spawn(kScene03SpawnA);
      spawn(kScene03SpawnB);
      next_scene_step(w);
      break;
    case 1:
      // Asked again every frame until the call returns non-zero; the player's record is not
      // written before that.
      if (func_80042238(kPlayerRecordAddr) == 0) break;
      place_player(1, 0, -1473, -256, 48);
      next_scene_step(w);
      break;
    case 2:
      // The stream is queued only once no fade is running. The timeline phase then waits for it to
      // start.
      if (fade_running()) break;
      Cd_enqueue_4_id(kScene03Stream);
      next_scene_phase(w);
      break;
    default:
      break;
  }
  // Runs in every step, so a skip asked for during the set-up is noted too, though the rows are
  // still held.
  mark_skip(w);
  step_scene_scripts();
  return 0;
}

// Steps: 0 waits for the stream; 1 fades in, the rows held; 2 plays; 3 (the
// release handler's, once its data pack is queued) only runs the handlers; 4
// (the last rows') may end again.
i32 St17_step_scene_data_03_timeline(Ps1Address w) {
  mark_skip(w);
  switch (scene_step(w)) {
    case 0:
      // The rows start when the drive reports reading, which keeps the cue frames in step with the
      // stream.
      if (Cd_is_reading() != 0) {
        start_rows(w, kScene03Cues, kScene03Camera);
        fade_in();
      }
      break;
    case 1:
      run_handler(w);
      // Skips are ignored until the fade-in is over. Letting the rows go and moving to step 2
      // happen together, so rows_may_end first runs with the hold already lifted.
      if (!fade_running()) {
        hold_rows(w, false);
        next_scene_step(w);
      }
      break;
    // With no rows_may_end here, neither a skip nor the end of the rows can close the scene while
    // the data pack and the second stream are loading.
    case 3:
      run_handler(w);
      break;
    default:
      // The handler runs first, so a hold it sets or lifts already counts in the end test of the
      // same frame.
      run_handler(w);
      rows_may_end(w);
      break;
  }
  step_scene_scripts();
  return 0;
}

i32 St17_start_playable_scene_with_cue_B0(Ps1Address w) {
  close_on_deck(w, kScene03Pack);
  return 0;
}

i32 St17_step_timeline_cue_00_signal_links(Ps1Address w) {
  // Acts on frame 1 alone; on any other frame the handler does nothing.
  if (cue_frame(w) != 1) return 0;
  slot_state(0, 1);
  slot_mode(1, 2);
  return 0;
}

i32 St17_place_player_and_links_for_timeline(Ps1Address w) {
  const u32 t = cue_frame(w);
  // Everything is placed on frame 0 before the tile is drawn and the player scripts are stepped
  // below, so both start from the new state.
  if (t == 0) {
    slot_at(1, 0, -1024, 0);
    slot_angles(1);
    slot_mode(1, 3);
    player_pose(0, -1473, -256);
    player_angles(0, 1024, 0);
    player_clip(129);
    Stg_sequence_pair_select_first_2B78(0);
    Stg_sequence_pair_select_second_2B78(0);
    slot_at(0, -4096, -5120, 4096);
    slot_angles(0);
    slot_state(0, 0);
    // The level restarts at 0 and is drawn before it grows, so frame t shows level t: 0 on frame 0
    // and the full 30 on frame 30, where the scripts change.
    wb(w, kSceneTileLevel, 0);
  }
  if (t == 30) {
    Stg_sequence_pair_select_first_2B78(2);
    Stg_sequence_pair_select_second_2B78(2);
  }
  St17_draw_subtractive_fade_tile(w);
  St17_step_player_byte_script_pair();
  return 0;
}

// The tile goes on from the level the previous cue reached, since the level is not reset here.
i32 St17_step_timeline_cue_02_player_scripts(Ps1Address w) {
  switch (cue_frame(w)) {
    case 25:
      player_clip(130);
      Stg_sequence_pair_select_second_2B78(3);
      break;
    case 35:
      Stg_sequence_pair_select_first_2B78(2);
      Stg_sequence_pair_select_second_2B78(1);
      break;
    case 45: Stg_sequence_pair_select_second_2B78(3); break;
    case 65: Stg_sequence_pair_select_second_2B78(1); break;
    default: break;
  }
  St17_draw_subtractive_fade_tile(w);
  St17_step_player_byte_script_pair();
  return 0;
}

i32 St17_step_timeline_unlock_and_spawn_records(Ps1Address w) {
  const u32 t = cue_frame(w);
  // Player and both slots are hidden while the spawned records play in area 1. The release handler
  // later shows them again and moves the scene back to area 3.
  if (t == 0) {
    player_drawn(false);
    slots_shown({0, 1}, false);
    player_clip(0);
    spawn(kScene03SpawnC);
    spawn(kScene03SpawnD);
    request_at_pose(1);
  }
  if (t == 1) take_kind6_control();
  return 0;
}

i32 St17_step_timeline_release_and_cue_B0(Ps1Address w) {
  // The work is split by the cue step: restore the actors, queue the pack, wait, queue the second
  // stream, then wait for it to start.
  const u32 t = cue_frame(w);
  switch (cue_step(w)) {
    case 0:
      player_drawn(true);
      slots_shown({0, 1}, true);
      slot_mode(1, 4);
      free40(2, true);
      free20(3, true);
      request_at_pose(3);
      // Held from here until the next stream's first cue handler lets the rows go, so a skip can't
      // cut into the loading.
      hold_rows(w, true);
      sound(385);
      sound(387);
      set_cue_step(w, 1);
      break;
    case 1:
      if (t != 20) break;
      Cd_enqueue_6(kScene03Pack);
      // Scene step 3 makes the timeline run handlers only, which covers the wait for the drive.
      set_scene_step(w, 3);
      set_cue_step(w, 2);
      break;
    case 2:
      if (t == 90) set_cue_step(w, 3);
      break;
    case 3:
      // The second stream is queued only after the drive has finished with the pack.
      if (Cd_is_busy() != 0) break;
      Cd_enqueue_4_id(kScene03StreamB);
      set_cue_step(w, 4);
      break;
    case 4:
      // The sounds wait for the stream to be read, so they start with it and not with the request.
      if (Cd_is_reading() == 0) break;
      sound(386);
      sound(388);
      set_cue_step(w, 0);
      func_8001F158();
      break;
    default:
      break;
  }
  return 0;
}

i32 St17_cue_timeline_03_spawn_record_and_set_mode_2(Ps1Address w) {
  if (cue_frame(w) != 1) return 0;
  // Undoes the hold of the loading stretch. Scene step 4 falls into the timeline's default case,
  // where the scene may end or be skipped again.
  hold_rows(w, false);
  set_scene_step(w, 4);
  player_drawn(false);
  slot_shown(1, false);
  free40(0);
  spawn(kScene03SpawnE);
  request_at_pose(2);
  return 0;
}

i32 St17_cue_timeline_03_spawn_record_1AA8(Ps1Address w) {
  if (first_frame(w)) spawn(kScene03SpawnF);
  return 0;
}

i32 St17_cue_timeline_03_release_link_f38(Ps1Address w) {
  if (first_frame(w)) free40(5);
  return 0;
}

i32 St17_cue_timeline_03_mask_80_and_request_0A(Ps1Address w) {
  if (cue_frame(w) != 340) return 0;
  // Holding the rows stops a skip from starting fade 8 over this closing fade; from here the scene
  // ends only when its rows run out.
  hold_rows(w, true);
  Fade_start_task(10);
  return 0;
}

// Cues with nothing to do still have a handler, because run_handler calls one for every cue other
// than kCueNone.
i32 St17_step_scene_03_timeline_cue_04_idle(Ps1Address) { return 0; }
i32 St17_step_scene_03_timeline_cue_05_idle(Ps1Address) { return 0; }
i32 St17_step_scene_03_timeline_cue_01_group_01_idle(Ps1Address) { return 0; }
i32 St17_step_scene_03_timeline_cue_02_group_01_idle(Ps1Address) { return 0; }

// The darkening tile: a subtractive grey of the scene's level byte, which
// grows by one a frame up to 30.
i32 St17_draw_subtractive_fade_tile(Ps1Address w) {
  const u8 n = rb(w, kSceneTileLevel);
  // Equal amounts are taken from all three channels, so the picture darkens without changing hue.
  // The level stops at 30 and can't wrap.
  full_screen_rect(kTpageSubtract, n, n, n);
  if (n < 30) wb(w, kSceneTileLevel, n + 1);
  return 0;
}

// ---- the scene on streams 0x20010006 and 0x20010007 ----

i32 St17_queue_scene_data_06(Ps1Address w) {
  switch (scene_step(w)) {
    case 0:
      open_scene(w, 94, kScene06CuesFirst, kScene06CameraFirst);
      spawn(kScene06SpawnA);
      spawn(kScene06SpawnB);
      next_scene_step(w);
      break;
    case 1:
      if (func_80042238(kPlayerRecordAddr) == 0) break;
      place_player(0, 0, -10689, -256, 48);
      // The fade-in runs here, ahead of the stream, whereas the scene on stream 0x20010003 fades
      // in only when its rows start.
      fade_in();
      next_scene_step(w);
      break;
    case 2:
      if (fade_running()) break;
      Cd_enqueue_4_id(kScene06Stream);
      next_scene_phase(w);
      break;
    default:
      break;
  }
  mark_skip(w);
  step_scene_scripts();
  return 0;
}

// Steps: 0 waits for the stream; 1 plays; 2 (the linked actors' handler's,
// while the second stream is loaded) only runs the handlers; 3 may end again.
i32 St17_step_scene_data_06_timeline(Ps1Address w) {
  mark_skip(w);
  switch (scene_step(w)) {
    case 0:
      if (Cd_is_reading() != 0) {
        start_rows(w, kScene06Cues, kScene06Camera);
        // The fade-in already ended in the set-up, so the rows can be let go at once and no
        // separate fade step is needed.
        hold_rows(w, false);
      }
      break;
    // Handlers only, while the second stream is prepared; St17_step_timeline_06_spawn_wait moves
    // the scene on to step 3.
    case 2:
      run_handler(w);
      break;
    default:
      run_handler(w);
      rows_may_end(w);
      break;
  }
  step_scene_scripts();
  return 0;
}

i32 St17_start_playable_scene_with_cue_B1(Ps1Address w) {
  close_on_deck(w, kScene06Pack);
  return 0;
}

i32 St17_cue_timeline_06_spawn_records_and_set_mode_1(Ps1Address w) {
  const u32 t = cue_frame(w);
  if (t == 0) {
    player_drawn(false);
    slots_shown({0, 1}, false);
    player_clip(0);
    spawn(kScene06SpawnC);
    spawn(kScene06SpawnD);
    request_at_pose(1);
  }
  if (t == 1) take_kind6_control();
  return 0;
}

i32 St17_cue_timeline_06_release_links_and_set_mode_3(Ps1Address w) {
  // Reverses the hiding done by the spawn cue: actors shown, spawned records freed, and the scene
  // back in area 3.
  if (!first_frame(w)) return 0;
  player_drawn(true);
  slot_mode_up(0);
  slots_shown({0, 1}, true);
  free40(2, true);
  free20(3, true);
  request_at_pose(3);
  return 0;
}

i32 St17_cue_timeline_06_advance_link_f08(Ps1Address w) {
  if (first_frame(w)) slot_mode_up(0);
  return 0;
}

i32 St17_step_timeline_linked_actors_and_cd(Ps1Address w) {
  const u32 t = cue_frame(w);
  switch (cue_step(w)) {
    case 0:
      player_drawn(false);
      slot_shown(0, false);
      slot_mode_up(0);
      slot_at(1, -4096, -10240, 1024);
      set_cue_step(w, 1);
      break;
    case 1:
      // The hold, the fade and scene step 2 belong together: from this frame the scene can't be
      // skipped or ended until the second stream plays.
      if (t != 80) break;
      hold_rows(w, true);
      Fade_start_task(14);
      set_scene_step(w, 2);
      set_cue_step(w, 2);
      break;
    case 2:
      // The pool and the work word are cleared only after the fade has finished.
      if (fade_running()) break;
      pools_out(4);
      ps1_w32(kSceneWorkAddr + 0x24 + 4 * 1, 0);
      set_cue_step(w, 3);
      break;
    case 3:
      // Tested with >= because the fade wait before it has no fixed length and may already have
      // run past frame 180.
      if (t >= 180) set_cue_step(w, 4);
      break;
    case 4:
      Cd_enqueue_6(kScene06Pack);
      set_cue_step(w, 5);
      break;
    case 5:
      // The same order as in the other streamed scene: pack first, drive idle, then the second
      // stream.
      if (Cd_is_busy() != 0) break;
      Cd_enqueue_4_id(kScene06StreamB);
      set_cue_step(w, 6);
      break;
    case 6:
      if (Cd_is_reading() == 0) break;
      Fade_start_task(7);
      set_cue_step(w, 0);
      func_8001F158();
      break;
    default:
      break;
  }
  return 0;
}

i32 St17_step_timeline_06_spawn_wait(Ps1Address w) {
  if (first_frame(w)) spawn(kScene06SpawnE);
  // Waits for fade 7, started at the end of the loading handler. Later frames write the same
  // values again, which changes nothing unless a new fade starts.
  if (!fade_running()) {
    hold_rows(w, false);
    set_scene_step(w, 3);
  }
  return 0;
}

i32 St17_cue_timeline_06_spawn_actor(Ps1Address w) {
  if (!first_frame(w)) return 0;
  slot_shown(1, false);
  spawn(kScene06SpawnF);
  request_at_pose(0);
  return 0;
}

i32 St17_cue_timeline_06_spawn_record_2074(Ps1Address w) {
  if (first_frame(w)) spawn(kScene06SpawnH);
  return 0;
}

i32 St17_cue_timeline_06_spawn_record_2060(Ps1Address w) {
  if (first_frame(w)) spawn(kScene06SpawnG);
  return 0;
}

i32 St17_finish_timeline_06_actor_sequence(Ps1Address w) {
  const u32 t = cue_frame(w);
  if (t == 0) {
    // Frees slots 2, 3 and 4, then brings slot 1 back at its new place.
    for (u32 n = 2; n <= 4; ++n) free40(n, true);
    slot_shown(1, true);
    slot_at(1, 0, -256, 0);
    request_at_pose(3);
  }
  // As in the first streamed scene, the rows are held so that no skip can start a second fade over
  // the closing one.
  if (t == 200) {
    hold_rows(w, true);
    Fade_start_task(10);
  }
  return 0;
}

i32 St17_step_scene_06_timeline_cue_00_idle(Ps1Address) { return 0; }
i32 St17_step_scene_06_timeline_cue_01_idle(Ps1Address) { return 0; }
i32 St17_step_scene_06_timeline_cue_04_group_01_idle(Ps1Address) { return 0; }

// ---- the tinted scene and the player scene ----

// A red flicker over a dim tint: red on every eighth frame of the counter's
// bright half-periods and every fourth frame of the others.
i32 St17_draw_screen_tint() {
  const u16 f = frame_counter();
  // Bit 4 of the counter switches the rate every 16 frames. In frames 0 to 15 the test holds at 0,
  // 4, 8 and 12; in 16 to 31 only at 16 and 24. On those frames the first amount is 100, otherwise
  // 0, while the other two stay at 100.
  const bool red = (f & 0x10) != 0 ? (f & 7) == 0 : (f & 3) == 0;
  full_screen_rect(kTpageSubtract, red ? 100 : 0, 100, 100);
  return 0;
}

i32 St17_step_tint_scene_cue_00_idle(Ps1Address) {
  St17_draw_screen_tint();
  return 0;
}

i32 St17_step_tint_scene_cue_01(Ps1Address w) {
  const u32 t = cue_frame(w);
  if (t == 0) {
    request_area(0);
    slot_shown(0, false);
    slot_mode_up(0);
    spawn(kTintSpawnA);
    pools_out(96);
  }
  // The emitters come one frame after pools_out(96). Their points lie 8 bytes apart: this cue uses
  // the first three, the next cue two more, and the one after it the sixth.
  if (t == 1) {
    Stg_particle_emitter_spawn_warmed(kTintEmitterPoints, 4, 1, 20, -3, 0);
    Stg_particle_emitter_spawn_warmed(kTintEmitterPoints + 8, 5, 2, 20, -4, 0);
    Stg_particle_emitter_spawn_warmed(kTintEmitterPoints + 16, 10, 3, 20, -6, 0);
  }
  if (t == 21 || t == 31) slot_mode_up(1);
  St17_draw_screen_tint();
  return 0;
}

i32 St17_step_tint_scene_cue_02(Ps1Address w) {
  const u32 t = cue_frame(w);
  if (t == 0) {
    // Each tint cue frees the record the previous one spawned before it spawns its own.
    free40(1);
    spawn(kTintSpawnB);
    pools_out(96);
  }
  if (t == 1) {
    Stg_particle_emitter_spawn_warmed(kTintEmitterPoints + 24, 10, 3, 20, -5, 0);
    Stg_particle_emitter_spawn_warmed(kTintEmitterPoints + 32, 5, 1, 20, -6, 0);
  }
  St17_draw_screen_tint();
  return 0;
}

i32 St17_step_tint_scene_cue_03(Ps1Address w) {
  const u32 t = cue_frame(w);
  if (t == 0) {
    free40(2);
    spawn(kTintSpawnC);
    pools_out(96);
  }
  if (t == 1) Stg_particle_emitter_spawn_warmed(kTintEmitterPoints + 40, 10, 3, 20, -5, 0);
  if (t == 20) slot_mode_up(3);
  St17_draw_screen_tint();
  return 0;
}

i32 St17_step_tint_scene_cue_07_idle(Ps1Address) {
  St17_draw_screen_tint();
  return 0;
}

// The hand-over to the player scene: a fade under the gate's bit 7, then a
// pause of 30 frames counted in the scene's flags byte.
i32 St17_step_scene_handoff_wait(Ps1Address w) {
  switch (cue_step(w)) {
    case 0:
      free40(3);
      request_area(3);
      slot_shown(0, true);
      slot_mode_up(0);
      pools_out(96);
      set_cue_step(w, 1);
      break;
    case 1:
      if (cue_frame(w) != 170) break;
      // The bit is set before the fade starts, because St17_step_scene_2A_script ignores skips
      // while it is set. It stays set until the player scene's own fade-in is over.
      ps1_w8(kSceneGate, ps1_r8(kSceneGate) | kGateFading);
      Fade_start_task(15);
      set_cue_step(w, 2);
      break;
    case 2:
      if (fade_running()) break;
      free40(0);
      // The flags byte now holds a plain count, not flag bits. 30 calls count it down to 0 and the
      // 31st goes on; with skips shut out by the gate, nothing ORs kSkipped into the count.
      set_scene_flags(w, 30);
      set_cue_step(w, 3);
      break;
    case 3:
      if (scene_flags(w) != 0) {
        set_scene_flags(w, scene_flags(w) - 1);
        break;
      }
      spawn(kTintSpawnD);
      spawn(kTintSpawnE);
      Fade_start_task(7);
      set_cue_step(w, 0);
      func_8001F158();
      break;
    default:
      break;
  }
  St17_draw_screen_tint();
  return 0;
}

i32 St17_step_phase_05_player_and_effect_setup(Ps1Address w) {
  // Set up once on frame 0. The player is posed by hand here, since place_player fixes the middle
  // angle at 1024 and this scene needs 2048.
  if (first_frame(w)) {
    wb(kPlayerRecordAddr, 0, rb(kPlayerRecordAddr, 0) | 3);
    wh(kPlayerRecordAddr, kPlayerModeWord, kModeScenePose);
    player_control(0x10);
    player_pose(2624, -6251, -2876);
    player_angles(0, 2048, 0);
    player_clip(132);
    wb(kPlayerRecordAddr, kPlayerCarried, 1);
    ps1_w32(kPlayerRecordAddr + kPlayerCarrier, slot_record(1));
    wb(kPlayerRecordAddr, 0x170, 0);
    colour_script(0, 0);
    colour_script(1, 0);
    const u8 kinds[10] = {18, 22, 22, 22, 22, 22, 22, 22, 22, 22};
    for (u32 i = 0; i < 10; ++i) {
      const Ps1Address e = func_80031618();
      // With no free object this entry is skipped, and the others keep their own numbers because
      // those come from i.
      if (e == 0) continue;
      wb(e, 0, 1);
      wb(e, 2, kinds[i]);
      // The nine objects of kind 22 are numbered 0 to 8; the single one of kind 18 gets no number.
      if (i > 0) wb(e, 0x0C, static_cast<i32>(i - 1));
    }
  }
  // Once the fade-in is over the gate bit is cleared, and the scene can be skipped again.
  if (!fade_running()) ps1_w8(kSceneGate, ps1_r8(kSceneGate) & ~kGateFading);
  Stg_sequence_pair_step_player();
  return 0;
}

i32 St17_step_scene_2A_actor_and_script_cues(Ps1Address w) {
  switch (cue_frame(w)) {
    case 0:
      slot_mode_up(1);
      slot_mode_up(2);
      break;
    // Only half 0 gets a new script here, but colour_script rewinds the cursors of both halves.
    // Frames 160 and 210 change the two together.
    case 10: colour_script(0, 3); break;
    case 30: slot_mode_up(2); break;
    case 160:
      player_clip(131);
      colour_script(0, 1);
      colour_script(1, 1);
      break;
    case 210:
      colour_script(0, 2);
      colour_script(1, 2);
      break;
    default: break;
  }
  Stg_sequence_pair_step_player();
  return 0;
}

// ---- the last scene ----

i32 St17_prepare_scene_2A_stream(Ps1Address w) {
  switch (scene_step(w)) {
    case 0:
      // Saved before it is cleared. St17_finish_scene_and_set_flag_2A writes it back, so the saved
      // byte must stay untouched until the scene ends.
      ps1_w8(kSavedSpecialWeapon, rb(kPlayerRecordAddr, 0x170));
      wb(kPlayerRecordAddr, 0x170, 0);
      player_drawn(false);
      open_scene(w, 126, kLastCuesFirst, kLastCameraFirst);
      spawn(kLastSpawn);
      next_scene_step(w);
      break;
    case 1:
      if (func_80042238(kPlayerRecordAddr) == 0) break;
      fade_in();
      next_scene_step(w);
      break;
    case 2:
      if (fade_running()) break;
      // The gate starts clean for the rows, with no bit left from an earlier scene.
      ps1_w8(kSceneGate, 0);
      Cd_enqueue_4_id(kLastStream);
      next_scene_phase(w);
      break;
    default:
      break;
  }
  step_scene_scripts();
  return 0;
}

// A skip ends the last scene only while no hand-over fade runs (gate bit 7).
i32 St17_step_scene_2A_script(Ps1Address w) {
  // No handler runs until the stream is being read; start_rows then moves the step on.
  if (scene_step(w) == 0) {
    if (Cd_is_reading() != 0) start_rows(w, kLastCues, kLastCamera);
  } else if (rb(w, kSceneCue) == kCueNone) {
    next_scene_phase(w);
  } else {
    run_handler(w);
    // The skip is asked for directly, not through the flags, because the hand-over uses the flags
    // as a counter. The gate is tested second, so the request is polled even while a fade blocks
    // it.
    if (Scene_check_skip_request() != 0 && (ps1_r8(kSceneGate) & kGateFading) == 0) {
      // Replaces the whole gate byte, not just one bit.
      ps1_w8(kSceneGate, 1);
      Fade_start_task(8);
      set_scene_flags(w, scene_flags(w) | kSkipped);
      next_scene_phase(w);
    }
  }
  step_scene_scripts();
  return 0;
}

// The change to stage 0x1B: requested (mode 1), and once the play state
// serves it (mode 2) the player is released and the request answered (3).
i32 St17_finish_scene_and_set_flag_2A(Ps1Address w) {
  auto& r = stage_change_request();
  switch (scene_step(w)) {
    case 0:
      Cd_enqueue_2(0, 1, 0);
      next_scene_step(w);
      break;
    case 1:
      // Fills the shared request in a single call, then waits in step 2 for the play state to
      // answer.
      r.mode = 1;
      r.target_stage = kLastStage;
      r.target_area = kLastArea;
      r.place_flag = 0;
      r.x = 112;
      r.y = -1;
      r.z = 216;
      r.heading = 3072;
      r.fade_in = 2;
      r.fade_out = 10;
      next_scene_step(w);
      break;
    case 2:
      // Nothing is restored before the play state has taken up the request, so the player stays in
      // the scene's hands until then.
      if (r.mode != kRequestChange) break;
      Fog_first_setup();
      func_80042314(kPlayerRecordAddr);
      wb(kPlayerRecordAddr, 0, rb(kPlayerRecordAddr, 0) | 3);
      wh(kPlayerRecordAddr, kPlayerSceneWord, 0);
      ps1_w8(kCameraModeByte, 1);
      // Gives back the value saved when the scene was prepared, on both the played and the skipped
      // path.
      wb(kPlayerRecordAddr, 0x170, ps1_r8(kSavedSpecialWeapon));
      Camera_reset_to_player();
      // Answers the request after the player and camera have been restored.
      r.mode = 3;
      Game_advance_pending_chapter();
      set_flag(kLastFlag);
      wb(w, 0, 0);
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace st17

// Each row ties a function to its address in this overlay. The rows follow the order of the
// definitions above, so the addresses don't rise steadily.
PC_R4_OVL(st17, St17_queue_scene_data_03, 0x80117CEC)
PC_R4_OVL(st17, St17_step_scene_data_03_timeline, 0x80117EFC)
PC_R4_OVL(st17, St17_start_playable_scene_with_cue_B0, 0x801180B4)
PC_R4_OVL(st17, St17_step_timeline_cue_00_signal_links, 0x80118310)
PC_R4_OVL(st17, St17_place_player_and_links_for_timeline, 0x80118340)
PC_R4_OVL(st17, St17_step_timeline_cue_02_player_scripts, 0x801184CC)
PC_R4_OVL(st17, St17_step_timeline_unlock_and_spawn_records, 0x80118578)
PC_R4_OVL(st17, St17_step_timeline_release_and_cue_B0, 0x8011865C)
PC_R4_OVL(st17, St17_cue_timeline_03_spawn_record_and_set_mode_2, 0x80118818)
PC_R4_OVL(st17, St17_cue_timeline_03_spawn_record_1AA8, 0x801188C0)
PC_R4_OVL(st17, St17_cue_timeline_03_release_link_f38, 0x801188F8)
PC_R4_OVL(st17, St17_cue_timeline_03_mask_80_and_request_0A, 0x8011892C)
PC_R4_OVL(st17, St17_step_scene_03_timeline_cue_04_idle, 0x8011864C)
PC_R4_OVL(st17, St17_step_scene_03_timeline_cue_05_idle, 0x80118654)
PC_R4_OVL(st17, St17_step_scene_03_timeline_cue_01_group_01_idle, 0x801188B0)
PC_R4_OVL(st17, St17_step_scene_03_timeline_cue_02_group_01_idle, 0x801188B8)
PC_R4_OVL(st17, St17_draw_subtractive_fade_tile, 0x801189F0)
PC_R4_OVL(st17, St17_queue_scene_data_06, 0x80118CD0)
PC_R4_OVL(st17, St17_step_scene_data_06_timeline, 0x80118EC0)
PC_R4_OVL(st17, St17_start_playable_scene_with_cue_B1, 0x80119068)
PC_R4_OVL(st17, St17_cue_timeline_06_spawn_records_and_set_mode_1, 0x801192C4)
PC_R4_OVL(st17, St17_cue_timeline_06_release_links_and_set_mode_3, 0x80119398)
PC_R4_OVL(st17, St17_cue_timeline_06_advance_link_f08, 0x80119444)
PC_R4_OVL(st17, St17_step_timeline_linked_actors_and_cd, 0x80119474)
PC_R4_OVL(st17, St17_step_timeline_06_spawn_wait, 0x8011961C)
PC_R4_OVL(st17, St17_cue_timeline_06_spawn_actor, 0x801196A8)
PC_R4_OVL(st17, St17_cue_timeline_06_spawn_record_2074, 0x80119700)
PC_R4_OVL(st17, St17_cue_timeline_06_spawn_record_2060, 0x80119738)
PC_R4_OVL(st17, St17_finish_timeline_06_actor_sequence, 0x80119778)
PC_R4_OVL(st17, St17_step_scene_06_timeline_cue_00_idle, 0x801192B4)
PC_R4_OVL(st17, St17_step_scene_06_timeline_cue_01_idle, 0x801192BC)
PC_R4_OVL(st17, St17_step_scene_06_timeline_cue_04_group_01_idle, 0x80119770)
PC_R4_OVL(st17, St17_draw_screen_tint, 0x80119A78)
PC_R4_OVL(st17, St17_step_tint_scene_cue_00_idle, 0x80119BD4)
PC_R4_OVL(st17, St17_step_tint_scene_cue_01, 0x80119BDC)
PC_R4_OVL(st17, St17_step_tint_scene_cue_02, 0x80119D28)
PC_R4_OVL(st17, St17_step_tint_scene_cue_03, 0x80119DE8)
PC_R4_OVL(st17, St17_step_tint_scene_cue_07_idle, 0x8011A2F4)
PC_R4_OVL(st17, St17_step_scene_handoff_wait, 0x80119EB8)
PC_R4_OVL(st17, St17_step_phase_05_player_and_effect_setup, 0x8011A030)
PC_R4_OVL(st17, St17_step_scene_2A_actor_and_script_cues, 0x8011A210)
PC_R4_OVL(st17, St17_prepare_scene_2A_stream, 0x8011A2FC)
PC_R4_OVL(st17, St17_step_scene_2A_script, 0x8011A44C)
PC_R4_OVL(st17, St17_finish_scene_and_set_flag_2A, 0x8011A574)
