/*
 * Turns a look-at point, distance, yaw and pitch into the view matrix and eye position used for a
 * frame. Camera_scene_step takes one command from a small queue, lets the current variant update
 * the pose in the shared CameraRecord, then blends or shakes it and hands it to
 * Camera_build_orbit_matrix. A non-zero zoom_stage bypasses the variants, and a mode other than 1
 * goes to Camera_build_eye. Moves count move_count down from 64 between a stored start and
 * destination, with -1 meaning that none is running. Angles are 4096 to a turn, and a smaller y is
 * higher up.
 */
#include "game/render/camera.h"

#include <cmath>
#include <cstring>

#include "console/gte/geom.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"

namespace {

constexpr i32 kHeight = 150, kAimHeight = 210;
constexpr i32 kPitch = 48, kDistance = 512, kFarDistance = 768;
// Tied to the shift by 6 in mix64; change both together.
constexpr i32 kMoveSteps = 64;
constexpr u16 kPad2Advance = 1u << 10, kPad1Select = 1u << 0;

CameraRecord& cam() { return ps1_rec<CameraRecord>(kCameraRecordAddr); }
PlayerRecord& player() { return ps1_rec<PlayerRecord>(kPlayerRecordAddr); }
i32 word(Ps1Address a) { return static_cast<i32>(ps1_r32(a)); }
void set_word(Ps1Address a, i32 v) { ps1_w32(a, static_cast<u32>(v)); }
// The look-at height lives in the aim block, so func_80039CA0 replaces it along with the other
// three words.
i32& height() { return cam().aim_block[1]; }
i32 player_yaw_behind() { return c_add(player().angle[1], 2048); }

void copy_point(i32 out[3], Ps1Address point) {
  for (u32 i = 0; i < 3; ++i) out[i] = word(point + 4 * i);
}
// The player's position with y raised by the look-at height.
void player_point(i32 out[3], i32 raise) {
  const PlayerRecord& p = player();
  out[0] = p.pos[0];
  out[1] = c_sub(p.pos[1], raise);
  out[2] = p.pos[2];
}
// A point handed to a builder by address: the camera's own local.
Ps1Address local_point(const i32 p[3], Ps1Address at = kLocalCameraPoint) {
  // The builders read their point from console memory, so a host array has to be stored there
  // first. The default slot is shared: a second call overwrites the first point.
  for (u32 i = 0; i < 3; ++i) set_word(at + 4 * i, p[i]);
  return at;
}
Ps1Address record_point(const i32* p) { return kCameraRecordAddr + static_cast<u32>(reinterpret_cast<const u8*>(p) - reinterpret_cast<const u8*>(&cam())); }

// Two masked yaws made to differ by less than half a turn: the smaller one
// takes the turn.
void short_way(i32& a, i32& b) {
  // For 100 and 4000 the gap is 3900, so 100 becomes 4196 and the gap 196. The raised value is
  // left unmasked on purpose, to be mixed or compared.
  const i32 d = a > b ? a - b : b - a;
  if (d > 0x1000 - d) (a < b ? a : b) += 0x1000;
}

// While the flag is not 1, step_follow_distance skips its eye test and counts the eye as blocked,
// which brings the distance back to 512.
void clear_camera_flag() { player().camera_flag = 0; }

// The start of a move: the current view.
void start_from_current(CameraRecord& c) {
  c.move_start[0] = c.distance;
  c.move_start[1] = c_angle(c.yaw);
  c.move_start[2] = c.pitch;
  for (u32 i = 0; i < 4; ++i) c.move_start_point[i] = c.look_at[i];
}

void return_behind(CameraRecord& c) {
  // The start must be filled in before this runs. 64 in steps of 4 makes 16 steps, and sub_mode 2
  // tells follow_player to go back to plain following once the move lands.
  c.move_step = -4;
  c.move_count = kMoveSteps;
  c.sub_mode = 2;
  player_point(c.move_dest_point, kHeight);
  c.move_dest[0] = kDistance;
  c.move_dest[1] = c_angle(player_yaw_behind());
  c.move_dest[2] = kPitch;
  short_way(c.move_start[1], c.move_dest[1]);
  height() = kHeight;
  set_word(kCameraFollowDistance, kDistance);
  clear_camera_flag();
}

i32 mix64(i32 start, i32 dest, i32 count) {
  // A count of 64 gives the start and 0 the destination; from 512 to 400 at count 32 the result is
  // 456.
  return c_sra(c_add(c_mul(start, count), c_mul(dest, kMoveSteps - count)), 6);
}

// The follow distance: out to 768 while the eye is free, back to 512 a while
// after it is blocked.
void step_follow_distance(CameraRecord& c) {
  i32 d = word(kCameraFollowDistance);
  bool free = false;
  if (player().camera_flag == 1) {
    // Tests the eye built by the previous step, since this step's matrix comes later.
    for (u32 i = 0; i < 3; ++i) ps1_w16(kCameraTestEye + 2 * i, c_u16(c.eye[i]));
    free = func_80049C54(kCameraTestEye, kCameraTestEye, kCameraEyeBox, 0xFFFF) == 0;
  }
  if (free) {
    set_word(kCameraHoldTimer, 60);
    d = c_add(d, 10);
  } else {
    // The timer is refilled to 60 while the eye is free, so the distance starts to shrink on the
    // 60th blocked step in a row. A short obstruction therefore doesn't make the view pump in and
    // out.
    const i32 t = c_sub(word(kCameraHoldTimer), 1);
    set_word(kCameraHoldTimer, t < 0 ? 0 : t);
    if (t <= 0) d = c_sub(d, 10);
  }
  d = d < kDistance ? kDistance : d > kFarDistance ? kFarDistance : d;
  set_word(kCameraFollowDistance, d);
  c.distance = d;
}

i32 chase_rate() {
  const i32 v = std::abs(static_cast<i32>(player().turn_speed));
  i32 rate;
  // With the player not turning, the rate depends on how far the yaw still has to go: a quarter of
  // it between 96 and 511, which is 24 to 127 and so joins the fixed rates at both ends.
  if (v == 0) {
    const i32 d = Camera_yaw_distance(player_yaw_behind());
    rate = d > 511 ? 128 : d <= 95 ? 24 : d / 4;
  } else if (v < 72) {
    // Slow turns are followed at 7/8 of their speed, so the camera trails a little: 40 gives 35.
    rate = v * 7 / 8;
  } else {
    // Fast turns build on the rate stored by the last call, 6 more each time up to 72.
    rate = word(kCameraChaseRate) + 6;
    if (rate > 72) rate = 72;
  }
  set_word(kCameraChaseRate, rate);
  return rate;
}

// Variant 0: the camera that follows the player.
void follow_player(CameraRecord& c) {
  const bool aim = c.view_kind == 3;
  if (c.move_count < 0) {
    // A move begun by Camera_move_start leaves sub_mode at 1 when it lands, so the view holds
    // there until something sets sub_mode back to 0.
    if (c.sub_mode != 0) return;
    if (aim) {
      c.yaw = player_yaw_behind();
    } else {
      player_point(c.look_at, height());
      // The frame count is 1 on the first step after another mode, and the yaw is then kept as it
      // is. Later the camera may lag by at most 512, an eighth of a turn.
      if (word(kCameraFollowFrames) != 1) c.yaw = Camera_yaw_limit(player_yaw_behind(), chase_rate(), 512);
    }
    step_follow_distance(c);
    return;
  }
  const PlayerRecord& p = player();
  const bool moved = ps1_r32(kPlayerRecordAddr + 0x14) != ps1_r32(kPlayerRecordAddr + 0x2C) || p.pos[2] != p.prev_pos[2];
  // While the player walks, the destination goes with him, so the move ends where he is now. A
  // non-zero first byte in the scene work keeps the destination fixed.
  if (moved && ps1_r8(kSceneWorkAddr) == 0) player_point(c.move_dest_point, height());
  // Reached one step after the count got to 0: the pose is set to the destination exactly and -1
  // marks the move as over.
  if (c.move_count == 0) {
    c.move_count = -1;
    c.distance = c.move_dest[0];
    c.pitch = c.move_dest[2];
    for (u32 i = 0; i < 3; ++i) c.look_at[i] = c.move_dest_point[i];
    c.yaw = aim ? player_yaw_behind() : c.move_dest[1];
    if (c.sub_mode == 2) c.sub_mode = 0;
    return;
  }
  const i32 n = c_add(c.move_count, c.move_step);
  c.move_count = c_s8(n < 0 ? 0 : n);
  const i32 k = c.move_count;
  c.distance = mix64(c.move_start[0], c.move_dest[0], k);
  c.pitch = mix64(c.move_start[2], c.move_dest[2], k);
  c.yaw = aim ? player_yaw_behind() : mix64(c.move_start[1], c.move_dest[1], k);
  for (u32 i = 0; i < 3; ++i) c.look_at[i] = mix64(c.move_start_point[i], c.move_dest_point[i], k);
}

void target_look_at(CameraRecord& c, bool take_yaw) {
  const Ps1Address t = ps1_r32(kCameraTargetAddr);
  if (t == 0) return;
  const auto& o = ps1_rec<ObjectRecord>(t);
  c.look_at[0] = o.pos[0];
  c.look_at[1] = c_sub(o.pos[1], height());
  c.look_at[2] = o.pos[2];
  if (take_yaw) c.yaw = c_add(o.angle[1], 2048);
}

void turn_behind(CameraRecord& c) {
  const i32 t0 = c_angle(player_yaw_behind());
  i32 y = c_angle(c.yaw), t = t0;
  short_way(y, t);
  // Within 0x60 the yaw lands exactly instead of stepping past and swinging back. From 4000 to 100
  // it goes to 4096, then 96, then 100.
  if (std::abs(y - t) <= 0x60) {
    c.yaw = t0;
    Camera_replace_queued_command(kCameraCommandBehind);
  } else {
    c.yaw = y < t ? y + 0x60 : y - 0x60;
  }
  player_point(c.look_at, height());
}

void step_variant(CameraRecord& c) {
  if (ps1_r16(kPadState2 + 0x2A) & kPad2Advance) {
    // Pad 2 steps through 1, 2, 3, 5 and 0; variants 0, 4 and 6 are not left this way. The new
    // variant already runs in this step.
    switch (c.variant) {
      case 1: c.variant = 2; break;
      case 2: c.variant = 3; break;
      case 3: c.variant = 5; break;
      case 5: c.variant = 0; break;
      default: break;
    }
  }
  switch (c.variant) {
    case 0: follow_player(c); break;
    case 1: case 6: break;
    case 2: target_look_at(c, true); break;
    case 3: target_look_at(c, false); break;
    case 4: turn_behind(c); break;
    default:
      player_point(c.look_at, height());
      c.yaw = player_yaw_behind();
      break;
  }
}

void compose_view(CameraRecord& c) {
  // Weight 0 means no blending. The yaw and pitch offsets and the shake act in this branch alone,
  // and the offsets are not written back, so following doesn't chase them. A shake of 25 fades as
  // 25, 15, 5, 0.
  if (c.blend_weight == 0) {
    c.look_at[1] = c_sub(c.look_at[1], c.shake);
    Camera_build_orbit_matrix(record_point(c.look_at), c.distance, c_add(c.yaw, c.yaw_offset),
                              c_add(c.pitch, c.pitch_offset));
    c.shake = c_u8(c.shake > 10 ? c.shake - 10 : 0);
    return;
  }
  // The weight is the current pose's share of base: with blend_base 0 and weight 64, the view is
  // 64/256 current pose and 192/256 blend origin. As blend_base is a byte, base stays at least 1.
  const i32 base = 256 - c.blend_base, w = c.blend_weight, r = base - w;
  const auto mix = [&](i32 cur, i32 origin) { return c_div(c_add(c_mul(w, cur), c_mul(r, origin)), base); };
  i32 p[3];
  for (u32 i = 0; i < 3; ++i) p[i] = mix(c.look_at[i], c.blend_origin_point[i]);
  i32 cy = c_angle(c.yaw), oy = c_angle(c.blend_origin[1]);
  short_way(cy, oy);
  Camera_build_orbit_matrix(local_point(p), mix(c.distance, c.blend_origin[0]), mix(cy, oy),
                            mix(c.pitch, c.blend_origin[2]));
}

// The rotation of (-pitch, yaw, 0) into the work matrices and the camera's angles.
GteMatrix& rotation_for(i32 yaw, i32 pitch) {
  // The transpose of a rotation is its inverse, which takes world directions into view space. The
  // returned matrix is a shared scratchpad one: callers fill in its translation and copy it out
  // before the next call overwrites it.
  CameraRecord& c = cam();
  c.view_angles[0] = c_s16(c_angle(c_neg(pitch)));
  c.view_angles[1] = c_s16(c_angle(yaw));
  c.view_angles[2] = 0;
  const GteVectorShort angles{c.view_angles[0], c.view_angles[1], 0, 0};
  GteMatrix& rot = scratch<GteMatrix>(kScratchCameraRotation);
  GteMatrix& view = scratch<GteMatrix>(kScratchCameraTransposed);
  RotMatrixYXZ(&angles, &rot);
  TransposeMatrix(&rot, &view);
  return view;
}

void set_eye(const i32 e[3]) {
  CameraRecord& c = cam();
  // Keeps the eye of the build before this one, so building twice in a step loses the eye of the
  // step before. The 16-bit scratchpad copy is what Camera_set_shake_from_distance measures from.
  for (u32 i = 0; i < 4; ++i) c.eye_before[i] = c.eye[i];
  for (u32 i = 0; i < 3; ++i) {
    c.eye[i] = e[i];
    scratch<i16>(kScratchEye + 2 * i) = c_s16(e[i]);
  }
}

// The integer square root of a sum of squares beyond what SquareRoot0 takes.
i32 root64(u64 q) {
  if (q <= 0x7FFFFFFFu) return SquareRoot0(static_cast<i32>(q));
  // The double may be off by one at this size, so the loops settle on the exact whole root.
  u64 r = static_cast<u64>(std::sqrt(static_cast<double>(q)));
  while (r * r > q) --r;
  while ((r + 1) * (r + 1) <= q) ++r;
  return static_cast<i32>(r);
}

void aim_from(Ps1Address eye_point, Ps1Address target) {
  i32 e[3], t[3];
  copy_point(e, eye_point);
  copy_point(t, target);
  CameraRecord& c = cam();
  // The orbit is centred on eye_point, and the yaw puts the eye on the side where target lies,
  // looking back at eye_point. The distance is the horizontal one, so with a height difference the
  // eye stops short of target.
  for (u32 i = 0; i < 3; ++i) c.look_at[i] = e[i];
  const i64 dx = static_cast<i64>(e[0]) - t[0], dz = static_cast<i64>(e[2]) - t[2];
  // MENDED: the console squared the offsets in 32 bits, which wraps (and can
  // stop SquareRoot0) for points far apart; the sum is taken in 64 bits.
  const u64 q = static_cast<u64>(dx * dx + dz * dz);
  i32 h = root64(q);
  // One Newton step sharpens the root: 99 for 10000 becomes (99 + 101) / 2 = 100. The test for 0
  // avoids a division by zero when one point is straight above the other.
  if (h != 0) h = static_cast<i32>((static_cast<i64>(h) + static_cast<i64>(q / static_cast<u64>(h))) / 2);
  const i32 yaw = c_add(ratan2(c_sub(t[0], e[0]), c_sub(t[2], e[2])), 2048);
  const i32 pitch = c_neg(ratan2(c_sub(t[1], e[1]), h));
  Camera_build_orbit_matrix(eye_point, h, yaw, pitch);
}

}  // namespace

