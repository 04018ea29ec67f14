// Stage overlay 0x1A: what the finale's and the arena intro's cue handlers do
// to the scene's records, the player's scene pose block and the backdrop
// layers. A slot word of 0 (its spawn found the pool full) is skipped.
#pragma once
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/framework/cue_slots.h"

namespace st1a::cues {

using stg::cue_frame;
using stg::cue_slot;

// SceneWork bytes the handlers write.
inline constexpr u32 kSub = 0x05, kCueStep = 0x06, kControl = 0x0A;
inline constexpr u8 kNoSkip = 0x80;

inline u8 cue_step(Ps1Address w) { return ps1_r8(w + kCueStep); }
inline void set_cue_step(Ps1Address w, u8 s) { ps1_w8(w + kCueStep, s); }
inline void control_bit(Ps1Address at, u8 bit, bool on) {
  const u8 c = ps1_r8(at);
  ps1_w8(at, on ? c | bit : c & ~bit);
}

inline void hide(Ps1Address w, u32 first, u32 last) {
  for (u32 n = first; n <= last; ++n) stg::slot_shown(w, n, false);
}
inline void show(Ps1Address w, u32 first, u32 last) {
  for (u32 n = first; n <= last; ++n) stg::slot_shown(w, n, true);
}
inline void player_shown(bool on) { stg::player_flags(on ? 2 : 0, on ? 0 : 2); }
inline void spawn_records(Ps1Address at, u32 count) {
  for (u32 i = 0; i < count; ++i) Scene_spawn_record(at + 20 * i);
}

// Both position forms of a record at (x, y, z).
inline void set_position(Ps1Address a, i32 x, i32 y, i32 z) {
  const i32 at[3] = {x, y, z};
  for (u32 k = 0; k < 3; ++k) {
    ps1_store<i16>(a + 0x14 + 2 * k, c_s16(at[k]));
    ps1_store<i32>(a + 0x1C + 4 * k, c_sll(at[k], 16));
  }
}
// Slot n's record placed at (x, y, z) facing (0, yaw, 0).
inline void place(Ps1Address w, u32 n, i32 x, i32 y, i32 z, i32 yaw) {
  const Ps1Address a = cue_slot(w, n);
  if (a == 0) return;
  set_position(a, x, y, z);
  ps1_store<i16>(a + 0x54, 0);
  ps1_store<i16>(a + 0x56, c_s16(yaw));
  ps1_store<i16>(a + 0x58, 0);
}
// One axis of slot n's record moved by `d` in both forms.
inline void slot_move(Ps1Address w, u32 n, u32 axis, i32 d) {
  const Ps1Address a = cue_slot(w, n);
  if (a == 0) return;
  ps1_store<i16>(a + 0x14 + 2 * axis, c_s16(ps1_load<i16>(a + 0x14 + 2 * axis) + d));
  ps1_store<i32>(a + 0x1C + 4 * axis, c_add(ps1_load<i32>(a + 0x1C + 4 * axis), c_sll(d, 16)));
}
// The i32 turning value at +0x48 of slot n's record.
inline void slot_turn(Ps1Address w, u32 n, i32 d) {
  if (const Ps1Address a = cue_slot(w, n)) ps1_store<i32>(a + 0x48, c_add(ps1_load<i32>(a + 0x48), d));
}

inline PlayerRecord& player() { return ps1_rec<PlayerRecord>(kPlayerRecordAddr); }
inline void clip(u8 c) { player().scripted_clip = c; }
// The player scripted at (x, y, z) facing (0, yaw, 0) through his scene pose block.
inline void pose_player(i32 x, i32 y, i32 z, i32 yaw) {
  auto& p = player();
  ps1_w16(kPlayerRecordAddr + 0x08, 0x0103);
  p.control_flags = c_u8(p.control_flags | 0x10);
  const i32 at[3] = {x, y, z};
  for (u32 k = 0; k < 3; ++k) {
    p.saved_pos[k] = c_s16(at[k]);
    p.saved_pos_fx[k] = c_sll(at[k], 16);
  }
  p.saved_angle[0] = 0;
  p.saved_angle[1] = c_s16(yaw);
  p.saved_angle[2] = 0;
}
inline void player_pose_z(i32 d) {
  auto& p = player();
  p.saved_pos[2] = c_s16(p.saved_pos[2] + d);
  p.saved_pos_fx[2] = c_add(p.saved_pos_fx[2], c_sll(d, 16));
}

// BackdropLayer n: flags byte (3 scroll and draw, 0 off), 16.16 scroll x and
// y at +0x04 and +0x08, i16 +0x0C and +0x0E.
inline Ps1Address layer(u32 n) { return kBackdropLayersAddr + kBackdropLayerSize * n; }
inline void layer_on(u32 n, bool on) { ps1_w8(layer(n), on ? 3 : 0); }
inline void layer_on_cleared(u32 n) {
  layer_on(n, true);
  for (u32 off = 4; off < 0x10; off += 4) ps1_w32(layer(n) + off, 0);
}

}  // namespace st1a::cues
