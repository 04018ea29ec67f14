// Stage overlay 0x05: downtown's cue-scripted cut scene with its cue
// handlers, and the camera scene that follows a point ahead of the player or,
// entered at its step 7, sends him to stage 8.
#include "console/gte/geom.h"
#include "game/stages/st05/downtown.h"
#include "game/stages/st05/st05.h"

namespace st05 {
namespace {

constexpr Ps1Address kCueScript = 0x801307FC, kCameraScript = 0x80130788, kSpawn = 0x80130774;
// The same mask goes to func_8002EE90 at both ends of the cue scene, with 5 in the set-up and 10
// in step 4; change one end and the other must follow.
constexpr u32 kFreezeMask = 0x56, kFreeze = 5, kUnfreeze = 10;
constexpr Ps1Address kPlayer = kPlayerRecordAddr;

u8 step_of(Ps1Address scene) { return ps1_r8(scene + 4); }
void set_step(Ps1Address scene, u8 s) { ps1_w8(scene + 4, s); }
// The cue handlers below time themselves by comparing this count with fixed frames.
u32 frames(Ps1Address scene) { return ps1_r32(scene + 0x10); }
void clear_0a_to_0f(Ps1Address scene) {
  for (u32 i = 0x0A; i <= 0x0F; ++i) ps1_w8(scene + i, 0);
}

// The scene camera's target ahead of a point along yaw + 2048: 900 units
// out and 700 up, in 16.16.
void aim_camera(i32 x, i32 y, i32 z, i32 yaw) {
  auto& m = ps1_rec<SceneCameraMotion>(kSceneCameraMotionAddr);
  // The added 2048 is half a turn, which cancels the minus in -14400. As rsin and rcos give 4096
  // for 1.0, 14400 x 4096 equals 900 << 16. With yaw 0, rcos(2048) is -4096, so the camera stands
  // at z + 900.
  const i32 a = yaw + 2048;
  m.angles[0] = c_add(c_sll(yaw, 16), 0x8000000);
  m.base[0] = c_add(x, c_mul(-14400, rsin(a)));
  m.base[1] = c_sub(y, 700 << 16);
  m.base[2] = c_add(z, c_mul(-14400, rcos(a)));
}

}  // namespace

i32 St05_init_scene_cue_script(Ps1Address scene) {
  ps1_w32(scene + 0xA4, kCueScript);
  // Keeps the camera script from being stepped until St05_start_scene_camera_script_after_fade
  // writes 1 here.
  ps1_w8(scene + 7, 0);
  clear_0a_to_0f(scene);
  func_8002EE90(kFreezeMask, kFreeze);
  // Flag 582 is what makes Stg_step_downtown_title_scenarios start scene 88, so clearing it stops
  // that request from repeating.
  Sce_flag_clear(582);
  return 0;
}

// Steps 0 to 2 set up, take hold of the player and wait out the fade; step 3 runs the cues; steps
// 4 and 5 restore the camera and let the player go. Both ways out of step 3, the 0xFF cue and the
// skip, go through step 4, so the clean-up is shared.
i32 St05_step_cue_script_scene(Ps1Address scene) {
  auto& w = ps1_rec<SceneWork>(scene);
  switch (step_of(scene)) {
    case 0:
      St05_init_scene_cue_script(scene);
      set_step(scene, 1);
      break;
    case 1:
      // Asked again on each call until it answers 1. Step 5 makes the matching func_80042314 call.
      if (func_80042238(kPlayer) != 1) break;
      ps1_w8(kPlayer + 0x448, 48);
      set_step(scene, 2);
      ps1_w8(kPlayer + 8, 3);
      ps1_w8(kPlayer + 9, 0);
      Fade_start_task(1);
      break;
    case 2:
      if (!fade_running()) set_step(scene, 3);
      break;
    case 3:
      if (w.cue == 0xFF) {
        set_step(scene, 4);
        break;
      }
      // The skip byte belongs to this scene: its cue handlers allow the skip
      // with 1 and take it back before they fade out.
      if (Scene_check_skip_request() == 1 && ps1_r8(scene + 0x0A) == 1 && !fade_running()) {
        Moji_stop_slot(0);
        Fade_start_task(9);
        set_step(scene, 4);
        break;
      }
      // The handler comes before the byte 7 test, so a handler that switches the camera script on
      // gets its first camera step in the same call.
      stg::call({w.cursor + 4, 0}, 0, scene, "cue handler");
      if (ps1_r8(scene + 7) != 0) Camera_step_scene_script();
      Scene_step_script_record();
      break;
    case 4:
      // Waits for whichever fade is running, the skip's or one begun by a cue, before the view is
      // put back.
      if (fade_running()) break;
      Fade_start_task(1);
      ps1_w8(kCameraModeByte, 1);
      Camera_reset_to_player();
      set_step(scene, 5);
      if (w.slots[0] != 0) func_80031824(w.slots[0]);
      func_8002EE90(kFreezeMask, kUnfreeze);
      Scene_add_fade_step(15);
      Camera_reset_to_player();
      break;
    case 5:
      if (fade_running()) break;
      func_80042314(kPlayer);
      w.active = 0;
      break;
    default: break;
  }
  return 0;
}

i32 St05_scene_cue_message_78_then_fade(Ps1Address scene) {
  // The message is opened on frame 0 alone; later calls just wait for window 0 to close.
  if (frames(scene) == 0) func_80053A08(0, 120);
  if (window0_open()) return 0;
  Fade_start_task(9);
  ps1_w8(scene + 0x0A, 0);
  func_8001F158();
  return 0;
}

i32 St05_start_scene_camera_script_after_fade(Ps1Address scene) {
  // Waiting here puts the player's move and the camera change after the earlier fade has ended and
  // before fade 1 begins.
  if (fade_running()) return 0;
  Scene_spawn_record(kSpawn);
  // The PlayerScenePose only; his control byte is left alone.
  write_player_pose(-256, -1, 2816, 512, ps1_r8(kPlayer + 0x448));
  ps1_w8(scene + 7, 1);
  Camera_init_scene_motion(0, 0, 0);
  ps1_w32(kSceneCameraScriptAddr, kCameraScript);
  Fade_start_task(1);
  func_8001F158();
  return 0;
}

i32 St05_scene_cue_message_79_and_actor_anim_8(Ps1Address scene) {
  const u32 f = frames(scene);
  if (f == 1) {
    func_80053A08(0, 121);
    // The word may be 0, in which case the message still shows and only the animation bytes are
    // skipped.
    if (const Ps1Address a = ps1_r32(scene + 0x24)) {
      ps1_w8(a + 0x0E, 8);
      ps1_w8(a + 0x0D, 1);
    }
  }
  if (f == 61) func_8001F158();
  return 0;
}

i32 St05_advance_scene_cue_after_message_frame_B6(Ps1Address scene) {
  // Both conditions must hold: window 0 closed and at least frame 182, which is the B6 in the
  // name. A message closed early still waits for that frame.
  if (window0_open() || frames(scene) <= 181) return 0;
  Fade_start_task(9);
  ps1_w8(scene + 0x0A, 0);
  func_8001F158();
  return 0;
}

// These three handlers do nothing, but each is bound to an overlay address below and so needs a
// body.
i32 func_80106514(Ps1Address) { return 0; }
i32 func_8010651C(Ps1Address) { return 0; }
i32 func_8010689C(Ps1Address) { return 0; }

// Its end clears flag 520, with which `Marisk`'s area starts scene 80.
i32 Stg_step_downtown_camera_scene(Ps1Address scene) {
  // Two runs share this routine. Steps 0 to 5 place the player, show two messages and release him
  // into step 6, which follows him without end. Nothing here leads from 6 to 7; the step must be
  // set from outside to start the stage change in 7 to 9.
  auto& w = ps1_rec<SceneWork>(scene);
  auto& r = stage_change_request();
  switch (step_of(scene)) {
    case 0:
      set_flag(2016);
      set_step(scene, 1);
      break;
    case 1:
      if (func_80042238(kPlayer) != 1) break;
      place_player(1024, -1, 7455, 0, 0);
      Camera_init_scene_motion(0, 0, 0);
      {
        auto& m = ps1_rec<SceneCameraMotion>(kSceneCameraMotionAddr);
        aim_camera(ps1_load<i32>(kPlayer + 0x428), ps1_load<i32>(kPlayer + 0x42C), ps1_load<i32>(kPlayer + 0x430),
                   ps1_load<i16>(kPlayer + 0x56));
        // Set once here; aim_camera rewrites only angles[0], so these two last through the
        // following in step 6.
        m.angles[1] = 128 << 16;
        m.angles[2] = 512 << 16;
      }
      set_step(scene, 2);
      break;
    case 2:
      if (!fade_running()) set_step(scene, 3);
      break;
    case 3:
      func_80053A08(0, 47);
      set_step(scene, 4);
      break;
    case 4:
      if (window0_open()) break;
      func_80053A08(0, 49);
      set_step(scene, 5);
      break;
    case 5:
      if (window0_open()) break;
      func_80042314(kPlayer);
      // Stores a random value from 0 to 23.
      ps1_w8(0x80137E78, c_u8(c_rem(psyq_rand(), 24)));
      set_step(scene, 6);
      break;
    case 6:
      aim_camera(ps1_load<i32>(kPlayer + 0x1C), ps1_load<i32>(kPlayer + 0x20), ps1_load<i32>(kPlayer + 0x24),
                 ps1_load<i16>(kPlayer + 0x56));
      break;
    case 7:
      if (func_80042238(kPlayer) != 1) break;
      func_80053A08(0, 53);
      set_step(scene, 8);
      break;
    case 8:
      if (window0_open()) break;
      r.place_flag = 0;
      // Mode 1 posts the request. Step 9 waits until mode reads 2, answers with 3, and only then
      // clears the flags and ends the scene.
      r.mode = 1;
      r.target_stage = 8;
      r.target_area = 2;
      r.x = -33, r.y = -65, r.z = 527;
      r.heading = 2048;
      r.fade_out = 10;
      r.fade_in = 2;
      set_step(scene, 9);
      break;
    case 9:
      if (r.mode != 2) break;
      r.mode = 3;
      Sce_flag_clear(2016);
      Sce_flag_clear(520);
      func_80042314(kPlayer);
      ps1_w8(kCameraModeByte, 1);
      Camera_reset_to_player();
      w.active = 0;
      break;
    default: break;
  }
  return 0;
}

}  // namespace st05

PC_R4_OVL(st05, Stg_step_downtown_camera_scene, 0x801060D4)
PC_R4_OVL(st05, func_80106514, 0x80106514)
PC_R4_OVL(st05, func_8010651C, 0x8010651C)
PC_R4_OVL(st05, St05_scene_cue_message_78_then_fade, 0x80106670)
PC_R4_OVL(st05, St05_start_scene_camera_script_after_fade, 0x801066D4)
PC_R4_OVL(st05, St05_scene_cue_message_79_and_actor_anim_8, 0x801067D0)
PC_R4_OVL(st05, St05_advance_scene_cue_after_message_frame_B6, 0x80106840)
PC_R4_OVL(st05, func_8010689C, 0x8010689C)
PC_R4_OVL(st05, St05_init_scene_cue_script, 0x801068A4)
PC_R4_OVL(st05, St05_step_cue_script_scene, 0x80106934)