void Camera_scene_step() {
  // Runs first so that a command's variant is used in this same step.
  Camera_run_queued_command();
  CameraRecord& c = cam();
  if (c.mode != 1) {
    Camera_build_eye();
    set_word(kCameraFollowFrames, 0);
    return;
  }
  set_word(kCameraFollowFrames, c_add(word(kCameraFollowFrames), 1));
  if (c.zoom_stage != 0) {
    Camera_step_behind_player();
    set_word(kCameraLastZoomStage, c.zoom_stage);
    return;
  }
  step_variant(c);
  compose_view(c);
}
PC_R4_FN(Camera_scene_step, PLACEHOLDER)

void Camera_scene_reset() {
  // The player must already be in place, as the look-at and eye points are taken from him. The
  // height is part of the cleared record, so it has to be set after this.
  std::memset(&cam(), 0, sizeof(CameraRecord));
  ps1_w32(kCameraTargetAddr, 0);
  CameraRecord& c = cam();
  player_point(c.look_at, 0);
  player_point(c.move_start_point, 0);
  player_point(c.move_dest_point, 0);
  player_point(c.eye, 0);
  c.distance = kDistance;
  c.yaw = 0;
  c.pitch = kPitch;
  c.move_start[0] = kDistance;
  c.move_start[2] = kPitch;
  c.move_dest[0] = kDistance;
  c.move_dest[2] = kPitch;
  height() = kHeight;
  c.reset = 1;
  c.mode = 1;
  // 0 would be taken for a move about to land.
  c.move_count = -1;
  const i32 words[] = {48, 512, 768, 10, 20, 3, 60, 1, 1, 1200};
  for (u32 i = 0; i < 10; ++i) set_word(kCameraResetWords + 4 * i, words[i]);
  for (u32 i = 0; i < 64; i += 4) ps1_w32(kCameraResetBlock + i, 0);
  Camera_build_orbit_matrix(record_point(c.look_at), kDistance, 0, kPitch);
  Camera_replace_queued_command(kCameraCommandFollow);
  set_word(kCameraFollowDistance, kDistance);
  clear_camera_flag();
}
PC_R4_FN(Camera_scene_reset, PLACEHOLDER)

