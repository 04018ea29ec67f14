// Stage overlay 0x00, the opening ruin's cut scenes: the starter that plays
// the scene of the first set flag of its list, the intro scene (colour
// overlay, swaying camera), the second scene that leaves for stage 2 and the
// ruin-exit scene that refills the player's life, with their cue handlers.
#include "game/render/render.h"
#include "game/stage/objects/overlay_draw.h"
#include "game/stages/st00/ruin.h"

namespace st00 {
namespace {

// Plays each cut scene as a small machine whose step byte decides what one frame does: hold the
// player, start the disc stream, count down, set the scene up, run it, fade out and ask for the
// next area. Set-up has to come before the running steps, because it plants the camera script and
// the cue cursor those steps read. While a scene runs, the handler of the current cue compares the
// cue's frame with fixed numbers and changes the states, positions and colours of the scene's
// slots. Handlers and scene steps share the scene work record and the overlay and sway words in
// console memory.
constexpr Ps1Address kStarterList = 0x8011ADF8;
// The spawn table holds 16 records of 20 bytes, 0x140 in all, so it ends exactly where the camera
// script at 0x8011AF4C begins. The selector table has one byte per record and is indexed by the
// same number.
constexpr Ps1Address kIntroSpawns = 0x8011AE0C, kIntroSelectors = 0x8011B377;
constexpr Ps1Address kIntroCamera = 0x8011AF4C, kIntroCues = 0x8011B2E8;
constexpr Ps1Address kSecondSpawns = 0x8011B388, kSecondCamera = 0x8011B4B4, kSecondCues = 0x8011BA4C;
// The two exit records lie 20 bytes apart, one spawn record each, and the camera script follows
// directly after the second.
constexpr Ps1Address kExitSpawnA = 0x8011BB14, kExitSpawnB = 0x8011BB28;
constexpr Ps1Address kExitCamera = 0x8011BB3C, kExitCues = 0x8011BE44;
constexpr u32 kIntroStream = 0x20000003, kSecondStream = 0x20000002, kExitStream = 0x20000001;
// Each scene clears its own flag on the frame it asks for the next area. A flag left set would be
// picked again by the starter if its list names it.
constexpr u32 kIntroFlag = 1540, kSecondFlag = 1541, kExitFlag = 1542;
constexpr u32 kIntroRecords = 16, kSecondRecords = 14;
// As the current cue, this value means there is no handler to call. The second scene and the exit
// scene also take it as their normal end.
constexpr u8 kCueEnd = 0xFF;
constexpr u32 kSpawnSize = 20;
// Two whole units in 16.16 fixed point, the format of the camera base it is added to.
constexpr i32 kSwayStep = 2 << 16;
// SceneWork bytes of these scenes: step, countdown word.
constexpr u32 kStep = 0x04, kCountdown = 0x0C;

// A typed view of the same console bytes that step_of and countdown read by offset, so a write
// through one is seen by the other.
SceneWork& scene_of(Ps1Address w) { return ps1_rec<SceneWork>(w); }
u8 step_of(Ps1Address w) { return ps1_r8(w + kStep); }
// Only the byte changes here. Code later in the same frame that reads step_of again already sees
// the new step, and the scene steps rely on that after their switch.
void go(Ps1Address w, u32 n) { ps1_w8(w + kStep, c_u8(n)); }
i32 countdown(Ps1Address w) { return s32_at(w + kCountdown); }
void set_countdown(Ps1Address w, i32 n) { set_s32(w + kCountdown, n); }
// One frame of the countdown; true on the frame it reaches zero.
bool count_down(Ps1Address w) {
  // Only the exact arrival at zero reports true, so the count must be set to a positive number
  // first. With 55 the 55th call returns true; a count that starts at 0 goes to -1 and does not
  // fire.
  set_countdown(w, c_sub(countdown(w), 1));
  return countdown(w) == 0;
}

using stg::cue_frame, stg::cue_slot, stg::slot_state, stg::slot_shown, stg::slot_byte, stg::slot_half, stg::slot_axis,
    stg::slot_yaw, stg::player_flags;

// An empty slot is skipped, so handlers can address a slot whose record failed to spawn.
void slot_word(Ps1Address w, u32 n, u32 off, u32 v) {
  if (const Ps1Address a = cue_slot(w, n)) ps1_w32(a + off, v);
}
// One axis of a slot's 16.16 position moved by whole units.
void slot_axis_add(Ps1Address w, u32 n, u32 axis, i32 units) {
  // Axis n lies at 0x1C + 4n, so axis 1 is at 0x20. A move of 80 units adds 80 << 16, which leaves
  // the fraction of the position as it was.
  if (const Ps1Address a = cue_slot(w, n)) set_s32(a + 0x1C + 4 * axis, c_add(s32_at(a + 0x1C + 4 * axis), c_sll(units, 16)));
}
// Sets an absolute position, unlike slot_axis_add, with axes 0, 1 and 2 standing for x, y and z.
void slot_place(Ps1Address w, u32 n, i32 x, i32 y, i32 z) {
  slot_axis(w, n, 0, x);
  slot_axis(w, n, 1, y);
  slot_axis(w, n, 2, z);
}

// An effect slot (when one is free) with its kind, subtype, spawn bytes and
// i16 position.
Ps1Address take_effect(u8 kind, u8 subtype, u8 b0c, u8 b0d, u8 b0e, i32 x, i32 y, i32 z) {
  // With no free slot nothing is written and 0 comes back, so a caller that keeps the address has
  // to test it first.
  const Ps1Address e = func_80031618();
  if (e == 0) return 0;
  ps1_w8(e, 1);
  ps1_w8(e + 2, kind);
  ps1_w8(e + 3, subtype);
  ps1_w8(e + 0x0C, b0c);
  ps1_w8(e + 0x0D, b0d);
  ps1_w8(e + 0x0E, b0e);
  // The position is cut to 16 bits: -404 is stored as 0xFE6C and reads back as -404 when loaded
  // signed.
  ps1_w16(e + 0x1C, c_u16(x));
  ps1_w16(e + 0x1E, c_u16(y));
  ps1_w16(e + 0x20, c_u16(z));
  return e;
}

// The record addresses are dropped, which suits scenes whose actors need no more set-up. The intro
// has its own loop because it goes on to write to each record.
void spawn_run(Ps1Address first, u32 count) {
  for (u32 i = 0; i < count; ++i) Scene_spawn_record(first + kSpawnSize * i);
}

// The player held for the scene: on the frame he stands, hidden and not stepped.
bool held(Ps1Address w, u32 next, bool hide) {
  // Asked again on every frame until the answer is 1. Until then the step stays put, so the stream
  // and the countdown cannot start early.
  if (func_80042238(kPlayerRecordAddr) != 1) return false;
  // The intro and the exit scene undo this with player_flags(1, 0) when they end.
  if (hide) player_flags(0, 3);
  go(w, next);
  return true;
}

// The used sound slots are stopped before the stream is queued. The step that follows must wait
// for Cd_is_reading, since queuing alone does not mean the drive has begun.
void stream_start(Ps1Address w, u32 stream, u32 next) {
  Sound_stop_used_slots();
  Cd_enqueue_4_id(stream);
  go(w, next);
}

// Fills the shared request record and does nothing else. The scenes call it on their last frame,
// once the fade-out is over. Heading and place flag are fixed at 0 and the outgoing fade at 0xFF;
// only the incoming fade differs between callers.
void request(u8 stage, u8 area, i16 x, i16 y, i16 z, u8 fade_in) {
  StageChangeRequest& r = stage_change_request();
  r.mode = 2;
  r.target_stage = stage;
  r.target_area = area;
  r.x = x;
  r.y = y;
  r.z = z;
  r.heading = 0;
  r.place_flag = 0;
  r.fade_in = fade_in;
  r.fade_out = 0xFF;
}

// The frame's cue handler, camera script and cue script.
void run_scripts(Ps1Address w) {
  // The handler runs before both scripts step, so it works with the cue and frame that the
  // previous frame left behind.
  if (scene_of(w).cue != kCueEnd) stg::call_cue_handler(w);
  Camera_step_scene_script();
  Scene_step_script_record();
}

// The sway test compares with exactly 1, so on has to be stored as 1 and not as some other nonzero
// value.
void set_sway(bool on) { ps1_w32(kSwayFlag, on ? 1 : 0); }

}  // namespace

// Rows are 4 bytes, a u16 flag number and a scene number in the byte after it, and 0xFFFF in the
// flag field ends the list. Row order is priority: if two flags are set, the earlier row starts
// its scene and the later one waits for another call.
void St00_start_transition_from_event() {
  for (Ps1Address row = kStarterList; ps1_r16(row) != 0xFFFF; row += 4) {
    if (!flag(ps1_r16(row))) continue;
    Scene_start_transition(ps1_r8(row + 2));
    return;
  }
}

// ---- The intro scene ----

i32 St00_step_cue_callback_with_scroll_sway(Ps1Address w) {
  // The sway is applied before the cue handler runs, so a handler that switches it on or off takes
  // effect one frame later.
  if (ps1_r32(kSwayFlag) == 1) {
    auto& eye_y = ps1_rec<SceneCameraMotion>(kSceneCameraMotionAddr).base[1];
    // Bit 1 of the frame counter holds each direction for two frames, giving -2, -2, +2, +2 units.
    // The four add up to zero, so the camera does not drift while the sway stays on.
    eye_y = c_add(eye_y, (frame_counter() & 2) ? kSwayStep : -kSwayStep);
  }
  if (scene_of(w).cue != kCueEnd) stg::call_cue_handler(w);
  return 0;
}

// Runs once, from step 5 of the intro. Camera motion is reset before the script address is
// written, and the cue cursor comes last, ready for the first script step on the next frame.
i32 St00_init_title_scene_records(Ps1Address w) {
  Camera_init_scene_motion(0, 0, 0);
  ps1_w32(kSceneCameraScriptAddr, kIntroCamera);
  for (u32 i = 0; i < kIntroRecords; ++i) {
    const Ps1Address r = Scene_spawn_record(kIntroSpawns + kSpawnSize * i);
    // Record 0 gets neither a selector nor a colour here. A record that failed to spawn is passed
    // over and the rest are still set up.
    if (i == 0 || r == 0) continue;
    // The selector is passed as an address, table start plus i. As record 0 is skipped, the bytes
    // used are 1 to 15.
    func_8002F9C4(r, kIntroSelectors + i);
    ps1_w32(r + 0x40, 0x808080);
  }
  slot_word(w, 1, 0x40, 0x808080);
  slot_word(w, 15, 0x40, 0x02808080);
  // Slot 3 keeps colour 0 until frame 0 of the first cue gives it 0x808080.
  slot_word(w, 3, 0x40, 0);
  // The effect goes into slot 16, just past slots 0 to 15, so that an actor step can find it later
  // and hand it to func_80031988. If no effect was free, the slot is left as it was.
  if (const Ps1Address e = take_effect(2, 0, 2, 0, 0, 0, -404, 3584)) scene_of(w).slots[16] = e;
  // The scene step tests this word on every running frame, so it must be 0 before the first one or
  // the overlay would be drawn with whatever colours the words hold.
  ps1_w32(kOverlayFlag, 0);
  scene_of(w).cursor = kIntroCues;
  return 0;
}

// Steps 0 to 5 prepare the scene and return early. Steps 6 and 7 share the code below the switch,
// so cues, camera and scripts keep moving while the picture fades out in step 7.
i32 St00_step_scene_01(Ps1Address w) {
  switch (step_of(w)) {
    case 0:
      if (!fade_running()) go(w, 1);
      return 0;
    // The result can be ignored because held moves the step on by itself once the player is ready.
    case 1: held(w, 2, true); return 0;
    case 2: stream_start(w, kIntroStream, 3); return 0;
    case 3:
      // The countdown is set only when the drive is really reading, so the 55 frames are measured
      // from the start of the stream and not from the request.
      if (Cd_is_reading() == 0) return 0;
      go(w, 4);
      set_countdown(w, 55);
      return 0;
    case 4:
      if (!count_down(w)) return 0;
      go(w, 5);
      Fade_start_task(2);
      return 0;
    case 5:
      // The frame ends after set-up, so the scripts take their first step on the following frame.
      St00_init_title_scene_records(w);
      go(w, 6);
      return 0;
    case 6:
    case 7: break;
    default: return 0;
  }
  SceneWork& s = scene_of(w);
  St00_step_cue_callback_with_scroll_sway(w);
  Camera_step_scene_script();
  Scene_step_script_record();
  if (step_of(w) == 6) {
    // The normal end is frame 44 of sub-cue 19, and a skip request ends the scene sooner. Neither
    // counts while a fade is still running, so the opening fade is finished before the closing one
    // starts.
    if (!fade_running() && ((s.sub_cue == 19 && s.frames_in_record == 44) || Scene_check_skip_request() != 0)) {
      Fade_start_task(10);
      // The end of the fade is tested in the other branch, so it is first looked at on the next
      // frame.
      go(w, 7);
    }
  } else if (!fade_running()) {
    // The values are stage 0, area 1 and an explicit position. The other two scenes pass a zero
    // position and 0xFF as the incoming fade.
    request(0, 1, 2822, -1, -4833, 2);
    Sce_flag_clear(kIntroFlag);
    player_flags(1, 0);
    func_80042314(kPlayerRecordAddr);
    // Clearing active comes after the request, the flag and the player have been dealt with. The
    // overlay below is still drawn on this last frame.
    s.active = 0;
    Cd_enqueue_2(0, 1, 0);
  }
  // Tested after the cue handler has run, so an overlay that a cue switches on or off changes in
  // the same frame.
  if (ps1_r32(kOverlayFlag) != 0)
    Stg_draw_color_overlay(static_cast<i32>(ps1_r32(kOverlayRed)), static_cast<i32>(ps1_r32(kOverlayGreen)),
                           static_cast<i32>(ps1_r32(kOverlayBlue)), static_cast<i32>(ps1_r32(kOverlayBlend)));
  return 0;
}

// Switches the overlay on at frame 0, and it stays on until frame 0 of the next handler clears the
// flag. Frames are matched exactly, so each change is made once as the cue plays.
i32 Title_step_intro_cue_00_overlay_and_actor_modes(Ps1Address w) {
  switch (cue_frame(w)) {
    case 0:
      ps1_w32(kOverlayFlag, 1);
      ps1_w32(kOverlayRed, 64);
      ps1_w32(kOverlayGreen, 64);
      ps1_w32(kOverlayBlue, 64);
      ps1_w32(kOverlayBlend, 2);
      // 0x4210 is 16 in each of its three five-bit fields. It is also the value at which the
      // brightening actor in scene_actors.cpp stops.
      slot_half(w, 0, 0x15E, 0x4210);
      slot_word(w, 3, 0x40, 0x808080);
      break;
    case 425: slot_state(w, 0, 6); break;
    case 465: slot_state(w, 3, 2); break;
    default: break;
  }
  return 0;
}

// Puts slots 0 and 3 back to a known start after the first cue and takes the overlay away. All of
// it happens on frame 0, so later frames do not disturb what the actors do next.
i32 St00_step_title_cue_01_reset_actors(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  ps1_w32(kOverlayFlag, 0);
  slot_axis(w, 0, 0, 0);
  slot_yaw(w, 0, 2048);
  slot_state(w, 0, 1);
  slot_state(w, 3, 0);
  slot_half(w, 3, 0x38, 0);
  slot_word(w, 3, 0x40, 0x808080);
  return 0;
}

i32 St00_step_intro_cue_02_slot0_mode_2(Ps1Address w) {
  if (cue_frame(w) == 30) slot_state(w, 0, 2);
  return 0;
}

// Does nothing, but must exist: a handler is called for any cue other than 0xFF.
i32 St00_idle_intro_cue_03(Ps1Address) { return 0; }

i32 Title_cue_reset_actor_state(Ps1Address w) {
  if (cue_frame(w) == 0) slot_state(w, 0, 0);
  return 0;
}
// Same effect as the routine above, kept separate because it is registered under its own console
// address.
i32 Title_cue_reset_actor_state_b(Ps1Address w) { return Title_cue_reset_actor_state(w); }

// State 2 lasts from frame 0 to frame 19, and frame 20 returns the slot to state 0.
i32 St00_step_title_cue_05_place_actor(Ps1Address w) {
  if (cue_frame(w) == 0) {
    slot_place(w, 0, 0, -272, 3417);
    slot_state(w, 0, 2);
  } else if (cue_frame(w) == 20) {
    slot_state(w, 0, 0);
  }
  return 0;
}

i32 St00_step_intro_cue_06_slot0_mode_3_and_effect(Ps1Address w) {
  if (cue_frame(w) == 30) slot_state(w, 0, 3);
  // Sits 16 units away in x and in z from the effect made at set-up, with subtype 1 instead of 0.
  // The address is not kept, so this effect is left to run by itself.
  if (cue_frame(w) == 96) take_effect(2, 1, 2, 0, 0, 16, -404, 3568);
  return 0;
}

i32 Title_step_intro_cue_07_advance_actor_modes(Ps1Address w) {
  switch (cue_frame(w)) {
    case 0: slot_state(w, 0, 4); break;
    // This goes to the first object of the pool and not through a scene slot, so it depends on
    // that object being the one this cue is meant for.
    case 120: ps1_w8(kPoolC0.first + 3, 1); break;
    case 210: slot_state(w, 0, 5); break;
    case 310: slot_state(w, 0, 7); break;
    // Writes the state byte alone through slot_byte; the step byte is not touched here.
    case 370: slot_byte(w, 2, kRecState, 1); break;
    default: break;
  }
  return 0;
}

// The move is relative, so it must happen on one frame only. Testing for a range of frames would
// add 80 units again on each of them.
i32 St00_step_title_cue_08_lower_actor(Ps1Address w) {
  if (cue_frame(w) != 50) return 0;
  slot_axis_add(w, 0, 1, 80);
  slot_state(w, 0, 8);
  return 0;
}

i32 St00_step_intro_cue_09_slot2_mode_2(Ps1Address w) {
  if (cue_frame(w) == 60) slot_state(w, 2, 2);
  return 0;
}

i32 St00_step_title_actor_cues(Ps1Address w) {
  switch (cue_frame(w)) {
    case 0: {
      // Each pair is the kind and subtype, written to bytes 2 and 3 of a new object.
      const u8 kinds[3][2] = {{3, 2}, {3, 3}, {4, 0}};
      for (const auto& k : kinds) {
        const Ps1Address c = Pool_take_classC0_object();
        // An empty pool skips this object but the loop still tries the next pair.
        if (c == 0) continue;
        ps1_w8(c, 1);
        ps1_w8(c + 2, k[0]);
        ps1_w8(c + 3, k[1]);
      }
      break;
    }
    // Slots 8, 9 and 7 start 7 frames apart, at 26, 33 and 40, before the sway begins at 49.
    case 26: slot_state(w, 8, 1); break;
    case 33: slot_state(w, 9, 1); break;
    case 40: slot_state(w, 7, 1); break;
    case 49:
      slot_state(w, 0, 9);
      // Left on past the end of this cue. Frame 6 of St00_step_title_sprite_effects turns it off.
      set_sway(true);
      break;
    default: break;
  }
  return 0;
}

i32 St00_cue_main_object_mode_A(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  slot_shown(w, 2, false);
  slot_state(w, 0, 10);
  return 0;
}

// Slot 0 is set to x 0, y 0 and yaw 0 on the first frame, with its z kept. Slots 4, 5 and 6 then
// start 12 frames apart, at 1, 13 and 25.
i32 St00_cue_scene_object_modes(Ps1Address w) {
  switch (cue_frame(w)) {
    case 0:
      slot_state(w, 0, 11);
      slot_axis(w, 0, 0, 0);
      slot_axis(w, 0, 1, 0);
      slot_yaw(w, 0, 0);
      break;
    case 1: slot_state(w, 4, 1); break;
    case 13: slot_state(w, 5, 1); break;
    case 25: slot_state(w, 6, 1); break;
    case 68: slot_state(w, 3, 3); break;
    default: break;
  }
  return 0;
}

// The slot changed is number 3.
i32 St00_title_set_actor2_mode_3(Ps1Address w) {
  if (cue_frame(w) == 0) slot_state(w, 3, 3);
  return 0;
}

// Shifts z by 200 units from wherever the slot stands, so the result depends on the earlier cues.
i32 St00_step_intro_cue_10_slot0_mode_C_shift_z(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  slot_axis_add(w, 0, 2, 200);
  slot_state(w, 0, 12);
  return 0;
}

// Scatters two effects a frame around slot 0 for frames 0 to 30, at most 62 in all. The sway is
// stopped before the slot is looked up, so it ends even when slot 0 is empty.
i32 St00_step_title_sprite_effects(Ps1Address w) {
  const u32 f = cue_frame(w);
  if (f > 30) return 0;
  if (f == 6) set_sway(false);
  const Ps1Address a = cue_slot(w, 0);
  if (a == 0) return 0;
  for (int i = 0; i < 2; ++i) {
    const Ps1Address e = func_80031618();
    if (e == 0) continue;
    ps1_w8(e, 1);
    ps1_w8(e + 2, 0x83);
    // The masks give offsets from -31 to +32 in x and z and from -15 to +16 in y. One random
    // number is drawn per axis in a fixed order, and none when no effect is free, so reordering
    // these lines would change where effects land.
    const i32 x = c_sub(c_add(s16_at(a + 0x14), psyq_rand() & 63), 31);
    const i32 y = c_sub(c_add(s16_at(a + 0x16), psyq_rand() & 31), 15);
    const i32 z = c_sub(c_add(s16_at(a + 0x18), psyq_rand() & 63), 31);
    ps1_w16(e + 0x1C, c_u16(x));
    ps1_w16(e + 0x1E, c_u16(y));
    ps1_w16(e + 0x20, c_u16(z));
  }
  return 0;
}

// Gives slot 0 state 11 without touching its position, unlike St00_cue_scene_object_modes.
i32 St00_step_intro_cue_13_slot0_mode_B(Ps1Address w) {
  if (cue_frame(w) == 0) slot_state(w, 0, 11);
  return 0;
}

// ---- The second scene ----

i32 St00_init_scene_camera_and_records(Ps1Address w) {
  Camera_init_scene_motion(0, 0, 0);
  ps1_w32(kSceneCameraScriptAddr, kSecondCamera);
  spawn_run(kSecondSpawns, kSecondRecords);
  scene_of(w).cursor = kSecondCues;
  return 0;
}

// Follows the same path as the intro, but waits 30 frames instead of 55, ends on the cue script's
// end mark, and leaves for stage 2, area 0.
i32 St00_step_cd_scene_2_then_request_stage02_entry0(Ps1Address w) {
  SceneWork& s = scene_of(w);
  switch (step_of(w)) {
    case 0:
      if (!fade_running()) go(w, 1);
      return 0;
    case 1: held(w, 2, true); return 0;
    case 2: stream_start(w, kSecondStream, 3); return 0;
    case 3:
      if (Cd_is_reading() == 0) return 0;
      go(w, 4);
      set_countdown(w, 30);
      return 0;
    case 4:
      if (!count_down(w)) return 0;
      Fade_start_task(2);
      go(w, 5);
      return 0;
    case 5:
      St00_init_scene_camera_and_records(w);
      go(w, 6);
      return 0;
    case 6:
      // Looked at before the scripts step, so an end mark reached this frame starts the fade on
      // the next one.
      if (!fade_running() && (Scene_check_skip_request() != 0 || s.cue == kCueEnd)) {
        Fade_start_task(10);
        go(w, 7);
      }
      break;
    case 7: break;
    default: return 0;
  }
  run_scripts(w);
  // This test can run on the very frame that entered step 7. Fade_start_task therefore has to make
  // fade_running true at once, or the scene would leave without its fade.
  if (step_of(w) != 7 || fade_running()) return 0;
  request(2, 0, 0, 0, 0, 0xFF);
  Sce_flag_clear(kSecondFlag);
  s.active = 0;
  Cd_enqueue_2(0, 1, 0);
  func_80042314(kPlayerRecordAddr);
  return 0;
}

// 0x2108 is 8 in each five-bit field, half of 0x4210.
i32 Title_step_cue_00_timed_actor_modes(Ps1Address w) {
  switch (cue_frame(w)) {
    case 0: slot_half(w, 0, 0x15E, 0x2108); break;
    case 330:
      slot_byte(w, 2, 0x0C, 1);
      slot_byte(w, 3, 0x0C, 1);
      break;
    case 430: slot_state(w, 0, 1); break;
    // Sub-step 1 is what the fade-in actor of scene_actors.cpp waits for before it brightens its
    // colour.
    case 440: slot_byte(w, 0, kRecSubStep, 1); break;
    case 495:
      slot_byte(w, 2, 0x0C, 2);
      slot_byte(w, 3, 0x0C, 2);
      break;
    case 537: slot_state(w, 0, 2); break;
    default: break;
  }
  return 0;
}

i32 Title_step_cue_01_actor_modes(Ps1Address w) {
  if (cue_frame(w) == 0) {
    slot_shown(w, 1, true);
    slot_state(w, 0, 3);
  } else if (cue_frame(w) == 130) {
    slot_byte(w, 2, 0x0C, 1);
    slot_byte(w, 3, 0x0C, 1);
  }
  return 0;
}

i32 St00_step_scene2_cue_02_slot0_mode_4(Ps1Address w) {
  if (cue_frame(w) == 0) slot_state(w, 0, 4);
  return 0;
}

i32 St00_step_scene2_cue_03_slot0_mode_5(Ps1Address w) {
  if (cue_frame(w) == 0) slot_state(w, 0, 5);
  return 0;
}

i32 Title_step_cue_04_position_actor(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  slot_place(w, 1, 500, -7169, 384);
  slot_half(w, 1, 0x15E, 0x4210);
  return 0;
}

i32 Title_step_cue_05_spawn_effect(Ps1Address w) {
  // With no free effect slot the cue simply passes without the effect.
  if (cue_frame(w) == 0) take_effect(5, 0, 5, 0, 2, 500, -7504, 236);
  return 0;
}

i32 St00_cue_actor_mode_6(Ps1Address w) {
  if (cue_frame(w) == 0) slot_state(w, 0, 6);
  return 0;
}

// Yaw 2048 is half a turn on the PlayStation's 4096-unit circle. Slot 1 answers 45 frames after
// slot 0 has turned.
i32 Title_step_cue_07_turn_and_advance_actors(Ps1Address w) {
  if (cue_frame(w) == 0) {
    slot_yaw(w, 0, 2048);
    slot_state(w, 0, 7);
  } else if (cue_frame(w) == 45) {
    slot_state(w, 1, 1);
  }
  return 0;
}

i32 St00_cue_set_actor_modes_8_and_0(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  slot_state(w, 0, 8);
  // An absolute z, so the actor lands here no matter how far its last state moved it.
  slot_axis(w, 0, 2, -992);
  slot_state(w, 1, 0);
  return 0;
}

i32 St00_cue_main_object_mode_9_at_1E(Ps1Address w) {
  if (cue_frame(w) == 30) slot_state(w, 0, 9);
  return 0;
}

// Slot 1 is put at z 0 and plays state 3 for 60 frames before it goes back to state 0.
i32 St00_step_scene2_cue_0F_slot1_modes_3_and_0(Ps1Address w) {
  if (cue_frame(w) == 0) {
    slot_axis(w, 1, 2, 0);
    slot_state(w, 1, 3);
  } else if (cue_frame(w) == 60) {
    slot_state(w, 1, 0);
  }
  return 0;
}

i32 Title_spawn_drifting_effect_pair(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  // Each row is x, y, z and the two angles passed to the spawner.
  const i16 pieces[2][5] = {{608, -7536, -240, 592, 80}, {464, -7536, -176, 592, 2272}};
  for (const auto& p : pieces) {
    // Both pieces pass through the same scratch point, so each must be spawned before the next
    // overwrites it.
    ps1_store<i16>(kLocalDriftPoint, p[0]);
    ps1_store<i16>(kLocalDriftPoint + 2, p[1]);
    ps1_store<i16>(kLocalDriftPoint + 4, p[2]);
    St00_spawn_drifting_effect_at_angles(kLocalDriftPoint, p[3], p[4]);
  }
  return 0;
}

i32 St00_cue_child_mode_A(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  slot_axis(w, 0, 2, -968);
  slot_state(w, 0, 10);
  return 0;
}

// Slot 4 is shown and given state 1 on the same frame, 60, on which slot 0 changes state.
i32 Title_step_cue_13_actor_modes(Ps1Address w) {
  if (cue_frame(w) != 60) return 0;
  slot_state(w, 0, 11);
  slot_shown(w, 4, true);
  slot_byte(w, 4, kRecState, 1);
  return 0;
}

i32 St00_step_scene2_cue_14_set_slot1_z(Ps1Address w) {
  if (cue_frame(w) == 0) slot_axis(w, 1, 2, -448);
  return 0;
}

i32 St00_step_scene2_cue_15_slot1_mode_2(Ps1Address w) {
  if (cue_frame(w) == 0) slot_state(w, 1, 2);
  return 0;
}

i32 Title_step_cue_17_reset_actor_states(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  slot_state(w, 1, 0);
  // Moves slot 4 to step 2 of the state it is already in.
  slot_byte(w, 4, kRecStep, 2);
  return 0;
}

// These cues need no action, yet each keeps its own routine because each console address is
// registered separately.
i32 St00_idle_scene2_cue_08(Ps1Address) { return 0; }
i32 St00_idle_scene2_cue_0A(Ps1Address) { return 0; }
i32 St00_idle_scene2_cue_0B(Ps1Address) { return 0; }
i32 St00_idle_scene2_cue_0C(Ps1Address) { return 0; }
i32 func_80101678(Ps1Address) { return 0; }
i32 St00_idle_scene2_cue_12(Ps1Address) { return 0; }
i32 St00_idle_scene2_cue_16(Ps1Address) { return 0; }
i32 St00_idle_scene2_cue_18(Ps1Address) { return 0; }

// ---- The ruin-exit scene ----

i32 St00_setup_ruin_exit_scene(Ps1Address w) {
  player_flags(0, 3);
  Camera_init_scene_motion(0, 0, 0);
  ps1_w8(kPool40.first + kRecMode, 2);
  ps1_w32(kSceneCameraScriptAddr, kExitCamera);
  Scene_spawn_record(kExitSpawnA);
  Scene_spawn_record(kExitSpawnB);
  set_countdown(w, 0);
  scene_of(w).cursor = kExitCues;
  scene_of(w).unk_0a = 0;
  return 0;
}

// Differs from the other scenes at both ends. It does not wait for a fade before it holds the
// player, and it clears the HUD rows on each frame of that wait.
void St00_step_cd_scene_1_then_request_stage00_entry4(Ps1Address w) {
  SceneWork& s = scene_of(w);
  switch (step_of(w)) {
    case 0:
      Hud_rows_clear();
      held(w, 1, false);
      return;
    case 1: stream_start(w, kExitStream, 2); return;
    case 2:
      if (Cd_is_reading() == 0) return;
      go(w, 3);
      set_countdown(w, 30);
      return;
    case 3:
      if (count_down(w)) go(w, 4);
      return;
    case 4:
      St00_setup_ruin_exit_scene(w);
      // Falls into the running step, so the scripts take their first step on the same frame as the
      // set-up.
      go(w, 5);
      [[fallthrough]];
    case 5:
      if (!fade_running() && (s.cue == kCueEnd || Scene_check_skip_request() != 0)) {
        Fade_start_task(10);
        go(w, 6);
      }
      break;
    case 6: break;
    default: return;
  }
  run_scripts(w);
  // As in the second scene, the fade must count as running from the frame that started it, or this
  // would end the scene at once.
  if (step_of(w) != 6 || fade_running()) return;
  // Reached by the normal end and by a skip alike, so skipping the scene does not cost the player
  // the refill.
  Player_refill_life();
  request(0, 4, 0, 0, 0, 0xFF);
  Sce_flag_clear(kExitFlag);
  s.active = 0;
  Cd_enqueue_2(0, 1, 0);
  player_flags(1, 0);
  func_80042314(kPlayerRecordAddr);
}

i32 St00_cue_set_actor_mode_1(Ps1Address w) {
  if (cue_frame(w) == 15) slot_state(w, 1, 1);
  return 0;
}

i32 St00_cue_set_actor_byte_128(Ps1Address w) {
  // 12 replaces the 13 that slot_bytes writes at set-up; the handler for slot 1's state 2 writes
  // 13 again.
  if (cue_frame(w) == 35) slot_byte(w, 1, 0x128, 12);
  return 0;
}

i32 St00_step_ruin_scene_cue_slot0_mode_1(Ps1Address w) {
  if (cue_frame(w) == 0) slot_state(w, 0, 1);
  return 0;
}

i32 St00_step_ruin_scene_cue_slot1_mode_2_pool_flags(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  slot_state(w, 1, 2);
  slot_byte(w, 1, 0x128, 13);
  func_8002EE90(0x40, 0x80);
  return 0;
}

// A third copy of the reset to state 0, for this scene's own registered address.
i32 Title_cue_reset_actor_state_c(Ps1Address w) {
  if (cue_frame(w) == 0) slot_state(w, 0, 0);
  return 0;
}

i32 St00_idle_ruin_scene_cue_02_group0(Ps1Address) { return 0; }
i32 St00_idle_ruin_scene_cue_03_group1(Ps1Address) { return 0; }
i32 St00_idle_ruin_scene_cue_02_group1(Ps1Address) { return 0; }

}  // namespace st00

