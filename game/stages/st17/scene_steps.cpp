// Stage overlay 0x17: the small steps the air battle's scenes share (scene
// slot records, the player's pose block, the backdrop layers, in-stage moves
// and the full-screen rectangles), and the move requests and backdrop copy
// the stage's scene routines call.
#include "console/gpu/libgpu.h"
#include "game/stages/st17/scenes.h"

namespace st17 {
namespace {

BackdropLayer& layer(u32 n) { return ps1_rec<BackdropLayer>(kBackdropLayersAddr + n * kBackdropLayerSize); }
Ps1Address layer_at(u32 n) { return kBackdropLayersAddr + n * kBackdropLayerSize; }

// A move inside this stage with no fades and no place flag.
StageChangeRequest& move_request(i32 area) {
  auto& r = stage_change_request();
  r.mode = kRequestMove;
  r.target_stage = 0x17;
  r.target_area = c_u8(area);
  r.place_flag = 0;
  r.fade_in = 0xFF;
  r.fade_out = 0xFF;
  return r;
}

void request_at_saved_pose(i32 area) {
  auto& r = stage_change_request();
  r.target_area = c_u8(area);
  r.x = c_s16(rh(kPlayerRecordAddr, kPose));
  r.y = c_s16(rh(kPlayerRecordAddr, kPose + 2));
  r.z = c_s16(rh(kPlayerRecordAddr, kPose + 4));
  r.heading = c_s16(rh(kPlayerRecordAddr, kPoseAngles + 2));
}

}  // namespace

void next_scene_phase(Ps1Address w) {
  wb(w, kScenePhase, rb(w, kScenePhase) + 1);
  set_scene_step(w, 0);
}
void mark_skip(Ps1Address w) {
  if (Scene_check_skip_request() != 0) set_scene_flags(w, scene_flags(w) | kSkipAsked);
}
void step_scene_scripts() {
  Camera_step_scene_script();
  Scene_step_script_record();
}

void slot_shown(u32 n, bool shown) {
  if (const Ps1Address r = slot_record(n)) wb(r, 0, shown ? (rb(r, 0) | 2) : (rb(r, 0) & ~2));
}
void slot_mode(u32 n, i32 mode) {
  if (const Ps1Address r = slot_record(n)) wb(r, kRecMode, mode);
}
void slot_mode_up(u32 n) {
  if (const Ps1Address r = slot_record(n)) wb(r, kRecMode, rb(r, kRecMode) + 1);
}
void slot_state(u32 n, i32 state) {
  if (const Ps1Address r = slot_record(n)) wh(r, kRecState, state & 0xFF);
}
void slot_byte(u32 n, u32 off, i32 v) {
  if (const Ps1Address r = slot_record(n)) wb(r, off, v);
}
void slot_byte_up(u32 n, u32 off) {
  if (const Ps1Address r = slot_record(n)) wb(r, off, rb(r, off) + 1);
}
void slot_at(u32 n, i32 x, i32 y, i32 z) {
  const Ps1Address r = slot_record(n);
  if (r == 0) return;
  const i32 p[3] = {x, y, z};
  for (u32 a = 0; a < 3; ++a) {
    wh(r, 0x14 + 2 * a, p[a]);
    ps1_w32(r + 0x1C + 4 * a, static_cast<u32>(c_sll(p[a], 16)));
  }
}
void free20(u32 n, bool forget) {
  if (const Ps1Address r = slot_record(n)) func_80031824(r);
  if (forget) ps1_w32(kSceneWorkAddr + 0x24 + 4 * n, 0);
}
void free40(u32 n, bool forget) {
  if (const Ps1Address r = slot_record(n)) Pool_defer_class40_free(r);
  if (forget) ps1_w32(kSceneWorkAddr + 0x24 + 4 * n, 0);
}

void player_pose(i32 x, i32 y, i32 z) {
  const i32 p[3] = {x, y, z};
  for (u32 a = 0; a < 3; ++a) {
    wh(kPlayerRecordAddr, kPose + 2 * a, p[a]);
    ps1_w32(kPlayerRecordAddr + kPoseFx + 4 * a, static_cast<u32>(c_sll(p[a], 16)));
  }
}
void player_angles(i32 x, i32 y, i32 z) {
  wh(kPlayerRecordAddr, kPoseAngles, x);
  wh(kPlayerRecordAddr, kPoseAngles + 2, y);
  wh(kPlayerRecordAddr, kPoseAngles + 4, z);
}
void player_clip(i32 clip) { wb(kPlayerRecordAddr, kPoseClip, clip); }
void player_drawn(bool drawn) {
  const u8 f = rb(kPlayerRecordAddr, 0);
  wb(kPlayerRecordAddr, 0, drawn ? (f | 2) : (f & ~2));
}
void player_back_on_deck() {
  wh(kPlayerRecordAddr, kPlayerModeWord, kModeScenePose);
  player_pose(0, -1473, 0);
  player_angles(0, 2048, 0);
  wh(kPlayerRecordAddr, 0x444, 0);
  player_clip(0);
  wh(kPlayerRecordAddr, kPlayerSceneWord, 0);
  wb(kPlayerRecordAddr, kPlayerControl, rb(kPlayerRecordAddr, kPlayerControl) | 0x10);
}

void layer_on(u32 n, bool on) { layer(n).flags = on ? 3 : 0; }
void layer_from_row(u32 n, Ps1Address row) {
  const i32 pos = rh(row, 0);
  const u32 word = ps1_r16(row + 2) | static_cast<u32>(ps1_r16(row + 4)) << 16;
  auto& l = layer(n);
  l.scroll_x = c_sll(pos, 16);
  l.int_x = c_s16(pos);
  l.prev_scroll_x = l.scroll_x;
  wh(layer_at(n), 0x18, pos);
  ps1_w32(layer_at(n) + 0x20, word);
}
void layer_preset(u32 n, u32 preset) { layer_from_row(n, kBackdropPresets + 8 * preset); }
void layer_slot(u32 n, i32 slot) { layer(n).priority = c_u8(slot); }
void layer_speed(u32 n, i32 v) { layer(n).speed_x = c_s16(v); }

void request_area(i32 n) {
  auto& r = move_request(n);
  r.x = r.y = r.z = 0;
  r.heading = 0;
}
void request_area_at(i32 n, i32 y, i32 heading) {
  auto& r = move_request(n);
  r.x = r.z = 0;
  r.y = c_s16(y);
  r.heading = c_s16(heading);
}

void full_screen_rect(u32 tpage, u8 red, u8 green, u8 blue) {
  const Ps1Address entry = frame_current_buffer() + kDisplayBufferOtEntry1;
  const Ps1Address rect = prim_take(16);
  ps1_w8(rect + 3, 3);
  ps1_w8(rect + 4, red);
  ps1_w8(rect + 5, green);
  ps1_w8(rect + 6, blue);
  ps1_w8(rect + 7, 0x62);
  ps1_w32(rect + 8, 0);
  wh(rect, 12, 320);
  wh(rect, 14, 240);
  const Ps1Address mode = prim_take(12);
  SetDrawMode(ps1_to_host(mode), 0, 0, static_cast<i32>(tpage), nullptr);
  // The mode is linked last, so the GPU meets it before the rectangle.
  ot_link_after(entry, rect);
  ot_link_after(entry, mode);
}

// ---- the stage's move requests and backdrop copy ----

i32 St17_request_entry(i32 area) {
  request_area(area);
  return 0;
}
i32 St17_request_entry_2arg(i32 area) {
  request_area(area);
  return 0;
}
i32 St17_set_stage17_entry_request_saved_pose_a(i32 area) {
  request_at_saved_pose(area);
  return 0;
}
i32 St17_set_stage17_entry_request_saved_pose_b(i32 area) {
  request_at_saved_pose(area);
  return 0;
}
i32 St17_copy_title_record_entry(i32 preset, i32 n) {
  layer_preset(static_cast<u32>(n), static_cast<u32>(preset));
  return 0;
}

}  // namespace st17

PC_R4_OVL(st17, St17_request_entry, 0x80119A14)
PC_R4_OVL(st17, St17_request_entry_2arg, 0x80117A40)
PC_R4_OVL(st17, St17_set_stage17_entry_request_saved_pose_a, 0x8011896C)
PC_R4_OVL(st17, St17_set_stage17_entry_request_saved_pose_b, 0x80119838)
PC_R4_OVL(st17, St17_copy_title_record_entry, 0x80117BEC)