void Camera_reset_follow_state() {
  CameraRecord& c = cam();
  // Drops any move or aim view and resumes following, keeping the yaw and look-at point.
  c.move_count = -1;
  c.pitch = kPitch;
  c.distance = kDistance;
  c.view_kind = 0;
  height() = kHeight;
  c.sub_mode = 0;
}
PC_R4_FN(Camera_reset_follow_state, PLACEHOLDER)

void Camera_distances_reset() {
  CameraRecord& c = cam();
  // Leaves sub_mode and view_kind alone, so a view held at the end of a move stays held.
  c.move_count = -1;
  c.pitch = kPitch;
  set_word(kCameraFollowDistance, kDistance);
  c.distance = kDistance;
  clear_camera_flag();
}
PC_R4_FN(Camera_distances_reset, PLACEHOLDER)

void Camera_reset_to_player() {
  CameraRecord& c = cam();
  c.pitch = kPitch;
  c.distance = kDistance;
  set_word(kCameraFollowDistance, kDistance);
  player_point(c.look_at, 0);
  player_point(c.move_start_point, 0);
  player_point(c.move_dest_point, 0);
  c.yaw = player_yaw_behind();
  c.move_count = -1;
  c.sub_mode = 0;
  height() = kHeight;
  clear_camera_flag();
}
PC_R4_FN(Camera_reset_to_player, PLACEHOLDER)

