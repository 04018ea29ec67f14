// Stage overlay 0x0B: the lake's own effect kinds. The homing missile with
// its five-point trail (class 0x60), the model effects shaped by a
// rotation-and-scale matrix, the sprite that steps through six texture
// phases, the kind routines that only pick a mode routine of the shared
// effect code, two effect spawners and the effect kinds' release routines.
#include <algorithm>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/conventions.h"
#include "game/stage/objects/pickups.h"
#include "game/stage/objects/small_spawners.h"
#include "game/stage/objects/vram_scrolls.h"
#include "game/stages/st0b/st0b.h"

namespace st0b {

// Mode tables of the thin kind routines.
inline constexpr stg::Pick kHomingOrbModes{kRecMode, {0x8011B658, 1}};
inline constexpr stg::Pick kSlot0FollowerModes{kRecMode, {0x8011B76C, 1}};
inline constexpr stg::Pick kSpriteFxModes{kRecMode, {0x8011BCBC, 1}};
inline constexpr stg::Pick kMatrixEffectModes{kRecMode, {0x8011BD50, 1}};
inline constexpr stg::Pick kSpiralEmitterModes{kRecMode, {0x8011BE54, 1}};
inline constexpr stg::Pick kSpreadEmitterModes{kRecMode, {0x8011BE60, 1}};
inline constexpr stg::Pick kSingleEmitterModes{kRecMode, {0x8011BE6C, 1}};
inline constexpr stg::Pick kPhasedSpriteModes{kRecMode, {0x8011BE94, 1}};
inline constexpr stg::Pick kVramStripModes{kRecMode, {0x8011C404, 1}};

namespace {

// ---- The homing missile (class 0x60) ----
inline constexpr stg::Table kMissileModes{0x8011BC58, 1};
inline constexpr Ps1Address kMissileProbe = 0x8011BC40;
inline constexpr Ps1Address kMissileCell = 0x8011BC4C;    // i16: the sprite's texture cell
inline constexpr Ps1Address kTrailCorners = 0x8011BC4E;   // five u, v byte pairs
inline constexpr Ps1Address kMissileTarget = 0x800B5558;  // a point in the player record
inline constexpr u32 kMissileSprite = 0x3DC8002A;          // page, then palette
inline constexpr u32 kMissileColour = 0x2E808080;
inline constexpr u8 kMissileLife = 180;
inline constexpr u8 kMissileSoundFrom = 156;
inline constexpr u8 kMissileSoundEvery = 10;
inline constexpr i32 kMissileSound = 331;
inline constexpr i32 kMissileTurn = 64;
inline constexpr i16 kMissileHalfSize = 100;
inline constexpr u32 kMissileHitBits = 0x04000000;  // with its kind's byte 9 in the low bits
inline constexpr u32 kMissileReleaseBits = 0x1A000000;
inline constexpr i32 kMissileLowestFloor = -16;
inline constexpr u32 kMissileReach = 0x10000;  // squared: 256
inline constexpr u32 kTrailPoints = 5;
// Five points of 8 bytes fill 0xCC to 0xF3, directly after the two hit words at 0xC4. A longer
// trail needs room past 0xF3 and more corner pairs in kTrailCorners.
inline constexpr u32 kTrail = 0xCC;  // newest first, 8 bytes a point
inline constexpr u32 kHit = 0xC4;
inline constexpr u32 kSprite = 0x88;

ObjectRecord& missile(Ps1Address r) { return ps1_rec<ObjectRecord>(r); }

// Velocity along the yaw: 2.5 units a frame, in 8.8.
void aim_velocity(ObjectRecord& m) {
  // rsin and rcos peak at 4096, so at yaw 0 the z part is 4096 * -5 >> 1 = -10240, which in 8.8 is
  // 40 whole units a frame towards negative z. Height gets no velocity, so the missile flies
  // level.
  const i32 yaw = m.angle[1];
  m.vel[0] = c_s16(c_sra(c_mul(rsin(yaw), -5), 1));
  m.vel[1] = 0;
  m.vel[2] = c_s16(c_sra(c_mul(rcos(yaw), -5), 1));
}

void set_trail_point(Ps1Address r, u32 i, const i16 pos[3]) {
  // Writes three of the point's four halfwords. The step moves points as two whole words, so the
  // fourth halfword travels along unchanged.
  for (u32 a = 0; a < 3; ++a) ps1_store<i16>(r + kTrail + 8 * i + 2 * a, pos[a]);
}

void copy_draw_position(Ps1Address r) {
  for (u32 a = 0; a < 3; ++a) ps1_store<i16>(r + kSprite + 0x08 + 2 * a, missile(r).pos[a]);
}

// ---- The matrix effects (effect slots) ----
inline constexpr Ps1Address kGrowth = 0x8011BCD0, kGrowthStep = 0x8011BCE8;  // [subtype x 4 + parameter 0]
inline constexpr Ps1Address kYGrowth = 0x8011BD00, kYGrowthStep = 0x8011BD18;  // [parameter 0]
inline constexpr Ps1Address kSpinHeights = 0x8011BD30;  // bytes by frame
inline constexpr u32 kMatrixColour = 0x02808080;
inline constexpr u32 kGreyBase = 0x02000000;
inline constexpr i32 kRingSound = 335;
inline constexpr u8 kRingFade = 32;
inline constexpr u8 kSpinLevelTop = 128;
inline constexpr u8 kLastSpinFrame = 31;

inline constexpr u32 kFrame = 0x09, kLevel = 0x0A, kFade = 0x0B, kParam = 0x0C;
// The matrix is nine packed halfwords, row by row, from 0x18 to 0x29, so its diagonal sits at +0,
// +8 and +16. The growth fields follow after one spare halfword.
inline constexpr u32 kMatrix = 0x18, kGrow = 0x2C, kGrowStep = 0x2E, kScaleXZ = 0x30, kGrowY = 0x32,
                     kGrowStepY = 0x34, kScaleY = 0x36, kPos = 0x38, kColour = 0x40;

i16 h(Ps1Address a) { return ps1_load<i16>(a); }
// The sum wraps to 16 bits and is stored signed. The fading step depends on that sign, as it ends
// the effect when bit 15 appears.
void add16(Ps1Address a, i32 d) { ps1_store<i16>(a, c_s16(c_add(h(a), d))); }

// Binds the slot's model with the selector byte given.
void bind_variant(Ps1Address s, u8 selector) {
  // The selector goes into a model record shared by the bindings made here, so it has to be
  // written immediately before the call that takes the record.
  ps1_w8(kLocalEffectModel, selector);
  func_8002F9C4(s, kLocalEffectModel);
}

void clear_matrix(Ps1Address s) {
  for (u32 i = 0; i < 9; ++i) ps1_store<i16>(s + kMatrix + 2 * i, 0);
}

// The slot's matrix: diag(x, y, z) turned about y by `angle`.
void scaled_turn(Ps1Address s, i32 x, i32 y, i32 z, i32 angle) {
  // The zeroed matrix leaves the off-diagonal terms at 0 before the turn. Scales are 4096 for full
  // size and a full turn is 4096 angle units. RotMatrixY turns the matrix it is given, so the
  // diagonal must be filled in first.
  GteMatrix m{};
  m.m[0][0] = c_s16(x);
  m.m[1][1] = c_s16(y);
  m.m[2][2] = c_s16(z);
  RotMatrixY(angle, &m);
  for (u32 r = 0; r < 3; ++r)
    for (u32 c = 0; c < 3; ++c) ps1_store<i16>(s + kMatrix + 6 * r + 2 * c, m.m[r][c]);
}

// ---- The phased sprite (effect slot) ----
inline constexpr Ps1Address kPhaseCells = 0x8011BE78;    // u, v by phase
inline constexpr Ps1Address kPhaseLengths = 0x8011BE84;  // frames by phase
inline constexpr Ps1Address kPhaseSizes = 0x8011BE8C;    // by frame
inline constexpr u32 kPhasedSprite = 0x3DC8000A, kPhasedColour = 0x2E808080;
inline constexpr u8 kLastPhase = 5;
inline constexpr i32 kPhasedSound = 155;
inline constexpr u32 kPhase = 0x0A, kPhaseLeft = 0x0B, kSoundOn = 0x0C, kBase = 0x0D;
inline constexpr u32 kSpriteWord = 0x14, kSpriteColour = 0x18, kSpriteY = 0x1E, kCell = 0x22, kSize = 0x24;

void phase_cell(Ps1Address s, u32 phase) {
  // Each phase owns a u, v byte pair, so phase 3 reads bytes 6 and 7. The phase must stay within 0
  // to kLastPhase; the ageing routine checks this before it calls here.
  ps1_w8(s + kCell, ps1_r8(kPhaseCells + 2 * phase));
  ps1_w8(s + kCell + 1, ps1_r8(kPhaseCells + 2 * phase + 1));
}

}  // namespace

// ---- The homing missile ----

i32 St0b_register_homing_trail_near(Ps1Address r) {
  // The volume is passed with the address of the hit word, which the release check tests on the
  // next call, before the volume is registered again. The missile's own bit 0x04000000 is not
  // among kMissileReleaseBits.
  const u32 value = kMissileHitBits | ps1_r8(kind_param_row(kKindParamTable60, missile(r).kind, 0) + 9);
  func_800341BC(r + 0x14, 100, 0, 0x8000, missile(r).id, r + kHit, value, 0, 0);
  return 0;
}
PC_R4_OVL(st0b, St0b_register_homing_trail_near, 0x801131F0)

i32 St0b_spawn_trail_burst(Ps1Address r) {
  const auto& m = missile(r);
  for (u8 subtype = 0; subtype < 2; ++subtype) {
    const Ps1Address s = func_80031618();
    if (s == 0) continue;  // a full bank: no such piece
    auto& e = ps1_rec<ObjectHeader>(s);
    e.flags = 5;
    e.kind = 0x10;
    e.subtype = subtype;
    ps1_store<i16>(s + 0x38, m.pos[0]);
    // The pieces take the missile's x and z but a fixed height of -1, whatever height it burst at.
    ps1_store<i16>(s + 0x3A, -1);
    ps1_store<i16>(s + 0x3C, m.pos[2]);
  }
  // Runs even when neither piece found a slot. It takes the position by address inside the
  // missile's record, so callers make the burst before they free the record.
  Stg_fx_spawn_radial_burst(1, 0, 8, static_cast<i32>(r + 0x14));
  return 0;
}
PC_R4_OVL(st0b, St0b_spawn_trail_burst, 0x8011325C)

// Returns 1 when the missile burst and was freed.
i32 St0b_check_homing_trail_release(Ps1Address r) {
  auto& m = missile(r);
  const bool struck = (ps1_r32(r + kHit) & kMissileReleaseBits) != 0;
  // Any one of four causes ends the flight: the hit word, a probe result below -16, a nonzero
  // hit_result or the player being near. The distance is squared, so 255 units (65025) bursts it
  // and exactly 256 (65536) does not. A struck missile skips the probe.
  if (struck || func_80048EA4(r + 0x14, m.collision_vec, 0, m.id) < kMissileLowestFloor || m.hit_result != 0 ||
      m.dist_player0 < kMissileReach) {
    St0b_spawn_trail_burst(r);
    func_800318D8(r);
    return 1;
  }
  // Reached only by a surviving missile. The dispatcher runs this check before the mode routine,
  // so the saved position is the one from before this frame's move.
  for (u32 a = 0; a < 3; ++a) {
    m.prev_pos[a] = m.pos[a];
    m.prev_pos_fx[a] = m.pos_fx[a];
  }
  return 0;
}
PC_R4_OVL(st0b, St0b_check_homing_trail_release, 0x80113120)

i32 St0b_draw_homing_trail_quads(Ps1Address r) {
  const u32 words = ps1_r32(r + kSprite);  // the missile's own page and palette
  // kMissileSprite splits into page 0x2A and palette 0x3DC8. All five quads share them and differ
  // only in their texture corner and position.
  const u32 page = words & 0xFFFF, palette = words >> 16;
  for (u32 i = 0; i < kTrailPoints; ++i) {
    const Ps1Address p = Effect_take_sprite_primitive();
    if (p == 0) continue;  // the frame's primitives are all taken
    const u32 u = ps1_r8(kTrailCorners + 2 * i), v = ps1_r8(kTrailCorners + 2 * i + 1);
    // A cell is 32 texels wide and high, and the far edge is inclusive: u = 64 gives u1 = 95. The
    // sum wraps at a byte, so a corner above 224 would land back at the start of the page.
    const u32 u1 = c_u8(static_cast<i32>(u) + 31), v1 = c_u8(static_cast<i32>(v) + 31);
    const Ps1Address at = r + kTrail + 8 * i;
    auto& q = ps1_rec<EffectSpritePrimitive>(p);
    q.colour = kMissileColour;
    ps1_w32(p + kSpriteXY, ps1_r32(at));
    q.z = ps1_r32(at + 4);
    // The first two corner words carry the palette and the page in their upper halves, as in a
    // PlayStation textured quad. The corners run top left, top right, bottom left, bottom right;
    // another order would twist the picture.
    q.uv0_clut = u | v << 8 | palette << 16;
    q.uv1_tpage = u1 | v << 8 | page << 16;
    q.uv2 = c_u16(static_cast<i32>(u | v1 << 8));
    q.uv3 = c_u16(static_cast<i32>(u1 | v1 << 8));
    q.half_size = kMissileHalfSize;
  }
  return 0;
}
PC_R4_OVL(st0b, St0b_draw_homing_trail_quads, 0x80113324)

i32 St0b_init_homing_trail(Ps1Address r) {
  auto& m = missile(r);
  // Cleared before the volume is first registered, so the first release check does not act on a
  // word left by the record's previous user.
  ps1_w32(r + kHit, 0);
  ps1_w32(r + kHit + 4, 0);
  m.collision_vec = kMissileProbe;
  ps1_w32(r + kSprite, kMissileSprite);
  ps1_w32(r + kSprite + 4, kMissileColour);
  copy_draw_position(r);
  m.flags = c_u8(m.flags | 2);
  for (u32 a = 0; a < 3; ++a) {
    // The position becomes 16.16 through unsigned types, which keeps the shift well defined for
    // negative values: -3 becomes 0xFFFD0000. The step derives pos from pos_fx, so the two must
    // agree from the start.
    m.pos_fx[a] = static_cast<i32>(static_cast<u32>(static_cast<u16>(m.pos[a])) << 16);
    m.prev_pos[a] = m.pos[a];
    m.prev_pos_fx[a] = m.pos_fx[a];
  }
  // All five points start on the missile, so the trail grows out of the spawn position over the
  // first steps instead of showing old memory.
  for (u32 i = 0; i < kTrailPoints; ++i) set_trail_point(r, i, m.pos);
  // QUIRK: +0x96 is the sprite's cell halfword from the overlay, not a second 100 beside +0x98.
  ps1_w16(r + kSprite + 0x0E, ps1_r16(kMissileCell));
  ps1_store<i16>(r + kSprite + 0x10, kMissileHalfSize);
  aim_velocity(m);
  ps1_w32(r + 0x4C, 0);
  ps1_w32(r + 0x50, 0);
  // Leaving mode 0 also switches on the release check in the dispatcher, so the hit word, the
  // probe address and the previous position must be set by the time this routine returns.
  m.mode = 1;
  m.step = 0;
  m.sub_step = kMissileLife;
  m.hit_result = 0;
  St0b_register_homing_trail_near(r);
  return 0;
}
PC_R4_OVL(st0b, St0b_init_homing_trail, 0x80112D10)

i32 St0b_step_homing_trail(Ps1Address r) {
  auto& m = missile(r);
  // Shifts from the oldest point to the newest; the other direction would copy point 0 over the
  // whole trail. The current position then enters as point 0 before the move, so the trail starts
  // one frame behind the sprite.
  for (u32 i = kTrailPoints - 1; i > 0; --i)
    for (u32 w = 0; w < 8; w += 4) ps1_w32(r + kTrail + 8 * i + w, ps1_r32(r + kTrail + 8 * (i - 1) + w));
  set_trail_point(r, 0, m.pos);
  for (u32 a = 0; a < 3; ++a) {
    // The shift turns 8.8 velocity into the 16.16 of pos_fx: -10240 << 8 is -40 units. Fractions
    // gather in pos_fx, and pos is only its whole part, so a change to pos alone is lost on the
    // next step.
    m.pos_fx[a] = c_add(m.pos_fx[a], c_sll(m.vel[a], 8));
    m.pos[a] = c_s16(c_sra(m.pos_fx[a], 16));
  }
  copy_draw_position(r);
  // Steering comes after the move, so a new yaw and the velocity made from it first count on the
  // next frame.
  m.angle[1] = c_s16(c_angle(c_add(m.angle[1], func_80031BEC(r + 0x14, kMissileTarget, m.angle[1], kMissileTurn))));
  aim_velocity(m);
  // The old value is tested, so a life of 180 ends on the 180th step, when the counter goes from 1
  // to 0.
  const u8 life = m.sub_step;
  m.sub_step = c_u8(life - 1);
  // The free waits for the frame's end: the hum and the trail still follow.
  if (life == 1) {
    St0b_spawn_trail_burst(r);
    func_800318D8(r);
  }
  // The counter reaches 156 on the 24th step, and step then counts to 10, so the sound first plays
  // on the 33rd step and every tenth step after that.
  if (m.sub_step <= kMissileSoundFrom) {
    m.step = c_u8(m.step + 1);
    if (m.step >= kMissileSoundEvery) {
      m.step = 0;
      func_8001A050(kMissileSound, r + 0x14);
    }
  }
  St0b_draw_homing_trail_quads(r);
  return 0;
}
PC_R4_OVL(st0b, St0b_step_homing_trail, 0x80112F18)

// A release frees it at the frame's end; the mode routine and the hit
// volume still run that frame.
i32 St0b_homing_trail_obj_call(Ps1Address r) {
  // Mode 0 skips the check because the set-up has not yet cleared the hit word or stored the probe
  // address. The volume is registered last so that it follows the position the mode routine has
  // just written.
  if (missile(r).mode != 0) St0b_check_homing_trail_release(r);
  stg::call(kMissileModes, missile(r).mode, r, "homing missile mode table");
  St0b_register_homing_trail_near(r);
  return 0;
}
PC_R4_OVL(st0b, St0b_homing_trail_obj_call, 0x80112CA8)

// ---- The matrix effects ----

i32 St0b_init_matrix_effect(Ps1Address s) {
  auto& e = ps1_rec<ObjectHeader>(s);
  e.flags = c_u8(e.flags | 2);
  const u8 subtype = e.subtype;
  if (subtype <= 1) {
    // The parameter picks one of four columns in the subtype's row: subtype 1 with parameter 2
    // reads entry 6. A parameter above 3 would run into the next row.
    const u32 p = ps1_r8(s + kParam);
    ps1_store<i16>(s + kScaleXZ, 0);
    ps1_store<i16>(s + kGrow, h(kGrowth + 2 * (4 * subtype + p)));
    ps1_store<i16>(s + kGrowStep, h(kGrowthStep + 2 * (4 * subtype + p)));
    if (subtype == 0) {
      ps1_store<i16>(s + kGrowY, h(kYGrowth + 2 * p));
      ps1_store<i16>(s + kGrowStepY, h(kYGrowthStep + 2 * p));
      ps1_store<i16>(s + kScaleY, 0);
      func_8001A050(kRingSound, s + kPos);
    }
    bind_variant(s, subtype);
    e.mode = 1;
    ps1_w32(s + kColour, kMatrixColour);
    clear_matrix(s);
    ps1_w8(s + kFrame, 0);
    ps1_w8(s + kLevel, 0);
    ps1_w8(s + kFade, kRingFade);
    return 0;
  }
  // Subtype 5 starts in mode 4 and the subtypes from 2 to 4 in mode 3; only subtype 4 binds
  // selector 1. They take no growth values, as their scale comes from the spin routines.
  e.mode = subtype == 5 ? 4 : 3;
  bind_variant(s, subtype == 4 ? 1 : 0);
  clear_matrix(s);
  ps1_w32(s + kColour, kMatrixColour);
  return 0;
}
PC_R4_OVL(st0b, St0b_init_matrix_effect, 0x80114838)

i32 St0b_step_fading_matrix_effect(Ps1Address s) {
  const u8 subtype = ps1_r8(s + 3);
  // Growth changes before it is added to the scale. With growth 100 and a step of -10, the scale
  // goes 90, 170, 240 and peaks at 450; the eleventh step makes growth negative and ends the
  // effect.
  add16(s + kGrow, h(s + kGrowStep));
  add16(s + kScaleXZ, h(s + kGrow));
  if (subtype != 0) {
    u8 fade = ps1_r8(s + kFade);
    if (fade != 0) ps1_w8(s + kFade, --fade);
    // A fade of 32 stands for grey 0x80. The first step lowers it to 31 and writes 0x027C7C7C;
    // after 32 steps it stays black, and the effect still waits for the sign test below to free
    // it.
    ps1_w32(s + kColour, fade * 0x040404u | kGreyBase);
  } else {
    add16(s + kGrowY, h(s + kGrowStepY));
    add16(s + kScaleY, h(s + kGrowY));
  }
  // Bit 15 of either halfword means that the height or the width's growth has gone negative. The
  // routine returns before the matrix is rebuilt, so a negative scale is not written into it.
  if ((ps1_r16(s + kScaleY) | ps1_r16(s + kGrow)) & 0x8000) {
    func_80031988(s);
    return 0;
  }
  const u8 frame = ps1_r8(s + kFrame);
  const i32 xz = h(s + kScaleXZ);
  scaled_turn(s, xz, h(s + kScaleY), xz, ((frame + 1) << 7) & 0x7F80);
  ps1_w8(s + kFrame, c_u8(frame + 1));
  return 0;
}
PC_R4_OVL(st0b, St0b_step_fading_matrix_effect, 0x80114A14)

i32 St0b_step_timed_matrix_spin(Ps1Address s) {
  const u8 subtype = ps1_r8(s + 3);
  const u8 frame = ps1_r8(s + kFrame);
  u8 level = ps1_r8(s + kLevel);
  // From level 0 and frame 0 the level climbs 16, 31, 45 and so on, and the cap holds it at 128 on
  // the 13th step. The test for the top matters, because past frame 16 the increment is negative
  // and would pull the level down again.
  if (level != kSpinLevelTop) level = c_u8(std::min<i32>(kSpinLevelTop, level + 16 - frame));
  ps1_w8(s + kLevel, level);
  const u8 next = c_u8(frame + 1);
  ps1_w8(s + kFrame, next);
  const i32 angle = next << 7;
  i32 xz = 4096, y = 4096;
  // At full level subtype 2 stands 1536 high and sways by 128 either way, while subtype 3 stands
  // 2048 high and sways by 256. The turn is 128 units a frame, one round in 32 frames.
  if (subtype == 2) {
    xz = 768;
    y = rsin(angle) / 32 + level * 12;
  } else if (subtype == 3) {
    xz = 512;
    y = level * 16 + rcos(angle) / 16;
  } else if (subtype == 4) {
    xz = 768;
  }
  scaled_turn(s, xz, y, xz, angle);
  return 0;
}
PC_R4_OVL(st0b, St0b_step_timed_matrix_spin, 0x80114B44)

i32 St0b_step_spinning_matrix_effect(Ps1Address s) {
  const u8 subtype = ps1_r8(s + 3);
  const u8 frame = c_u8(ps1_r8(s + kFrame) + 1);
  ps1_w8(s + kFrame, frame);
  const u8 level = ps1_r8(s + kLevel);
  i32 xz = 4096, y = 4096;
  // Uses the same widths and level factors as the timed spin but without the sway, and leaves the
  // level alone.
  switch (subtype) {
    case 2: xz = 768, y = level * 12; break;
    case 3: xz = 512, y = level << 4; break;
    case 4: xz = 768; break;
    case 5:
      // The frame is raised first, so a count from 0 reads heights 1 to 31 and frees the slot at
      // 32, before a read past entry 31. A height byte of 255 gives 4080, just under full size.
      if (frame > kLastSpinFrame) {
        func_80031988(s);
        return 0;
      }
      xz = 768;
      y = ps1_r8(kSpinHeights + frame) << 4;
      break;
    default: break;
  }
  scaled_turn(s, xz, y, xz, frame << 7);
  return 0;
}
PC_R4_OVL(st0b, St0b_step_spinning_matrix_effect, 0x80114C94)

i32 St0b_step_grey_fade_out_effect(Ps1Address s) {
  const u8 frame = c_u8(ps1_r8(s + kFrame) + 1);
  ps1_w8(s + kFrame, frame);
  const u8 level = c_u8(ps1_r8(s + kLevel) - 1);
  ps1_w8(s + kLevel, level);
  // Freed at the frame's end: the scale and the (black) colour still follow.
  if (level == 0) func_80031988(s);
  // Only the x and z diagonal terms are rewritten, so the height and the other terms stay as the
  // last turn left them. Frame 0 would give 12 << 6 = 768, the spin routines' width for subtype 4,
  // and each frame adds 64.
  if (ps1_r8(s + 3) == 4) {
    ps1_store<i16>(s + kMatrix, c_s16((frame + 12) << 6));
    ps1_store<i16>(s + kMatrix + 16, c_s16((frame + 12) << 6));
  }
  // Level 16 gives grey 0x80. The level must be 31 or less here, since 32 * 8 no longer fits a
  // colour byte and would carry into the next one.
  ps1_w32(s + kColour, level * 0x080808u | kGreyBase);
  return 0;
}
PC_R4_OVL(st0b, St0b_step_grey_fade_out_effect, 0x80114DAC)

// ---- The phased sprite ----

i32 St0b_start_phased_sprite_fx(Ps1Address s) {
  auto& e = ps1_rec<ObjectHeader>(s);
  e.flags = c_u8(e.flags | 2);
  ps1_w32(s + kSpriteWord, kPhasedSprite);
  ps1_w32(s + kSpriteColour, kPhasedColour);
  phase_cell(s, 0);
  ps1_store<i16>(s + kSize, ps1_r8(kPhaseSizes));
  e.mode = c_u8(e.mode + 1);
  ps1_w8(s + kPhaseLeft, ps1_r8(kPhaseLengths));
  ps1_w8(s + kFrame, 0);
  ps1_w8(s + kPhase, 0);
  if (ps1_r8(s + kSoundOn) != 0) func_8001A050(kPhasedSound, s + 0x1C);
  // QUIRK: the base height is kept in a byte; read back signed.
  ps1_w8(s + kBase, c_u8(h(s + kSpriteY)));
  return 0;
}
PC_R4_OVL(st0b, St0b_start_phased_sprite_fx, 0x80116170)

i32 St0b_age_phased_sprite_fx(Ps1Address s) {
  const u8 frame = c_u8(ps1_r8(s + kFrame) + 1);
  ps1_w8(s + kFrame, frame);
  // The old count is tested, so a phase of length 3 changes on its third step. A length of 0 would
  // wrap and last 256 steps.
  const u8 left = ps1_r8(s + kPhaseLeft);
  ps1_w8(s + kPhaseLeft, c_u8(left - 1));
  if (left != 1) return 0;
  const u8 phase = c_u8(ps1_r8(s + kPhase) + 1);
  ps1_w8(s + kPhase, phase);
  if (phase > kLastPhase) {
    func_80031988(s);
    return 0;
  }
  ps1_w8(s + kPhaseLeft, ps1_r8(kPhaseLengths + phase));
  phase_cell(s, phase);
  // The size table is indexed by the effect's total frame, not by its phase, yet it is read only
  // when the phase changes; between changes the size holds.
  const i32 size = ps1_r8(kPhaseSizes + frame);
  ps1_store<i16>(s + kSize, c_s16(size));
  // Half the size is taken off the kept base height, so the sprite's centre rises as it grows:
  // base -10 with size 40 gives -30. Working from the base rather than the current height keeps
  // the offsets from adding up.
  ps1_store<i16>(s + kSpriteY, c_s16(static_cast<i8>(ps1_r8(s + kBase)) - size / 2));
  return 0;
}
PC_R4_OVL(st0b, St0b_age_phased_sprite_fx, 0x80116228)

// ---- The strip scroller's start ----

i32 St0b_init_vram_strip_scroll(Ps1Address s) {
  ps1_w8(s + kRecMode, c_u8(ps1_r8(s + kRecMode) + 1));
  // Clears the five bytes of scroll state after the mode has moved on, so the next mode starts its
  // counts from 0.
  for (u32 o = 0x09; o <= 0x0D; ++o) ps1_w8(s + o, 0);
  return 0;
}
PC_R4_OVL(st0b, St0b_init_vram_strip_scroll, PLACEHOLDER)

// ---- Release routines ----

i32 St0b_defer_record_48_free_34D0(Ps1Address s) { return func_80031988(s), 0; }
// The six release routines have the same body, but each is tied to its own overlay address, so
// they cannot be folded into one without losing an address.
PC_R4_OVL(st0b, St0b_defer_record_48_free_34D0, 0x801134D0)
i32 St0b_defer_record_48_free_3A40(Ps1Address s) { return func_80031988(s), 0; }
PC_R4_OVL(st0b, St0b_defer_record_48_free_3A40, 0x80113A40)
i32 St0b_defer_record_48_free_4B24(Ps1Address s) { return func_80031988(s), 0; }
PC_R4_OVL(st0b, St0b_defer_record_48_free_4B24, 0x80114B24)
i32 St0b_defer_record_48_free_4E3C(Ps1Address s) { return func_80031988(s), 0; }
PC_R4_OVL(st0b, St0b_defer_record_48_free_4E3C, 0x80114E3C)
i32 St0b_defer_record_48_free_5048(Ps1Address s) { return func_80031988(s), 0; }
PC_R4_OVL(st0b, St0b_defer_record_48_free_5048, 0x80115048)
i32 St0b_defer_record_48_free_5760(Ps1Address s) { return func_80031988(s), 0; }
PC_R4_OVL(st0b, St0b_defer_record_48_free_5760, 0x80115760)

}  // namespace st0b

