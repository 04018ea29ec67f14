// What the cue handlers of the ending and epilogue scenes do to the records of
// SceneWork's slots: a state written with its step (one halfword), shown and
// hidden, a step raised, a byte written, a whole-unit position. A slot word
// of 0 names no record (nothing was spawned into the slot since the scene
// cleared its words; a refused spawn leaves the word as it was) and is skipped.
#pragma once
#include "game/actors/player_requests.h"
#include "game/actors/records.h"
#include "game/core/core.h"
#include "game/stage/framework/binding.h"

namespace stg {

inline u32 cue_frame(Ps1Address scene) { return ps1_rec<SceneWork>(scene).frames_in_record; }
inline Ps1Address cue_slot(Ps1Address scene, u32 n) { return ps1_rec<SceneWork>(scene).slots[n]; }

// State s and step 0 in one halfword store.
inline void slot_state(Ps1Address scene, u32 n, u8 s) {
  if (const Ps1Address a = cue_slot(scene, n)) ps1_w16(a + 9, s);
}
inline void slot_shown(Ps1Address scene, u32 n, bool on) {
  if (const Ps1Address a = cue_slot(scene, n)) ps1_w8(a, on ? ps1_r8(a) | 2u : ps1_r8(a) & ~2u);
}
inline void slot_step_up(Ps1Address scene, u32 n) {
  if (const Ps1Address a = cue_slot(scene, n)) ps1_w8(a + 0x0A, c_u8(ps1_r8(a + 0x0A) + 1));
}
inline void slot_byte(Ps1Address scene, u32 n, u32 off, u8 v) {
  if (const Ps1Address a = cue_slot(scene, n)) ps1_w8(a + off, v);
}
inline void slot_half(Ps1Address scene, u32 n, u32 off, i32 v) {
  if (const Ps1Address a = cue_slot(scene, n)) ps1_w16(a + off, c_u16(v));
}
// One axis (0 x, 1 y, 2 z) of the 16.16 position, in whole units.
inline void slot_axis(Ps1Address scene, u32 n, u32 axis, i32 units) {
  if (const Ps1Address a = cue_slot(scene, n)) ps1_store<i32>(a + 0x1C + 4 * axis, c_sll(units, 16));
}
inline void slot_yaw(Ps1Address scene, u32 n, i32 yaw) { slot_half(scene, n, 0x56, yaw); }

// The record in the player's place: bits 0 and 1 of his flags byte.
inline void player_flags(u8 set, u8 clear) {
  ps1_w8(kPlayerRecordAddr, c_u8((ps1_r8(kPlayerRecordAddr) & ~clear) | set));
}

// Steps 0-2 of a scene on XA audio (SceneWork +4): the player held, neither
// stepped nor drawn, and the stream queued; once the drive reads, a countdown
// of `frames` (SceneWork +0x0C); at its end fade type 2 and step 3.
inline void scene_stream_opening(Ps1Address scene, u32 stream, u32 frames) {
  const Ps1Address step = scene + 4, countdown = scene + 0x0C;
  switch (ps1_r8(step)) {
    case 0:
      if (func_80042238(kPlayerRecordAddr) != 1) return;
      player_flags(0, 3);
      Cd_enqueue_4_id(stream);
      ps1_w8(step, 1);
      return;
    case 1:
      if (Cd_is_reading() == 0) return;
      ps1_w32(countdown, frames);
      ps1_w8(step, 2);
      return;
    case 2:
      ps1_w32(countdown, ps1_r32(countdown) - 1);
      if (ps1_r32(countdown) != 0) return;
      Fade_start_task(2);
      ps1_w8(step, 3);
      return;
    default: return;
  }
}

// The cue handler that word 1 of the current cue row names.
inline void call_cue_handler(Ps1Address scene) {
  call({ps1_rec<SceneWork>(scene).cursor + 4, 0}, 0, scene, "cue handler");
}

}  // namespace stg