void Camera_start_player() {
  CameraRecord& c = cam();
  start_from_current(c);
  return_behind(c);
}
PC_R4_FN(Camera_start_player, PLACEHOLDER)

void Camera_reset_behind_player() {
  CameraRecord& c = cam();
  // Starts from the last orbit actually built, not from the record, so the glide begins where the
  // screen was even when the pose came straight from Camera_set_orbit_view.
  for (u32 i = 0; i < 3; ++i) c.move_start_point[i] = word(kCameraLastOrbit + 4 * i);
  c.move_start[0] = word(kCameraLastOrbit + 12);
  c.move_start[1] = c_angle(word(kCameraLastOrbit + 16));
  c.move_start[2] = word(kCameraLastOrbit + 20);
  return_behind(c);
}
PC_R4_FN(Camera_reset_behind_player, PLACEHOLDER)

void Camera_move_start(Ps1Address point, i32 distance, i32 yaw, i32 pitch) {
  CameraRecord& c = cam();
  // sub_mode 1 makes the view stay at the destination. follow_player steps the count, so the move
  // advances while the variant is 0 and no zoom stage is set.
  c.sub_mode = 1;
  c.move_count = kMoveSteps;
  c.move_step = -4;
  start_from_current(c);
  copy_point(c.move_dest_point, point);
  c.move_dest[0] = distance;
  c.move_dest[1] = c_angle(yaw);
  c.move_dest[2] = pitch;
  short_way(c.move_start[1], c.move_dest[1]);
  set_word(kCameraFollowDistance, kDistance);
  clear_camera_flag();
}
PC_R4_FN(Camera_move_start, PLACEHOLDER)

