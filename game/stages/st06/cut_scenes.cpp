// Stage overlay 0x06: the city hall's remaining scenes: the chapter cut
// scene that plays a conversation across an area change and hands its actors
// to the stage, the licence scene and the four-actor scene with their player
// cue routines, the walk scene in which the city-hall actor leads the player
// to another area, and the selection scene that visits the entries whose
// story flags 579-581 are set.
#include "game/stages/st06/city_hall.h"

namespace st06 {
namespace {

// Runs five scenes as state machines over one scene work record, each call doing one frame's work:
// byte +4 holds the step, and +0x24 onward the records of the spawned actors. A step usually waits
// on a fade, a text window or an area change before it moves on, while cue rows and the camera
// script run beside it. Area changes are a handshake through the stage change request: mode 1
// posts it, the scene waits for 2, answers 3 and waits for 0 when it has work in the new area. A
// skip jumps to closing steps that must leave the player, camera, flags and actors ready for play.
constexpr Ps1Address kActorSpawn = 0x80123EFC, kSpawnD = 0x80123F38;
constexpr Ps1Address kPairSpawnA = 0x80123F4C, kPairSpawnB = 0x80123F60;
// Nonzero from the walk scene's camera move until its first area change.
// St06_step_scene_player_restore reads it to tell whether a skip came in between and the player
// camera still has to be started.
constexpr Ps1Address kWalkCameraMoving = 0x8012BA00;
constexpr Ps1Address kAreaIntroStep = kAreaWorkAddr + 5;
// Where the walk scene hands its camera move the point (three s32).
constexpr Ps1Address kLocalWalkCameraPoint = kGameLocalsAddr + 0xA80;
// The scene camera motion block's eye and angle words (16.16).
constexpr Ps1Address kSceneEye = 0x800BC740, kSceneAngles = 0x800BC770;
constexpr Ps1Address kReturnPoint = 0x800C1B88;  // present, stage, area

u8 step(Ps1Address w) { return sbyte(w, 4); }
void set_step(Ps1Address w, i32 s) { set_sbyte(w, 4, s); }
u8 sub_step(Ps1Address w) { return sbyte(w, 5); }
void set_sub_step(Ps1Address w, i32 s) { set_sbyte(w, 5, s); }
void next_row() { func_8001F158(); }
bool skip() { return Scene_check_skip_request() != 0; }
void stop_text_and_stream() {
  Moji_stop_slot(0);
  Cd_enqueue_2(0, 1, 0);
}
u8 request_mode() { return stage_change_request().mode; }
// A change to an area of this stage.
void request_area(u8 area, u8 fade_in, u8 fade_out) {
  StageChangeRequest& r = stage_change_request();
  // Posts the request. Callers then poll for mode 2 and answer with 3, so they must not post again
  // while the mode is nonzero.
  r.mode = 1;
  r.target_stage = 6;
  r.target_area = area;
  // Cleared for both kinds of request; only request() goes on to fill in a position and heading.
  r.place_flag = 0;
  r.fade_in = fade_in;
  r.fade_out = fade_out;
}
void request(u8 area, i32 x, i32 y, i32 z, i32 heading, u8 fade_in, u8 fade_out) {
  request_area(area, fade_in, fade_out);
  StageChangeRequest& r = stage_change_request();
  r.x = c_s16(x);
  r.y = c_s16(y);
  r.z = c_s16(z);
  r.heading = c_s16(heading);
}
void camera_back_to_player() {
  Fog_first_setup();
  camera_follow();
  Camera_reset_to_player();
}
void set_rec_byte(Ps1Address r, u32 off, i32 v) {
  if (r != 0) ps1_w8(r + off, c_u8(v));
}
// A record handed to the stage: subtype 1 and mode 0, so it starts over.
void hand_over(Ps1Address r, i32 spawn_byte) {
  set_rec_byte(r, kRecSubtype, 1);
  set_rec_byte(r, kRecMode, 0);
  set_rec_byte(r, 0x0C, spawn_byte);
}
void close_chapter() {
  // By the numbering in the area layer, flag 2016 + n is lock n, so this lifts lock 0 before the
  // chapter advances.
  Sce_flag_clear(2016);
  Game_advance_pending_chapter();
}
// The player's own position and yaw, and the same in his pose.
void put_player(i32 x, i32 y, i32 z, i32 yaw) {
  place_record(kPlayerRecordAddr, x, y, z, yaw);
  pose_position(x, y, z);
  set_pose_yaw(yaw);
}
void rows_and_scripts(Ps1Address w) {
  // The row handler goes first, so a row it changes is already in place when the scripts step in
  // the same frame.
  Stg_run_row_handler_b(w);
  step_scripts();
}

// The walk scene's actor: slot 0, kept from the scene's entry.
Ps1Address walk_actor() { return scene_slot(0); }
void eye(i32 x, i32 y, i32 z) {
  const i32 v[3] = {x, y, z};
  for (u32 a = 0; a < 3; ++a) ps1_w32(kSceneEye + 4 * a, static_cast<u32>(c_sll(v[a], 16)));
}
void angles(i32 yaw, i32 pitch, i32 third) {
  const i32 v[3] = {yaw, pitch, third};
  for (u32 a = 0; a < 3; ++a) ps1_w32(kSceneAngles + 4 * a, static_cast<u32>(c_sll(v[a], 16)));
}
// Adds to a 16.16 word as a signed value, so a negative step such as -802816 (-12.25 units) moves
// it back.
void add_word(Ps1Address a, i32 d) { ps1_w32(a, static_cast<u32>(c_add(static_cast<i32>(ps1_r32(a)), d))); }
// Returns the turn and leaves the yaw alone; the caller adds it. The walk scene takes a result of
// 0 to mean the actor faces the point.
i32 turn_actor_toward(Ps1Address a, Ps1Address point) {
  return func_80031BEC(a + 0x14, point, h16(a + kRecYaw), 64);
}
// The passing object of the walk scene: class 0x60, kind 41.
Ps1Address take_passer(i32 x) {
  const Ps1Address r = func_80031518();
  // With the pool full the caller gets 0, and stores it as an empty slot.
  if (r == 0) return 0;
  auto& h = ps1_rec<ObjectHeader>(r);
  h.flags = 1;
  h.kind = 41;
  place_record(r, x, -769, -1000, 1024);
  set_speed(r, 1280);
  return r;
}

// The selection scene's entries: 579 + entry.
i32 next_entry() { return St06_find_set_flag_243_to_245(); }
// Rows are four words: x, y, z and yaw. Entries 0-2 fill 0x801245FC to 0x8012462B, and the fade
// step table starts right after, so entry must be below 3.
void place_entry_pose(u32 entry) {
  const Ps1Address row = 0x801245FC + 16 * entry;
  pose_position(static_cast<i32>(ps1_r32(row)), static_cast<i32>(ps1_r32(row + 4)),
                static_cast<i32>(ps1_r32(row + 8)));
  set_pose_yaw(static_cast<i32>(ps1_r32(row + 12)));
}
Ps1Address entry_actor(Ps1Address w) {
  const u8 e = sbyte(w, 6);
  // Entry e keeps its actor in scene slot e. Entry 255 (no flag set) must not index the slots, so
  // it gives 0, which free_actor and clip_on skip.
  return e < 32 ? scene_slot(e) : 0;
}

}  // namespace

// The chapter cut scene: a conversation played across the change into area 1
// (or 4), then its actors handed over to the stage.
i32 St06_cutscene_stage_step(Ps1Address w) {
  // Kept from entry on purpose: the tail after the switch chooses by the step the frame began
  // with. Cases that break go on to the rows and scripts, cases that return leave them out for
  // this frame.
  const u8 s = step(w);
  switch (s) {
    case 0:
      Fade_start_task(2);
      St06_select_scene_script_by_flag_629(w);
      set_step(w, 1);
      player().flags |= 3;
      break;
    case 1:
      // Asked again each frame until the player is held; the pose may only be placed after that.
      if (!hold_player()) break;
      place_player(512, -769, 744, 2048, 48);
      set_step(w, 2);
      break;
    case 2:
      if (!fade_running()) set_step(w, 3);
      break;
    case 3:
      player_control_set(kControlScripted);
      ps1_w16(kScriptedHeld, 0);
      // Byte +0x0A opens the scene to skipping. It is tested before skip() is called, so the skip
      // request is not even polled while it is 0.
      set_sbyte(w, 0x0A, 1);
      next_row();
      set_step(w, 4);
      break;
    case 4:
      // Byte +0x0B ends the first half of the conversation. It is tested before the skip, so when
      // both come in one frame the normal path to step 5 wins.
      if (sbyte(w, 0x0B) != 0) {
        set_step(w, 5);
        return 0;
      }
      if (sbyte(w, 0x0A) == 1 && skip()) {
        stop_text_and_stream();
        // A skip before the area change still has to make that change, so it goes through steps
        // 12-15. A skip after it, in step 9, goes to step 16, which posts no request.
        set_step(w, 12);
      }
      break;
    case 5:
      if (request_mode() == 2) {
        // The actor is freed while the request stands at mode 2, before the answer 3 lets the
        // change go on.
        free_actor(scene_slot(0));
        set_step(w, 6);
        stage_change_request().mode = 3;
      }
      break;
    case 6:
      // Mode 0 means the change is complete; only then are the fade and a fresh camera motion
      // started for the second half.
      if (request_mode() == 0) {
        Fade_start_task(2);
        Camera_init_scene_motion(0, 0, 0);
        set_step(w, 7);
        next_row();
      }
      break;
    case 7:
      set_step(w, 8);
      next_row();
      return 0;
    case 8:
      if (!fade_running()) {
        set_sbyte(w, 0x0A, 1);
        set_step(w, 9);
        next_row();
      }
      break;
    case 9:
      // A row number of 0xFF marks the end of the cue rows, so the conversation is over.
      if (sbyte(w, 8) == 0xFF) {
        set_step(w, 10);
        return 0;
      }
      if (sbyte(w, 0x0A) == 1 && skip()) {
        stop_text_and_stream();
        set_step(w, 16);
      }
      break;
    case 10:
      if (!fade_running()) set_step(w, 11);
      return 0;
    case 11: {
      // The last text window must close before the player gets control back. This case breaks, so
      // the rows and scripts keep running during the wait.
      if (window0_open()) break;
      show_player();
      release_player();
      camera_back_to_player();
      const Ps1Address a = scene_slot(0);
      hand_over(a, 70);
      // hand_over skips an empty slot by itself, but these direct writes do not, so they need
      // their own test.
      if (a != 0) {
        ps1_w16(a + 0x14, 111);
        ps1_w16(a + 0x18, c_u16(h16(a + 0x18) - 20));
      }
      // The scene's own actors are freed before the stage's pair is spawned, which gives their
      // records back to the pool first.
      for (u32 k : {1u, 2u, 3u}) free_actor(scene_slot(k));
      Scene_spawn_record(kPairSpawnA);
      Scene_spawn_record(kPairSpawnB);
      set_flag(44);
      close_chapter();
      end_scene(w);
      return 0;
    }
    case 12:
      // Flag 1577 chooses area 4 over area 1. No position goes with the request; step 14 places
      // the player by hand once the change is done.
      request_area(flag(1577) ? 4 : 1, 255, 9);
      set_step(w, 13);
      return 0;
    case 13:
      if (request_mode() == 2) {
        free_actor(scene_slot(0));
        camera_back_to_player();
        set_step(w, 14);
        stage_change_request().mode = 3;
      }
      return 0;
    case 14: {
      if (request_mode() != 0) return 0;
      // The request carried no position, so both the player's record and his scene pose are set
      // here, while he is still held.
      put_player(-78, -1, -81, 2048);
      show_player();
      pose_clip(48);
      Scene_spawn_record(kActorSpawn);
      // Read only after the spawn, which fills the slot word; step 13 freed the record this slot
      // named before.
      const Ps1Address a = scene_slot(0);
      place_record(a, 111, -1, -101, 0);
      clip_on(a, 0);
      set_speed(a, 0);
      for (Ps1Address sp : {kPairSpawnA, kPairSpawnB, kSpawnD}) Scene_spawn_record(sp);
      const Ps1Address d = scene_slot(3);
      hand_over(a, 70);
      hand_over(d, 71);
      if (d != 0) {
        ps1_w16(d + 0x14, c_u16(h16(d + 0x14) + 10));
        ps1_w16(d + 0x18, c_u16(-317));
        ps1_w16(d + kRecYaw, 2048);
        set_speed(d, 0);
      }
      for (u32 k : {1u, 2u}) {
        // Slots 1 and 2 are tested because the yaw write below has no check for 0 of its own.
        if (const Ps1Address r = scene_slot(k)) {
          ps1_w16(r + kRecYaw, 0);
          set_speed(r, 0);
        }
      }
      Fade_start_task(1);
      set_step(w, 15);
      return 0;
    }
    case 15:
      // The player stays held until the fade has run out, and only then are flag 44 set and the
      // chapter closed.
      if (fade_running()) return 0;
      set_flag(44);
      release_player();
      for (u32 k : {4u, 5u, 3u}) free_actor(scene_slot(k));
      Scene_spawn_record(kPairSpawnA);
      Scene_spawn_record(kPairSpawnB);
      close_chapter();
      end_scene(w);
      return 0;
    case 16: {
      show_player();
      camera_back_to_player();
      const Ps1Address a = scene_slot(0);
      // Puts the actor where the unskipped skip path of step 14 puts it, so the stage takes over
      // from the same position whichever way the scene was cut short.
      place_record(a, 111, -1, -101, 0);
      clip_on(a, 0);
      set_speed(a, 0);
      hand_over(a, 70);
      for (u32 k : {1u, 2u, 3u}) free_actor(scene_slot(k));
      Scene_spawn_record(kPairSpawnA);
      Scene_spawn_record(kPairSpawnB);
      set_flag(44);
      release_player();
      close_chapter();
      end_scene(w);
      return 0;
    }
    default: return 0;
  }
  if (s <= 3) {
    step_scripts();
    return 0;
  }
  rows_and_scripts(w);
  return 0;
}

// Loads the camera script and cue rows, then spawns two actors and clears bit 0x20 of their enable
// byte, as the area layer does for its lists. Clearing the player's word at +0x0C also zeroes
// bytes +0x0D and +0x0E, the step and frame counter of his cue routine, so that routine starts
// from its first step.
i32 St06_setup_scene_spawn_two_actors(Ps1Address w) {
  Camera_init_scene_motion(0, 0, 0);
  ps1_w32(kSceneCameraScriptAddr, 0x80124484);
  ps1_w32(w + 0xA4, 0x801245B0);
  for (Ps1Address sp : {0x80124434u, 0x80124448u})
    if (const Ps1Address r = Scene_spawn_record(sp)) ps1_rec<ObjectHeader>(r).enable &= static_cast<u8>(~0x20);
  ps1_w16(kPlayerRecordAddr + kPlayerModeWord, kPlayerSceneWalk);
  ps1_w32(kPlayerRecordAddr + 0x0C, 0);
  return 0;
}

i32 St06_setup_scene_actors(Ps1Address w) {
  Camera_init_scene_motion(0, 0, 0);
  ps1_w32(kSceneCameraScriptAddr, 0x80124824);
  ps1_w32(w + 0xA4, 0x80124934);
  for (Ps1Address sp : {0x801248E4u, 0x801248F8u, 0x8012490Cu, 0x80124920u}) Scene_spawn_record(sp);
  // Low byte mode 3, high byte action 0, where the licence scene's 0x0103 gives action 1.
  ps1_w16(kPlayerRecordAddr + kPlayerModeWord, 0x0003);
  ps1_w32(kPlayerRecordAddr + 0x0C, 0);
  return 0;
}

// The running step of the licence and four-actor scenes: the end on the
// last row, the skip, the row, the player's cue routine and the scripts.
namespace {
// The end step is only a marker inside this call: the last row sets it and the final line turns it
// into 11, so the licence scene goes 3, 4, 11 in one frame. A skip is tested after the last row
// and overwrites the marker with 10, so it wins when both fall together and the caller's step 10
// runs next frame.
void run_cue_scene(Ps1Address w, u8 end, bool second_table) {
  if (cue_row_last(w)) set_step(w, end);
  if (skip()) set_step(w, 10);
  if (sbyte(w, 8) != 0xFF) run_cue_row(w);
  if (second_table)
    Stg_cue_player_run_b(kPlayerRecordAddr);
  else
    Stg_cue_player_run(kPlayerRecordAddr);
  step_scripts();
  // Compared after the row and the player's routine have run, so a step they set themselves is
  // respected.
  if (step(w) == end) set_step(w, 11);
}
}  // namespace

i32 St06_step_license_scene(Ps1Address w) {
  switch (step(w)) {
    case 0:
      if (!hold_player()) break;
      St06_setup_scene_spawn_two_actors(w);
      Camera_step_scene_script();
      set_step(w, 1);
      break;
    // Two frames pass here, 1 to 2 and 2 to 3, before the first cue row is run.
    case 1: case 2: set_step(w, step(w) + 1); break;
    case 3: run_cue_scene(w, 4, false); break;
    // Reached only by a skip; a scene that plays to its last row goes straight to step 11.
    case 10:
      stop_text_and_stream();
      camera_follow();
      Camera_reset_to_player();
      set_flag(1323);
      set_step(w, 11);
      break;
    case 11:
      release_player();
      camera_follow();
      Camera_reset_behind_player();
      ps1_w8(kAreaIntroStep, 1);
      // Clears the first byte of the work record to end the scene. The fade step and chapter
      // advance still follow in the same call.
      end_scene(w);
      Scene_add_fade_step(22);
      Game_advance_pending_chapter();
      break;
    default: break;
  }
  return 0;
}

i32 St06_place_player_for_license_scene(Ps1Address w) {
  // Places the player on frame 0 only. Writing the position again later would undo the walk that
  // his cue routine adds to the same z word.
  if (cue_frame(w) != 0) return 0;
  const i32 v[3] = {0, 0, -450};
  for (u32 a = 0; a < 3; ++a) ps1_w32(kPlayerRecordAddr + kPoseFx + 4 * a, static_cast<u32>(c_sll(v[a], 16)));
  set_pose_yaw(2048);
  return 0;
}
i32 St06_step_license_scene_cue_03_idle(Ps1Address) { return 0; }
i32 St06_step_shared_license_scene_cue_idle(Ps1Address) { return 0; }

// The player's part in the licence scene: a walk of 60 frames on sub-cue 1,
// a turn, and facing ahead again on sub-cue 5.
i32 Stg_city_hall_step_scene_player(Ps1Address p) {
  const u8 sub_cue = ps1_r8(kSceneWorkAddr + 9);
  switch (ps1_r8(p + 0x0D)) {
    case 0:
      pose_clip(48);
      ps1_w8(p + 0x0D, 1);
      break;
    case 1: if (sub_cue == 1) ps1_w8(p + 0x0D, 2); break;
    case 2:
      pose_clip(12);
      ps1_w8(p + 0x0D, 3);
      ps1_w8(p + 0x0E, 0);
      break;
    case 3:
      // 5 units of z a frame in 16.16. Over the 60 frames that is 300 units, from the -450 set at
      // frame 0 to -150.
      add_word(kPlayerRecordAddr + kPoseFx + 8, 5 << 16);
      ps1_w8(p + 0x0E, ps1_r8(p + 0x0E) + 1);
      // The count is raised before the test, so the 60th step is still taken and the next frame
      // turns him.
      if (ps1_r8(p + 0x0E) >= 60) ps1_w8(p + 0x0D, 4);
      break;
    case 4:
      // 256 less than 2048, which is 22.5 degrees with 4096 to the full turn.
      set_pose_yaw(1792);
      pose_clip(48);
      ps1_w8(p + 0x0D, 5);
      break;
    case 5:
      if (sub_cue != 5) break;
      set_pose_yaw(2048);
      ps1_w8(p + 0x0D, 6);
      break;
    default: break;
  }
  return 0;
}

i32 St06_step_scene_actors_script(Ps1Address w) {
  switch (step(w)) {
    case 0:
      if (!hold_player()) break;
      St06_setup_scene_actors(w);
      Camera_step_scene_script();
      set_step(w, 1);
      break;
    case 1: run_cue_scene(w, 2, true); break;
    case 10:
      stop_text_and_stream();
      Fog_first_setup();
      // Slots 0 and 1 are freed on the skip path only; step 11 frees slots 2 and 3 for both
      // endings.
      free_actor(scene_slot(0));
      free_actor(scene_slot(1));
      set_step(w, 11);
      break;
    case 11:
      free_actor(scene_slot(2));
      free_actor(scene_slot(3));
      release_player();
      camera_follow();
      Camera_reset_to_player();
      end_scene(w);
      ps1_w8(kAreaOneShotWord, 0);
      break;
    default: break;
  }
  return 0;
}

// The player's part in the four-actor scene: placed, message 19 on
// sub-cue 1, then a voice clip and ten frames before the script goes on.
i32 St06_step_player_message_13_cue(Ps1Address p) {
  const u8 sub_cue = ps1_r8(kSceneWorkAddr + 9);
  switch (ps1_r8(p + 0x0D)) {
    case 0:
      ps1_w8(p + 0x0D, 1);
      pose_position(518, -769, 2319);
      for (u32 a = 0; a < 3; ++a) ps1_w16(kPlayerRecordAddr + kPoseAngles + 2 * a, 0);
      pose_clip(48);
      // Clears the selection word at +0x184 of the player's record for the length of the scene.
      ps1_w32(p + kPlayerSelected, 0);
      break;
    case 1: if (sub_cue == 1) ps1_w8(p + 0x0D, 2); break;
    case 2:
      message(19);
      pose_clip(50);
      ps1_w8(p + 0x0D, 3);
      break;
    case 3:
      if (window0_open()) break;
      Cd_enqueue_7_id(0x00070003);
      ps1_w8(p + 0x0E, 10);
      ps1_w8(p + 0x0D, 4);
      break;
    case 4:
      // Lowered before the test: 10 set in step 3 reaches 0 on the tenth call of this step, which
      // then moves the cue script on.
      ps1_w8(p + 0x0E, ps1_r8(p + 0x0E) - 1);
      if (ps1_r8(p + 0x0E) == 0) {
        next_row();
        ps1_w8(p + 0x0D, 5);
      }
      break;
    default: break;
  }
  return 0;
}

i32 St06_setup_city_hall_scene(Ps1Address w) {
  if (!hold_player()) return 0;
  Ps1Address actor = 0;
  // Takes the first of the pool's 16 records that is in use (bit 0 of byte 0) and has 5 in byte
  // +2; the loop stops at the first match.
  for (u32 i = 0; i < 16 && actor == 0; ++i) {
    const Ps1Address r = kPool20.first + kPool20.size * i;
    if ((ps1_r8(r) & 1) && ps1_r8(r + 2) == 5) actor = r;
  }
  ps1_w32(w + 0x24, actor);
  // Return point present, stage 6, area 0: the same area that the walk's own requests lead to.
  ps1_w8(kReturnPoint, 1);
  ps1_w8(kReturnPoint + 1, 6);
  ps1_w8(kReturnPoint + 2, 0);
  // Cleared and then set again: the result is scripted control on and the no-input bit off, with
  // the other control bits kept.
  player_control_clear(kControlScripted | kControlNoInput);
  player_control_set(kControlScripted);
  for (u32 f : {792u, 793u, 794u}) set_flag(f);
  ps1_w8(kWalkCameraMoving, 0);
  set_sub_step(w, 0);
  set_sbyte(w, 6, 0);
  // MENDED: without a live kind-5 actor the scene has no one to lead the
  // player; it goes to its closing step instead of reading a record at 0.
  set_step(w, actor != 0 ? 1 : 2);
  return 0;
}

i32 Stg_city_hall_step_scene(Ps1Address w) {
  const Ps1Address a = walk_actor();
  // MENDED: see the set-up; a slot word of 0 ends the scene.
  if (a == 0) {
    // Step 2 is the closing routine, which reads the same sub-step byte from 0. Without the reset
    // it would start in the middle and post no area request.
    set_step(w, 2);
    set_sub_step(w, 0);
    return 0;
  }
  auto clip = [a](i32 n) { clip_on(a, n); };
  // Here the word at +0x10 counts down as a plain frame timer, while the cue-driven scenes read it
  // as the frame of the current row.
  auto countdown = [w] { return static_cast<i32>(ps1_r32(w + 0x10)); };
  switch (sub_step(w)) {
    case 0:
      message(21);
      set_sub_step(w, 1);
      break;
    case 1:
      if (window0_open()) break;
      // The camera's target is taken from the actor's present position: same x, 128 less in y and
      // 258 less in z.
      ps1_store<i32>(kLocalWalkCameraPoint, h16(a + 0x14));
      ps1_store<i32>(kLocalWalkCameraPoint + 4, h16(a + 0x16) - 128);
      ps1_store<i32>(kLocalWalkCameraPoint + 8, h16(a + 0x18) - 258);
      Camera_move_start(kLocalWalkCameraPoint, 0, 0, 0);
      set_sub_step(w, 2);
      ps1_w8(kWalkCameraMoving, 1);
      break;
    case 2:
      if (func_8003A13C() != 0) break;
      clip(8);
      message(22);
      set_sub_step(w, 3);
      break;
    case 3:
      if (window0_open()) break;
      set_sub_step(w, 4);
      request(0, 512, -768, 2529, 0, 2, 10);
      break;
    case 4:
      if (request_mode() != 2) break;
      stage_change_request().mode = 3;
      Camera_start_player();
      // The player camera is running again, so a skip from here on must not make the closing
      // routine start it a second time.
      ps1_w8(kWalkCameraMoving, 0);
      set_sub_step(w, 5);
      break;
    case 5: {
      if (request_mode() != 0) break;
      const Ps1Address r = Pool_take_class20_actor();
      // MENDED: with the pool full there is no actor for the new area; the
      // scene goes to its closing step.
      if (r == 0) {
        ps1_w32(w + 0x24, 0);
        set_step(w, 2);
        set_sub_step(w, 0);
        return 0;
      }
      auto& h = ps1_rec<ObjectHeader>(r);
      h.flags = 1;
      h.kind = 5;
      h.subtype = 0;
      h.slot = 5;
      ps1_w8(r + kRecClip, 0);
      place_record(r, 706, -769, 2000, 2048);
      // Slot 0 now names the new record, so later calls of this routine work on the actor placed
      // in the new area.
      ps1_w32(w + 0x24, r);
      Camera_init_scene_motion(0, 0, 0);
      // The view is set from the actor just placed at (706, -769, 2000), giving an eye at (706,
      // -901, 2288).
      eye(h16(r + 0x14), h16(r + 0x16) - 132, h16(r + 0x18) + 288);
      angles(2048, 0, -32);
      set_sub_step(w, 6);
      break;
    }
    case 6:
      if (fade_running()) break;
      clip(8);
      message(108);
      set_sub_step(w, 7);
      break;
    case 7: {
      if (window0_open()) break;
      eye(2352, -1813, 1755);
      angles(1552, 340, -32);
      // A failed first take is tried once more and stored as the second.
      const Ps1Address first = take_passer(7647);
      ps1_w32(w + 0x28, first);
      ps1_w32(w + 0x2C, take_passer(8507));
      clip(0);
      Sound_queue_command(398, 1, 0);
      set_sub_step(w, 8);
      break;
    }
    case 8: {
      const Ps1Address o = scene_slot(1);
      // MENDED: without a passing object the scene goes to its closing step.
      if (o == 0) {
        set_step(w, 2);
        set_sub_step(w, 0);
        return 0;
      }
      // Holds the shot until the first passer has come from x = 7647 to 2999 or less, a way of at
      // least 4648 units.
      if (h16(o + 0x14) > 2999) break;
      ps1_w16(kPlayerRecordAddr + kPlayerModeWord, kPlayerSceneWalk);
      player_control_set(kControlTakePose);
      eye(762, -910, 2246);
      angles(2256, 52, -32);
      pose_position(h16(a + 0x14) - 100, h16(kPlayerRecordAddr + 0x16), h16(a + 0x18) + 100);
      ps1_w16(kPlayerRecordAddr + kPoseAngles, 0);
      ps1_w16(kPlayerRecordAddr + kPoseAngles + 4, 0);
      // Must follow pose_position: the bearing is measured from the pose's i16 copy, which that
      // call brings up to date.
      set_pose_yaw(Bearing_between_svec(kPlayerRecordAddr + kPose, a + 0x14));
      pose_clip(48);
      Sound_queue_command(399, 1, 0);
      // Starts the turn from a known angle; the next sub-step only counts up from 0 until the yaw
      // passes 511, an eighth of a turn.
      ps1_w16(a + kRecYaw, 0);
      set_sub_step(w, 9);
      break;
    }
    case 9: {
      if (h16(a + kRecYaw) <= 511) {
        const Ps1Address o = scene_slot(1);
        const i32 d = o != 0 ? turn_actor_toward(a, o + 0x14) : 0;
        // QUIRK: only positive steps are taken; the actor turns one way.
        if (d > 0) ps1_w16(a + kRecYaw, c_u16(h16(a + kRecYaw) + d));
      }
      if (h16(a + kRecYaw) > 511) {
        message(109);
        set_sub_step(w, 10);
      }
      break;
    }
    case 10:
      if (window0_open()) break;
      // Sixteen frames of camera motion for the next sub-step.
      ps1_w32(w + 0x10, 16);
      set_sub_step(w, 11);
      break;
    case 11: {
      if (countdown() != 0) {
        ps1_w32(w + 0x10, static_cast<u32>(countdown() - 1));
        // Per-frame steps in 16.16. Over the 16 frames the pitch goes from 52 to 84 (2 each), eye
        // x from 762 to 977 (13.4375), eye z from 2246 to 2050 (-12.25) and the view's yaw from
        // 2256 to 3043 (49.1875).
        add_word(kSceneAngles + 4, 0x20000);
        add_word(kSceneEye, 880640);
        add_word(kSceneEye + 8, -802816);
        add_word(kSceneAngles, 3223552);
      }
      const i32 d = turn_actor_toward(a, kPlayerRecordAddr + 0x14);
      ps1_w16(a + kRecYaw, c_u16(c_angle(h16(a + kRecYaw) + d)));
      // Both must be finished, the camera's 16 frames and the actor's turn to the player;
      // whichever is slower sets the time of the next line.
      if (countdown() == 0 && d == 0) {
        message(110);
        pose_clip(50);
        set_sub_step(w, 12);
      }
      break;
    }
    // From here to sub-step 15 the speakers alternate, clip 8 on the actor and clip 50 on the
    // player's pose. The comma expressions keep all three calls under the one test, so a line
    // starts only once the window before it has closed.
    case 12: if (!window0_open()) message(111), clip(8), set_sub_step(w, 13); break;
    case 13: if (!window0_open()) message(112), pose_clip(50), set_sub_step(w, 14); break;
    case 14: if (!window0_open()) message(113), clip(8), set_sub_step(w, 15); break;
    case 15: if (!window0_open()) message(114), pose_clip(50), set_sub_step(w, 16); break;
    case 16:
      if (window0_open()) break;
      pose_clip(13);
      ps1_w32(w + 0x10, 16);
      set_sub_step(w, 17);
      break;
    case 17:
      if (countdown() != 0) {
        ps1_w32(w + 0x10, static_cast<u32>(countdown() - 1));
        // 128 a frame for 16 frames is 2048, a half turn away from the actor.
        set_pose_yaw(pose_yaw() + 128);
        break;
      }
      pose_clip(1);
      ps1_w32(w + 0x10, 30);
      set_sub_step(w, 18);
      break;
    case 18:
      if (countdown() != 0) {
        ps1_w32(w + 0x10, static_cast<u32>(countdown() - 1));
        player_control_set(kControlTakePose);
        // 20 units a frame on both axes for 30 frames, so the player walks 600 back in x and 600
        // forward in z. The i16 pose and its 16.16 words are written together to stay equal.
        const i32 x = h16(kPlayerRecordAddr + kPose) - 20, z = h16(kPlayerRecordAddr + kPose + 4) + 20;
        ps1_w16(kPlayerRecordAddr + kPose, c_u16(x));
        ps1_w16(kPlayerRecordAddr + kPose + 4, c_u16(z));
        ps1_w32(kPlayerRecordAddr + kPoseFx, static_cast<u32>(c_sll(x, 16)));
        ps1_w32(kPlayerRecordAddr + kPoseFx + 8, static_cast<u32>(c_sll(z, 16)));
        break;
      }
      // Moves on to the closing routine, with the sub-step reset for its use.
      set_step(w, step(w) + 1);
      set_sub_step(w, 0);
      break;
    default: break;
  }
  // The skip is polled every frame but obeyed only with no area change or fade under way. The step
  // test matters on the last frame: sub-step 18 may just have raised the step to 2, and a second
  // raise would pass over the closing routine.
  if (skip() && request_mode() == 0 && !fade_running() && step(w) == 1) {
    stop_text_and_stream();
    set_step(w, step(w) + 1);
    set_sub_step(w, 0);
  }
  return 0;
}

// Closes the walk scene for both a full run and a skip: it posts one more change to area 0 with
// the player's final place, then gives back control and camera.
i32 St06_step_scene_player_restore(Ps1Address w) {
  switch (sub_step(w)) {
    case 0:
      request(0, 425, -769, 6464, 2048, 2, 10);
      set_sub_step(w, 1);
      break;
    case 1:
      if (request_mode() != 2) break;
      // Nonzero only when the scene was left before its first area change, where the player camera
      // had not yet been restarted.
      if (ps1_r8(kWalkCameraMoving) != 0) Camera_start_player();
      stage_change_request().mode = 3;
      release_player();
      camera_follow();
      Camera_reset_to_player();
      // The scene ends in the frame it answers the request; it does not wait for mode 0, as it has
      // nothing to place in the new area.
      end_scene(w);
      break;
    default: break;
  }
  return 0;
}

i32 St06_set_city_hall_entry_request(i32 x, i32 y, i32 z, i32 heading) {
  request(0, x, y, z, heading, 2, 10);
  return 0;
}

// Gives the lowest entry whose flag is set, so entries are visited in rising order, or 255 when
// none is left.
i32 St06_find_set_flag_243_to_245() {
  for (u32 e = 0; e < 3; ++e)
    if (flag(579 + e)) return static_cast<i32>(e);
  return 255;
}

// Bit e stands for flag 579 + e: with 579 and 581 set the mask is 5.
i32 St06_collect_flags_243_to_245_mask() {
  i32 m = 0;
  for (u32 e = 0; e < 3; ++e)
    if (flag(579 + e)) m |= 1 << e;
  return m;
}

i32 St06_apply_scene_palette_fade_steps(Ps1Address w) {
  for (u32 e = 0; e < 3; ++e)
    if (sbyte(w, 5) & (1u << e)) Scene_add_fade_step(h16(0x8012462C + 2 * e));
  return 0;
}

// In this scene byte +5 holds the entry mask, +6 the current entry and +7 whether the camera
// script may run. Clearing +0x0A to +0x0F also keeps the scene closed to skipping until a row
// opens it.
i32 St06_init_scene_selection_cues(Ps1Address w) {
  set_sbyte(w, 7, 0);
  ps1_w32(w + 0xA4, 0x801247E4);
  for (u32 b = 0x0A; b < 0x10; ++b) ps1_w8(w + b, 0);
  func_8002EE90(86, 5);
  set_sbyte(w, 6, St06_find_set_flag_243_to_245());
  // The mask must be taken now, since flags are cleared one by one as their entries are played.
  set_sbyte(w, 5, St06_collect_flags_243_to_245_mask());
  return 0;
}

// Step 3 repeats for as long as cue rows remain; the row routines change entries beneath it and
// may set step 4 themselves. Steps 4 and 5 close the scene behind a fade.
i32 St06_step_scene_selection_script(Ps1Address w) {
  switch (step(w)) {
    case 0:
      St06_init_scene_selection_cues(w);
      set_step(w, 1);
      break;
    case 1:
      if (!hold_player()) break;
      pose_clip(48);
      ps1_w16(kPlayerRecordAddr + kPlayerModeWord, 0x0003);
      Fade_start_task(1);
      set_step(w, 2);
      break;
    case 2:
      if (!fade_running()) set_step(w, 3);
      break;
    case 3:
      if (sbyte(w, 8) != 0xFF) {
        if (sbyte(w, 0x0A) == 1 && !fade_running() && skip()) {
          Moji_stop_slot(0);
          Fade_start_task(9);
          set_step(w, 4);
        } else {
          Stg_run_row_handler_d(w);
          // Byte +7 is tested after the row handler, so the camera script starts only once an
          // entry has been loaded and the script address set.
          if (sbyte(w, 7) != 0) Camera_step_scene_script();
          Scene_step_script_record();
        }
      }
      // Tested again after the handler, because a row may have run out in this same frame.
      if (sbyte(w, 8) == 0xFF) set_step(w, 4);
      break;
    case 4:
      if (fade_running()) break;
      // All three are cleared, so entries passed over by a skip do not start the scene again.
      for (u32 f : {579u, 580u, 581u}) Sce_flag_clear(f);
      Fade_start_task(1);
      camera_follow();
      Camera_reset_to_player();
      set_step(w, 5);
      // Uses entry byte +6, which still names the entry last shown; with 255 nothing is freed.
      free_actor(entry_actor(w));
      func_8002EE90(86, 10);
      St06_apply_scene_palette_fade_steps(w);
      Camera_reset_to_player();
      break;
    case 5:
      if (fade_running()) break;
      release_player();
      end_scene(w);
      break;
    default: break;
  }
  return 0;
}

// Moves from one entry to the next behind a finished fade. With flags 579 and 581 set at the
// start, entry 0 is loaded first and its flag cleared by its message cue; this routine then finds
// 581 and plays entry 2.
i32 Stg_city_hall_start_selected_scene(Ps1Address w) {
  if (fade_running()) return 0;
  // Must come before byte +6 is overwritten, because entry_actor finds the old actor through it.
  free_actor(entry_actor(w));
  const i32 e = next_entry();
  set_sbyte(w, 6, e);
  // MENDED: with no entry flag left there is no entry to spawn (the console
  // read the rows of entry 255); the scene goes to its closing step.
  if (e == 255) {
    set_step(w, 4);
    return 0;
  }
  const u32 entry = static_cast<u32>(e);
  Scene_spawn_record(0x80124634 + 20 * entry);
  place_entry_pose(entry);
  Scene_reset_script_counters();
  Camera_init_scene_motion(0, 0, 0);
  ps1_w32(kSceneCameraScriptAddr, ps1_r32(0x801247D8 + 4 * entry));
  Fade_start_task(1);
  set_step(w, 3);
  // Frame 0, row number 1 and the cue address below send the script back to an earlier point, so
  // the same rows serve the next entry.
  ps1_w32(w + 0x10, 0);
  set_sbyte(w, 8, 1);
  ps1_w32(w + 0xA4, 0x801247F4);
  // Cleared as soon as the entry is started, so the next search finds a later one or 255.
  Sce_flag_clear(579 + entry);
  return 0;
}

i32 Stg_city_hall_load_scene_entry(Ps1Address w) {
  if (fade_running()) return 0;
  const u8 e = sbyte(w, 6);
  // MENDED: with none of the entry flags set at the start (entry 255) there is
  // nothing to load; as in the next entry's start, the scene goes to its
  // closing step rather than read the rows of entry 255 (or wait for ever).
  if (e > 2) {
    set_step(w, 4);
    return 0;
  }
  Scene_spawn_record(0x80124634 + 20u * e);
  place_entry_pose(e);
  // Lets step 3 run the camera script from now on; its address is set below, before that step
  // reads this byte again.
  set_sbyte(w, 7, 1);
  Camera_init_scene_motion(0, 0, 0);
  ps1_w32(kSceneCameraScriptAddr, ps1_r32(0x801247D8 + 4u * e));
  Fade_start_task(1);
  next_row();
  return 0;
}

i32 St06_cue_message_49_then_advance(Ps1Address w) {
  if (cue_frame(w) == 0) {
    // MENDED: entry 255 names no flag; 579 + 255 would be another story flag.
    if (sbyte(w, 6) <= 2) Sce_flag_clear(579 + sbyte(w, 6));
    message(73);
  }
  if (window0_open()) return 0;
  Fade_start_task(9);
  // Closes the scene to skipping while the fade runs, so a late request cannot start a second one.
  set_sbyte(w, 0x0A, 0);
  next_row();
  return 0;
}

i32 St06_cue_actor_text_at_start(Ps1Address w) {
  const u32 f = cue_frame(w);
  if (f == 1) {
    message(74);
    clip_on(entry_actor(w), 8);
  }
  // Sixty frames after the message was posted on frame 1, whether or not the window has closed.
  if (f == 61) next_row();
  return 0;
}

i32 St06_wait_message_from_B6_then_advance_script(Ps1Address w) {
  // Needs both: the window closed and frame 182 or later, so a message dismissed early still holds
  // the row.
  if (!window0_open() && cue_frame(w) > 181) next_row();
  return 0;
}

i32 St06_step_message_4B_cue(Ps1Address w) {
  if (cue_frame(w) == 1) {
    // No entry left means no further message: the fade starts and step 4 closes the scene.
    if (St06_find_set_flag_243_to_245() == 255) {
      Fade_start_task(9);
      set_sbyte(w, 0x0A, 0);
      set_step(w, 4);
    } else {
      message(75);
      clip_on(entry_actor(w), 8);
    }
    // Leaves on the frame that posts the message, so the window is first tested a frame later.
    return 0;
  }
  if (window0_open()) return 0;
  Fade_start_task(9);
  set_sbyte(w, 0x0A, 0);
  next_row();
  return 0;
}

i32 func_80107AE8(Ps1Address) { return 0; }
i32 St06_step_scene_actor_setup_cue_idle(Ps1Address) { return 0; }

i32 Stg_run_row_handler_e(Ps1Address w) {
  // Two ends are guarded: the row number 0xFF here and the row's own 0xFF mark inside run_cue_row,
  // so the end row's handler word is not called.
  if (sbyte(w, 8) != 0xFF) run_cue_row(w);
  return 0;
}

}  // namespace st06

