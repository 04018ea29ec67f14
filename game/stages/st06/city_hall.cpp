// Stage overlay 0x06: the small steps the city hall's scenes and actors share.
#include "game/stages/st06/city_hall.h"

namespace st06 {

// Writes shared scene state straight into console memory: the scene work record's cue pointer, the
// player's scene pose and the actors' records. start_scripts installs the camera script and the
// cue row address, which must be in place before step_scripts and run_cue_row work from them.
// Positions come in as whole units and are also stored in 16.16, and the record helpers skip
// address 0.
void run_cue_row(Ps1Address w) {
  const Ps1Address row = ps1_r32(w + 0xA4);
  if (ps1_r8(row) == 0xFF) return;
  game_fn<void(Ps1Address)>(ps1_r32(row + 4), "scene cue handler")(w);
}

void step_scripts() {
  Camera_step_scene_script();
  Scene_step_script_record();
}

void start_scripts(Ps1Address camera, Ps1Address cues) {
  Scene_reset_script_counters();
  Camera_init_scene_motion(0, 0, 0);
  ps1_w32(kSceneCameraScriptAddr, camera);
  ps1_w32(kSceneWorkAddr + 0xA4, cues);
}

void pose_position(i32 x, i32 y, i32 z) {
  const i32 v[3] = {x, y, z};
  for (u32 a = 0; a < 3; ++a) ps1_w32(kPlayerRecordAddr + kPoseFx + 4 * a, static_cast<u32>(c_sll(v[a], 16)));
  func_80030150(kPlayerRecordAddr + kPoseFx, kPlayerRecordAddr + kPose);
}

void place_player(i32 x, i32 y, i32 z, i32 yaw, i32 clip) {
  player_control_set(kControlTakePose);
  ps1_w16(kPlayerRecordAddr + kPlayerModeWord, kPlayerSceneWalk);
  pose_position(x, y, z);
  ps1_w16(kPlayerRecordAddr + kPoseAngles, 0);
  set_pose_yaw(yaw);
  ps1_w16(kPlayerRecordAddr + kPoseAngles + 4, 0);
  pose_clip(clip);
}

void place_record(Ps1Address r, i32 x, i32 y, i32 z, i32 yaw) {
  if (r == 0) return;
  const i32 v[3] = {x, y, z};
  for (u32 a = 0; a < 3; ++a) {
    ps1_w16(r + 0x14 + 2 * a, c_u16(v[a]));
    // The i16 at +0x14 and the 16.16 word at +0x1C must describe the same place: y = -769 is
    // stored as 0xFCFF and 0xFCFF0000.
    ps1_w32(r + 0x1C + 4 * a, static_cast<u32>(c_sll(v[a], 16)));
  }
  ps1_w16(r + kRecYaw, c_u16(yaw));
}

void clip_on(Ps1Address r, i32 clip) {
  if (r == 0) return;
  ps1_w8(r + kRecClip, c_u8(clip));
  ps1_w8(r + kRecClipStart, 1);
}

void set_speed(Ps1Address r, i32 speed) {
  if (r != 0) ps1_w16(r + kRecSpeed, c_u16(speed));
}

void free_actor(Ps1Address r) {
  if (r != 0) func_80031824(r);
}

}  // namespace st06