void Camera_move_start_scene_hold(Ps1Address point, i32 distance, i32 yaw, i32 pitch) {
  SceneWork& s = ps1_rec<SceneWork>(kSceneWorkAddr);
  // There is one save slot: a second hold before a restore would save the 1 and 0xFF set below.
  ps1_w8(kCameraSavedSceneActive, s.active);
  ps1_w8(kCameraSavedSceneId, s.scene_id);
  s.active = 1;
  s.scene_id = 0xFF;
  Camera_move_start(point, distance, yaw, pitch);
}
PC_R4_FN(Camera_move_start_scene_hold, PLACEHOLDER)

void Camera_restore_scene_state() {
  SceneWork& s = ps1_rec<SceneWork>(kSceneWorkAddr);
  s.active = ps1_r8(kCameraSavedSceneActive);
  s.scene_id = ps1_r8(kCameraSavedSceneId);
  clear_camera_flag();
  set_word(kCameraFollowDistance, kDistance);
}
PC_R4_FN(Camera_restore_scene_state, PLACEHOLDER)

void Camera_move_end_scene_restore() {
  SceneWork& s = ps1_rec<SceneWork>(kSceneWorkAddr);
  s.active = ps1_r8(kCameraSavedSceneActive);
  s.scene_id = ps1_r8(kCameraSavedSceneId);
  Camera_start_player();
}
PC_R4_FN(Camera_move_end_scene_restore, PLACEHOLDER)

void Camera_set_aim_pitch(i32 pitch) {
  CameraRecord& c = cam();
  if (c.zoom_stage != 0) {
    c.pitch = pitch;
    return;
  }
  // Ignored during a scripted move or the glide back behind the player.
  if (c.sub_mode != 0) return;
  if (c.view_kind == 0) {
    start_from_current(c);
    // The first call enters the aim view: closer, with a higher look-at point, in 8 steps of 8.
    // The yaw needs no real destination, because follow_player ties it to the player while
    // view_kind is 3.
    c.move_dest[0] = 400;
    c.move_dest[1] = c.move_start[1];
    c.move_dest[2] = pitch;
    c.move_dest_point[0] = c.look_at[0];
    c.move_dest_point[1] = c_sub(player().pos[1], kAimHeight);
    c.move_dest_point[2] = c.look_at[2];
    c.move_count = kMoveSteps;
    c.view_kind = 3;
    c.move_step = -8;
    height() = kAimHeight;
    set_word(kCameraFollowDistance, kDistance);
    return;
  }
  if (c.view_kind == 3) {
    c.pitch = pitch;
    // A move still running then ends at the new pitch instead of the old one.
    c.move_dest[2] = pitch;
    if (c.move_count < 0) player_point(c.look_at, height());
  }
}
PC_R4_FN(Camera_set_aim_pitch, PLACEHOLDER)

