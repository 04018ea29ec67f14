// The camera: the follow camera round the player with its moves, blends, aim
// and zoom views, shake and command queue; the scene camera of cut scenes; and
// the view builders that leave the view matrix and the eye for the renderers.
#pragma once
#include "game/core/gamecode.h"

struct CameraRecord {
  /* 0x00 */ u8 reset;
  /* 0x01 */ u8 sub_mode;  // 0 follow, 1 move, 2 return behind the player
  /* 0x02 */ u8 blend_weight;
  /* 0x03 */ u8 blend_base;
  /* 0x04 */ u8 mode;     // 1 follow, 3 scene motion
  /* 0x05 */ u8 variant;  // follow variant 0 to 6
  /* 0x06 */ u8 zoom_stage;
  /* 0x07 */ u8 shake;
  /* 0x08 */ u8 view_kind;  // 0 normal, 1 zoom view, 3 aim view
  /* 0x09 */ i8 move_step;
  /* 0x0A */ i8 move_count;  // 64 down to 0 while a move runs, -1 none
  /* 0x0B */ u8 pad_0B;
  /* 0x0C */ i32 distance, yaw, pitch;
  /* 0x18 */ i32 extra;
  /* 0x1C */ i32 yaw_offset, pitch_offset;
  /* 0x24 */ i32 move_start[3];    // distance, yaw, pitch
  /* 0x30 */ i32 blend_origin[3];
  /* 0x3C */ i32 move_dest[3];
  /* 0x48 */ i32 look_at[4];
  /* 0x58 */ i32 aim_block[4];  // [1]: the look-at height above the player
  /* 0x68 */ i32 move_start_point[4];
  /* 0x78 */ i32 blend_origin_point[4];
  /* 0x88 */ i32 move_dest_point[4];
  /* 0x98 */ i32 eye[4];
  /* 0xA8 */ i32 eye_before[4];
  /* 0xB8 */ i16 view_angles[3];  // x = -pitch, y = yaw, z = 0 (12 bits each)
  /* 0xBE */ u8 pad_BE[34];
};
QOR_AT(CameraRecord, sub_mode, 0x01);
QOR_AT(CameraRecord, blend_weight, 0x02);
QOR_AT(CameraRecord, blend_base, 0x03);
QOR_AT(CameraRecord, mode, 0x04);
QOR_AT(CameraRecord, variant, 0x05);
QOR_AT(CameraRecord, zoom_stage, 0x06);
QOR_AT(CameraRecord, shake, 0x07);
QOR_AT(CameraRecord, view_kind, 0x08);
QOR_AT(CameraRecord, move_step, 0x09);
QOR_AT(CameraRecord, move_count, 0x0A);
QOR_AT(CameraRecord, distance, 0x0C);
QOR_AT(CameraRecord, extra, 0x18);
QOR_AT(CameraRecord, yaw_offset, 0x1C);
QOR_AT(CameraRecord, move_start, 0x24);
QOR_AT(CameraRecord, blend_origin, 0x30);
QOR_AT(CameraRecord, move_dest, 0x3C);
QOR_AT(CameraRecord, look_at, 0x48);
QOR_AT(CameraRecord, aim_block, 0x58);
QOR_AT(CameraRecord, move_start_point, 0x68);
QOR_AT(CameraRecord, blend_origin_point, 0x78);
QOR_AT(CameraRecord, move_dest_point, 0x88);
QOR_AT(CameraRecord, eye, 0x98);
QOR_AT(CameraRecord, eye_before, 0xA8);
QOR_AT(CameraRecord, view_angles, 0xB8);
QOR_SIZE(CameraRecord, 224);
inline constexpr Ps1Address kCameraRecordAddr = 0x800A3958;
// The target object of follow variants 2 and 3: right after the record, and
// reset, saved and restored with it.
inline constexpr Ps1Address kCameraTargetAddr = 0x800A3A38;
inline constexpr u32 kCameraSavedBytes = 228;

// Camera words of the boot executable's data.
inline constexpr Ps1Address kCameraChaseRate = 0x80097D28;
inline constexpr Ps1Address kCameraFollowDistance = 0x80097D2C;
inline constexpr Ps1Address kCameraResetWords = 0x80097D30;  // 48, 512, 768, 10, 20, 3
inline constexpr Ps1Address kCameraHoldTimer = 0x80097D48;
inline constexpr Ps1Address kCameraZoomRunning = 0x80097D4C;
inline constexpr Ps1Address kCameraZoomFramesLeft = 0x80097D50;
inline constexpr Ps1Address kCameraZoomTarget = 0x80097D54;
inline constexpr Ps1Address kCameraCommandFollow = 0x80097D58;  // the command record the reset queues
inline constexpr Ps1Address kCameraCommandBehind = 0x80097D5C;  // queued once the turn behind the player ends
inline constexpr Ps1Address kCameraEyeBox = 0x80097D60;         // collision box of the eye test
inline constexpr Ps1Address kCameraQueueHead = 0x80097D6C;
inline constexpr Ps1Address kCameraQueueCount = 0x80097D70;
inline constexpr Ps1Address kCameraTestEye = 0x80098660;     // i16 x, y, z
inline constexpr Ps1Address kCameraFollowFrames = 0x80098668;
inline constexpr Ps1Address kCameraLastZoomStage = 0x8009866C;
inline constexpr Ps1Address kCameraSavedSceneActive = 0x80098670;
inline constexpr Ps1Address kCameraSavedSceneId = 0x80098674;
inline constexpr Ps1Address kCameraLastOrbit = 0x80098678;  // i32 point x, y, z, distance, yaw, pitch
inline constexpr Ps1Address kCameraQueue = 0x8009869C;      // 8 command addresses
inline constexpr u32 kCameraQueueSize = 8;
inline constexpr Ps1Address kCameraSavedCopy = 0x8009A478;
inline constexpr Ps1Address kCameraResetBlock = 0x8009A55C;  // 64 bytes the reset zeroes


