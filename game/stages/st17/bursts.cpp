// Stage overlay 0x17: the air battle's short-lived effects: joint flashes
// with their white screen flash and the actor that places them, sphere
// bursts, spark emitters, the rising puff, sprites interpolated along fixed
// lines, props that follow a key row, and the particle and homing-orb
// dispatchers over the shared routines.
#include <algorithm>

#include "game/stage/objects/small_spawners.h"
#include "game/stages/st17/scenes.h"

namespace st17 {
namespace {

// Effect slot fields of these effects.
inline constexpr u32 kFxOwner = 0x0C, kFxVariant = 0x0D, kFxCounter = 0x0E, kFxCount2 = 0x0F;
inline constexpr u32 kFxTexture = 0x14, kFxColour = 0x18, kFxPos = 0x1C, kFxCell = 0x22, kFxSize = 0x24;
inline constexpr u32 kFxDelay = 0x28, kFxPairs = 0x28, kFxPoint = 0x44;
// The sphere burst's own bytes.
inline constexpr u32 kBurstRadius = 0x0A, kBurstVariant = 0x0B, kBurstDelay = 0x0D, kBurstFade = 0x0F;

inline constexpr Ps1Address kFlashModes = 0x8011C290, kFlashCells = 0x8011C270, kFlashJointRows = 0x8011C2A0;
inline constexpr Ps1Address kBurstModes = 0x8011C2B0;
inline constexpr Ps1Address kPuffCells = 0x8011C264;
inline constexpr Ps1Address kLineRows = 0x8011B0B8, kLineRowsEnd = 0x8011B3B8;
inline constexpr Ps1Address kKeyRows = 0x8011B3B8;
inline constexpr i32 kSceneFloorY = 6940;  // the lines' and keyed props' rows are above the deck

void set_sprite(Ps1Address s, u32 texture, u32 colour) {
  ps1_w32(s + kFxTexture, texture);
  ps1_w32(s + kFxColour, colour);
}
i32 pos(Ps1Address s, u32 axis) { return rh(s, kFxPos + 2 * axis); }
void add_pos(Ps1Address s, u32 axis, i32 d) { wh(s, kFxPos + 2 * axis, c_add(pos(s, axis), d)); }
void drawn(Ps1Address s, bool on) { wb(s, 0, on ? (rb(s, 0) | 2) : (rb(s, 0) & ~2)); }
u8 scene_cue() { return ps1_r8(kSceneWorkAddr + kSceneCue); }

// One effect sprite: a world point, its half size, colour and texture words.
void sprite(i32 x, i32 y, i32 z, i32 size, u32 colour, u32 uv0, u32 uv1, u32 uv2, u32 uv3) {
  const Ps1Address p = Effect_take_sprite_primitive();
  if (p == 0) return;
  ps1_w32(p + 0x04, colour);
  ps1_w32(p + 0x08, static_cast<u32>(c_u16(x)) | static_cast<u32>(c_u16(y)) << 16);
  ps1_w32(p + 0x0C, uv0);
  ps1_w32(p + 0x10, static_cast<u32>(c_s16(z)));
  ps1_w32(p + 0x14, uv1);
  ps1_w32(p + 0x18, c_u16(size));
  ps1_w32(p + 0x1C, uv2);
  ps1_w32(p + 0x20, 0);
  ps1_w32(p + 0x24, uv3);
}

// The texture cell c of the glow atlas, 32 texels wide.
void cell_sprite(i32 x, i32 y, i32 z, i32 size, u32 colour, u32 c) {
  c &= 0xFF;
  sprite(x, y, z, size, colour, 0x3D480000u | c, 0x004E0000u | ((c + 31) & 0xFF), 0x1F00u | c,
         0x1F00u | ((c + 31) & 0xFF));
}

// An explosion effect (kind 0x80, subtype 0x41) at a point.
void explosion_at(i32 x, i32 y, i32 z) {
  const Ps1Address e = func_80031618();
  if (e == 0) return;
  wb(e, 0, 5);
  wb(e, 2, 0x80);
  wb(e, 3, 0x41);
  wb(e, 0x0D, 2);
  wh(e, 0x38, x);
  wh(e, 0x3A, y);
  wh(e, 0x3C, z);
}

// A random number from `lo` to `hi`.
i32 rand_in(i32 lo, i32 hi) { return c_add(lo, c_rem(psyq_rand(), c_add(c_sub(hi, lo), 1))); }
i32 rand_sign(i32 v, i32 r, u32 bit) { return (r >> bit & 1) != 0 ? -v : v; }

enum class Spray { Below, NegX, PosX, NegZ };

// Every fifth frame an explosion around the emitter's point; the emitter
// ends after `frames`.
i32 emit_sparks(Ps1Address s, Spray how, u32 frames) {
  const u8 n = rb(s, kFxCounter);
  if (n % 5 == 0) {
    const Ps1Address p = ps1_r32(s + kFxPoint);
    i32 x = rh(p, 0), y = rh(p, 2), z = rh(p, 4);
    const i32 r = psyq_rand();
    switch (how) {
      case Spray::Below:
        x = c_add(x, rand_sign((r >> 2) & 0x1FF, r, 0));
        z = c_add(z, rand_sign((r >> 6) & 0x1FF, r, 1));
        y = c_add(y, 1024 - ((r >> 8) & 0xFF));
        break;
      case Spray::NegX:
      case Spray::PosX:
        x = c_add(x, how == Spray::NegX ? -rand_in(513, 1279) : rand_in(513, 1279));
        y = c_add(y, rand_in(-384, 384));
        z = c_add(z, rand_in(-256, 256));
        break;
      case Spray::NegZ:
        z = c_add(z, ((r >> 8) & 0xFF) - 640);
        x = c_add(x, rand_in(-511, 511));
        y = c_add(y, rand_in(-511, 511));
        break;
    }
    explosion_at(x, y, z);
  }
  wb(s, kFxCounter, n + 1);
  if (static_cast<u32>(n) + 1 >= frames) func_80031988(s);
  return 0;
}

i32 trig_scale(i32 trig, i32 mul, i32 div) { return c_div(c_mul(trig, mul), div); }

}  // namespace

// ---- joint flashes ----

i32 St17_dispatch_screen_flash(Ps1Address s) {
  return stg::call({kFlashModes, 1}, rb(s, kRecMode), s, "screen flash modes");
}

// At the owner's joint, offset along the joint's own axes by its row.
i32 St17_init_type_1A_screen_flash(Ps1Address s) {
  const u32 joint = rb(s, kFxVariant);
  wb(s, 6, rb(s, 6) | 0x20);
  wb(s, kFxCounter, 2);
  set_sprite(s, 0x3D080029, 0x2E404040);
  wb(s, kFxSize, 48);
  wh(s, kFxCell, ps1_r16(kFlashCells));
  if (const Ps1Address owner = func_80036294(rb(s, kFxOwner))) {
    // The joint's position is its joint record (+0x180); the joint matrix
    // only turns the offset, its translation is never written.
    const auto& m = ps1_rec<GteMatrix>(owner + 0x1E8 + sizeof(GteMatrix) * joint);
    const Ps1Address at = owner + 0x180 + 8 * joint;
    const i32 ox = rh(kFlashJointRows, 4 * joint), oz = rh(kFlashJointRows, 4 * joint + 2);
    for (u32 a = 0; a < 3; ++a) {
      const i32 d = c_sra(c_add(c_mul(m.m[a][0], ox), c_mul(m.m[a][2], oz)), 12);
      wh(s, kFxPos + 2 * a, c_add(ps1_load<i16>(at + 2 * a), d));
    }
  }
  ps1_w32(s + kFxDelay, 160 + 10 * joint);
  wb(s, kRecMode, 1);
  return 0;
}

i32 St17_wait_for_screen_flash(Ps1Address s) {
  const u32 d = ps1_r32(s + kFxDelay) - 1;
  ps1_w32(s + kFxDelay, d);
  if (d == 0) {
    wb(s, kRecMode, 2);
    ps1_w32(s + kFxDelay, 4);
  }
  return 0;
}

i32 St17_step_screen_flash(Ps1Address s) {
  const u32 d = ps1_r32(s + kFxDelay);
  St17_draw_screen_flash(static_cast<i32>(d));
  ps1_w32(s + kFxDelay, d - 1);
  if (d - 1 == 0) {
    drawn(s, true);
    wb(s, kRecMode, 3);
  }
  return 0;
}

// The flash's sprite burns through the cells: a step every second frame.
i32 St17_step_screen_flash_frames(Ps1Address s) {
  const u32 f = ps1_r32(s + kFxDelay) + 1;
  ps1_w32(s + kFxDelay, f);
  if ((f & 1) != 0) return 0;
  const u8 step = c_u8(rb(s, kFxCount2) + 1);
  wb(s, kFxCount2, step);
  wh(s, kFxCell, ps1_r16(kFlashCells + 2 * step));
  if (step == 2) ps1_w32(s + kFxColour, 0x2E808080);
  ps1_w32(s + kFxTexture, 0x3D480009);
  if (step >= 11) wb(s, kRecMode, 4);
  return 0;
}

i32 St17_screen_flash_countdown_free(Ps1Address s) {
  const u8 n = c_u8(rb(s, kFxCounter) - 1);
  wb(s, kFxCounter, n);
  if (n == 0) func_80031988(s);
  return 0;
}

i32 St17_draw_screen_flash(i32 level) {
  const u8 g = c_u8(32 * level);
  full_screen_rect(kTpageAdd, g, g, g);
  return 0;
}

// The actor that places the joint flashes; its clip runs once the scene has
// reached frame 15 of the row that made it.
i32 St17_step_type_1A_effect_parent(Ps1Address r) {
  St17_step_type_1A_effect_group_setup(r);
  if (rb(r, 0x0C) != 0) func_80032488(r);
  return 0;
}

i32 St17_step_type_1A_effect_group_setup(Ps1Address r) {
  if (rb(r, kRecStep) == 0) {
    wb(r, 0, rb(r, 0) | 2);
    for (u32 a = 0; a < 3; ++a) wh(r, 0x158 + 2 * a, 512);
    wh(r, 0x15E, 0x4210);
    wb(r, 0x0C, 0);
    func_8002F9C4(r, 0);
    func_800322A8(r, 0, 0);
    wb(r, kRecStep, 1);
    for (u32 j = 1; j <= 3; ++j) {
      for (u32 k = 0; k < 2; ++k) {
        const Ps1Address s = func_80031618();
        if (s == 0) continue;
        wb(s, 0, 1);
        wb(s, 2, 26);
        wb(s, kFxOwner, rb(r, 1));
        wb(s, kFxVariant, static_cast<i32>(j));
      }
    }
  }
  if (ps1_r32(kSceneWorkAddr + kSceneFrames) == 15) wb(r, 0x0C, rb(r, 0x0C) + 1);
  return 0;
}

// ---- sphere bursts ----

i32 St17_dispatch_timed_sphere_effect(Ps1Address s) {
  return stg::call({kBurstModes, 1}, rb(s, kRecMode), s, "sphere burst modes");
}

i32 St17_init_timed_sphere_effect(Ps1Address s) {
  const u8 variant = rb(s, kFxVariant);
  set_sprite(s, 0x3D08002E, 0x2EC0C0C0);
  wb(s, kRecMode, 1);
  wb(s, kBurstRadius, 0);
  wb(s, kBurstVariant, variant);
  wb(s, kFxCounter, 16);
  wh(s, kFxCell, 24800);
  wb(s, kBurstDelay, 6 * variant + 8);
  return 0;
}

// The burst opens round its owner: in scene cue 7 a larger one, tilted
// further and nearer.
i32 St17_activate_delayed_random_effect(Ps1Address s) {
  const u8 d = c_u8(rb(s, kBurstDelay) - 1);
  wb(s, kBurstDelay, d);
  if (d != 0) return 0;
  drawn(s, true);
  wb(s, kRecMode, 2);
  i32 f, e, h, heading;
  if (scene_cue() == 7) {
    h = ((psyq_rand() & 7) + 12) * 128;
    wb(s, kFxSize, 100);
    f = trig_scale(rcos(h), 25, 64);
    e = trig_scale(rsin(h), 25, 64);
    heading = (psyq_rand() * 64) & 0x7C0;
  } else {
    h = ((psyq_rand() & 7) + 13) * 128;
    wb(s, kFxSize, 50);
    f = trig_scale(rcos(h), 75, 256);
    e = trig_scale(rsin(h), 75, 256);
    heading = ((psyq_rand() & 15) | 16) * 64;
  }
  if (const Ps1Address owner = func_80036294(rb(s, kFxOwner))) {
    wh(s, kFxPos, c_add(rh(owner, 0x14), c_div(c_mul(f, rcos(heading)), 4096)));
    wh(s, kFxPos + 2, c_add(rh(owner, 0x16), e));
    wh(s, kFxPos + 4, c_add(rh(owner, 0x18), c_div(c_mul(f, rsin(heading)), 4096)));
  }
  for (u32 i = 0; i < 12; ++i) {
    const i32 r = psyq_rand();
    wb(s, kFxPairs + 2 * i, r & 31);
    wb(s, kFxPairs + 2 * i + 1, (r & 7) + 12);
  }
  if ((rb(s, kBurstVariant) & 1) != 0)
    sound((psyq_rand() & 1) != 0 ? 165 : 164);
  else if ((psyq_rand() & 15) == 0)
    sound(164);
  return 0;
}

i32 St17_step_sphere_effect_expansion(Ps1Address s) {
  add_pos(s, 0, 10);
  wb(s, kBurstRadius, rb(s, kBurstRadius) + 1);
  wb(s, kBurstFade, rb(s, kBurstFade) + 1);
  wb(s, kFxSize, rb(s, kFxSize) + 8);
  const u8 n = c_u8(rb(s, kFxCounter) - 1);
  wb(s, kFxCounter, n);
  ps1_w32(s + kFxColour, 0x2E000000u + n * 0xC0C0Cu);
  St17_draw_sphere_quads(s);
  if (n == 0) {
    drawn(s, false);
    wb(s, kRecMode, 3);
  }
  return 0;
}

i32 St17_step_sphere_effect_release(Ps1Address s) {
  add_pos(s, 0, 10);
  wb(s, kBurstRadius, rb(s, kBurstRadius) + 1);
  const u8 fade = c_u8(rb(s, kBurstFade) - 1);
  wb(s, kBurstFade, fade);
  St17_draw_sphere_quads(s);
  if (fade == 0) func_80031988(s);
  return 0;
}

i32 St17_draw_sphere_quads(Ps1Address s) {
  const i32 r = 2 * rb(s, kBurstRadius) + 100;
  const u32 colour = 0x2E000000u + static_cast<u32>(rb(s, kBurstFade) * 6) * 0x10101u;
  const i32 size = rb(s, kBurstRadius) + (scene_cue() == 7 ? 130 : 80);
  for (u32 i = 0; i < 12; ++i) {
    const i32 a = rb(s, kFxPairs + 2 * i) * 128, b = rb(s, kFxPairs + 2 * i + 1) * 128;
    const i32 across = c_div(c_mul(r, rcos(b)), 4096);
    const i32 x = c_add(pos(s, 0), c_div(c_mul(across, rcos(a)), 4096));
    const i32 y = c_add(pos(s, 1), c_div(c_mul(r, rsin(b)), 4096));
    const i32 z = c_add(pos(s, 2), c_div(c_mul(across, rsin(a)), 4096));
    sprite(x, y, z, size, colour, 0x3D480040, 0x004E005F, 0x1F40, 0x1F5F);
  }
  return 0;
}

// ---- spark emitters, the rising puff, the interpolated lines ----

i32 St17_emit_sparks_below(Ps1Address s) { return emit_sparks(s, Spray::Below, 40); }
i32 St17_emit_sparks_negative_x(Ps1Address s) { return emit_sparks(s, Spray::NegX, 40); }
i32 St17_emit_sparks_positive_x(Ps1Address s) { return emit_sparks(s, Spray::PosX, 40); }
i32 St17_emit_sparks_negative_z(Ps1Address s) { return emit_sparks(s, Spray::NegZ, 50); }

i32 St17_step_twelve_frame_fade(Ps1Address s) {
  if (rb(s, kRecMode) == 0) {
    drawn(s, true);
    set_sprite(s, 0x3D48000E, 0x2E808080);
    wb(s, kFxSize, 96);
    wh(s, kFxCell, ps1_r16(kPuffCells));
    wb(s, kRecMode, 1);
  }
  const u8 f = rb(s, kFxCounter);
  wh(s, kFxCell, ps1_r16(kPuffCells + 2 * ((f / 2) % 6)));
  add_pos(s, 1, -(6 + (psyq_rand() & 7)));
  add_pos(s, 2, 12 + (psyq_rand() & 7));
  wb(s, kFxSize, rb(s, kFxSize) + 2);
  ps1_w32(s + kFxColour, ps1_r32(s + kFxColour) - 0x80808u);
  wb(s, kFxCounter, f + 1);
  if (f + 1 >= 12) func_80031988(s);
  return 0;
}

// Each line row: a start point and size, their steps a frame (sixteenths),
// a timer start and step and a texture cell; a row shows until its timer
// reaches 2048, dimming as it goes.
i32 St17_draw_interpolated_sparks(Ps1Address s) {
  const i32 t = c_u16(ps1_r16(s + kFxCounter) + 1);
  wh(s, kFxCounter, t);
  for (Ps1Address row = kLineRows; row < kLineRowsEnd; row += 24) {
    const i32 v = c_add(c_mul(t, ps1_r16(row + 18)), ps1_r16(row + 16));
    if (v >= 2048) continue;
    auto at = [&](u32 i) { return c_div(c_add(rh(row, 2 * i), c_mul(t, rh(row, 8 + 2 * i))), 16); };
    const u32 colour = 0x2E808080u - static_cast<u32>(v / 16) * 0x10101u;
    cell_sprite(at(0), c_sub(at(1), kSceneFloorY), at(2), at(3), colour, 32u * rb(row, 20) + 32);
  }
  return 0;
}

// ---- keyed props ----

// Row k of the key rows: i16 start x, y, z, scale and their steps a frame
// (sixteenths), start angles (+16) and angle steps (+24, in 128ths), subtype
// byte +32.
i32 St17_step_keyed_transform(Ps1Address r) {
  const Ps1Address row = kKeyRows + 36u * rb(r, 0x0C);
  u32 t = ps1_r16(r + 0x0E);
  if (rb(r, kRecMode) == 0) {
    wb(r, 0, rb(r, 0) | 6);
    wb(r, kRecSubtype, rb(row, 32));
    func_8002F9C4(r, r + kRecSubtype);
    ps1_w32(r + 0x40, 0x808080);
    t = 1;
    wb(r, kRecMode, 1);
  } else {
    t = c_u16(t + 1);
  }
  wh(r, 0x0E, static_cast<i32>(t));
  const i32 n = static_cast<i32>(t);
  auto key = [&](u32 i) { return c_div(c_add(rh(row, 2 * i), c_mul(n, rh(row, 8 + 2 * i))), 16); };
  wh(r, 0x38, key(0));
  wh(r, 0x3A, c_sub(key(1), kSceneFloorY));
  wh(r, 0x3C, key(2));
  GteVectorShort angles{};
  i16* a[3] = {&angles.vx, &angles.vy, &angles.vz};
  for (u32 i = 0; i < 3; ++i) *a[i] = c_s16(c_add(rh(row, 16 + 2 * i), c_mul(c_mul(n, rh(row, 24 + 2 * i)), 128)));
  const i32 scale = std::max(0, key(3));
  GteMatrix m{};
  RotMatrixYXZ(&angles, &m);
  const GteVectorLong by{scale, scale, scale, 0};
  ScaleMatrix(&m, &by);
  for (u32 i = 0; i < 3; ++i)
    for (u32 j = 0; j < 3; ++j) wh(r, 0x18 + 6 * i + 2 * j, m.m[i][j]);
  return 0;
}

// ---- the particle and homing-orb dispatchers ----

i32 St17_defer_record_48_free_532C(Ps1Address s) {
  func_80031988(s);
  return 0;
}

inline constexpr stg::Pick kParticleModes{kRecMode, {0x8011B0AC, 1}};
inline constexpr stg::Pick kHomingOrbModes{kRecMode, {0x8011C110 + 4 * 6, 1}};

}  // namespace st17