void Camera_reset_aim_view() {
  CameraRecord& c = cam();
  if (c.view_kind == 0) {
    c.pitch = kPitch;
    c.distance = kDistance;
    c.move_count = 0;
    return;
  }
  // Leaving early takes as long as was spent going in: after two steps of 8 the count is 48, so 16
  // remain, two steps back.
  c.move_count = c_s8(kMoveSteps - c.move_count);
  start_from_current(c);
  c.move_dest[0] = kDistance;
  c.move_dest[1] = c.move_start[1];
  c.move_dest[2] = kPitch;
  c.move_dest_point[0] = c.look_at[0];
  c.move_dest_point[1] = c_sub(player().pos[1], kHeight);
  c.move_dest_point[2] = c.look_at[2];
  height() = kHeight;
  c.view_kind = 0;
  c.move_step = -8;
}
PC_R4_FN(Camera_reset_aim_view, PLACEHOLDER)

i32 Camera_get_shot_pitch() {
  const CameraRecord& c = cam();
  // In the normal view the pitch is just the camera's tilt, so shots get 0.
  return c.view_kind != 0 ? c.pitch : 0;
}
PC_R4_FN(Camera_get_shot_pitch, PLACEHOLDER)

void Camera_step_behind_player() {
  CameraRecord& c = cam();
  player_point(c.look_at, kAimHeight);
  c.yaw = player_yaw_behind();
  if (word(kCameraZoomRunning) != 0) {
    const i32 left = c_sub(word(kCameraZoomFramesLeft), 1);
    set_word(kCameraZoomFramesLeft, left);
    // Mixes from the current distance, not a stored start: 1200 to 400 goes 1150, 1056 and on, and
    // hits the target exactly at 0. The button is not read while this runs.
    c.distance = c_div(c_add(c_mul(16 - left, word(kCameraZoomTarget)), c_mul(left, c.distance)), 16);
    if (left == 0) set_word(kCameraZoomRunning, 0);
  } else if (ps1_r16(kPadState1 + 0x2A) & kPad1Select) {
    c.zoom_stage = c.zoom_stage == 1 ? 2 : 1;
    set_word(kCameraZoomRunning, 1);
    set_word(kCameraZoomFramesLeft, 16);
    set_word(kCameraZoomTarget, c.zoom_stage == 1 ? 1200 : 400);
  }
  c.look_at[1] = c_sub(c.look_at[1], c.shake);
  c.view_kind = 1;
  Camera_build_orbit_matrix(record_point(c.look_at), c.distance, c.yaw, c.pitch);
  c.shake = c_u8(c.shake > 10 ? c.shake - 10 : 0);
}
PC_R4_FN(Camera_step_behind_player, PLACEHOLDER)

void Camera_set_follow_pose(Ps1Address point, i32 distance, i32 yaw, i32 pitch) {
  CameraRecord& c = cam();
  copy_point(c.look_at, point);
  c.distance = distance;
  c.yaw = yaw;
  c.pitch = pitch;
}
PC_R4_FN(Camera_set_follow_pose, PLACEHOLDER)

void Camera_set_follow_blend_origin(Ps1Address point, i32 distance, i32 yaw, i32 pitch) {
  CameraRecord& c = cam();
  copy_point(c.blend_origin_point, point);
  c.blend_origin[0] = distance;
  c.blend_origin[1] = yaw;
  c.blend_origin[2] = pitch;
}
PC_R4_FN(Camera_set_follow_blend_origin, PLACEHOLDER)

void Camera_set_follow_blend_weights(i32 weight, i32 base) {
  // Weight 0 switches blending off and shows the current pose, not the blend origin. 256 is cut to
  // 0 by the byte and so also gives the current pose.
  cam().blend_weight = c_u8(weight);
  cam().blend_base = c_u8(base);
}
PC_R4_FN(Camera_set_follow_blend_weights, PLACEHOLDER)

void Camera_set_move_start(Ps1Address point, i32 distance, i32 yaw, i32 pitch) {
  CameraRecord& c = cam();
  copy_point(c.move_start_point, point);
  // The yaw is stored as given, without short_way, so the caller decides which way round the move
  // turns. No move is started here.
  c.move_start[0] = distance;
  c.move_start[1] = yaw;
  c.move_start[2] = pitch;
}
PC_R4_FN(Camera_set_move_start, PLACEHOLDER)

void Camera_set_move_destination(Ps1Address point, i32 distance, i32 yaw, i32 pitch) {
  CameraRecord& c = cam();
  copy_point(c.move_dest_point, point);
  c.move_dest[0] = distance;
  c.move_dest[1] = yaw;
  c.move_dest[2] = pitch;
}
PC_R4_FN(Camera_set_move_destination, PLACEHOLDER)

void Camera_translate(Ps1Address offset) {
  CameraRecord& c = cam();
  for (u32 i = 0; i < 3; ++i) {
    // Shifting both ends carries a running move along without a jump in its progress.
    const i32 d = static_cast<i16>(ps1_r16(offset + 2 * i));
    c.move_start_point[i] = c_add(c.move_start_point[i], d);
    c.move_dest_point[i] = c_add(c.move_dest_point[i], d);
  }
}
PC_R4_FN(Camera_translate, PLACEHOLDER)