// Work matrices of the view builders in the scratchpad.
inline constexpr Ps1Address kScratchCameraRotation = 0x1F8000C0;
inline constexpr Ps1Address kScratchCameraTransposed = 0x1F8000E0;

// CameraCommand codes (the first word of a command record).
enum CameraCommandCode : u32 {
  kCameraCmdFollow = 1,
  kCameraCmdBehind = 2,
  kCameraCmdSave = 3,
  kCameraCmdRestore = 4,
};

// The scene camera's motion: 16.16 positions, angles and their velocities.
struct SceneCameraMotion {
  /* 0x00 */ u8 pad_00[3];
  /* 0x03 */ u8 attached;
  /* 0x04 */ u8 pad_04[4];
  /* 0x08 */ u8 aim;
  /* 0x09 */ u8 slot;
  /* 0x0A */ u8 pad_0a[6];
  /* 0x10 */ i32 base[4];
  /* 0x20 */ i32 base_vel[4];
  /* 0x30 */ u8 pad_30[0x10];
  /* 0x40 */ i32 angles[4];  // yaw, pitch, distance
  /* 0x50 */ i32 angle_vel[4];
  /* 0x60 */ u8 pad_60[0x10];
  /* 0x70 */ i32 target[4];
  /* 0x80 */ i32 target_vel[4];
  /* 0x90 */ u8 pad_90[0x10];
  /* 0xA0 */ i32 eye_offset[4];
  /* 0xB0 */ i32 attach_offset[4];
  /* 0xC0 */ u32 script;  // the current SceneCameraScript word
};
QOR_AT(SceneCameraMotion, attached, 0x03);
QOR_AT(SceneCameraMotion, aim, 0x08);
QOR_AT(SceneCameraMotion, slot, 0x09);
QOR_AT(SceneCameraMotion, base, 0x10);
QOR_AT(SceneCameraMotion, base_vel, 0x20);
QOR_AT(SceneCameraMotion, angles, 0x40);
QOR_AT(SceneCameraMotion, angle_vel, 0x50);
QOR_AT(SceneCameraMotion, target, 0x70);
QOR_AT(SceneCameraMotion, target_vel, 0x80);
QOR_AT(SceneCameraMotion, eye_offset, 0xA0);
QOR_AT(SceneCameraMotion, attach_offset, 0xB0);
QOR_AT(SceneCameraMotion, script, 0xC0);
QOR_SIZE(SceneCameraMotion, 0xC4);
inline constexpr Ps1Address kSceneCameraMotionAddr = 0x800BC730;

// Follow camera.
void Camera_scene_step();
void Camera_scene_reset();
void Camera_reset_follow_state();
void Camera_distances_reset();
void Camera_reset_to_player();
void Camera_start_player();
void Camera_reset_behind_player();
void Camera_move_start(Ps1Address point, i32 distance, i32 yaw, i32 pitch);
void Camera_move_start_scene_hold(Ps1Address point, i32 distance, i32 yaw, i32 pitch);
void Camera_move_end_scene_restore();
void Camera_restore_scene_state();
void Camera_set_aim_pitch(i32 pitch);
void Camera_reset_aim_view();
i32 Camera_get_shot_pitch();
void Camera_step_behind_player();
void Camera_set_follow_pose(Ps1Address point, i32 distance, i32 yaw, i32 pitch);
void Camera_set_follow_blend_origin(Ps1Address point, i32 distance, i32 yaw, i32 pitch);
void Camera_set_follow_blend_weights(i32 weight, i32 base);
void Camera_set_move_start(Ps1Address point, i32 distance, i32 yaw, i32 pitch);
void Camera_set_move_destination(Ps1Address point, i32 distance, i32 yaw, i32 pitch);
void Camera_translate(Ps1Address offset);
void Camera_set_shake_offset(i32 amount);
void Camera_set_shake_from_distance(i32 amount, i32 near, i32 far, Ps1Address point);
void func_80039CA0(Ps1Address block, i32 word, i32 yaw_offset, i32 pitch_offset);
i32 func_8003A13C();
i32 Camera_queue_command(Ps1Address command);
void Camera_replace_queued_command(Ps1Address command);
void Camera_run_queued_command();
i32 Camera_yaw_distance(i32 yaw);
i32 Camera_yaw_limit(i32 target, i32 step, i32 lag);

// View builders.
void Camera_build_orbit_matrix(Ps1Address point, i32 distance, i32 yaw, i32 pitch);
void Camera_set_orbit_view(Ps1Address point, i32 distance, i32 yaw, i32 pitch);
void Camera_aim_at_target(Ps1Address eye_point, Ps1Address target);
void Camera_aim_scene_at_point(Ps1Address eye_point, Ps1Address target);
void Camera_build_eye_matrix(Ps1Address point, i32 yaw, i32 pitch);

// Scene camera.
void Camera_init_scene_motion(i32 x, i32 y, i32 z);
void Camera_set_motion_position(i32 x, i32 y, i32 z);
void Camera_set_motion_angles(i32 yaw, i32 pitch, i32 distance);
void Camera_step_scene_script();
void Camera_build_eye();
