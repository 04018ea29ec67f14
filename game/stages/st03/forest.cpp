// Stage overlay 0x03: the small steps the forest's scenes and actors share.
#include "game/stages/st03/forest.h"

namespace st03 {

// Small steps that scenes and actors build on, each reading or writing console memory by address.
// Scenes use them to start scripts, pose the player and change slot records by number; actors use
// them each frame to turn, test arrival, settle on the ground and run clips. No state is held
// here: everything lives in the records and fixed words.
void run_cue(Ps1Address w) {
  const Ps1Address rec = ps1_r32(w + 0xA4);
  if (ps1_r8(rec) == 0xFF) return;
  game_fn<void(Ps1Address)>(ps1_r32(rec + 4), "scene cue handler")(w);
}

void start_scripts(Ps1Address camera, Ps1Address cues) {
  Scene_reset_script_counters();
  Camera_init_scene_motion(0, 0, 0);
  ps1_w32(kSceneCameraScriptAddr, camera);
  ps1_w32(kSceneWorkAddr + 0xA4, cues);
}

void skip_common() {
  Moji_work_stop_all();
  Player_clear_request();
  Cd_enqueue_2(0, 1, 0);
  Sound_key_off_voices_15_to_23();
  sound(264);
}

void pose_position(i32 x, i32 y, i32 z) {
  const i32 v[3] = {x, y, z};
  // The pose is kept in 16.16, so a coordinate of 3 is stored as 0x30000.
  for (u32 a = 0; a < 3; ++a) ps1_w32(kPlayerRecordAddr + kPoseFx + 4 * a, static_cast<u32>(c_sll(v[a], 16)));
  func_80030150(kPlayerRecordAddr + kPoseFx, kPlayerRecordAddr + kPose);
}

void place_player(i32 x, i32 y, i32 z, i32 yaw) {
  pose_position(x, y, z);
  ps1_w16(kPlayerRecordAddr + kPoseAngles, 0);
  set_pose_yaw(yaw);
  ps1_w16(kPlayerRecordAddr + kPoseAngles + 4, 0);
  player_control_set(kControlTakePose);
}

void slot_state(u32 n, u32 state) {
  const Ps1Address r = slot_record(n);
  if (r == 0) return;
  ps1_w8(r + kRecState, c_u8(static_cast<i32>(state)));
  // Step and sub-step go back to 0 so that the new state begins at its first step.
  ps1_w8(r + kRecStep, 0);
  ps1_w8(r + kRecSubStep, 0);
}

void slot_restart(u32 n, u32 routine_set) {
  const Ps1Address r = slot_record(n);
  if (r == 0) return;
  ps1_w8(r + kRecSlot, c_u8(static_cast<i32>(routine_set)));
  ps1_w8(r + kRecMode, 0);
}

void slot_yaw(u32 n, i32 yaw) {
  if (const Ps1Address r = slot_record(n)) ps1_w16(r + kRecYaw, c_u16(yaw));
}

void slot_byte(u32 n, u32 off, u32 v) {
  if (const Ps1Address r = slot_record(n)) ps1_w8(r + off, c_u8(static_cast<i32>(v)));
}

// A slot of 0 gives id 0, which names the player record.
u8 slot_id(u32 n) {
  const Ps1Address r = slot_record(n);
  return r ? ps1_r8(r + 1) : 0;
}

void release_queued() {
  if (ps1_r32(kForestSpawnedMask) != 0) Stg_run_queued_obj_handlers();
}

i32 turn_toward(Ps1Address r, Ps1Address point, i32 limit) {
  const i32 d = func_80031BEC(r + 0x14, point, h16(r + kRecYaw), limit);
  // The new yaw is wrapped, but the step is returned as it was; callers read 0 as "turn finished".
  ps1_w16(r + kRecYaw, c_u16(c_angle(c_add(h16(r + kRecYaw), d))));
  return d;
}

bool arrived(Ps1Address r, Ps1Address point) {
  const i32 dx = c_sub(h16(r + 0x14), h16(point)), dz = c_sub(h16(r + 0x18), h16(point + 4));
  // Height is ignored. An offset of 45 on one axis arrives (2025), 46 does not (2116).
  return c_add(c_mul(dx, dx), c_mul(dz, dz)) < 2048;
}

void settle_on_ground(Ps1Address r) {
  const i32 y = func_80048E6C(r);
  ps1_w16(r + 0x16, c_u16(y));
  ps1_w32(r + 0x20, static_cast<u32>(c_sll(y, 16)));
}

void clip_request_or_advance(Ps1Address r) {
  if (ps1_r8(r + 0x0D) != 0) {
    func_800322A8(r, ps1_r8(r + 0x0E), 0);
    // Clearing the request starts the clip once; left set, it would restart every frame.
    ps1_w8(r + 0x0D, 0);
  } else {
    func_80032488(r);
  }
}

void wanted_clip_or_advance(Ps1Address r) {
  if (ps1_r8(r + kAnimWanted) != ps1_r8(r + kAnimRunning))
    func_800322A8(r, ps1_r8(r + kAnimWanted), 0);
  else
    func_80032488(r);
}

void keep_previous(Ps1Address r) {
  // Call this before the frame moves the record, or the old position is lost.
  for (u32 i = 0; i < 8; i += 2) ps1_w16(r + 0x2C + i, ps1_r16(r + 0x14 + i));
  for (u32 i = 0; i < 16; i += 4) ps1_w32(r + 0x34 + i, ps1_r32(r + 0x1C + i));
  for (u32 i = 0; i < 8; i += 2) ps1_w16(r + 0x5C + i, ps1_r16(r + 0x54 + i));
}

void scale_words(Ps1Address r, i32 s) {
  for (u32 i = 0; i < 3; ++i) ps1_w16(r + 0x158 + 2 * i, c_u16(s));
  ps1_w16(r + 0x15E, 0x4210);
}

}  // namespace st03