PC_R4_OVL(st17, St17_dispatch_screen_flash, 0x80113858)
PC_R4_OVL(st17, St17_init_type_1A_screen_flash, 0x80113894)
PC_R4_OVL(st17, St17_wait_for_screen_flash, 0x80113A70)
PC_R4_OVL(st17, St17_step_screen_flash, 0x80113A9C)
PC_R4_OVL(st17, St17_step_screen_flash_frames, 0x80113AF4)
PC_R4_OVL(st17, St17_screen_flash_countdown_free, 0x80113BA4)
PC_R4_OVL(st17, St17_draw_screen_flash, 0x80114250)
PC_R4_OVL(st17, St17_step_type_1A_effect_parent, 0x80104F38)
PC_R4_OVL(st17, St17_step_type_1A_effect_group_setup, 0x80104F98)
PC_R4_OVL(st17, St17_dispatch_timed_sphere_effect, 0x80113BE0)
PC_R4_OVL(st17, St17_init_timed_sphere_effect, 0x80113C1C)
PC_R4_OVL(st17, St17_activate_delayed_random_effect, 0x80113C84)
PC_R4_OVL(st17, St17_step_sphere_effect_expansion, 0x80113EC8)
PC_R4_OVL(st17, St17_step_sphere_effect_release, 0x80113FBC)
PC_R4_OVL(st17, St17_draw_sphere_quads, 0x80114060)
PC_R4_OVL(st17, St17_emit_sparks_below, 0x80113234)
PC_R4_OVL(st17, St17_emit_sparks_negative_x, 0x8011338C)
PC_R4_OVL(st17, St17_emit_sparks_positive_x, 0x80113528)
PC_R4_OVL(st17, St17_emit_sparks_negative_z, 0x801136C4)
PC_R4_OVL(st17, St17_step_twelve_frame_fade, 0x801130C4)
PC_R4_OVL(st17, St17_draw_interpolated_sparks, 0x80105638)
PC_R4_OVL(st17, St17_step_keyed_transform, 0x80105830)
PC_R4_OVL(st17, St17_defer_record_48_free_532C, 0x8010532C)
PC_R4_OVL_REC(st17, St17_dispatch_particle, 0x8010534C, stg::Stg_dispatch_state, st17::kParticleModes)
PC_R4_OVL_REC(st17, St17_dispatch_homing_orb, 0x80110C7C, stg::Stg_dispatch_state, st17::kHomingOrbModes)
PC_R4_OVL_REC(st17, St17_spawn_kind5_effect_at_pos_03F4, 0x801103F4, stg::Stg_fx_spawn_kind5_at_pos)
PC_R4_OVL_REC(st17, St17_spawn_kind5_effect_at_pos_0414, 0x80110414, stg::Stg_fx_spawn_kind5_at_pos)
