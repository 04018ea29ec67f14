// The scene camera: cut-scene scripts move its 16.16 eye and orbit angles;
// the camera step builds its view while the camera is in scene motion.
#include "game/core/core.h"
#include "game/render/render.h"

namespace {

SceneCameraMotion& motion() { return ps1_rec<SceneCameraMotion>(kSceneCameraMotionAddr); }
CameraRecord& cam() { return ps1_rec<CameraRecord>(kCameraRecordAddr); }

constexpr u32 kScriptEnd = 0xFFFFFFFFu;
constexpr u32 kSceneSlots = 32;

u32 script_word(Ps1Address at) {
  // The script is stage data: a pointer that leaves RAM is a broken script.
  if ((at & 0x1FFFFFFFu) > PS1_RAM_SIZE - 4 || ps1_to_host(at) == nullptr)
    ps1_fatal("scene camera script: word address 0x%08X is outside RAM", at);
  return ps1_r32(at);
}

void three_words(i32 out[4], Ps1Address at) {
  for (u32 i = 0; i < 3; ++i) out[i] = static_cast<i32>(script_word(at + 4 + 4 * i));
}

void add_velocity(i32 v[4], const i32 vel[4]) {
  for (u32 i = 0; i < 3; ++i) v[i] = c_add(v[i], vel[i]);
}

// Runs one script word; returns the words it takes, or 0 for a wait that
// holds (and for the end word).
u32 run_word(SceneCameraMotion& m, Ps1Address at) {
  const u32 w = script_word(at);
  const SceneWork& s = ps1_rec<SceneWork>(kSceneWorkAddr);
  switch (w >> 24) {
    case 0x00: return s.frames_in_script >= (w & 0xFFFFFF) ? 1 : 0;
    case 0x01: return s.cue == ((w >> 16) & 0xFF) && s.frames_in_cue == (w & 0xFFFF) ? 1 : 0;
    case 0x02: return s.sub_cue == ((w >> 16) & 0xFF) && s.frames_in_sub_cue == (w & 0xFFFF) ? 1 : 0;
    case 0x03: m.aim = 0; return 1;
    case 0x04: m.aim = 1; return 1;
    case 0x05: m.attached = 0; return 1;
    case 0x06: m.attached = 1; return 1;
    case 0x10:
      m.attached = 0;
      three_words(m.base, at);
      return 4;
    case 0x11: three_words(m.angles, at); return 4;
    case 0x12: three_words(m.base_vel, at); return 4;
    case 0x13: three_words(m.angle_vel, at); return 4;
    case 0x14: {
      // MENDED: the slot byte indexed the 32 scene slots without a check.
      const u32 slot = (w >> 16) & 0xFF;
      if (slot >= kSceneSlots) ps1_fatal("scene camera script: scene slot %u is past the 32 slots", slot);
      m.attached = 1;
      m.slot = c_u8(static_cast<i32>(slot));
      three_words(m.attach_offset, at);
      return 4;
    }
    case 0x15: three_words(m.target, at); return 4;
    case 0x16: three_words(m.target_vel, at); return 4;
    case 0x20: Fog_first_setup(); return 1;
    case 0x21: Fog_second_setup(); return 1;
    case 0x22: Fog_third_setup(); return 1;
    case 0xFF: return 0;
    // Words outside the script format are passed over one at a time.
    default: return 1;
  }
}

}  // namespace

void Camera_init_scene_motion(i32 x, i32 y, i32 z) {
  CameraRecord& c = cam();
  SceneCameraMotion& m = motion();
  c.mode = 3;
  for (u32 i = 0; i < 3; ++i) m.base[i] = c_sll(c.look_at[i], 16);
  m.eye_offset[0] = c_sll(x, 16);
  m.eye_offset[1] = c_sll(y, 16);
  m.eye_offset[2] = c_sll(z, 16);
  m.angles[0] = c_sll(c_angle(c.yaw), 16);
  m.angles[1] = c_sll(c_angle(c.pitch), 16);
  m.angles[2] = c_sll(c_angle(c.distance), 16);
  for (u32 i = 0; i < 4; ++i) m.base_vel[i] = m.angle_vel[i] = m.target_vel[i] = 0;
  m.aim = 0;
}
PC_R4_FN(Camera_init_scene_motion, PLACEHOLDER)

void Camera_set_motion_position(i32 x, i32 y, i32 z) {
  SceneCameraMotion& m = motion();
  m.base[0] = c_sll(x, 16);
  m.base[1] = c_sll(y, 16);
  m.base[2] = c_sll(z, 16);
}
PC_R4_FN(Camera_set_motion_position, PLACEHOLDER)

void Camera_set_motion_angles(i32 yaw, i32 pitch, i32 distance) {
  SceneCameraMotion& m = motion();
  m.angles[0] = c_sll(yaw, 16);
  m.angles[1] = c_sll(pitch, 16);
  m.angles[2] = c_sll(distance, 16);
}
PC_R4_FN(Camera_set_motion_angles, PLACEHOLDER)

void Camera_step_scene_script() {
  SceneCameraMotion& m = motion();
  while (script_word(m.script) != kScriptEnd) {
    const u32 n = run_word(m, m.script);
    if (n == 0) break;
    m.script += 4 * n;
  }
  add_velocity(m.base, m.base_vel);
  add_velocity(m.angles, m.angle_vel);
  add_velocity(m.target, m.target_vel);
}
PC_R4_FN(Camera_step_scene_script, PLACEHOLDER)

void Camera_build_eye() {
  SceneCameraMotion& m = motion();
  i32 point[3];
  if (m.attached) {
    // MENDED: a slot whose spawn failed (a full pool) holds 0, and the console
    // read the object's position through address 0; the eye keeps its base.
    const Ps1Address object = ps1_rec<SceneWork>(kSceneWorkAddr).slots[m.slot & (kSceneSlots - 1)];
    for (u32 i = 0; i < 3; ++i) {
      if (object != 0) m.base[i] = c_add(static_cast<i32>(ps1_r32(object + 0x1C + 4 * i)), m.attach_offset[i]);
      point[i] = c_sra(m.base[i], 16);
    }
  } else {
    for (u32 i = 0; i < 3; ++i) point[i] = c_sra(c_add(m.base[i], m.eye_offset[i]), 16);
  }
  for (u32 i = 0; i < 3; ++i) ps1_w32(kLocalCameraPoint + 4 * i, static_cast<u32>(point[i]));
  if (m.aim) {
    for (u32 i = 0; i < 3; ++i)
      ps1_w32(kLocalCameraTarget + 4 * i, static_cast<u32>(c_sra(c_add(m.target[i], m.eye_offset[i]), 16)));
    Camera_aim_scene_at_point(kLocalCameraPoint, kLocalCameraTarget);
  } else {
    Camera_set_orbit_view(kLocalCameraPoint, c_sra(m.angles[2], 16), c_sra(m.angles[0], 16), c_sra(m.angles[1], 16));
  }
}
PC_R4_FN(Camera_build_eye, PLACEHOLDER)