// Ties each routine to one console address of the overlay. Routines with equal bodies stay
// separate functions because their addresses differ.
PC_R4_OVL(st00, St00_start_transition_from_event, 0x80100598)
PC_R4_OVL(st00, St00_step_scene_01, 0x801010C4)
PC_R4_OVL(st00, St00_init_title_scene_records, 0x80100EFC)
PC_R4_OVL(st00, St00_step_cue_callback_with_scroll_sway, 0x8010102C)
PC_R4_OVL(st00, St00_step_cd_scene_2_then_request_stage02_entry0, 0x8010194C)
PC_R4_OVL(st00, St00_init_scene_camera_and_records, 0x80101888)
PC_R4_OVL(st00, St00_step_cd_scene_1_then_request_stage00_entry4, 0x80102058)
PC_R4_OVL(st00, St00_setup_ruin_exit_scene, 0x80101F7C)
PC_R4_OVL(st00, Title_step_intro_cue_00_overlay_and_actor_modes, 0x80100738)
PC_R4_OVL(st00, St00_step_title_cue_01_reset_actors, 0x801007F0)
PC_R4_OVL(st00, St00_step_intro_cue_02_slot0_mode_2, 0x8010086C)
PC_R4_OVL(st00, St00_idle_intro_cue_03, 0x8010089C)
PC_R4_OVL(st00, Title_cue_reset_actor_state, 0x801008A4)
PC_R4_OVL(st00, Title_cue_reset_actor_state_b, 0x80100E9C)
PC_R4_OVL(st00, St00_step_title_cue_05_place_actor, 0x801008D4)
PC_R4_OVL(st00, St00_step_intro_cue_06_slot0_mode_3_and_effect, 0x80100920)
PC_R4_OVL(st00, Title_step_intro_cue_07_advance_actor_modes, 0x801009B0)
PC_R4_OVL(st00, St00_step_title_cue_08_lower_actor, 0x80100A3C)
PC_R4_OVL(st00, St00_step_intro_cue_09_slot2_mode_2, 0x80100A70)
PC_R4_OVL(st00, St00_step_title_actor_cues, 0x80100A94)
PC_R4_OVL(st00, St00_cue_main_object_mode_A, 0x80100BE8)
PC_R4_OVL(st00, St00_cue_scene_object_modes, 0x80100C30)
PC_R4_OVL(st00, St00_title_set_actor2_mode_3, 0x80100D04)
PC_R4_OVL(st00, St00_step_intro_cue_10_slot0_mode_C_shift_z, 0x80100D34)
PC_R4_OVL(st00, St00_step_title_sprite_effects, 0x80100D6C)
PC_R4_OVL(st00, St00_step_intro_cue_13_slot0_mode_B, 0x80100ECC)
PC_R4_OVL(st00, Title_step_cue_00_timed_actor_modes, 0x80101364)
PC_R4_OVL(st00, Title_step_cue_01_actor_modes, 0x8010141C)
PC_R4_OVL(st00, St00_step_scene2_cue_02_slot0_mode_4, 0x8010148C)
PC_R4_OVL(st00, St00_step_scene2_cue_03_slot0_mode_5, 0x801014BC)
PC_R4_OVL(st00, Title_step_cue_04_position_actor, 0x801014EC)
PC_R4_OVL(st00, Title_step_cue_05_spawn_effect, 0x80101528)
PC_R4_OVL(st00, St00_cue_actor_mode_6, 0x80101598)
PC_R4_OVL(st00, Title_step_cue_07_turn_and_advance_actors, 0x801015C8)
PC_R4_OVL(st00, St00_cue_set_actor_modes_8_and_0, 0x80101620)
PC_R4_OVL(st00, St00_cue_main_object_mode_9_at_1E, 0x80101680)
PC_R4_OVL(st00, St00_step_scene2_cue_0F_slot1_modes_3_and_0, 0x801016B0)
PC_R4_OVL(st00, Title_spawn_drifting_effect_pair, 0x801016EC)
PC_R4_OVL(st00, St00_cue_child_mode_A, 0x80101764)
PC_R4_OVL(st00, Title_step_cue_13_actor_modes, 0x80101794)
PC_R4_OVL(st00, St00_step_scene2_cue_14_set_slot1_z, 0x801017E8)
PC_R4_OVL(st00, St00_step_scene2_cue_15_slot1_mode_2, 0x8010180C)
PC_R4_OVL(st00, Title_step_cue_17_reset_actor_states, 0x80101844)
PC_R4_OVL(st00, St00_idle_scene2_cue_08, 0x80101618)
PC_R4_OVL(st00, St00_idle_scene2_cue_0A, 0x80101660)
PC_R4_OVL(st00, St00_idle_scene2_cue_0B, 0x80101668)
PC_R4_OVL(st00, St00_idle_scene2_cue_0C, 0x80101670)
PC_R4_OVL(st00, func_80101678, 0x80101678)
PC_R4_OVL(st00, St00_idle_scene2_cue_12, 0x8010178C)
PC_R4_OVL(st00, St00_idle_scene2_cue_16, 0x8010183C)
PC_R4_OVL(st00, St00_idle_scene2_cue_18, 0x80101880)
PC_R4_OVL(st00, St00_cue_set_actor_mode_1, 0x80101B6C)
PC_R4_OVL(st00, St00_cue_set_actor_byte_128, 0x80101D88)
PC_R4_OVL(st00, St00_step_ruin_scene_cue_slot0_mode_1, 0x80101DAC)
PC_R4_OVL(st00, St00_step_ruin_scene_cue_slot1_mode_2_pool_flags, 0x80101EF0)
PC_R4_OVL(st00, Title_cue_reset_actor_state_c, 0x80101F44)
PC_R4_OVL(st00, St00_idle_ruin_scene_cue_02_group0, 0x80101D80)
PC_R4_OVL(st00, St00_idle_ruin_scene_cue_03_group1, 0x80101DDC)
PC_R4_OVL(st00, St00_idle_ruin_scene_cue_02_group1, 0x80101F74)
