// Stage overlay 0x19: the boss field's area steps (the boss scenes started
// from story flags 52 and 82, each area's scene actors spawned once), the
// posed scene actors the scenes move, the scene-keyed effects (timed sparks,
// table models, kind-3 particles, explosions) and the effect dispatchers.
#include "console/gte/geom.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/conventions.h"
#include "game/stages/st19/st19.h"

namespace st19 {
namespace {

// Steps the boss field through its story and its scenes. Area steps poll story flags, then start
// fades and transitions or spawn an area's actor list once, keeping progress in byte 4 of their
// record. Scene actors and effects take their timing from two shared words, the current cue and
// the frames spent in it. Effects dispatch on a mode byte: an init routine fills the record from a
// table row and sets mode 1, a wait routine moves it to mode 2 at its start cue, and a later
// routine frees it at its end cue.
u8 rb(Ps1Address r, u32 off) { return ps1_r8(r + off); }
void wb(Ps1Address r, u32 off, i32 v) { ps1_w8(r + off, c_u8(v)); }
// Sign-extends, so a stored 0xFF7E reads back as -130; coordinates rely on this.
i32 h(Ps1Address r, u32 off) { return static_cast<i16>(ps1_r16(r + off)); }
void wh(Ps1Address r, u32 off, i32 v) { ps1_w16(r + off, c_u16(v)); }
bool flag(u32 n) { return Sce_flag_test(n) != 0; }

// ---- area steps: byte +4 of the step record ----
u8 step(Ps1Address a) { return rb(a, 4); }
void set_step(Ps1Address a, i32 s) { wb(a, 4, s); }
void next(Ps1Address a) { set_step(a, c_add(step(a), 1)); }
void hold_player_input() {
  ps1_w8(kPlayerRecordAddr + 0xBD, c_u8(ps1_r8(kPlayerRecordAddr + 0xBD) | 0x40));
}
// Any non-zero level counts as running, so reading the signed level as unsigned does no harm.
bool fade_running() { return ps1_r16(kFieldFadeLevel) != 0; }
// Step 0xFF marks the list as spawned. Without it the actors would be spawned again on every call.
void spawn_once(Ps1Address a, Ps1Address list) {
  if (step(a) != 0) return;
  Scene_spawn_list(list);
  set_step(a, 0xFF);
}

// ---- scene actors ----
u8 cue() { return ps1_r8(kFieldSceneCue); }
u32 frames_in_cue() { return ps1_r32(kFieldSceneCueFrames); }
// Position is kept twice: a whole number in a halfword and a 16.16 value in a word. Both must be
// written together or they disagree. For y = -130 they become 0xFF7E and 0xFF7E0000.
void set_y(Ps1Address r, i32 y) {
  wh(r, 0x16, y);
  ps1_w32(r + 0x20, static_cast<u32>(c_sll(y, 16)));
}
// Keeps the same halfword and 16.16 pairing as set_y, for x and z.
void set_xz(Ps1Address r, i32 x, i32 z) {
  wh(r, 0x14, x);
  wh(r, 0x18, z);
  ps1_w32(r + 0x1C, static_cast<u32>(c_sll(x, 16)));
  ps1_w32(r + 0x24, static_cast<u32>(c_sll(z, 16)));
}
void build_pose(Ps1Address r) {
  Actor_anim_step_pose(r);
  Actor_pose_build_yxz(r);
}
// Places and poses the actor on the first call only; the step byte then blocks later calls, so
// other code may move the actor without being overridden.
i32 pose_at(Ps1Address r, i32 y) {
  if (rb(r, kRecStep) != 0) return 0;
  set_y(r, y);
  build_pose(r);
  wb(r, kRecStep, 1);
  return 0;
}
i32 init_scene_actor(Ps1Address r) {
  if (rb(r, kRecStep) == 0) {
    wb(r, 0, rb(r, 0) | 2);
    for (u32 i = 0; i < 3; ++i) wh(r, 0x158 + 2 * i, 0x200);
    wh(r, 0x15E, 0x4210);
    wh(r, 0x56, 1024);
    func_8002F9C4(r, r + kRecSubtype);
    func_800322A8(r, 8, 0);
    build_pose(r);
    wb(r, 0x0D, c_add(rb(r, 0x0D), 1));
    wb(r, kRecStep, c_add(rb(r, kRecStep), 1));
  }
  // Tested on every call, including the one that did the set-up. The step goes back to 0 so that
  // state 4 starts with its own first-call work.
  if (cue() == 5) {
    wb(r, kRecState, 4);
    wb(r, kRecStep, 0);
  }
  return 0;
}
i32 clear_hold_once(Ps1Address r) {
  if (rb(r, kRecStep) == 0) {
    wb(r, 0x0D, 0);
    wb(r, kRecStep, 1);
  }
  return 0;
}
i32 place_then_release_at_45(Ps1Address r, bool with_y) {
  if (rb(r, kRecStep) == 0) {
    set_xz(r, -1700, -2550);
    if (with_y) set_y(r, -20);
    wb(r, kRecStep, 1);
  }
  // The byte is cleared on frame 45 of whatever cue is playing, separately from the placement
  // above, which happens once when the state starts.
  if (frames_in_cue() == 45) wb(r, 0x0D, 0);
  return 0;
}
i32 clip_9_once(Ps1Address r) {
  if (rb(r, kRecStep) == 0) {
    func_800322A8(r, 9, 0);
    // Raises the byte that the frame 5 test below clears again, so the two belong together.
    wb(r, 0x0D, c_add(rb(r, 0x0D), 1));
    wb(r, kRecStep, 1);
  }
  if (frames_in_cue() == 5) wb(r, 0x0D, 0);
  return 0;
}

// ---- effects ----
i32 by_mode(Ps1Address table, Ps1Address s, const char* what) { return stg::call({table, 1}, rb(s, kRecMode), s, what); }
// Returns the new record's address, or 0 when no record is free, in which case nothing is written.
Ps1Address explosion_at(Ps1Address r) {
  const Ps1Address e = func_80031618();
  if (e == 0) return 0;
  ps1_w8(e, 5);
  ps1_w16(e + 0x02, 0x4280);
  // Copies three halfwords, x, y and z, from the actor's 0x14 to the effect's 0x38.
  for (u32 i = 0; i < 6; i += 2) ps1_w16(e + 0x38 + i, ps1_r16(r + 0x14 + i));
  return e;
}
// A scene key pair {start, end} of an effect's index.
u8 start_key(Ps1Address keys, Ps1Address s) { return ps1_r8(keys + 2 * static_cast<u32>(rb(s, 0x0C))); }
// Keys are two bytes per index: index 3 has its start at offset 6 and its end at offset 7.
u8 end_key(Ps1Address keys, Ps1Address s) { return ps1_r8(keys + 2 * static_cast<u32>(rb(s, 0x0C)) + 1); }
// Counts on odd frames only, so the sway phase advances at half the frame rate.
void spark_count(Ps1Address s) {
  if (ps1_r16(kScratchFrameCounter) & 1) wb(s, 0x0E, c_add(rb(s, 0x0E), 1));
}

}  // namespace

// ---- area steps ----

i32 St19_step_flag_52_transition_42(Ps1Address a) {
  // One stage per call: wait for the flag, start both fades, then wait for the screen fade before
  // the transition. The step after that falls to default, so the transition starts once.
  switch (step(a)) {
    case 0:
      if (flag(kStoryFlagBossDown)) {
        hold_player_input();
        next(a);
      }
      break;
    case 1:
      Sound_request_mix_fade(16);
      Fade_start_task(13);
      next(a);
      break;
    case 2:
      if (!fade_running()) {
        Scene_start_transition(66);
        next(a);
      }
      break;
    default:
      break;
  }
  return 0;
}
PC_R4_OVL(st19, St19_step_flag_52_transition_42, PLACEHOLDER)

i32 St19_step_flag_34_transition_41(Ps1Address a) {
  // Acts only when the flag is already set; the next routine covers the opposite case, starting
  // the same transition when it is clear.
  if (step(a) == 0 && flag(kStoryFlagBossSeen)) {
    Scene_start_transition(65);
    next(a);
  }
  return 0;
}
PC_R4_OVL(st19, St19_step_flag_34_transition_41, PLACEHOLDER)

i32 St19_set_flag_34_transition_41(Ps1Address a) {
  if (step(a) == 0 && !flag(kStoryFlagBossSeen)) {
    // Comes before the transition and goes with the guard above, which lets this run only while
    // the flag is clear.
    func_8001DA8C(kStoryFlagBossSeen);
    Scene_start_transition(65);
    next(a);
  }
  return 0;
}
PC_R4_OVL(st19, St19_set_flag_34_transition_41, PLACEHOLDER)

i32 St19_step_flag_34_transition_42(Ps1Address a) {
  switch (step(a)) {
    case 0:
      if (flag(kStoryFlagBossDown)) {
        // With the boss already down on arrival there is nothing left to play, so the step jumps
        // straight to its idle value.
        set_step(a, 255);
      } else if (flag(kStoryFlagBossSeen)) {
        // Reached when the boss has been seen but is not yet down. With neither flag set the step
        // stays at 0 and tests both again on the next call.
        Scene_release_spawned_actors();
        Scene_update_paired_slot_flags(0, 1, 0);
        next(a);
      }
      break;
    case 1:
      if (flag(kStoryFlagBossDown)) {
        hold_player_input();
        next(a);
      }
      break;
    case 2:
      Sound_request_mix_fade(16);
      Fade_start_task(13);
      Moji_work_stop_all();
      next(a);
      break;
    case 3:
      // Waits for the sound mix fade as well as the screen fade, where
      // St19_step_flag_52_transition_42 waits for the screen fade alone.
      if (!fade_running() && ps1_r8(kFieldMixFadeByte) == 0) {
        Scene_start_transition(66);
        Scene_update_paired_slot_flags(0, 0, 0);
        next(a);
      }
      break;
    case 4:
      set_step(a, 255);
      break;
    default:
      break;
  }
  return 0;
}
PC_R4_OVL(st19, St19_step_flag_34_transition_42, PLACEHOLDER)

i32 St19_step_area_02_idle(Ps1Address) { return 0; }
PC_R4_OVL(st19, St19_step_area_02_idle, PLACEHOLDER)

i32 St19_spawn_list_set_FF_6BC0_2(Ps1Address a) { spawn_once(a, kFieldSpawnLists[4]); return 0; }
PC_R4_OVL(st19, St19_spawn_list_set_FF_6BC0_2, PLACEHOLDER)
i32 St19_spawn_list_set_FF_6BC0_3(Ps1Address a) { spawn_once(a, kFieldSpawnLists[0]); return 0; }
PC_R4_OVL(st19, St19_spawn_list_set_FF_6BC0_3, PLACEHOLDER)
i32 St19_spawn_list_set_FF_6BD0_2(Ps1Address a) { spawn_once(a, kFieldSpawnLists[5]); return 0; }
PC_R4_OVL(st19, St19_spawn_list_set_FF_6BD0_2, PLACEHOLDER)
i32 St19_spawn_list_set_FF_6BD0_3(Ps1Address a) { spawn_once(a, kFieldSpawnLists[1]); return 0; }
PC_R4_OVL(st19, St19_spawn_list_set_FF_6BD0_3, PLACEHOLDER)
i32 St19_spawn_list_set_FF_6BE0_2(Ps1Address a) { spawn_once(a, kFieldSpawnLists[6]); return 0; }
PC_R4_OVL(st19, St19_spawn_list_set_FF_6BE0_2, PLACEHOLDER)
i32 St19_spawn_list_set_FF_6C00_2(Ps1Address a) { spawn_once(a, kFieldSpawnLists[8]); return 0; }
PC_R4_OVL(st19, St19_spawn_list_set_FF_6C00_2, PLACEHOLDER)
i32 St19_spawn_list_set_FF_6C00_3(Ps1Address a) { spawn_once(a, kFieldSpawnLists[3]); return 0; }
PC_R4_OVL(st19, St19_spawn_list_set_FF_6C00_3, PLACEHOLDER)

i32 St19_spawn_scene_actors_release_0A_0B(Ps1Address a) {
  if (step(a) != 0) return 0;
  // The spawn has to come before the releases: run the other way round, they could not affect
  // actors this list brings in.
  Scene_spawn_list(kFieldSpawnLists[2]);
  Scene_release_spawned_actor(10);
  Scene_release_spawned_actor(11);
  set_step(a, 0xFF);
  return 0;
}
PC_R4_OVL(st19, St19_spawn_scene_actors_release_0A_0B, PLACEHOLDER)

i32 St19_spawn_scene_actors_by_flag_52(Ps1Address a) {
  // The flag is read on every call, but the list matters only at step 0; a flag that changes later
  // does not spawn the other list.
  spawn_once(a, flag(kStoryFlagBossDown) ? kFieldSpawnLists[7] : kFieldSpawnLists[6]);
  return 0;
}
PC_R4_OVL(st19, St19_spawn_scene_actors_by_flag_52, PLACEHOLDER)

i32 St19_release_scene_actors_by_flag_52(Ps1Address a) {
  if (step(a) != 0) return 0;
  Scene_spawn_list(kFieldSpawnLists[2]);
  if (flag(kStoryFlagBossDown)) {
    // Slot 6 is released in both cases; the others depend on the flag: 0, 1, 7, 8 and 9 when it is
    // set, 10 and 11 when it is not.
    for (u32 s : {0u, 1u, 6u, 7u, 8u, 9u}) Scene_release_spawned_actor(s);
  } else {
    for (u32 s : {10u, 11u, 6u}) Scene_release_spawned_actor(s);
  }
  set_step(a, 0xFF);
  return 0;
}
PC_R4_OVL(st19, St19_release_scene_actors_by_flag_52, PLACEHOLDER)

// ---- scene actors ----

i32 St19_init_kind_40_scene_actor(Ps1Address r) { return init_scene_actor(r); }
PC_R4_OVL(st19, St19_init_kind_40_scene_actor, PLACEHOLDER)
i32 St19_init_kind_41_scene_actor(Ps1Address r) { return init_scene_actor(r); }
PC_R4_OVL(st19, St19_init_kind_41_scene_actor, PLACEHOLDER)
i32 St19_pose_kind_40_actor_at_y_minus_82(Ps1Address r) { return pose_at(r, -130); }
PC_R4_OVL(st19, St19_pose_kind_40_actor_at_y_minus_82, PLACEHOLDER)
i32 St19_pose_kind_40_actor_at_y_46(Ps1Address r) { return pose_at(r, 70); }
PC_R4_OVL(st19, St19_pose_kind_40_actor_at_y_46, PLACEHOLDER)
i32 St19_pose_kind_41_actor_at_y_minus_50(Ps1Address r) { return pose_at(r, -80); }
PC_R4_OVL(st19, St19_pose_kind_41_actor_at_y_minus_50, PLACEHOLDER)
i32 St19_pose_kind_41_actor_at_y_0(Ps1Address r) { return pose_at(r, 0); }
PC_R4_OVL(st19, St19_pose_kind_41_actor_at_y_0, PLACEHOLDER)
i32 St19_scene_actor_clear_f0D_once(Ps1Address r) { return clear_hold_once(r); }
PC_R4_OVL(st19, St19_scene_actor_clear_f0D_once, PLACEHOLDER)
i32 St19_scene_actor_clear_f0D_once_b(Ps1Address r) { return clear_hold_once(r); }
PC_R4_OVL(st19, St19_scene_actor_clear_f0D_once_b, PLACEHOLDER)
i32 St19_place_kind_40_actor_and_clear_f0D_at_count_2D(Ps1Address r) { return place_then_release_at_45(r, true); }
PC_R4_OVL(st19, St19_place_kind_40_actor_and_clear_f0D_at_count_2D, PLACEHOLDER)
i32 St19_place_actor_clear_f0D_on_scene_word_2D(Ps1Address r) { return place_then_release_at_45(r, false); }
PC_R4_OVL(st19, St19_place_actor_clear_f0D_on_scene_word_2D, PLACEHOLDER)
i32 St19_start_anim_9_once_a(Ps1Address r) { return clip_9_once(r); }
PC_R4_OVL(st19, St19_start_anim_9_once_a, PLACEHOLDER)
i32 St19_start_anim_9_once_b(Ps1Address r) { return clip_9_once(r); }
PC_R4_OVL(st19, St19_start_anim_9_once_b, PLACEHOLDER)

// ---- effects ----

i32 St19_spawn_kind5_effect_at_pos_9834(Ps1Address r) { return static_cast<i32>(explosion_at(r)); }
PC_R4_OVL(st19, St19_spawn_kind5_effect_at_pos_9834, PLACEHOLDER)
i32 St19_spawn_kind5_effect_at_pos_9854(Ps1Address r) { return static_cast<i32>(explosion_at(r)); }
PC_R4_OVL(st19, St19_spawn_kind5_effect_at_pos_9854, PLACEHOLDER)

i32 St19_dispatch_homing_orb(Ps1Address s) { return by_mode(kFieldHomingOrbModes, s, "homing orb mode table"); }
PC_R4_OVL(st19, St19_dispatch_homing_orb, PLACEHOLDER)
i32 St19_dispatch_sprite_fx(Ps1Address s) { return by_mode(kFieldSpriteFxModes, s, "sprite effect mode table"); }
PC_R4_OVL(st19, St19_dispatch_sprite_fx, PLACEHOLDER)
i32 func_8010E7B8(Ps1Address s) { return by_mode(kFieldParticleModes, s, "particle emitter mode table"); }
PC_R4_OVL(st19, func_8010E7B8, 0x8010E7B8)
i32 St19_dispatch_timed_sparks(Ps1Address s) { return by_mode(kFieldSparkModes, s, "timed spark mode table"); }
PC_R4_OVL(st19, St19_dispatch_timed_sparks, PLACEHOLDER)
i32 St19_dispatch_scene_key_model(Ps1Address s) { return by_mode(kFieldTableModelModes, s, "table model mode table"); }
PC_R4_OVL(st19, St19_dispatch_scene_key_model, PLACEHOLDER)
i32 St19_step_kind_03_emitter_or_particle(Ps1Address s) {
  // Emitters and their particles share one effect kind. Byte 0x0D tells them apart: the emitter
  // writes 1 there in each particle it creates.
  return by_mode(rb(s, 0x0D) != 0 ? kFieldKind3ParticleModes : kFieldKind3EmitterModes, s, "kind-3 particle mode table");
}
PC_R4_OVL(st19, St19_step_kind_03_emitter_or_particle, PLACEHOLDER)

i32 St19_init_spark_phase_table(Ps1Address s) {
  // Starts each effect at a different sway phase, four counts apart per index, so neighbours don't
  // swing in unison.
  wb(s, 0x0E, c_mul(4, rb(s, 0x0C)));
  wb(s, 0x0D, 1);
  wb(s, kRecMode, 1);
  wb(s, 0x0F, 0);
  const Ps1Address at = kFieldSparkPositions + 6 * static_cast<u32>(rb(s, 0x0C));
  for (u32 i = 0; i < 6; i += 2) ps1_w16(s + 0x1C + i, ps1_r16(at + i));
  wh(s, 0x24, 8);
  // Sixteen ages spread evenly, 0, 8, 16 up to 120, so the column is full from its first drawn
  // frame instead of leaving in one burst.
  for (u32 k = 0; k < 16; ++k) wb(s, 0x28 + 2 * k, static_cast<i32>(8 * k));
  return 0;
}
PC_R4_OVL(st19, St19_init_spark_phase_table, PLACEHOLDER)

i32 St19_sparks_wait_scene_byte(Ps1Address s) {
  spark_count(s);
  // Uses at-or-past, so an effect created after its start cue still begins. The end test in
  // St19_step_timed_sparks needs the exact cue.
  if (cue() >= start_key(kFieldSparkKeys, s)) wb(s, kRecMode, 2);
  return 0;
}
PC_R4_OVL(st19, St19_sparks_wait_scene_byte, PLACEHOLDER)

i32 St19_step_timed_sparks(Ps1Address s) {
  spark_count(s);
  // Drawing comes before the end test, so the record is still held while its sparks are stepped.
  St19_sparks_step_draw(s);
  if (cue() == end_key(kFieldSparkKeys, s)) func_80031988(s);
  return 0;
}
PC_R4_OVL(st19, St19_step_timed_sparks, PLACEHOLDER)

i32 St19_sparks_step_draw(Ps1Address s) {
  const i32 x = h(s, 0x1C), y = h(s, 0x1E), z = h(s, 0x20);
  // The sine spans -4096 to 4096; times 15 and shifted by 10 that is -60 to 60, giving a sway of
  // 20 to 140. A full swing takes 128 counts, or 256 frames.
  const i32 sway = c_add(c_sra(c_mul(rsin(c_mul(rb(s, 0x0E), 32) & 0xFE0), 15), 10), 80);
  for (u32 k = 0; k < 16; ++k) {
    const u8 old = rb(s, 0x28 + 2 * k);
    // Age runs from 0 to 128 and then starts over at 0.
    const i32 p = old >= 128 ? 0 : old + 1;
    wb(s, 0x28 + 2 * k, p);
    const Ps1Address prim = Effect_take_sprite_primitive();
    // The age is stored already, so a spark with no primitive to draw with misses this frame but
    // keeps its place in the column.
    if (prim == 0) continue;
    // Each channel loses 4 for every 8 steps of age: 0x40 at the start, 0x20 at age 64, 0 at age
    // 128. No channel drops below 0, so there is no borrow into its neighbour or the 0x2E on top.
    const u32 colour = old >= 128 ? 0x2E404040u
                                  : (0x404040u - static_cast<u32>((p >> 3) & 0x1F) * 0x040404u) | 0x2E000000u;
    ps1_w32(prim + 4, colour);
    // An angle of 8 times the age reaches 1024, a quarter turn, at age 128, so the drift grows
    // smoothly from 0 to the full sway. With sway 80, age 64 gives 80 * 2896 >> 12 = 56.
    const i32 px = c_add(x, c_sra(c_mul(sway, rsin(c_mul(8, p))), 12));
    // Packs y into the upper half and x into the lower. Both are cut to 16 bits first, so a
    // negative x can't spill into y.
    ps1_w32(prim + 8, (static_cast<u32>(c_u16(c_sub(y, c_mul(4, p)))) << 16) | c_u16(px));
    ps1_w32(prim + 12, 0x3D480040);
    ps1_w32(prim + 16, static_cast<u32>(z));
    ps1_w32(prim + 20, 0x002E005F);
    ps1_w32(prim + 24, static_cast<u32>(c_add(p / 2, 20)));
    ps1_w32(prim + 28, 8000);
    ps1_w32(prim + 32, 0);
    ps1_w32(prim + 36, 8031);
  }
  return 0;
}
PC_R4_OVL(st19, St19_sparks_step_draw, PLACEHOLDER)

i32 St19_init_table_model(Ps1Address s) {
  wb(s, 0x0E, 0);
  wb(s, kRecMode, 1);
  wb(s, 0x0D, 0);
  // A row is 16 bytes: position at 0, scale at 6, rotation at 8. The halfword at 14, which the
  // rotation doesn't use, goes to func_8002F9C4 below.
  const Ps1Address row = kFieldTableModelRows + 16 * static_cast<u32>(rb(s, 0x0C));
  GteMatrix& m = ps1_rec<GteMatrix>(s + 0x18);
  RotMatrixYXZ(&ps1_rec<GteVectorShort>(row + 8), &m);
  const i32 scale = h(row, 6);
  const GteVectorLong sv{scale, scale, scale, 0};
  // Scales the rotation just built in the record, equally on all three axes, so it must follow
  // RotMatrixYXZ.
  ScaleMatrix(&m, &sv);
  for (u32 i = 0; i < 6; i += 2) ps1_w16(s + 0x38 + i, ps1_r16(row + i));
  ps1_w32(s + 0x40, 0x808080);
  // Byte 2 holds 22 only during the func_8002F9C4 call and is 27 again afterwards; keep the call
  // between the two writes.
  wb(s, 2, 22);
  func_8002F9C4(s, row + 14);
  wb(s, 2, 27);
  return 0;
}
PC_R4_OVL(st19, St19_init_table_model, PLACEHOLDER)

i32 St19_table_model_wait_scene_key_then_step_2(Ps1Address s) {
  // Until the start cue the model waits in mode 1; bits 2 and 4 of byte 0 are set only when it
  // arrives.
  if (cue() >= start_key(kFieldTableModelKeys, s)) {
    wb(s, 0, rb(s, 0) | 6);
    wb(s, kRecMode, 2);
  }
  return 0;
}
PC_R4_OVL(st19, St19_table_model_wait_scene_key_then_step_2, PLACEHOLDER)

i32 St19_table_model_release_at_scene_key(Ps1Address s) {
  if (cue() == end_key(kFieldTableModelKeys, s)) func_80031988(s);
  return 0;
}
PC_R4_OVL(st19, St19_table_model_release_at_scene_key, PLACEHOLDER)

i32 St19_emit_kind_03_particles(Ps1Address s) {
  if (rb(s, 0x0F) != 1) return 0;
  // Emits on counts 0, 8, 16 and so on. The byte wraps at 256, a multiple of 8, so the rhythm is
  // unbroken.
  if ((rb(s, 0x09) & 7) == 0) {
    if (const Ps1Address p = func_80031618()) {
      ps1_w8(p, 3);
      ps1_w8(p + 2, rb(s, 2));
      ps1_w8(p + 3, rb(s, 3));
      // Bytes 0x0C and 3 are copied because the particle works out its table row from them, with
      // the same formula as the emitter.
      ps1_w8(p + 0x0C, rb(s, 0x0C));
      ps1_w8(p + 0x0D, 1);
      ps1_w8(p + 0x0E, 64);
      ps1_w8(p + 0x0F, rb(s, 0x0F));
      // The row number is byte 0x0C plus twice byte 3: values 1 and 2 give row 5, at offset 80.
      const Ps1Address row = kFieldKind3Rows + 16 * static_cast<u32>(rb(s, 0x0C) + 2 * rb(s, 3));
      // Subtracts 0 to 127, so particles scatter to one side of the row's x, and likewise for z; y
      // is exact.
      wh(p, 0x1C, c_sub(h(row, 0), psyq_rand() & 0x7F));
      wh(p, 0x1E, h(row, 2));
      wh(p, 0x20, c_sub(h(row, 4), psyq_rand() & 0x7F));
      wh(p, 0x22, 64);
      ps1_w32(p + 0x14, 0x3D48000E);
      ps1_w32(p + 0x18, 0x2E808080);
      wh(p, 0x24, ps1_r8(row + 8));
    }
  }
  // Counts even when no record was free, so a missed particle is dropped rather than retried on
  // the next call.
  wb(s, 0x09, c_add(rb(s, 0x09), 1));
  return 0;
}
PC_R4_OVL(st19, St19_emit_kind_03_particles, PLACEHOLDER)

i32 St19_step_kind_03_particle_motion_and_fade(Ps1Address s) {
  // The life byte starts at 64 and drops by one per call, so a particle moves 64 times and is
  // freed on the 65th call.
  if (c_s8(rb(s, 0x0E)) <= 0) {
    func_80031988(s);
    return 0;
  }
  const Ps1Address row = kFieldKind3Rows + 16 * static_cast<u32>(rb(s, 0x0C) + 2 * rb(s, 3));
  // Row bytes are signed: 9 to 11 are the steady motion on x, y and z, 12 the change of halfword
  // 0x24, and 13 to 15 masks for the random part. A mask of 7 adds 0 to 7.
  auto sb = [&](u32 off) { return static_cast<i32>(c_s8(ps1_r8(row + off))); };
  wh(s, 0x1C, c_add(h(s, 0x1C), c_add(sb(9), sb(13) & psyq_rand())));
  // y is subtracted where x and z are added, so positive row values make the particle's y smaller.
  wh(s, 0x1E, c_sub(h(s, 0x1E), c_add(psyq_rand() & sb(14), sb(10))));
  wh(s, 0x20, c_add(h(s, 0x20), c_add(sb(11), sb(15) & psyq_rand())));
  // Takes 1 from each colour channel. Over 64 calls 0x80 falls to 0x40, so no channel borrows from
  // the next and the 0x2E on top survives; a life above 128 would break that.
  ps1_w32(s + 0x18, ps1_r32(s + 0x18) - 0x010101u);
  wh(s, 0x24, c_add(h(s, 0x24), sb(12)));
  wb(s, 0x0E, c_sub(rb(s, 0x0E), 1));
  return 0;
}
PC_R4_OVL(st19, St19_step_kind_03_particle_motion_and_fade, PLACEHOLDER)

// ---- releases ----

i32 St19_defer_record_10C_free_B320(Ps1Address r) { func_800318D8(r); return 0; }
PC_R4_OVL(st19, St19_defer_record_10C_free_B320, PLACEHOLDER)
i32 St19_defer_record_10C_free_C248(Ps1Address r) { func_800318D8(r); return 0; }
PC_R4_OVL(st19, St19_defer_record_10C_free_C248, PLACEHOLDER)
i32 St19_defer_record_48_free_E798(Ps1Address s) { func_80031988(s); return 0; }
PC_R4_OVL(st19, St19_defer_record_48_free_E798, PLACEHOLDER)
i32 St19_defer_record_48_free_ED08(Ps1Address s) { func_80031988(s); return 0; }
PC_R4_OVL(st19, St19_defer_record_48_free_ED08, PLACEHOLDER)
i32 St19_defer_record_48_free_0200(Ps1Address s) { func_80031988(s); return 0; }
PC_R4_OVL(st19, St19_defer_record_48_free_0200, PLACEHOLDER)
i32 St19_defer_record_48_free_0380(Ps1Address s) { func_80031988(s); return 0; }
PC_R4_OVL(st19, St19_defer_record_48_free_0380, PLACEHOLDER)

}  // namespace st19

namespace st19 {
// Gives the shared phase update this overlay's own table, so this second entry reuses the common
// routine instead of a copy.
inline constexpr stg::Table kActorPhaseUpdateB{0x80117BD4, 1};
}  // namespace st19
PC_R4_OVL_REC(st19, Stg_actor_phase_update_b, PLACEHOLDER, stg::Stg_actor_phase_update, st19::kActorPhaseUpdateB)
