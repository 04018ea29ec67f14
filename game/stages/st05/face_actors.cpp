// Stage overlay 0x05: the class-0x40 scene actors of the downtown cut scenes
// that walk a chain of short routines, one per mode (each starts its clip,
// runs to the clip's end or a scene cue, then hands on to the next mode),
// with eyes and mouths on two halfword value scripts and dust and smoke at
// their landings and take-offs.
#include "game/stages/st05/face_actors.h"

#include "console/gte/geom.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/objects/value_scripts.h"
#include "game/stages/st05/st05.h"

namespace st05 {
namespace {

using namespace face_actor;

u8 rb(Ps1Address r, u32 off) { return ps1_r8(r + off); }
void wb(Ps1Address r, u32 off, i32 v) { ps1_w8(r + off, c_u8(v)); }
i32 h(Ps1Address r, u32 off) { return ps1_load<i16>(r + off); }
void wh(Ps1Address r, u32 off, i32 v) { ps1_store<i16>(r + off, c_s16(v)); }
void add_fx(Ps1Address r, u32 off, i32 d) { ps1_store<i32>(r + off, c_add(ps1_load<i32>(r + off), d)); }

u8 mode(Ps1Address r) { return rb(r, 0x08); }
u8 state(Ps1Address r) { return rb(r, 0x09); }
void set_state(Ps1Address r, i32 s) { wb(r, 0x09, s); }
// Clearing the state makes the next routine begin with its own state 0 set-up. The byte at 0x0A,
// which the intro uses as its first-call mark, is left alone.
void next_mode(Ps1Address r) {
  wb(r, 0x08, mode(r) + 1);
  set_state(r, 0);
}
// 0xFF also has bit 0x80 set, so at_hold is true here too; the reverse does not hold, as 0x80
// alone is a hold but not the end.
bool clip_ended(Ps1Address r) { return rb(r, 0xA7) == 0xFF; }
bool at_hold(Ps1Address r) { return (rb(r, 0xA7) & 0x80) != 0; }
u8 keyframe(Ps1Address r) { return rb(r, 0xA4); }
void start_clip(Ps1Address r, i32 clip) { func_800322A8(r, clip, 0); }
// The clip is looked up by the current mode, so calling this after next_mode would start the
// following mode's clip.
void start_mode_clip(Ps1Address r) { start_clip(r, ps1_r8(kFaceActorClips + mode(r))); }
void advance(Ps1Address r) { func_80032488(r); }
void shadow(Ps1Address r) { func_8002C8CC(r, 48, 512, 0); }
void face(Ps1Address cursor, u32 n) { St05_init_halfword_table_pair(cursor, n); }
u8 scene_byte(u32 off) { return ps1_r8(kSceneWorkAddr + off); }
// Sub-cue 0 and `frames` frames since the scene's cue record began.
bool cue_frame(u32 frames) {
  const SceneWork& w = ps1_rec<SceneWork>(kSceneWorkAddr);
  return w.sub_cue == 0 && w.frames_in_record == frames;
}

// One kind-0x0B puff at the actor's position moved by (dx, dy, dz).
void puff(Ps1Address e, Ps1Address r, i32 dx, i32 dy, i32 dz) {
  ps1_w8(e, 1);
  ps1_w32(e + 0x0C, 0);
  wh(e, 0x1C, c_add(h(r, 0x14), dx));
  wh(e, 0x1E, c_add(h(r, 0x16), dy));
  wh(e, 0x20, c_add(h(r, 0x18), dz));
}
// Table bytes are signed, so 0xF0 is an offset of -16.
i32 offset(Ps1Address table, u32 i) { return c_s8(ps1_r8(table + i)); }

}  // namespace

// Saves the current position and angles as the previous ones before the mode routine moves the
// actor. The face scripts step last, so a face picked by the routine takes effect in the same
// frame. The mode is read before the call, so a hand-on made inside the routine is first
// dispatched on the next frame.
i32 St05_step_scene_actor_frame(Ps1Address r) {
  for (u32 i = 0; i < 8; i += 2) ps1_w16(r + 0x2C + i, ps1_r16(r + 0x14 + i));
  for (u32 i = 0; i < 16; i += 4) ps1_w32(r + 0x34 + i, ps1_r32(r + 0x1C + i));
  for (u32 i = 0; i < 8; i += 2) ps1_w16(r + 0x5C + i, ps1_r16(r + 0x54 + i));
  game_table_fn<i32(Ps1Address, Ps1Address)>(kFaceActorModes, mode(r), "face actor modes")(r, r + kFaceCursor);
  St05_step_halfword_table_pair(r, r + kFaceCursor);
  return 0;
}
PC_R4_OVL(st05, St05_step_scene_actor_frame, PLACEHOLDER)

i32 St05_init_halfword_table_pair(Ps1Address cursor, i32 n) {
  for (u32 i = 0; i < 12; ++i) ps1_w8(cursor + i, 0);
  const i32 k = c_mul(4, n);
  ps1_w32(cursor + 0x0C, ps1_r32(static_cast<Ps1Address>(c_add(static_cast<i32>(kEyeScripts), k))));
  ps1_w32(cursor + 0x10, ps1_r32(static_cast<Ps1Address>(c_add(static_cast<i32>(kMouthScripts), k))));
  return 0;
}
PC_R4_OVL(st05, St05_init_halfword_table_pair, PLACEHOLDER)

i32 St05_step_halfword_table_pair(Ps1Address actor, Ps1Address cursor) {
  return stg::Stg_step_model_row_script_pair(actor, cursor, stg::kHalfwordRows1012);
}
PC_R4_OVL(st05, St05_step_halfword_table_pair, PLACEHOLDER)

i32 St05_step_scene_actor_intro(Ps1Address r, Ps1Address cursor) {
  const bool first = rb(r, 0x0A) == 0;
  switch (state(r)) {
    case 0:
    case 1:
      if (first) {
        if (state(r) == 0) {
          wb(r, 0, rb(r, 0) | 2);
          func_8002F9C4(r, r + 3);
          ps1_w32(r + 0x78, 0);
          for (u32 i = 0; i < 3; ++i) wh(r, 0x158 + 2 * i, 0x200);
          ps1_w16(r + 0x15E, 0x4210);
          // The stored height is relative to the value func_80048E6C returns, so this must run
          // once only: -40 with a result of 100 becomes 60, and a second pass would add again.
          wh(r, 0x16, c_add(func_80048E6C(r), h(r, 0x16)));
          wb(r, kFaceCounter, 0);
          face(cursor, 0);
          start_mode_clip(r);
        } else {
          start_clip(r, 25);
        }
        St05_spawn_eight_effects(r);
        wb(r, 0x0A, 1);
      } else {
        // Tested per frame, not per keyframe change, so an even keyframe that lasts several frames
        // spawns dust on each of them.
        if ((keyframe(r) & 1) == 0) St05_spawn_eight_effects(r);
        advance(r);
      }
      break;
    case 2: {
      // Clip 26 is started anew on every frame and never advanced in this state, while dust comes
      // on every second frame, at even counts.
      const u8 n = rb(r, kFaceCounter);
      if ((n & 1) == 0) St05_spawn_eight_effects(r);
      wb(r, kFaceCounter, n + 1);
      start_clip(r, 26);
      break;
    }
    case 3:
      if (first) {
        start_clip(r, 26);
        wb(r, 0x0A, 1);
      } else {
        if (keyframe(r) == 9) St05_spawn_eight_effects_above(r);
        advance(r);
        // cue_frame matches one exact frame count, so the hand-on happens only if the actor runs
        // state 3 on that frame.
        if (scene_byte(5) == 4 && cue_frame(1)) next_mode(r);
      }
      break;
    default:
      break;
  }
  shadow(r);
  return 0;
}
PC_R4_OVL(st05, St05_step_scene_actor_intro, PLACEHOLDER)

i32 St05_tab_obj_run_tables_0_and_1(Ps1Address r, Ps1Address cursor) {
  if (state(r) == 0) {
    face(cursor, 0);
    wb(r, kFaceCounter, 0);
    St05_spawn_eight_effects_above(r);
    start_mode_clip(r);
    set_state(r, 1);
  } else if (state(r) == 1) {
    advance(r);
  }
  if (cue_frame(14) || cue_frame(24) || cue_frame(40)) {
    face(cursor, 1);
    St05_spawn_effect_at_fixed_y(r);
  }
  shadow(r);
  return 0;
}
PC_R4_OVL(st05, St05_tab_obj_run_tables_0_and_1, PLACEHOLDER)

i32 St05_step_scene_actor_timed_tables(Ps1Address r, Ps1Address cursor) {
  if (state(r) == 0) {
    face(cursor, 5);
    start_mode_clip(r);
    wb(r, kFaceCounter3, 0);
    set_state(r, 1);
  } else if (state(r) == 1) {
    const u8 k = rb(r, kFaceCounter3);
    if (k == 5 || k == 20 || k == 80) face(cursor, 2);
    if (k == 10 || k == 70 || k == 135) face(cursor, 5);
    advance(r);
    wb(r, kFaceCounter3, k + 1);
  }
  shadow(r);
  return 0;
}
PC_R4_OVL(st05, St05_step_scene_actor_timed_tables, PLACEHOLDER)

i32 St05_step_scene_actor_turn_after_animation(Ps1Address r, Ps1Address cursor) {
  // The signal is taken: one actor turns for each.
  if (scene_byte(7) == 3) {
    // Writing 4 in the same call keeps the next actor in this routine from also seeing the 3.
    ps1_w8(kSceneWorkAddr + 7, 4);
    set_state(r, state(r) + 1);
  }
  // Until the signal comes the state stays 0, so the face and clip restart every frame and the
  // actor waits at the clip's beginning.
  if (state(r) == 0) {
    face(cursor, 3);
    start_mode_clip(r);
  } else {
    if (clip_ended(r)) {
      // 128 of 4096 to the full turn is 11.25 degrees, added once, since next_mode leaves this
      // routine.
      wh(r, 0x56, c_add(h(r, 0x56), 128));
      next_mode(r);
    }
    advance(r);
  }
  shadow(r);
  return 0;
}
PC_R4_OVL(st05, St05_step_scene_actor_turn_after_animation, PLACEHOLDER)

i32 St05_step_actor_animated_advance(Ps1Address r, Ps1Address) {
  auto step_on = [&] {
    // 278045 is about 4.24 in 16.16 fixed point; the halfword at 0x18 takes 4.
    add_fx(r, 0x24, 278045);
    wh(r, 0x18, c_add(h(r, 0x18), 4));
  };
  if (state(r) == 0) {
    wh(r, 0x56, 2048);
    start_mode_clip(r);
    wb(r, kFaceCounter, 0);
    set_state(r, 1);
  } else if (state(r) == 1) {
    if (!at_hold(r)) {
      // The actor moves on every frame before the hold and once more on the first hold frame, when
      // the counter goes from 0 to 1. The next hold frame hands on without moving.
      step_on();
    } else if (rb(r, kFaceCounter) == 0) {
      wb(r, kFaceCounter, 1);
      step_on();
    } else {
      next_mode(r);
    }
    advance(r);
  }
  if (rb(r, 0xA6) != 0) Sound_queue_command(273, 0, 0);
  shadow(r);
  return 0;
}
PC_R4_OVL(st05, St05_step_actor_animated_advance, PLACEHOLDER)

i32 St05_step_actor_move_with_sparkles(Ps1Address r, Ps1Address) {
  if (state(r) == 0) {
    start_mode_clip(r);
    wb(r, kFaceCounter2, 0);
    set_state(r, 1);
  } else if (state(r) == 1) {
    if (clip_ended(r)) {
      next_mode(r);
    } else {
      const u8 n = rb(r, kFaceCounter2);
      // The climb lasts 40 frames. The halfword x gains 120; the halfword y changes by -4 on even
      // counts and -3 on odd ones, -140 in total, and negative is up.
      if (n < 40) {
        add_fx(r, 0x1C, 3 << 16);
        wh(r, 0x14, c_add(h(r, 0x14), 3));
        wh(r, 0x16, c_add(h(r, 0x16), static_cast<i32>(n & 1) - 4));
        add_fx(r, 0x20, (n & 1) ? -0x68000 : -0x40000);
      }
      wb(r, kFaceCounter2, n + 1);
    }
    advance(r);
  }
  // The shadow is dropped from count 8, when the actor has left the ground.
  if (rb(r, kFaceCounter2) < 8) shadow(r);
  return 0;
}
PC_R4_OVL(st05, St05_step_actor_move_with_sparkles, PLACEHOLDER)

i32 St05_step_timed_cue_animation(Ps1Address r, Ps1Address cursor) {
  if (state(r) == 0) {
    wh(r, 0x56, c_add(h(r, 0x56), 512));
    face(cursor, 6);
    start_mode_clip(r);
    wb(r, kFaceCounter, 0);
    wb(r, kFaceCounter2, 0);
    set_state(r, 1);
    return 0;
  }
  if (state(r) != 1) return 0;
  // The rest of the call still runs after the hand-on, so the face counter and the clip move once
  // more before the new mode starts.
  if (clip_ended(r)) next_mode(r);
  const u8 k = rb(r, kFaceCounter);
  if (k == 0 || k == 65 || k == 170) face(cursor, 4);
  if (k == 60 || k == 165 || k == 255) face(cursor, 6);
  wb(r, kFaceCounter, k + 1);
  const u8 held = rb(r, kFaceCounter2);
  if (held < 170 && keyframe(r) == 14) {
    // Keyframe 14 is held for 170 frames.
    Actor_anim_unpack_pose(r);
    // While the clip is not advanced the pose is rebuilt by hand from the held keyframe. Once the
    // count reaches 170, advance takes over again.
    Actor_pose_build_yaw(r);
    wb(r, kFaceCounter2, held + 1);
  } else {
    advance(r);
  }
  return 0;
}
PC_R4_OVL(st05, St05_step_timed_cue_animation, PLACEHOLDER)

i32 St05_step_scene_actor_exit_animation(Ps1Address r, Ps1Address cursor) {
  if (state(r) == 0) {
    face(cursor, 3);
    start_mode_clip(r);
    set_state(r, 1);
  } else if (state(r) == 1) {
    // The record is still used after this call, by advance here and by the face step in
    // St05_step_scene_actor_frame, so the slot must not be given back at once.
    if (clip_ended(r)) Pool_defer_class40_free(r);
    advance(r);
  }
  return 0;
}
PC_R4_OVL(st05, St05_step_scene_actor_exit_animation, PLACEHOLDER)

i32 St05_spawn_eight_effects(Ps1Address r) {
  for (u32 i = 0; i < 8; ++i) {
    // A failed allocation skips this puff only; the loop still tries the rest.
    const Ps1Address e = func_80031618();
    if (e == 0) continue;
    // Stored low byte first: 0x0B goes to byte 2 and 1 to byte 3.
    ps1_w16(e + 2, 0x010B);
    // The height is scattered from -32 to 31 around the actor, while x and z come from the fixed
    // ring of table offsets.
    const i32 dy = c_sub(psyq_rand() & 63, 32);
    puff(e, r, offset(kDustX, i), dy, offset(kDustZ, i));
    wb(e, 0x09, psyq_rand() & 15);
  }
  return 0;
}
PC_R4_OVL(st05, St05_spawn_eight_effects, PLACEHOLDER)

i32 St05_spawn_eight_effects_above(Ps1Address r) {
  for (u32 i = 0; i < 8; ++i) {
    const Ps1Address e = func_80031618();
    if (e == 0) continue;
    ps1_w16(e + 2, 0x010B);
    // The whole cloud sits 120 higher than its table offsets: an entry of -10 gives -130.
    puff(e, r, offset(kSmokeX, i), c_sub(offset(kSmokeY, i), 120), offset(kSmokeZ, i));
    wb(e, 0x09, psyq_rand() & 15);
  }
  return 0;
}
PC_R4_OVL(st05, St05_spawn_eight_effects_above, PLACEHOLDER)

i32 St05_spawn_effect_at_fixed_y(Ps1Address r) {
  const Ps1Address e = func_80031618();
  if (e == 0) return 0;
  ps1_w16(e + 2, 0x000B);
  // x is shifted by -8 or -7 and z by -15 or -14.
  const i32 dx = c_sub(psyq_rand() & 1, 8);
  const i32 dz = c_sub(psyq_rand() & 1, 15);
  puff(e, r, dx, 0, dz);
  // Replaces the height puff has just written, so it must come after it; -132 is a world height
  // that ignores the actor's own.
  wh(e, 0x1E, -132);
  wb(e, 0x09, 0);
  return 0;
}
PC_R4_OVL(st05, St05_spawn_effect_at_fixed_y, PLACEHOLDER)

}  // namespace st05