PC_R4_OVL(st06, St06_cutscene_stage_step, PLACEHOLDER)
PC_R4_OVL(st06, St06_setup_scene_spawn_two_actors, PLACEHOLDER)
PC_R4_OVL(st06, St06_setup_scene_actors, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_license_scene, PLACEHOLDER)
PC_R4_OVL(st06, St06_place_player_for_license_scene, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_license_scene_cue_03_idle, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_shared_license_scene_cue_idle, PLACEHOLDER)
PC_R4_OVL(st06, Stg_city_hall_step_scene_player, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_scene_actors_script, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_player_message_13_cue, PLACEHOLDER)
PC_R4_OVL(st06, St06_setup_city_hall_scene, PLACEHOLDER)
PC_R4_OVL(st06, Stg_city_hall_step_scene, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_scene_player_restore, PLACEHOLDER)
PC_R4_OVL(st06, St06_set_city_hall_entry_request, PLACEHOLDER)
PC_R4_OVL(st06, St06_find_set_flag_243_to_245, PLACEHOLDER)
PC_R4_OVL(st06, St06_collect_flags_243_to_245_mask, PLACEHOLDER)
PC_R4_OVL(st06, St06_apply_scene_palette_fade_steps, PLACEHOLDER)
PC_R4_OVL(st06, St06_init_scene_selection_cues, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_scene_selection_script, PLACEHOLDER)
PC_R4_OVL(st06, Stg_city_hall_start_selected_scene, PLACEHOLDER)
PC_R4_OVL(st06, Stg_city_hall_load_scene_entry, PLACEHOLDER)
PC_R4_OVL(st06, St06_cue_message_49_then_advance, PLACEHOLDER)
PC_R4_OVL(st06, St06_cue_actor_text_at_start, PLACEHOLDER)
PC_R4_OVL(st06, St06_wait_message_from_B6_then_advance_script, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_message_4B_cue, PLACEHOLDER)
PC_R4_OVL(st06, func_80107AE8, 0x80107AE8)
PC_R4_OVL(st06, St06_step_scene_actor_setup_cue_idle, PLACEHOLDER)
PC_R4_OVL(st06, Stg_run_row_handler_e, PLACEHOLDER)