// The kind routines that only run a mode routine of the shared effect code.
PC_R4_OVL_REC(st0b, St0b_dispatch_homing_orb, 0x8010FA3C, stg::Stg_dispatch_state, st0b::kHomingOrbModes)
PC_R4_OVL_REC(st0b, St0b_dispatch_slot0_follower, 0x801116E0, stg::Stg_dispatch_state, st0b::kSlot0FollowerModes)
PC_R4_OVL_REC(st0b, St0b_dispatch_sprite_fx, 0x80114324, stg::Stg_dispatch_state, st0b::kSpriteFxModes)
PC_R4_OVL_REC(st0b, St0b_dispatch_matrix_effect, 0x801147FC, stg::Stg_dispatch_state, st0b::kMatrixEffectModes)
PC_R4_OVL_REC(st0b, St0b_dispatch_spiral_emitter, 0x801154F4, stg::Stg_dispatch_state, st0b::kSpiralEmitterModes)
PC_R4_OVL_REC(st0b, St0b_dispatch_spread_emitter, 0x801159EC, stg::Stg_dispatch_state, st0b::kSpreadEmitterModes)
PC_R4_OVL_REC(st0b, St0b_dispatch_single_emitter, 0x80115E60, stg::Stg_dispatch_state, st0b::kSingleEmitterModes)
PC_R4_OVL_REC(st0b, St0b_dispatch_phased_sprite_fx, 0x80116134, stg::Stg_dispatch_state, st0b::kPhasedSpriteModes)
PC_R4_OVL_REC(st0b, St0b_dispatch_vram_strips, 0x80117ED0, stg::Stg_dispatch_state, st0b::kVramStripModes)
// The effect spawners at a record's position.
PC_R4_OVL_REC(st0b, St0b_spawn_kind5_effect_at_pos_F1B4, 0x8010F1B4, stg::Stg_fx_spawn_kind5_at_pos)
PC_R4_OVL_REC(st0b, St0b_spawn_kind5_effect_at_pos_F1D4, 0x8010F1D4, stg::Stg_fx_spawn_kind5_at_pos)
