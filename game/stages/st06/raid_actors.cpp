// Stage overlay 0x06: the record steps the raid's machines and the flyer share.
#include "game/stages/st06/raid_actors.h"

namespace st06 {

// Saves both position forms and the 8 bytes at 0x54. Call it before moving the record, or
// restore_previous_position() has the new place to return to.
void keep_previous_pose(Ps1Address r) {
  for (u32 i = 0; i < 8; i += 2) ps1_w16(r + 0x2C + i, ps1_r16(r + 0x14 + i));
  for (u32 i = 0; i < 16; i += 4) ps1_w32(r + 0x34 + i, ps1_r32(r + 0x1C + i));
  for (u32 i = 0; i < 8; i += 2) ps1_w16(r + 0x5C + i, ps1_r16(r + 0x54 + i));
}

// Brings back three halfwords and three words only; the fourth of each and the copy at 0x5C are
// left alone.
void restore_previous_position(Ps1Address r) {
  for (u32 i = 0; i < 6; i += 2) ps1_w16(r + 0x14 + i, ps1_r16(r + 0x2C + i));
  for (u32 i = 0; i < 12; i += 4) ps1_w32(r + 0x1C + i, ps1_r32(r + 0x34 + i));
}

void set_y(Ps1Address r, i32 y) {
  wh(r, 0x16, y);
  // Keeps the 16.16 form in step: y -769 gives 0xFCFF0000.
  ps1_w32(r + 0x20, static_cast<u32>(c_sll(c_s16(y), 16)));
}

// Rebuilds the fixed-point words from the 16-bit position, dropping any fraction.
void fx_from_position(Ps1Address r) {
  for (u32 a = 0; a < 3; ++a) ps1_w32(r + 0x1C + 4 * a, static_cast<u32>(c_sll(rh(r, 0x14 + 2 * a), 16)));
}

void draw_random(Ps1Address r, u32 off) { wh(r, off, psyq_rand()); }

void play_requested_clip(Ps1Address r) {
  if (rb(r, 0xAC) != rb(r, 0xAD))
    Actor_anim_select_no_yaw_pose(r, rb(r, 0xAC), 0);
  else
    Actor_anim_step_pose(r);
}

// The last call is reached only when pose_mode is off and bytes 0xAC and 0xAD match.
void step_requested_clip(Ps1Address r, bool pose_mode) {
  if (pose_mode || rb(r, 0xAC) != rb(r, 0xAD))
    play_requested_clip(r);
  else
    func_800322A8(r, rb(r, 0xAC), rb(r, 0xA4));
}

void machine_hit_volume(Ps1Address r) {
  const u8 value = ps1_r8(kind_row20(r) + 10);
  wb(r, kMachHitValue, value);
  for (u32 i = 0; i < 8; i += 2) ps1_w16(r + kMachHitPoint + i, ps1_r16(joint_at(r, 0) + i));
  // The value is one byte, so adding it fills only the low bits: 5 gives 0x4880005.
  func_800341BC(r + kMachHitPoint, 128, 0, 0x8000, rb(r, 1), r + kMachHit, 0x4880000u + value, 0x800000, 0);
}

}  // namespace st06
