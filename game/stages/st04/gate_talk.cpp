// Stage overlay 0x04: the gate talk. Three actors at the north gate (the
// talk lead, the gate guard and a second talker) run a chain of six messages
// handing over through story flags when the gate stopped the player with
// flag 1551, then walk off; with flag 1552 the guard alone warns him. The
// lead's skip sets the flags that free all three.
#include "game/stage/town/talk.h"
#include "game/stages/st04/north_gate.h"

namespace st04 {
namespace {

constexpr Ps1Address kGuardAnims = 0x8010C9D0;
// The scene camera's look-at point and its yaw, pitch and distance words.
constexpr Ps1Address kSceneLookAt = kSceneCameraMotionAddr + 0x10, kSceneAngles = kSceneCameraMotionAddr + 0x40;
// A point handed to the bearing and turn helpers by address.
constexpr Ps1Address kLocalPoint = kLocalTalkerCamera + 0x10;
constexpr u32 kTurnRate = 0x64, kKeyframe = 0xA4, kWanted = 0xAC;
constexpr u32 kPlayerSelected = 0x184;
constexpr i32 kWalkSpeed = 320;

enum : u32 {
  kFlagFullTalk = 1551,
  kFlagWarning = 1552,
  kFlagWarned = 1550,
  kFlagGatePassed = 32,
  kFlagSkipped = 1560,
};

u8 mode(Ps1Address r) { return ps1_r8(r + kRecMode); }
void set_mode(Ps1Address r, i32 s) { ps1_w8(r + kRecMode, c_u8(s)); }
u8 count(Ps1Address r) { return ps1_r8(r + kRecStep); }
void set_count(Ps1Address r, i32 c) { ps1_w8(r + kRecStep, c_u8(c)); }
// One frame off the countdown; true when it reaches 0.
bool counted_down(Ps1Address r) {
  set_count(r, count(r) - 1);
  return count(r) == 0;
}
bool camera_moving() { return func_8003A13C() == 1; }
bool served() { return ps1_r8(kPlayerMessageRequestAddr) == 0; }
bool window0_open() { return (ps1_r32(kTextStatusWord) & TextStatus::open_bit(0)) != 0; }
void show_player() { player().flags |= 2; }
void hide_player() { player().flags &= c_u8(~2); }
void free_at_frame_end(Ps1Address r) { func_80031824(r); }

void set_svec(Ps1Address at, i32 x, i32 y, i32 z) {
  ps1_w16(at, c_u16(x));
  ps1_w16(at + 2, c_u16(y));
  ps1_w16(at + 4, c_u16(z));
}
void set_target(Ps1Address r, i32 x, i32 y, i32 z) { set_svec(r + kRecTarget, x, y, z); }
// One step toward the point at the record's turn rate; true once facing it.
bool turned_toward(Ps1Address r, Ps1Address point) {
  const i16 yaw = h16(r + 0x56);
  const i32 s = func_80031BEC(r + 0x14, point, yaw, h16(r + kTurnRate));
  ps1_w16(r + 0x56, c_u16(c_angle(c_add(yaw, s))));
  return s == 0;
}
bool turned_toward(Ps1Address r, i32 x, i32 y, i32 z) {
  set_svec(kLocalPoint, x, y, z);
  return turned_toward(r, kLocalPoint);
}
// The player message request at the record, the talk clip wanted.
void post(Ps1Address r, i32 message, i32 next) {
  func_80063BC8(r + 0x14, 2, 0, message);
  ps1_w8(r + kWanted, 8);
  set_mode(r, next);
  ps1_w8(r + kRecState, 1);
}
// Walking off: forward by the speed, a footstep on keyframes 3 and 10.
void walk(Ps1Address r) {
  func_8002FEA4(r, h16(r + 0x44), 0, 0);
  const u8 k = ps1_r8(r + kKeyframe);
  if (k == 3 || k == 10) func_8001A050(268, r + 0x14);
}
// The player's scene pose placed at (x, y, z), i16 and 16.16.
void pose_at(i32 x, i32 y, i32 z) {
  const i32 v[3] = {x, y, z};
  for (u32 a = 0; a < 3; ++a) {
    ps1_w32(kPlayerRecordAddr + kPoseFx + 4 * a, static_cast<u32>(c_sll(v[a], 16)));
    ps1_w16(kPlayerRecordAddr + kPose + 2 * a, c_u16(v[a]));
  }
}

// The guard's and the second talker's walk off once the gate is passed:
// facing the target point, clip 2 for 40 frames, then freed.
void walk_off(Ps1Address r) {
  switch (mode(r)) {
    case 24:
      if (!flag(kFlagGatePassed) || !turned_toward(r, r + kRecTarget)) break;
      func_800322A8(r, 2, 0);
      ps1_w16(r + 0x44, kWalkSpeed);
      ps1_w8(r + kRecState, 1);
      set_count(r, 40);
      set_mode(r, 25);
      break;
    case 25:
      if (counted_down(r))
        set_mode(r, 26);
      else
        walk(r);
      break;
    case 26:
      free_at_frame_end(r);
      break;
    default:
      break;
  }
}

// Waits for `cue`, posts `message`; once served sets `done`.
void hand_over(Ps1Address r, u32 cue, i32 message, u32 done) {
  const u8 s = mode(r);
  if ((s & 1) == 0) {
    if (flag(cue)) post(r, message, s + 1);
  } else if (served()) {
    set_flag(done);
    set_mode(r, s + 1);
  }
}

void talker_init(Ps1Address r) {
  ps1_w8(r, c_u8(ps1_r8(r) | 2));
  ps1_w16(r + kTurnRate, 128);
  func_8002F9C4(r, r + kRecSubtype);
  ps1_w32(r + 0x78, 0);
  for (u32 i = 0; i < 3; ++i) ps1_w16(r + 0x158 + 2 * i, 512);
  ps1_w16(r + 0x15E, 0x4210);
  const i32 y = func_80048E6C(r);
  ps1_w16(r + 0x16, c_u16(y));
  ps1_w32(r + 0x20, static_cast<u32>(c_sll(y, 16)));
  ps1_w32(r + 0xB0, 0);
  func_800322A8(r, 0, 0);
  ps1_w8(r + kRecState, 0);
}

// The lead's last step: the camera back behind the player, the player given
// back, the record freed.
void lead_finish(Ps1Address r) {
  if (camera_moving()) return;
  ps1_w8(kCameraModeByte, 1);
  Camera_reset_to_player();
  release_player();
  show_player();
  free_at_frame_end(r);
}

}  // namespace

i32 St04_init_north_gate_camera_actor(Ps1Address r) {
  talker_init(r);
  return 0;
}
i32 St04_init_north_gate_tutorial_actor(Ps1Address r) {
  talker_init(r);
  return 0;
}
i32 St04_init_north_gate_actor(Ps1Address r) {
  talker_init(r);
  ps1_w32(r + 0x10, kGuardAnims);
  return 0;
}

i32 Stg_step_north_gate_camera(Ps1Address r) {
  if (mode(r) > 20 && Scene_check_skip_request() == 1) {
    set_flag(kFlagSkipped);
    set_flag(kFlagGatePassed);
    Moji_stop_slot(0);
    set_mode(r, 29);
    lead_finish(r);
    return 0;
  }
  switch (mode(r)) {
    case 0:
      St04_init_north_gate_camera_actor(r);
      set_mode(r, 1);
      break;
    case 1:
      if (!flag(kFlagFullTalk)) break;
      set_target(r, -3256, -1, 4381);
      set_mode(r, 20);
      break;
    case 20: {
      Camera_init_scene_motion(0, 0, 0);
      const i32 look[3] = {-3560, -200, 3035}, angles[3] = {0, 384, 512};
      for (u32 a = 0; a < 3; ++a) {
        ps1_w32(kSceneLookAt + 4 * a, static_cast<u32>(c_sll(look[a], 16)));
        ps1_w32(kSceneAngles + 4 * a, static_cast<u32>(c_sll(angles[a], 16)));
      }
      const i32 turn = func_80031BEC(kPlayerPosAddr, r + 0x14, player().angle[1], 2048);
      const Ps1Address pose_yaw = kPlayerRecordAddr + kPoseAngles + 2;
      ps1_w16(pose_yaw, c_u16(c_angle(c_add(h16(pose_yaw), turn))));
      pose_clip(48);
      set_mode(r, 21);
      break;
    }
    case 21:
      if (!camera_moving()) post(r, 72, 22);
      break;
    case 22:
      if (!served()) break;
      set_flag(1553);
      set_mode(r, 23);
      break;
    case 23:
      if (flag(1557)) post(r, 77, 24);
      break;
    case 24:
      if (served()) set_mode(r, 25);
      break;
    case 25:
      if (!turned_toward(r, r + kRecTarget)) break;
      set_mode(r, 26);
      ps1_w16(r + 0x44, kWalkSpeed);
      set_count(r, 20);
      set_flag(kFlagGatePassed);
      break;
    case 26:
      if (!counted_down(r)) break;
      func_800322A8(r, 2, 0);
      set_mode(r, 27);
      ps1_w8(r + kRecState, 0);
      set_count(r, 60);
      break;
    case 27:
      if (counted_down(r)) {
        ps1_w8(r, c_u8(ps1_r8(r) & ~2));
        set_count(r, 30);
        set_mode(r, 28);
      } else {
        walk(r);
      }
      break;
    case 28:
      if (counted_down(r)) set_mode(r, 29);
      break;
    case 29:
      lead_finish(r);
      break;
    default:
      break;
  }
  return 0;
}

i32 Stg_step_north_gate_actor(Ps1Address r) {
  if (flag(kFlagSkipped)) {
    set_mode(r, 26);
    free_at_frame_end(r);
    return 0;
  }
  switch (mode(r)) {
    case 0:
      St04_init_north_gate_actor(r);
      set_mode(r, 1);
      break;
    case 1:
      if (flag(kFlagWarning)) {
        // The held camera on the guard's first joint, looking from the
        // player's stand point.
        set_svec(kLocalPoint, -3600, -1, 3600);
        const i32 yaw = c_add(Bearing_between_svec(kLocalPoint, r + 0x14), 2048);
        ps1_store<i32>(kLocalTalkerCamera, h16(r + 0x180));
        ps1_store<i32>(kLocalTalkerCamera + 4, c_sub(h16(r + 0x182), 32));
        ps1_store<i32>(kLocalTalkerCamera + 8, h16(r + 0x184));
        Camera_move_start_scene_hold(kLocalTalkerCamera, 256, yaw, ps1_rec<CameraRecord>(kCameraRecordAddr).pitch);
        hide_player();
        set_mode(r, 10);
      } else if (flag(kFlagFullTalk)) {
        set_target(r, -3712, -1, 4381);
        set_mode(r, 20);
      }
      break;
    case 10:
      if (!turned_toward(r, -3600, -1, 4300) || camera_moving()) break;
      func_80053A08(0, 78);
      func_800322A8(r, 8, 0);
      pose_at(-3600, -1, 3600);
      ps1_w32(kPlayerRecordAddr + kPlayerSelected, 0);
      ps1_w8(r + kRecState, 1);
      set_mode(r, 11);
      break;
    case 11:
      if (window0_open()) break;
      Camera_move_end_scene_restore();
      show_player();
      set_mode(r, 12);
      break;
    case 12:
      if (!turned_toward(r, r + kRecTarget) || camera_moving()) break;
      release_player();
      Sce_flag_clear(kFlagWarning);
      set_flag(kFlagWarned);
      set_mode(r, 1);
      break;
    case 20:
    case 21:
      hand_over(r, 1554, 74, 1555);
      break;
    case 22:
    case 23:
      hand_over(r, 1556, 76, 1557);
      break;
    default:
      walk_off(r);
      break;
  }
  return 0;
}

i32 Stg_step_north_gate_tutorial_actor(Ps1Address r) {
  if (flag(kFlagSkipped)) {
    set_mode(r, 26);
    free_at_frame_end(r);
    return 0;
  }
  switch (mode(r)) {
    case 0:
      St04_init_north_gate_tutorial_actor(r);
      set_mode(r, 1);
      break;
    case 1:
      if (!flag(kFlagFullTalk)) break;
      pose_at(-3600, -1, 3600);
      set_target(r, -3456, -1, 4381);
      set_mode(r, 20);
      break;
    case 20:
    case 21:
      hand_over(r, 1553, 73, 1554);
      break;
    case 22:
    case 23:
      hand_over(r, 1555, 75, 1556);
      break;
    default:
      walk_off(r);
      break;
  }
  return 0;
}

}  // namespace st04

PC_R4_OVL(st04, St04_init_north_gate_camera_actor, PLACEHOLDER)
PC_R4_OVL(st04, St04_init_north_gate_tutorial_actor, PLACEHOLDER)
PC_R4_OVL(st04, St04_init_north_gate_actor, PLACEHOLDER)
PC_R4_OVL(st04, Stg_step_north_gate_camera, PLACEHOLDER)
PC_R4_OVL(st04, Stg_step_north_gate_actor, PLACEHOLDER)
PC_R4_OVL(st04, Stg_step_north_gate_tutorial_actor, PLACEHOLDER)