void Camera_set_shake_offset(i32 amount) {
  if (amount > 0) cam().shake = c_u8(amount);
}
PC_R4_FN(Camera_set_shake_offset, PLACEHOLDER)

void Camera_set_shake_from_distance(i32 amount, i32 near, i32 far, Ps1Address point) {
  if (amount <= 0) return;
  i64 q = 0;
  for (u32 i = 0; i < 3; ++i) {
    const i64 d = static_cast<i64>(scratch<i16>(kScratchEye + 2 * i)) - static_cast<i16>(ps1_r16(point + 2 * i));
    q += d * d;
  }
  // MENDED: the squares were summed in 32 bits, where a far point wrapped
  // round to a near one or stopped SquareRoot0; a sum beyond the far limit
  // (or beyond what SquareRoot0 takes) is simply far. Below (far + 1)^2 the
  // root is at most far, which gives shake 0.
  if (q >= (static_cast<i64>(far) + 1) * (static_cast<i64>(far) + 1) || q > 0x7FFFFFFF) return;
  const i32 d = SquareRoot0(static_cast<i32>(q));
  if (d > far) return;
  // Falls off in a straight line: amount 40, near 500, far 1500 gives 20 at distance 1000. Closer
  // than near it exceeds amount, so near is no cap, and far must be greater than near.
  const u32 v = c_divu(static_cast<u32>(c_mul(c_sub(far, d), amount)), static_cast<u32>(c_sub(far, near)));
  cam().shake = c_u8(static_cast<i32>(v));
}
PC_R4_FN(Camera_set_shake_from_distance, PLACEHOLDER)

void func_80039CA0(Ps1Address block, i32 extra, i32 yaw_offset, i32 pitch_offset) {
  CameraRecord& c = cam();
  for (u32 i = 0; i < 4; ++i) c.aim_block[i] = word(block + 4 * i);
  c.extra = extra;
  c.yaw_offset = yaw_offset;
  c.pitch_offset = pitch_offset;
}
PC_R4_FN(func_80039CA0, 0x80039CA0)

i32 func_8003A13C() { return cam().move_count >= 0 ? 1 : 0; }
PC_R4_FN(func_8003A13C, 0x8003A13C)

i32 Camera_queue_command(Ps1Address command) {
  const u32 count = ps1_r32(kCameraQueueCount);
  // A full queue drops the new command and reports 0. What is queued is an address, read when the
  // command runs, so its word must still hold then.
  if (count >= kCameraQueueSize) return 0;
  const u32 head = ps1_r32(kCameraQueueHead);
  ps1_w32(kCameraQueue + 4 * ((head + count) % kCameraQueueSize), command);
  ps1_w32(kCameraQueueCount, count + 1);
  return 1;
}
PC_R4_FN(Camera_queue_command, PLACEHOLDER)

void Camera_replace_queued_command(Ps1Address command) {
  ps1_w32(kCameraQueueHead, 0);
  ps1_w32(kCameraQueue, command);
  ps1_w32(kCameraQueueCount, 1);
}
PC_R4_FN(Camera_replace_queued_command, PLACEHOLDER)

void Camera_run_queued_command() {
  const u32 count = ps1_r32(kCameraQueueCount);
  if (count == 0) return;
  const u32 head = ps1_r32(kCameraQueueHead) % kCameraQueueSize;
  const Ps1Address command = ps1_r32(kCameraQueue + 4 * head);
  ps1_w32(kCameraQueueHead, (head + 1) % kCameraQueueSize);
  ps1_w32(kCameraQueueCount, count - 1);
  CameraRecord& c = cam();
  switch (ps1_r32(command)) {
    case kCameraCmdFollow: c.variant = 0; break;
    case kCameraCmdBehind: c.variant = 4; break;
    case kCameraCmdSave:
      // Copied before the variant changes to 6, which holds the pose still.
      std::memcpy(ps1_to_host(kCameraSavedCopy), &c, kCameraSavedBytes);
      c.variant = 6;
      break;
    case kCameraCmdRestore:
      std::memcpy(&c, ps1_to_host(kCameraSavedCopy), kCameraSavedBytes);
      // Set after the copy so that the copy can't replace it; the camera turns back behind the
      // player instead of resuming its saved variant.
      c.variant = 4;
      break;
    default: break;
  }
}
PC_R4_FN(Camera_run_queued_command, PLACEHOLDER)

i32 Camera_yaw_distance(i32 yaw) {
  const i32 d = std::abs(c_angle(yaw) - c_angle(cam().yaw));
  return d > 2048 ? 4096 - d : d;
}
PC_R4_FN(Camera_yaw_distance, PLACEHOLDER)

