// Stage overlay 0x1A: the class-0xE0 props that move on cue. Panels that
// turn, fold and flash red at given frames of the running scene, blocks that
// lift and lower, the main gate with its mirrored half and the turning piece
// with its partner, blocks that sink and brake, and a plain posed prop. Each
// kind routine runs its mode routine from this overlay's tables and then
// rebuilds the prop's rotation and scale matrix.
#include "console/gte/geom.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/objects/tile_props.h"
#include "game/stages/st1a/st1a.h"

namespace st1a {
namespace {

// The kinds' routine tables (entries by mode, or by state for the sinking block).
inline constexpr stg::Table kPanelModes{0x801331A8 + 4 * 35, 1};
inline constexpr stg::Table kLiftModes{0x801335A8 + 4 * 6, 1};
inline constexpr stg::Table kSinkModes{0x801336B0 + 4 * 2, 1};
inline constexpr stg::Table kSinkStates{0x801336B0 + 4 * 4, 1};
inline constexpr Ps1Address kPanelAngleZ = 0x80133264;  // i16 by subtype
inline constexpr Ps1Address kSinkScale = 0x8010069C;    // GteVectorLong

// PropRecord fields these props use.
inline constexpr u32 kByteC = 0x0C, kByteD = 0x0D, kByteE = 0x0E, kByteF = 0x0F;
inline constexpr u32 kX = 0x38, kY = 0x3A, kZ = 0x3C, kColour = 0x40, kLink = 0x44;
inline constexpr u32 kScaleY = 0x4A, kAngleY = 0x4C, kAngleZ = 0x4E, kTurn = 0x48;
inline constexpr u32 kPlain = 0x808080;
inline constexpr u32 kRecKind = 0x02;
inline constexpr u8 kBraking = 0xFF;
inline constexpr u8 kMarkEffect = 0x1C, kSparkEffect = 0x18;
inline constexpr u32 kFlagArenaIntro = 0x57, kFlagFoeBeaten = 0x58, kFlagBossBeaten = 0x6C;

u8 rb(Ps1Address r, u32 o) { return ps1_r8(r + o); }
void wb(Ps1Address r, u32 o, i32 v) { ps1_w8(r + o, c_u8(v)); }
i16 rh(Ps1Address r, u32 o) { return ps1_load<i16>(r + o); }
void wh(Ps1Address r, u32 o, i32 v) { ps1_store<i16>(r + o, c_s16(v)); }
u8 state(Ps1Address r) { return rb(r, kRecState); }
void set_state(Ps1Address r, u8 s) { wb(r, kRecState, s); }
void shown_flags(Ps1Address r) { wb(r, 0, rb(r, 0) | 0x06); }

// s/f: sub-cue s of the running scene at frame f of its row.
bool at_cue(u8 sub_cue, u32 frame) {
  const auto& w = ps1_rec<SceneWork>(kSceneWorkAddr);
  return w.sub_cue == sub_cue && w.frames_in_record == frame;
}

// A prop of this kind, bound as kind `as` with the variant byte `variant`
// (0: the kind's first row), then made kind `kind` again.
void bind_as(Ps1Address r, u8 as, Ps1Address variant) {
  const u8 kind = rb(r, kRecKind);
  wb(r, kRecKind, as);
  func_8002F9C4(r, variant);
  wb(r, kRecKind, kind);
}

Ps1Address mark_effect(Ps1Address r) {
  const Ps1Address e = func_80031618();
  if (e == 0) return 0;
  wb(e, 0, 1);
  wb(e, kRecKind, kMarkEffect);
  wb(e, kByteC, rb(r, 1));
  wb(e, kByteD, rb(r, kRecSubtype));
  return e;
}

// ---- Panels ----

// Subtypes 0 and 1: turn to `sign` x 1,280 at 6/60, back to 0 at 13/20.
void turn_panel(Ps1Address r, i32 sign) {
  const i32 a = rh(r, kAngleY);
  switch (state(r)) {
    case 0:
      if (at_cue(6, 60)) set_state(r, 1);
      break;
    case 1:
      wh(r, kAngleY, c_add(a, 10 * sign));
      if (c_mul(rh(r, kAngleY), sign) >= 1280) set_state(r, 2);
      break;
    case 2:
      if (at_cue(13, 20)) set_state(r, 3);
      break;
    case 3:
      wh(r, kAngleY, c_sub(a, 10 * sign));
      if (c_mul(rh(r, kAngleY), sign) <= 0) set_state(r, 4);
      break;
    default: break;
  }
}

// Subtypes 3-8: at the first trigger a mark and a fold to half height in two
// frames; at 6/30 the fold to nothing, 128 a frame.
void fold_panel(Ps1Address r, u8 sub_cue, u32 frame) {
  const i32 s = rh(r, kScaleY);
  switch (state(r)) {
    case 0:
      if (!at_cue(sub_cue, frame)) break;
      mark_effect(r);
      set_state(r, 1);
      break;
    case 1:
      wh(r, kScaleY, c_sub(s, 1024));
      if (rh(r, kScaleY) <= 2048) set_state(r, 2);
      break;
    case 2:
      if (at_cue(6, 30)) set_state(r, 3);
      break;
    case 3:
      wh(r, kScaleY, c_sub(s, 128));
      if (rh(r, kScaleY) <= 0) set_state(r, 4);
      break;
    default: break;
  }
}

// ---- The gate and its pieces ----

void drawn(Ps1Address r, bool on) { wb(r, 0, on ? rb(r, 0) | 2u : rb(r, 0) & ~2u); }
void link_both(Ps1Address a, Ps1Address b) {
  ps1_w32(a + kLink, b);
  ps1_w32(b + kLink, a);
}
// A prop of kind 0x37 and `subtype` at the prop's place moved `dx` in x, linked both ways.
void spawn_partner(Ps1Address r, u8 subtype, i32 dx) {
  const Ps1Address p = Pool_take_classE0_object();
  if (p == 0) return;
  wb(p, 0, 1);
  wb(p, kRecKind, 0x37);
  wb(p, kRecSubtype, subtype);
  wh(p, kX, c_add(rh(r, kX), dx));
  wh(p, kY, rh(r, kY));
  wh(p, kZ, rh(r, kZ));
  link_both(r, p);
}

// ---- The sinking block ----

void start_brake(Ps1Address r) {
  wb(r, kByteE, 0);
  wb(r, kByteC, kBraking);
}

}  // namespace

// ---- Kind 0x26: panels ----

i32 MainGate_step_kind_26_quad_actor(Ps1Address r) {
  stg::call(kPanelModes, rb(r, kRecMode), r, "panel mode table");
  MainGate_apply_actor_scale_and_rotation(r);
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_kind_26_quad_actor, 0x80124AB4)

i32 MainGate_init_quad_actor_transform(Ps1Address r) {
  shown_flags(r);
  func_8002F9C4(r, r + kRecSubtype);
  ps1_w32(r + kColour, kPlain);
  ps1_w32(r + kTurn, 0x10000000);
  wh(r, kAngleY, 0);
  wh(r, kAngleZ, ps1_load<i16>(c_add(kPanelAngleZ, 2 * rb(r, kRecSubtype))));
  ps1_w16(r + kRecMode, 1);
  return 0;
}
PC_R4_OVL(st1a, MainGate_init_quad_actor_transform, 0x80124B18)

i32 MainGate_step_quad_actor_angle_y_cues(Ps1Address r) {
  turn_panel(r, 1);
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_quad_actor_angle_y_cues, 0x80124BE4)

i32 MainGate_turn_quad_angle_y_on_cues_06_0D(Ps1Address r) {
  turn_panel(r, -1);
  return 0;
}
PC_R4_OVL(st1a, MainGate_turn_quad_angle_y_on_cues_06_0D, 0x80124CBC)

i32 MainGate_step_timed_red_quad_and_ramp(Ps1Address r) {
  const auto& w = ps1_rec<SceneWork>(kSceneWorkAddr);
  switch (state(r)) {
    case 0:
      if (w.sub_cue == 3 && w.frames_in_record >= 5 && w.frames_in_record <= 53) MainGate_draw_timed_red_quad(r);
      if (at_cue(3, 63)) set_state(r, 1);
      break;
    case 1:
      wh(r, kAngleZ, c_add(rh(r, kAngleZ), 16));
      if (rh(r, kAngleZ) >= 1024) set_state(r, 2);
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_timed_red_quad_and_ramp, 0x80124D94)

i32 MainGate_shrink_quad_scale_y_on_cue_06_0E(Ps1Address r) {
  fold_panel(r, 6, 14);
  return 0;
}
PC_R4_OVL(st1a, MainGate_shrink_quad_scale_y_on_cue_06_0E, 0x80124E50)

i32 MainGate_shrink_quad_scale_y_on_cue_06_0A(Ps1Address r) {
  fold_panel(r, 6, 10);
  return 0;
}
PC_R4_OVL(st1a, MainGate_shrink_quad_scale_y_on_cue_06_0A, 0x80124F4C)

i32 MainGate_shrink_quad_scale_y_on_cue_05_08(Ps1Address r) {
  fold_panel(r, 5, 8);
  return 0;
}
PC_R4_OVL(st1a, MainGate_shrink_quad_scale_y_on_cue_05_08, 0x80125048)

i32 MainGate_step_quad_actor_6_scale_y_cues(Ps1Address r) {
  fold_panel(r, 6, 12);
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_quad_actor_6_scale_y_cues, 0x80125144)

i32 MainGate_step_quad_actor_7_scale_y_cues(Ps1Address r) {
  fold_panel(r, 6, 8);
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_quad_actor_7_scale_y_cues, 0x80125240)

i32 MainGate_step_quad_actor_8_scale_y_cues(Ps1Address r) {
  fold_panel(r, 4, 8);
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_quad_actor_8_scale_y_cues, 0x8012533C)

i32 MainGate_apply_actor_scale_and_rotation(Ps1Address r) {
  const bool big = rb(r, kRecSubtype) == 2;
  const GteVectorLong by{big ? 4512 : 4096, big ? 4512 : rh(r, kScaleY), big ? 4512 : 4096, 0};
  GteMatrix m{{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, 0, {0, 0, 0}};
  ScaleMatrix(&m, &by);
  RotMatrixY(rh(r, kAngleY), &m);
  RotMatrixZ(rh(r, kAngleZ), &m);
  for (u32 i = 0; i < 3; ++i)
    for (u32 j = 0; j < 3; ++j) ps1_store<i16>(r + 0x18 + 6 * i + 2 * j, m.m[i][j]);
  return 0;
}
PC_R4_OVL(st1a, MainGate_apply_actor_scale_and_rotation, 0x80125438)

// The red flash: level 8b rising over 16 frames, 128 for 17, then falling
// over 16, for b = frame - 5. With the frame's sprites all taken there is no
// flash that frame.
i32 MainGate_draw_timed_red_quad(Ps1Address r) {
  const Ps1Address s = Effect_take_sprite_primitive();
  if (s == 0) return 0;
  const i32 b = c_sub(static_cast<i32>(ps1_rec<SceneWork>(kSceneWorkAddr).frames_in_record), 5);
  const i32 level = b < 16 ? 8 * b : b <= 32 ? 128 : 8 * (48 - b);
  ps1_w32(s + 0x04, 0x2E000000u | c_u8(level));
  wh(s, 0x08, c_sub(rh(r, kX), 24));
  wh(s, 0x0A, c_add(rh(r, kY), 36));
  ps1_w32(s + 0x0C, 0x3D4860A0);
  wh(s, 0x10, c_sub(rh(r, kZ), 16));
  ps1_w32(s + 0x14, 0x002E60BF);
  ps1_w32(s + 0x18, 8);
  ps1_w32(s + 0x1C, 0x00007FA0);
  ps1_w32(s + 0x20, 8);
  ps1_w32(s + 0x24, 0x7FBF);
  return 0;
}
PC_R4_OVL(st1a, MainGate_draw_timed_red_quad, 0x801254E8)

i32 MainGate_spawn_kind_1C_effect(Ps1Address r) { return static_cast<i32>(mark_effect(r)); }
PC_R4_OVL(st1a, MainGate_spawn_kind_1C_effect, 0x801255CC)

// ---- Kind 0x31: lifting blocks ----

i32 MainGate_step_kind_31_vertical_effect(Ps1Address r) {
  stg::call(kLiftModes, rb(r, kRecMode), r, "lifting block mode table");
  MainGate_apply_effect_yaw(r);
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_kind_31_vertical_effect, 0x80126224)

i32 MainGate_init_kind_31_vertical_effect(Ps1Address r) {
  shown_flags(r);
  func_8002F9C4(r, 0);
  ps1_w32(r + kColour, kPlain);
  if (rb(r, kRecSubtype) == 0) wh(r, kY, 256);
  ps1_w16(r + kRecMode, 1);
  return 0;
}
PC_R4_OVL(st1a, MainGate_init_kind_31_vertical_effect, 0x80126288)

i32 MainGate_lower_kind_31_effect_on_cue_19(Ps1Address r) {
  switch (state(r)) {
    case 0:
      if (at_cue(25, 5)) set_state(r, 1);
      break;
    case 1:
      wh(r, kY, c_sub(rh(r, kY), 32));
      if (rh(r, kY) <= 0) set_state(r, 2);
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_lower_kind_31_effect_on_cue_19, 0x80126328)

i32 MainGate_raise_kind_31_effect_on_cue_04(Ps1Address r) {
  switch (state(r)) {
    case 0:
      if (at_cue(4, 85)) set_state(r, 1);
      break;
    case 1:
      wh(r, kY, c_add(rh(r, kY), 8));
      if (rh(r, kY) >= 256) set_state(r, 2);
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_raise_kind_31_effect_on_cue_04, 0x801263A8)

i32 MainGate_apply_effect_yaw(Ps1Address r) {
  tile_prop_matrix(r, 4096, 4096, 4096, c_mul(rb(r, kByteC), 64));
  return 0;
}
PC_R4_OVL(st1a, MainGate_apply_effect_yaw, 0x8012642C)

// ---- Kind 0x37: the main gate, its other half and the turning piece ----

i32 MainGate_init_kind_37_common(Ps1Address r) {
  shown_flags(r);
  func_8002F9C4(r, 0);
  ps1_w32(r + kColour, kPlain);
  wb(r, kByteE, 32);
  wb(r, kRecMode, 1);
  return 0;
}
PC_R4_OVL(st1a, MainGate_init_kind_37_common, 0x8012800C)

i32 MainGate_spawn_kind_37_variant_1_partner(Ps1Address r) {
  spawn_partner(r, 1, 1024);
  return 0;
}
PC_R4_OVL(st1a, MainGate_spawn_kind_37_variant_1_partner, 0x8012806C)

i32 MainGate_spawn_kind_37_variant_3_partner(Ps1Address r) {
  spawn_partner(r, 3, 0);
  return 0;
}
PC_R4_OVL(st1a, MainGate_spawn_kind_37_variant_3_partner, 0x801280DC)

i32 MainGate_init_kind_37_variant_0(Ps1Address r) {
  ps1_w32(r + kLink, 0);
  MainGate_init_kind_37_common(r);
  wb(r, kByteC, 0);
  wb(r, kByteD, 0);
  MainGate_spawn_kind_37_variant_1_partner(r);
  return 0;
}
PC_R4_OVL(st1a, MainGate_init_kind_37_variant_0, 0x80127850)

i32 MainGate_init_kind_37_variant_1(Ps1Address r) {
  MainGate_init_kind_37_common(r);
  wb(r, kByteC, 1);
  wb(r, kByteD, 1);
  return 0;
}
PC_R4_OVL(st1a, MainGate_init_kind_37_variant_1, 0x8012788C)

// The turning piece is not made again once the arena intro has started.
i32 MainGate_init_kind_37_particle_source(Ps1Address r) {
  if (Sce_flag_test(kFlagArenaIntro) || Sce_flag_test(kFlagFoeBeaten) || Sce_flag_test(kFlagBossBeaten)) {
    wb(r, kRecMode, 2);
    return 0;
  }
  shown_flags(r);
  bind_as(r, 0x16, r + kRecSubtype);
  ps1_w32(r + kColour, 0x02808080);
  wb(r, kRecKind, 0x37);
  wb(r, kRecSubtype, 2);
  MainGate_spawn_kind_37_variant_3_partner(r);
  for (u32 i = 0; i < 12; ++i) {
    const Ps1Address e = func_80031618();
    if (e == 0) continue;
    wb(e, 0, 1);
    wb(e, kRecKind, kSparkEffect);
    wb(e, kRecSubtype, 1);
    wb(e, kByteC, rb(r, 1));
  }
  ps1_w32(r + kTurn, 0);
  wb(r, kRecMode, 1);
  return 0;
}
PC_R4_OVL(st1a, MainGate_init_kind_37_particle_source, 0x801278C0)

i32 MainGate_init_kind_37_variant_3(Ps1Address r) {
  shown_flags(r);
  wb(r, kRecSubtype, 1);
  bind_as(r, 0x16, r + kRecSubtype);
  ps1_w32(r + kColour, 0x2C808080);
  wb(r, kRecKind, 0x37);
  wb(r, kRecSubtype, 3);
  ps1_w32(r + kTurn, 0);
  wb(r, kRecMode, 1);
  return 0;
}
PC_R4_OVL(st1a, MainGate_init_kind_37_variant_3, 0x801279E8)

i32 MainGate_init_kind_37_variants_4_5(Ps1Address r) {
  MainGate_init_kind_37_common(r);
  wb(r, kByteC, 2);
  wb(r, kByteD, rb(r, kRecSubtype) == 5 ? 1 : 0);
  return 0;
}
PC_R4_OVL(st1a, MainGate_init_kind_37_variants_4_5, 0x80127A68)

// The other half follows the gate's mode and width; a half with no width is not drawn.
i32 MainGate_step_kind_37_variant_1_follow_link(Ps1Address r) {
  const Ps1Address gate = ps1_r32(r + kLink);
  if (gate == 0) return 0;
  wb(r, kRecMode, rb(gate, kRecMode));
  wb(r, kByteE, rb(gate, kByteE));
  drawn(r, rb(r, kByteE) != 0);
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_kind_37_variant_1_follow_link, 0x80127EA4)

i32 MainGate_step_kind_37_variant_2_advance_angle(Ps1Address r) {
  ps1_store<i32>(r + kTurn, c_angle(c_add(ps1_load<i32>(r + kTurn), 8)));
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_kind_37_variant_2_advance_angle, 0x80127EE8)

i32 MainGate_step_kind_37_variant_3_copy_link_angle(Ps1Address r) {
  const Ps1Address piece = ps1_r32(r + kLink);
  if (piece != 0) ps1_store<i32>(r + kTurn, ps1_load<i32>(piece + kTurn));
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_kind_37_variant_3_copy_link_angle, 0x80127F00)

i32 MainGate_step_kind_37_variant_4_5_idle(Ps1Address) { return 0; }
PC_R4_OVL(st1a, MainGate_step_kind_37_variant_4_5_idle, 0x80127F14)

void MainGate_set_effect_variant_matrix(Ps1Address r) {
  const u8 sub = rb(r, kRecSubtype);
  if (sub == 2 || sub == 3) {
    tile_prop_matrix(r, 1536, 1536, 1536, ps1_load<i32>(r + kTurn));
    return;
  }
  tile_prop_matrix(r, c_mul(rb(r, kByteE), 128), 4096, 4096, rb(r, kByteD) != 0 ? 2048 : 0);
}
PC_R4_OVL(st1a, MainGate_set_effect_variant_matrix, 0x80127F3C)

// ---- Kind 0x3B: sinking blocks ----

i32 MainGate_step_kind_3B_vertical_actor(Ps1Address r) {
  stg::call(kSinkModes, rb(r, kRecMode), r, "sinking block mode table");
  if (rb(r, kByteC) == kBraking) {
    if ((rb(r, kByteE) & 3) == 0) wb(r, kByteD, c_s8(rb(r, kByteD)) - 1);
    wb(r, kByteE, rb(r, kByteE) + 1);
  }
  wh(r, kY, c_add(rh(r, kY), c_s8(rb(r, kByteD))));
  const auto by = ps1_load<GteVectorLong>(kSinkScale);
  tile_prop_matrix(r, by.vx, by.vy, by.vz, 2048);
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_kind_3B_vertical_actor, 0x801281F8)

i32 MainGate_init_kind_3B_vertical_actor(Ps1Address r) {
  shown_flags(r);
  bind_as(r, 0x29, r + kRecSubtype);
  wb(r, kRecMode, 1);
  ps1_w32(r + kColour, kPlain);
  ps1_w32(r + kByteC, 0x00000400);  // not braking, speed 4, both counts 0
  ps1_w16(r + kRecState, 0);
  return 0;
}
PC_R4_OVL(st1a, MainGate_init_kind_3B_vertical_actor, 0x80128310)

i32 MainGate_run_kind_3B_vertical_phase(Ps1Address r) {
  return stg::call(kSinkStates, state(r), r, "sinking block state table");
}
PC_R4_OVL(st1a, MainGate_run_kind_3B_vertical_phase, 0x8012838C)

// The count is read before it rises: 103 frames at 4 units counting the
// set-up's, then three braking steps of four frames each.
i32 MainGate_step_kind_3B_initial_vertical_motion(Ps1Address r) {
  const u8 n = rb(r, kByteF);
  wb(r, kByteF, n + 1);
  if (n == 102) {
    start_brake(r);
  } else if (n == 118) {
    wb(r, kByteC, 0);
    wb(r, kByteD, 0);
    ps1_w16(r + kRecState, 1);
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_kind_3B_initial_vertical_motion, 0x801283CC)

i32 MainGate_step_cue_0F_vertical_motion(Ps1Address r) {
  switch (rb(r, kRecStep)) {
    case 0:
      if (!at_cue(15, 600)) break;
      start_brake(r);
      wb(r, kRecStep, 1);
      break;
    case 1:
      if (!at_cue(15, 616)) break;
      wb(r, kByteC, 0);
      wb(r, kRecStep, 2);
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_cue_0F_vertical_motion, 0x80128420)

// ---- A plain posed prop ----

i32 MainGate_init_effect_matrix(Ps1Address r) {
  if (rb(r, kRecMode) == 0) {
    shown_flags(r);
    func_8002F9C4(r, r + kRecSubtype);
    ps1_w32(r + kColour, kPlain);
    wb(r, kRecMode, 1);
  }
  tile_prop_matrix(r, 4096, 4096, 4096, 0);
  return 0;
}
PC_R4_OVL(st1a, MainGate_init_effect_matrix, 0x8012814C)

}  // namespace st1a
