// Stage overlay 0x13: scene 0x38, which takes the player out of the dungeon to
// stage 0x12 on its XA stream, and its cue routines.
#include "game/stages/st13/dungeon.h"

namespace st13 {
namespace {

// Plays the exit scene as a state machine that moves on by a step byte in the scene record. It
// holds and places the player, queues the stream, waits for the drive, counts down, then starts a
// fade and the scripts. From step 5 each call runs the current cue and advances the camera and
// script until a closing fade ends. The save cue parks two weapon bytes in kSavedWeapons, and the
// last step copies them back before releasing the player.
inline constexpr u32 kSceneStep = 0x04, kSceneCount = 0x0C, kSceneCue = 0x08;
inline constexpr i32 kOutside[3] = {260, -97, 240};
inline constexpr i32 kOutsideYaw = -2048;

bool first_frame(Ps1Address w) { return ps1_r32(w + 0x10) == 1; }

void run_cue(Ps1Address w) {
  const Ps1Address rec = ps1_r32(w + 0xA4);
  // A first byte of 0xFF marks a row without a handler, so the address at +4 is not read.
  if (ps1_r8(rec) == 0xFF) return;
  game_fn<void(Ps1Address)>(ps1_r32(rec + 4), "scene cue handler", 1)(w);
}

void start_scripts() {
  Camera_init_scene_motion(0, 0, 0);
  Scene_start_script(kExitCues, kExitCamera);
}

}  // namespace

i32 St13_step_scene_38_exit(Ps1Address w) {
  // Read once, so a step written below takes effect on the next call. When 5 becomes 10, the cues
  // still run in this call, but the exit block waits.
  const u8 at_start = rb(w, kSceneStep);
  switch (at_start) {
    case 0:
      if (hold_player()) {
        player().control_flags |= kControlTakePose;
        ps1_w16(kPlayerRecordAddr + kPlayerModeWord, kPlayerScenePose);
        // Shifts whole units into the upper half of the word: 260 becomes 0x01040000.
        for (u32 a = 0; a < 3; ++a)
          ps1_w32(kPlayerRecordAddr + kPoseFx + 4 * a, static_cast<u32>(c_sll(kOutside[a], 16)));
        func_80030150(kPlayerRecordAddr + kPoseFx, kPlayerRecordAddr + kPose);
        ps1_w16(kPlayerRecordAddr + kPoseAngles, 0);
        ps1_w16(kPlayerRecordAddr + kPoseAngles + 2, c_u16(kOutsideYaw));
        ps1_w16(kPlayerRecordAddr + kPoseAngles + 4, 0);
        wb(w, kSceneStep, 1);
      }
      return 0;
    case 1:
      Cd_enqueue_4_id(kExitStream);
      wb(w, kSceneStep, 2);
      return 0;
    case 2:
      if (Cd_is_reading()) {
        wb(w, kSceneCount, 5);
        wb(w, kSceneStep, 3);
      }
      return 0;
    case 3:
      // Starting from 5, this step lasts five calls.
      wb(w, kSceneCount, rb(w, kSceneCount) - 1);
      if (rb(w, kSceneCount) == 0) wb(w, kSceneStep, 4);
      return 0;
    case 4:
      Fade_start_task(3);
      start_scripts();
      wb(w, kSceneStep, 5);
      return 0;
    case 5:
    case 10:
      break;
    default:
      return 0;
  }
  // The fade from step 4 must finish before either the end cue or a skip request can close the
  // scene.
  if (at_start == 5 && !fade_running() && (rb(w, kSceneCue) == 0xFF || Scene_check_skip_request() != 0)) {
    Fade_start_task(10);
    set_flag(kFlagLeftDungeon);
    wb(w, kSceneStep, 10);
  }
  run_cue(w);
  Camera_step_scene_script();
  Scene_step_script_record();
  if (at_start == 10 && !fade_running()) {
    stg::request_stage_move(2, 0x12, 0);
    wb(w, 0, 0);
    for (u32 i = 0; i < 2; ++i) ps1_w8(kPlayerRecordAddr + kPlayerWeapons + i, ps1_r8(kSavedWeapons + 4 * i));
    Cd_enqueue_2(0, 1, 0);
    release_player();
    wb(w, kSceneStep, 0);
  }
  return 0;
}
PC_R4_OVL(st13, St13_step_scene_38_exit, 0x801139E8)

i32 St13_cue_save_player_state_bytes(Ps1Address w) {
  if (!first_frame(w)) return 0;
  ps1_w8(kPlayerRecordAddr + kPoseClip, 129);
  for (u32 i = 0; i < 2; ++i) {
    // Must run once only: a second pass would save the zeros written on the next line.
    ps1_w32(kSavedWeapons + 4 * i, ps1_r8(kPlayerRecordAddr + kPlayerWeapons + i));
    ps1_w8(kPlayerRecordAddr + kPlayerWeapons + i, 0);
  }
  return 0;
}
PC_R4_OVL(st13, St13_cue_save_player_state_bytes, 0x801138C0)

i32 St13_cue_82_advance_script_cursors(Ps1Address w) {
  if (first_frame(w)) {
    ps1_w8(kPlayerRecordAddr + kPoseClip, 130);
    Stg_script_cursor1_select(0);
    Stg_script_cursor2_select(0);
  }
  // From the start on: the row's frame 0 comes before it.
  if (ps1_r32(w + 0x10) != 0) Stg_script_cursors_advance();
  return 0;
}
PC_R4_OVL(st13, St13_cue_82_advance_script_cursors, 0x80113910)

i32 St13_install_scene_38_script(Ps1Address w) {
  if (first_frame(w)) start_scripts();
  return 0;
}
PC_R4_OVL(st13, St13_install_scene_38_script, 0x80113958)

i32 func_801138B8(Ps1Address) { return 0; }
PC_R4_OVL(st13, func_801138B8, 0x801138B8)

}  // namespace st13