i32 Camera_yaw_limit(i32 target, i32 step, i32 lag) {
  i32 c = c_angle(cam().yaw), t = c_angle(target);
  short_way(c, t);
  if (c < t) {
    c = c + step > t ? t : c + step;
    // The lag limit overrules the step: from 0 to 1000 with step 128 and lag 512 the result is
    // 488, not 128. It may be 4096 or more, as nothing masks it.
    if (t - c > lag) c = t - lag;
  } else if (c > t) {
    c = c - step < t ? t : c - step;
    if (c - t > lag) c = t + lag;
  }
  return c;
}
PC_R4_FN(Camera_yaw_limit, PLACEHOLDER)

void Camera_build_orbit_matrix(Ps1Address point, i32 distance, i32 yaw, i32 pitch) {
  i32 p[3];
  copy_point(p, point);
  for (u32 i = 0; i < 3; ++i) set_word(kCameraLastOrbit + 4 * i, p[i]);
  set_word(kCameraLastOrbit + 12, distance);
  set_word(kCameraLastOrbit + 16, yaw);
  set_word(kCameraLastOrbit + 20, pitch);
  GteMatrix& view = rotation_for(yaw, pitch);
  const i32 sy = rsin(c_angle(yaw)), cy = rcos(c_angle(yaw));
  const i32 sx = rsin(c_angle(pitch)), cx = rcos(c_angle(pitch));
  const u32 s = scratch<u8>(kScratchScaleShift);
  // The orbit offset of the point from the eye, for a distance d.
  const auto offset = [&](i32 d, i32 out[3]) {
    // Sines are scaled by 4096, and shifting after each product keeps the next one small. Distance
    // 512, yaw 0 and pitch 48 give about (0, 37, 510), which puts the eye 37 above the point.
    out[0] = c_sra(c_mul(c_sra(c_mul(d, sy), 12), cx), 12);
    out[1] = c_sra(c_mul(d, sx), 12);
    out[2] = c_sra(c_mul(c_sra(c_mul(d, cy), 12), cx), 12);
  };
  i32 h[3];
  offset(c_sll(distance, s), h);
  // This is minus the eye position, scaled up by the scratchpad shift; rotated, it becomes the
  // view translation.
  GteVectorLong v{c_add(c_sll(c_neg(p[0]), s), h[0]), c_add(c_sll(c_neg(p[1]), s), h[1]),
                  c_add(c_sll(c_neg(p[2]), s), h[2]), 0};
  GteVectorLong t{};
  ApplyMatrixLV(&view, &v, &t);
  view.t[0] = t.vx;
  view.t[1] = t.vy;
  view.t[2] = t.vz;
  scratch<GteMatrix>(kScratchViewMatrix) = view;
  i32 o[3];
  offset(distance, o);
  // The same offset again without the shift, for the eye in world units and the raw translation.
  for (u32 i = 0; i < 3; ++i) o[i] = c_sub(o[i], p[i]);
  const i32 e[3] = {c_neg(o[0]), c_neg(o[1]), c_neg(o[2])};
  set_eye(e);
  GteVectorLong ov{o[0], o[1], o[2], 0}, r{};
  ApplyMatrixLV(&view, &ov, &r);
  i32* raw = &scratch<i32>(kScratchViewTransRaw);
  raw[0] = r.vx;
  raw[1] = r.vy;
  raw[2] = r.vz;
}
PC_R4_FN(Camera_build_orbit_matrix, PLACEHOLDER)

void Camera_set_orbit_view(Ps1Address point, i32 distance, i32 yaw, i32 pitch) {
  copy_point(cam().look_at, point);
  Camera_build_orbit_matrix(point, distance, yaw, pitch);
}
PC_R4_FN(Camera_set_orbit_view, PLACEHOLDER)

void Camera_aim_at_target(Ps1Address eye_point, Ps1Address target) { aim_from(eye_point, target); }
PC_R4_FN(Camera_aim_at_target, PLACEHOLDER)

void Camera_aim_scene_at_point(Ps1Address eye_point, Ps1Address target) { aim_from(eye_point, target); }
PC_R4_FN(Camera_aim_scene_at_point, PLACEHOLDER)

void Camera_build_eye_matrix(Ps1Address point, i32 yaw, i32 pitch) {
  i32 p[3];
  copy_point(p, point);
  GteMatrix& view = rotation_for(yaw, pitch);
  // The point is the eye itself, so there is no orbit offset. The last orbit and the raw
  // translation are left as they were, and the scale shift is not applied.
  GteVectorLong v{c_neg(p[0]), c_neg(p[1]), c_neg(p[2]), 0}, t{};
  ApplyMatrixLV(&view, &v, &t);
  view.t[0] = t.vx;
  view.t[1] = t.vy;
  view.t[2] = t.vz;
  scratch<GteMatrix>(kScratchViewMatrix) = view;
  set_eye(p);
}
PC_R4_FN(Camera_build_eye_matrix, PLACEHOLDER)
