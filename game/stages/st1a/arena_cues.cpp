// Stage overlay 0x1A: the cue handlers of the arena intro (scene 0x44). The
// scene loads its data pack and starts its stream behind a closed skip
// window, poses the player with his byte-script pair, drives the kind-0x13
// actor of slot 0 through its state byte, lights the set with a light effect
// in slot 31, backdrop layers and a pulsing red disc, turns the records the
// gate's pieces follow, and moves its set through areas 14, 10, 13 and 15.
#include "game/stages/st1a/cue_steps.h"
#include "game/stages/st1a/st1a.h"

namespace st1a {
namespace {

using namespace cues;

inline constexpr Ps1Address kArenaIntroControl = 0x801396FC;
inline constexpr u32 kStream = 0x2001001F;
inline constexpr u16 kScenePack = 19;
inline constexpr u32 kEffectWord = 0xA0;  // a record's light effect (SceneWork: slot 31)
inline constexpr u8 kLightKind = 0x20, kGateKind = 0x37;
inline constexpr double kScrollFall = 43690.88512;  // 0.66667 of a unit, 16.16

void pair(u32 a, u32 b) {
  Stg_sequence_pair_select_first_9700(a);
  Stg_sequence_pair_select_second_9700(b);
}
void move_to(i32 area) { MainGate_set_stage1A_entry_request(area); }
void pending(bool on) { control_bit(kArenaIntroControl, kNoSkip, on); }
void sub_by(Ps1Address w, i32 d) { ps1_w8(w + kSub, c_u8(ps1_r8(w + kSub) + d)); }

// Slot 0's kind-0x13 actor is driven through its state byte alone.
void lead_state(Ps1Address w, u8 s) { stg::slot_byte(w, 0, kRecState, s); }
void lead_next(Ps1Address w) {
  if (const Ps1Address a = cue_slot(w, 0)) ps1_w8(a + kRecState, c_u8(ps1_r8(a + kRecState) + 1));
}
void light(Ps1Address w, u8 subtype) { MainGate_spawn_arena_effect(w, subtype); }
template <typename F>
void free_slot(Ps1Address w, u32 n, F free) {
  if (const Ps1Address a = cue_slot(w, n)) free(a);
}
// A spawned record with its state byte and turning value.
void spawn_turning(Ps1Address at, u8 state) {
  if (const Ps1Address r = Scene_spawn_record(at)) {
    ps1_w8(r + kRecState, state);
    ps1_store<i32>(r + 0x48, 0);
  }
}

// One of the gate's pieces the intro places: kind 0x37, subtype 4 or 5.
void gate_piece(u8 subtype, i32 x) {
  const Ps1Address p = Pool_take_classE0_object();
  if (p == 0) return;
  ps1_w8(p, c_u8(ps1_r8(p) | 1));
  ps1_w8(p + 2, kGateKind);
  ps1_w8(p + kRecSubtype, subtype);
  ps1_store<i16>(p + 0x38, c_s16(x));
  ps1_store<i16>(p + 0x3A, -192);
  ps1_store<i16>(p + 0x3C, -768);
}

// The player shown, scripted and posed at (0, y, 2200) facing 2048.
void pose_at(i32 y, u8 c) {
  pose_player(0, y, 2200, 2048);
  clip(c);
}

// The red disc's level over the row: up 8 a frame, held, down 8 a frame, off.
u8 disc_level(u32 f) {
  if (f == 0 || f >= 96) return 0;
  if (f < 32) return c_u8(8 * f);
  if (f < 64) return 255;
  return c_u8(255 - 8 * (f - 64));
}

}  // namespace

// MENDED: with every effect slot taken the record's word gets 0 and nothing
// is written (the console wrote the effect's bytes at address 0).
Ps1Address MainGate_spawn_arena_effect(Ps1Address obj, i32 subtype) {
  const Ps1Address e = func_80031618();
  if (e != 0) {
    ps1_w8(e, 1);
    ps1_w8(e + 6, c_u8(ps1_r8(e + 6) | 0x20));
    ps1_w8(e + 2, kLightKind);
    ps1_w8(e + kRecSubtype, c_u8(subtype));
  }
  if (const Ps1Address old = ps1_r32(obj + kEffectWord)) func_80031988(old);
  ps1_w32(obj + kEffectWord, e);
  return e;
}
PC_R4_OVL(st1a, MainGate_spawn_arena_effect, PLACEHOLDER)

// The scene's pack, then its stream: no skip while either is pending.
i32 MainGate_arena_cue_00_load_scene_data(Ps1Address w) {
  switch (cue_step(w)) {
    case 0:
      Cd_enqueue_6(kScenePack);
      pending(true);
      sub_by(w, 1);
      set_cue_step(w, 1);
      break;
    case 1:
      if (Cd_is_busy() != 0) break;
      pending(false);
      sub_by(w, 1);
      set_cue_step(w, 2);
      break;
    case 2:
      if (cue_frame(w) < 180) break;
      Cd_enqueue_4_id(kStream);
      pending(true);
      sub_by(w, -1);
      set_cue_step(w, 3);
      break;
    case 3:
      if (Cd_is_reading() == 0) break;
      pending(false);
      sub_by(w, 1);
      set_cue_step(w, 0);
      func_8001F158();
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_arena_cue_00_load_scene_data, 0x8010288C)

i32 MainGate_arena_cue_01_advance_linked_actor(Ps1Address w) {
  const u32 f = cue_frame(w);
  if (f == 0) lead_state(w, 0);
  if (f == 30 || f == 40) lead_next(w);
  return 0;
}
PC_R4_OVL(st1a, MainGate_arena_cue_01_advance_linked_actor, 0x801029E8)

i32 MainGate_arena_cue_02_advance_linked_actor(Ps1Address w) {
  const u32 f = cue_frame(w);
  if (f == 0) lead_state(w, 0);
  if (f == 120) lead_next(w);
  return 0;
}
PC_R4_OVL(st1a, MainGate_arena_cue_02_advance_linked_actor, 0x80102A50)

i32 MainGate_arena_cue_03_place_player_and_effects(Ps1Address w) {
  const u32 f = cue_frame(w);
  if (f == 0) {
    gate_piece(4, -512);
    gate_piece(5, 512);
    stg::player_flags(3, 0);
    pose_at(-193, 132);
    player().airborne = 0;
    player().carried = 0;
    pair(0, 0);
  } else if (f == 80) {
    Stg_sequence_pair_select_first_9700(3);
    clip(133);
  }
  Stg_sequence_pair_step_player();
  return 0;
}
PC_R4_OVL(st1a, MainGate_arena_cue_03_place_player_and_effects, 0x80102A9C)

i32 MainGate_arena_cue_04_step_actor_and_tracks(Ps1Address w) {
  const u32 f = cue_frame(w);
  if (f == 0) {
    lead_state(w, 0);
    pair(1, 1);
  } else if (f == 60) {
    lead_next(w);
  } else if (f == 100) {
    Stg_sequence_pair_select_first_9700(4);
  }
  Stg_sequence_pair_step_player();
  return 0;
}
PC_R4_OVL(st1a, MainGate_arena_cue_04_step_actor_and_tracks, 0x80102C14)

i32 MainGate_arena_cue_05_reset_linked_actor_cue(Ps1Address w) {
  if (cue_frame(w) == 0) lead_state(w, 0);
  return 0;
}
PC_R4_OVL(st1a, MainGate_arena_cue_05_reset_linked_actor_cue, 0x80102CA4)

// Layer 0 scrolls up from 224 units; the fall is taken in double precision
// and truncated toward zero, so it loses 43,691 a frame while positive and
// 43,690 once negative.
i32 MainGate_arena_cue_06_advance_display_value(Ps1Address w) {
  const u32 f = cue_frame(w);
  const Ps1Address l0 = layer(0);
  if (f == 0) {
    ps1_store<i16>(l0 + 0x0E, 224);
    ps1_w8(l0, 3);
    ps1_store<i16>(l0 + 0x0C, 0);
    ps1_store<i32>(l0 + 0x04, 0);
    ps1_store<i32>(l0 + 0x08, 0xE00000);
    move_to(14);
    light(w, 0);
    if (const Ps1Address r = Scene_spawn_record(0x8012F7B8)) ps1_store<i16>(r + 0x58, 320);
    hide(w, 0, 0);
    player_shown(false);
  } else if (f < 360) {
    ps1_store<i32>(l0 + 0x08, static_cast<i32>(static_cast<double>(ps1_load<i32>(l0 + 0x08)) - kScrollFall));
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_arena_cue_06_advance_display_value, 0x80102CC8)

i32 MainGate_arena_cue_07_draw_red_fan(Ps1Address w) {
  const u32 f = cue_frame(w);
  if (f == 0) {
    light(w, 1);
    stg::slot_yaw(w, 1, 128);
    layer_on(0, false);
  }
  MainGate_draw_red_fan(170, 108, 30, disc_level(f));
  return 0;
}
PC_R4_OVL(st1a, MainGate_arena_cue_07_draw_red_fan, 0x80102DD8)

i32 MainGate_arena_cue_08_place_rotating_record(Ps1Address w) {
  if (cue_frame(w) != 0) {
    slot_turn(w, 2, 16);
    return 0;
  }
  light(w, 2);
  stg::slot_yaw(w, 1, 2048);
  if (const Ps1Address r = Scene_spawn_record(0x8012F7CC)) {
    ps1_store<i32>(r + 0x48, 0);
    if (const Ps1Address s1 = cue_slot(w, 1)) ps1_w8(r + 0x0C, ps1_r8(s1 + 1));
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_arena_cue_08_place_rotating_record, 0x80102E8C)

i32 MainGate_arena_cue_09_step_linked_effect(Ps1Address w) {
  if (cue_frame(w) != 0) {
    slot_turn(w, 1, 48);
    return 0;
  }
  free_slot(w, 1, func_80031824);
  free_slot(w, 2, Pool_defer_classE0_free);
  light(w, 3);
  spawn_turning(0x8012F7E0, 1);
  layer_on_cleared(1);
  return 0;
}
PC_R4_OVL(st1a, MainGate_arena_cue_09_step_linked_effect, 0x80102F20)

i32 MainGate_arena_cue_0A_step_linked_effect(Ps1Address w) {
  if (cue_frame(w) != 0) {
    slot_turn(w, 1, 8);
    return 0;
  }
  free_slot(w, 1, Pool_defer_classE0_free);
  free_slot(w, 31, func_80031988);
  spawn_turning(0x8012F7F4, 2);
  layer_on(1, false);
  layer_on_cleared(2);
  return 0;
}
PC_R4_OVL(st1a, MainGate_arena_cue_0A_step_linked_effect, 0x80102FEC)

i32 MainGate_arena_cue_0B_request_entry(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  free_slot(w, 1, Pool_defer_classE0_free);
  layer_on(2, false);
  move_to(10);
  return 0;
}
PC_R4_OVL(st1a, MainGate_arena_cue_0B_request_entry, 0x801030A8)

i32 MainGate_arena_cue_0C_spawn_seven_actors(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  move_to(13);
  layer_on(3, true);
  Ps1Address last = 0;
  for (u32 i = 0; i < 7; ++i) last = Scene_spawn_record(0x8012F808 + 20 * i);
  if (last != 0) ps1_w8(last + kRecState, 3);
  return 0;
}
PC_R4_OVL(st1a, MainGate_arena_cue_0C_spawn_seven_actors, 0x801030EC)

i32 MainGate_arena_cue_0D_release_actor_and_fade(Ps1Address w) {
  const u32 f = cue_frame(w);
  if (f == 0) free_slot(w, 7, Pool_defer_classE0_free);
  if (f == 120) Fade_start_task(8);
  return 0;
}
PC_R4_OVL(st1a, MainGate_arena_cue_0D_release_actor_and_fade, 0x8010317C)

i32 MainGate_arena_cue_0E_release_actors_and_reset_view(Ps1Address w) {
  const u32 f = cue_frame(w);
  if (f == 0) {
    layer_on(3, false);
    for (u32 n = 1; n <= 6; ++n) free_slot(w, n, func_80031824);
    move_to(15);
    show(w, 0, 0);
    lead_state(w, 0);
    if (const Ps1Address a = cue_slot(w, 0)) ps1_store<i16>(a + 0x16, -21);
    Fade_start_task(2);
  } else if (f == 1) {
    pose_at(-1, 48);
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_arena_cue_0E_release_actors_and_reset_view, 0x801031C8)

i32 MainGate_arena_cue_0F_select_player_tracks(Ps1Address w) {
  switch (cue_frame(w)) {
    case 0:
      player_shown(true);
      pair(2, 2);
      lead_state(w, 0);
      break;
    case 120: Stg_sequence_pair_select_first_9700(5); break;
    case 240: Stg_sequence_pair_select_second_9700(3); break;
    case 295: pair(5, 2); break;
    default: break;
  }
  Stg_sequence_pair_step_player();
  return 0;
}
PC_R4_OVL(st1a, MainGate_arena_cue_0F_select_player_tracks, 0x80103330)

i32 MainGate_arena_cue_10_advance_linked_actor(Ps1Address w) {
  const u32 f = cue_frame(w);
  if (f == 0) lead_state(w, 0);
  if (f == 30) lead_next(w);
  return 0;
}
PC_R4_OVL(st1a, MainGate_arena_cue_10_advance_linked_actor, 0x801033FC)

}  // namespace st1a
