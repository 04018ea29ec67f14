// Stage overlay 0x00: the ruin's own effects: glows and growing sparks, the
// falling jittered sprites' step, the rows of dust puffs, the fan of drifting
// pieces, the effect palette animation that switches scripts and the palette
// and texture cycler of the glowing surfaces.
#include "console/gte/geom.h"
#include "game/stage/objects/palette_anim.h"
#include "game/stage/objects/table_rows.h"
#include "game/stage/objects/texture_anim.h"
#include "game/stage/objects/tile_props.h"
#include "game/stages/st00/ruin_fx.h"

namespace st00 {
namespace {

constexpr Ps1Address kParticleModes = 0x8011CD54, kSpriteFxModes = 0x8011CE60, kCyclerModes = 0x8011CE74,
                     kScriptSwitchModes = 0x8011CF48, kPaletteModes = 0x8011D21C;
constexpr Ps1Address kColourSteps = 0x8011CD74;  // i32 by the signed step index
constexpr Ps1Address kJitterFrames = 0x8011CDA8;  // u16, ended by 0xFFFF
constexpr Ps1Address kDustRows = 0x8011CDCC;      // DustRow
constexpr Ps1Address kCyclerIds = 0x8011CE7C;     // three u32 ids
constexpr Ps1Address kCyclerTextureRows = 0x8011CE88;
constexpr Ps1Address kSubtype1Script = 0x8011CF2C;
constexpr Ps1Address kCyclerSaved = 0x80122640;  // two 32-byte blocks a node
// The point a piece emitter hands to each piece it takes.
constexpr Ps1Address kLocalPiecePoint = kGameLocalsAddr + 0xE08;  // 6 bytes

constexpr u32 kGlowDrawSelf = 0x3D48000E, kGlowDraw = 0x3D48002E;
constexpr u32 kSparkDrawSelf = 0x3C880006, kSparkDraw = 0x3C880026;
constexpr u32 kPuffDraw = 0x3D48002E, kPuffColour = 0x2E403028;
constexpr u32 kPieceDraw = 0x3D48002E, kPieceColour = 0x2E202020;
constexpr u32 kBlankColour = 0x2E000000;
constexpr i8 kOwnPageStep = 7;  // the colour step that draws from the glows' own page
constexpr u32 kPuffsPerSide = 12;
constexpr i32 kOneUnit = 0x10000;

// A dust puff's script row.
struct DustRow {
  /* 0x00 */ u8 u;
  /* 0x01 */ i8 dy;
  /* 0x02 */ u8 frames;  // 0 ends the puff
  /* 0x03 */ i8 dsize;
};
QOR_AT(DustRow, dy, 0x01);
QOR_AT(DustRow, frames, 0x02);
QOR_AT(DustRow, dsize, 0x03);
QOR_SIZE(DustRow, 4);

// One texture row set the cycler slides: an id, the pair's two indices and
// how many 8-byte rows of its texture node.
struct CyclerTextureRow {
  /* 0x00 */ u32 id;
  /* 0x04 */ u32 first;
  /* 0x08 */ u32 second;
  /* 0x0C */ u32 rows;
};
QOR_AT(CyclerTextureRow, second, 0x08);
QOR_AT(CyclerTextureRow, rows, 0x0C);
QOR_SIZE(CyclerTextureRow, 16);
constexpr u32 kCyclerTextureRowCount = 4;

// The palette cycler's record (class 0xC0).
struct CyclerRecord {
  /* 0x00 */ u8 flags;
  /* 0x01 */ u8 pad_01[7];
  /* 0x08 */ u8 mode;
  /* 0x09 */ u8 pad_09[2];
  /* 0x0B */ u8 counter;
  /* 0x0C */ i32 phase;
  /* 0x10 */ u32 unk_10;
  /* 0x14 */ u32 word_14;
  /* 0x18 */ u32 nodes[3];  // model slots, 24-bit
};
QOR_AT(CyclerRecord, mode, 0x08);
QOR_AT(CyclerRecord, counter, 0x0B);
QOR_AT(CyclerRecord, phase, 0x0C);
QOR_AT(CyclerRecord, word_14, 0x14);
QOR_AT(CyclerRecord, nodes, 0x18);
QOR_SIZE(CyclerRecord, 36);
constexpr i32 kPhaseStep = 0x1000, kPhaseLast = 0x3FFFF, kPhaseWrap = 0x3F000;
constexpr u32 kColourBlockBytes = 32;

i32 colour_step(i8 index) { return static_cast<i32>(ps1_r32(c_add(kColourSteps, 4 * index))); }

Ps1Address take_child(u8 flags, u8 kind, u8 subtype) {
  const Ps1Address c = func_80031618();
  if (c == 0) return 0;
  auto& e = ruin_fx(c);
  e.flags = flags;
  e.kind = kind;
  e.subtype = subtype;
  e.kind_copy = kind;
  e.child = 1;
  return c;
}

// The live colour block of a node's first or second palette record.
Ps1Address node_block(u32 node, u32 which) {
  const Ps1Address record = ps1_r32(model_slot_of(node) + 0x18 + 4 * which);
  return model_slot_of(ps1_r32(record + 8));
}

// Whether a piece's parent word still names a live emitter of pieces.
bool emitter_live(Ps1Address parent) {
  if (parent == 0) return false;
  const auto& p = ruin_fx(parent);
  return (p.flags & 1) != 0 && p.kind == kPieceKind && p.child == 0;
}

// A freed emitter lets go of its pieces: they keep the speed they last read
// and never look at the slot again.
void release_pieces(Ps1Address emitter) {
  for (u32 i = 0; i < kEffectSlots; ++i) {
    const ObjectPool& b = i < 32 ? kEffectBank0 : kEffectBank1;
    const Ps1Address s = b.first + b.size * (i % 32);
    auto& e = ruin_fx(s);
    if ((e.flags & 1) && e.kind == kPieceKind && e.child != 0 && e.parent == emitter) e.parent = 0;
  }
}

}  // namespace

// The dispatchers by mode byte.
i32 St00_dispatch_particle(Ps1Address r) { return run_by(kParticleModes, kRecMode, r, "particle mode table"); }
PC_R4_OVL(st00, St00_dispatch_particle, 0x80116B7C)
i32 St00_dispatch_sprite_fx(Ps1Address r) { return run_by(kSpriteFxModes, kRecMode, r, "sprite effect mode table"); }
PC_R4_OVL(st00, St00_dispatch_sprite_fx, 0x80118AE0)
i32 St00_dispatch_palette_animation(Ps1Address r) {
  return run_by(kCyclerModes, kRecMode, r, "palette cycler mode table");
}
PC_R4_OVL(st00, St00_dispatch_palette_animation, 0x80118FB8)
i32 St00_dispatch_animation_script_switch(Ps1Address r) {
  return run_by(kScriptSwitchModes, kRecMode, r, "effect palette animation mode table");
}
PC_R4_OVL(st00, St00_dispatch_animation_script_switch, 0x80119398)
i32 St00_dispatch_animation(Ps1Address r) { return run_by(kPaletteModes, kRecMode, r, "palette animation mode table"); }
PC_R4_OVL(st00, St00_dispatch_animation, 0x80119800)

// The releases: the slot is freed at the frame's end.
i32 St00_defer_record_48_free_6B5C(Ps1Address r) {
  func_80031988(r);
  return 0;
}
PC_R4_OVL(st00, St00_defer_record_48_free_6B5C, 0x80116B5C)
i32 St00_defer_record_48_free_72DC(Ps1Address r) {
  func_80031988(r);
  return 0;
}
PC_R4_OVL(st00, St00_defer_record_48_free_72DC, 0x801172DC)
i32 St00_defer_record_48_free_7538(Ps1Address r) {
  func_80031988(r);
  return 0;
}
PC_R4_OVL(st00, St00_defer_record_48_free_7538, 0x80117538)
i32 St00_defer_record_48_free_7720(Ps1Address r) {
  func_80031988(r);
  return 0;
}
PC_R4_OVL(st00, St00_defer_record_48_free_7720, 0x80117720)
i32 St00_defer_record_48_free_7B68(Ps1Address r) {
  func_80031988(r);
  return 0;
}
PC_R4_OVL(st00, St00_defer_record_48_free_7B68, 0x80117B68)

// Sources that stay where they are and emit nothing.
i32 St00_idle_periodic_emitter_kind_2(Ps1Address) { return 0; }
PC_R4_OVL(st00, St00_idle_periodic_emitter_kind_2, 0x801171C4)
i32 St00_idle_jittered_sprite_emitter_kind_1(Ps1Address) { return 0; }
PC_R4_OVL(st00, St00_idle_jittered_sprite_emitter_kind_1, 0x801174BC)
i32 St00_idle_jittered_sprite_emitter_kind_2(Ps1Address) { return 0; }
PC_R4_OVL(st00, St00_idle_jittered_sprite_emitter_kind_2, 0x801174C4)

i32 Stg_advance_record_state_d(Ps1Address r) {
  ps1_w8(r + kRecMode, c_u8(ps1_r8(r + kRecMode) + 1));
  return 0;
}
PC_R4_OVL(st00, Stg_advance_record_state_d, 0x801182AC)

// A glow every fourth call, jittered about the source; it never ends.
i32 St00_emit_jittered_fx_every_fourth_call(Ps1Address r) {
  if (ruin_fx(r).life % 4 == 0) {
    if (const Ps1Address c = take_child(3, kGlowKind, 0)) {
      const auto& src = ruin_fx(r);
      auto& e = ruin_fx(c);
      e.step = src.step;
      const i32 rx = psyq_rand(), ry = psyq_rand(), rz = psyq_rand();
      e.pos[0] = c_s16(src.pos[0] + rx % 20 - 10);
      e.pos[1] = c_s16(src.pos[1] + (ry >> 8) % 38 - 19);
      e.pos[2] = c_s16(src.pos[2] + (rz >> 4) % 20 - 10);
      e.draw = e.step == kOwnPageStep ? kGlowDrawSelf : kGlowDraw;
      e.colour = kBlankColour;
      e.u = 0xA0;
      e.v = 0x60;
      e.size = 3;
      e.life = 24;
    }
  }
  ruin_fx(r).life = c_u8(ruin_fx(r).life + 1);
  return 0;
}
PC_R4_OVL(st00, St00_emit_jittered_fx_every_fourth_call, 0x80116ED4)

// A growing spark every eighth call; three in all, then the source goes.
i32 St00_emit_fx_every_eighth_call_then_free(Ps1Address r) {
  if (ruin_fx(r).life % 8 == 0) {
    if (const Ps1Address c = take_child(3, kGlowKind, 1)) {
      const auto& src = ruin_fx(r);
      auto& e = ruin_fx(c);
      e.step = src.step;
      for (u32 a = 0; a < 3; ++a) e.pos[a] = src.pos[a];
      e.draw = e.step == kOwnPageStep ? kSparkDrawSelf : kSparkDraw;
      e.colour = kBlankColour | static_cast<u32>(c_sll(colour_step(e.step), 7));
      e.u = 0x80;
      e.v = 0;
      e.size = 1;
      e.fx[0] = 256;
      e.fx[1] = 256;
      e.life = 32;
    }
  }
  auto& src = ruin_fx(r);
  src.life = c_u8(src.life + 1);
  if (src.life > 16) func_80031988(r);
  return 0;
}
PC_R4_OVL(st00, St00_emit_fx_every_eighth_call_then_free, 0x80117094)

// A glow brightens while more than 8 frames are left and fades over those 8;
// a spark grows by a slowing speed while it darkens.
i32 St00_step_pulse_effect_piece(Ps1Address r) {
  auto& e = ruin_fx(r);
  const i32 step = colour_step(e.step);
  if (e.subtype == 0) {
    e.colour = static_cast<u32>(c_add(static_cast<i32>(e.colour), e.life > 8 ? c_mul(step, 8) : c_mul(step, -16)));
  } else if (e.subtype == 1) {
    e.fx[1] = c_add(e.fx[1], e.fx[0]);
    e.fx[0] = c_sub(e.fx[0], 8);
    e.size = c_s16(c_sra(e.fx[1], 8));
    e.colour = static_cast<u32>(c_sub(static_cast<i32>(e.colour), c_mul(step, 4)));
  }
  e.life = c_u8(e.life - 1);
  if (e.life == 0) e.mode = c_u8(e.mode + 1);
  return 0;
}
PC_R4_OVL(st00, St00_step_pulse_effect_piece, 0x801171CC)

// A jittered sprite falls and shows the next texel of the frame list.
i32 Stg_step_jittered_sprite(Ps1Address r) {
  auto& e = ruin_fx(r);
  e.pos[1] = c_s16(e.pos[1] + 6);
  e.u = c_u8(ps1_r16(c_add(kJitterFrames, 2 * static_cast<i8>(e.index))));
  e.index = c_u8(e.index + 1);
  if (ps1_r16(c_add(kJitterFrames, 2 * static_cast<i8>(e.index))) == 0xFFFF) e.mode = c_u8(e.mode + 1);
  return 0;
}
PC_R4_OVL(st00, Stg_step_jittered_sprite, 0x801174CC)

// Two rows of twelve puffs, one before the source drifting back and one
// behind it drifting on.
i32 Stg_spawn_effect_rows(Ps1Address r) {
  const auto& first = ps1_rec<DustRow>(kDustRows);
  for (u32 i = 0; i < 2 * kPuffsPerSide; ++i) {
    const Ps1Address c = take_child(3, kDustKind, 0);
    if (c == 0) continue;
    const auto& src = ruin_fx(r);
    auto& e = ruin_fx(c);
    if (i < kPuffsPerSide) {
      e.pos[2] = c_s16(src.pos[2] + (psyq_rand() & 15) - 71);
      e.step = c_s8(7 - (psyq_rand() & 15));
    } else {
      e.pos[2] = c_s16(src.pos[2] + (psyq_rand() & 15) + 57);
      e.step = c_s8((psyq_rand() & 7) | 8);
    }
    e.pos[0] = c_s16(static_cast<i32>(i % kPuffsPerSide) * 64 + src.pos[0] + (psyq_rand() & 63) - 351);
    e.pos[1] = src.pos[1];
    e.draw = kPuffDraw;
    e.colour = kPuffColour;
    e.u = first.u;
    e.v = 0;
    e.size = c_s16((psyq_rand() & 7) + 29);
    e.mode = 0;
    e.index = 0;
    e.timer = c_u8((psyq_rand() & 3) + first.frames);
  }
  return 0;
}
PC_R4_OVL(st00, Stg_spawn_effect_rows, 0x80117740)

// The rows on the source's first and fifth calls; after the second it turns
// into a child whose mode is its release.
i32 St00_spawn_effect_rows_twice_then_advance(Ps1Address r) {
  const u8 count = ruin_fx(r).timer;
  if (count == 0 || count == 4) Stg_spawn_effect_rows(r);
  auto& e = ruin_fx(r);
  if (count == 4) {
    e.mode = c_u8(e.mode + 1);
    e.child = 1;
  }
  e.timer = c_u8(e.timer + 1);
  return 0;
}
PC_R4_OVL(st00, St00_spawn_effect_rows_twice_then_advance, 0x801175C4)

i32 St00_step_effect_motion_rows(Ps1Address r) {
  auto& e = ruin_fx(r);
  const auto& row = ps1_rec<DustRow>(kDustRows + 4 * e.index);
  e.pos[1] = c_s16(e.pos[1] + row.dy);
  e.pos[2] = c_s16(e.pos[2] + e.step);
  e.u = row.u;
  e.size = c_s16(e.size + row.dsize);
  e.timer = c_u8(e.timer - 1);
  if (e.timer == 0) {
    e.index = c_u8(e.index + 1);
    e.timer = ps1_rec<DustRow>(kDustRows + 4 * e.index).frames;
    if (e.timer == 0) e.mode = c_u8(e.mode + 1);
  }
  return 0;
}
PC_R4_OVL(st00, St00_step_effect_motion_rows, 0x80117640)

Ps1Address St00_spawn_drifting_effect_at_angles(Ps1Address point, i32 a, i32 b) {
  const Ps1Address s = func_80031618();
  if (s == 0) return 0;
  auto& e = ruin_fx(s);
  e.flags = 1;
  e.kind = kPieceKind;
  e.kind_copy = kPieceKind;
  e.child = 0;
  e.step = 0;
  for (u32 k = 0; k < 3; ++k) e.fx[k] = c_sll(ps1_load<i16>(point + 2 * k), 16);
  e.angle_a = c_s16(a);
  e.angle_b = c_s16(b);
  return s;
}
PC_R4_OVL(st00, St00_spawn_drifting_effect_at_angles, 0x8011877C)

Ps1Address St00_spawn_emitter_piece_fx(Ps1Address point, i32 a, i32 b, Ps1Address parent, i32 subtype) {
  const Ps1Address s = take_child(1, kPieceKind, c_u8(subtype));
  if (s == 0) return 0;
  auto& e = ruin_fx(s);
  e.step = 30;
  e.draw = kPieceDraw;
  e.colour = kPieceColour;
  e.u = c_u8(((psyq_rand() << 5) & 0x60) + 32);
  e.v = 0;
  e.size = 6;
  for (u32 k = 0; k < 3; ++k) {
    const i16 grown = c_s16(ps1_load<i16>(point + 2 * k) + (psyq_rand() & 3));
    ps1_store<i16>(point + 2 * k, grown);
    e.fx[k] = c_sll(grown, 16);
  }
  e.angle_a = c_s16(a);
  e.angle_b = c_s16(b);
  e.parent = parent;
  // The first speed a piece knows is its emitter's at its taking.
  e.speed = parent ? ruin_fx(parent).speed : 0;
  return s;
}
PC_R4_OVL(st00, St00_spawn_emitter_piece_fx, 0x80118648)

// Fifteen frames of one still piece, then fifteen of two moving ones at a
// speed that rises by one unit a frame.
i32 St00_step_effect_piece_emitter(Ps1Address r) {
  auto& e = ruin_fx(r);
  if (e.mode == 0) {
    e.speed = kOneUnit;
    e.mode = 1;
  }
  for (u32 k = 0; k < 3; ++k) ps1_store<i16>(kLocalPiecePoint + 2 * k, c_s16(c_sra(e.fx[k], 16)));
  if (e.timer == 0) {
    e.step = c_s8(e.step + 1);
    if (e.step == 15) e.timer = 1;
    St00_spawn_emitter_piece_fx(kLocalPiecePoint, e.angle_a, e.angle_b, r, 0);
    return 0;
  }
  const i32 a = e.angle_a, b = e.angle_b;
  St00_spawn_emitter_piece_fx(kLocalPiecePoint, a, b, r, 1);
  St00_spawn_emitter_piece_fx(kLocalPiecePoint, a, b, r, 1);
  auto& m = ruin_fx(r);
  m.speed = c_add(m.speed, kOneUnit);
  m.step = c_s8(m.step + 1);
  if (m.step == 30) {
    func_80031988(r);
    release_pieces(r);
  }
  return 0;
}
PC_R4_OVL(st00, St00_step_effect_piece_emitter, 0x80118960)

// A piece darkens and grows for 30 frames; a moving one flies along its two
// angles at its emitter's speed.
i32 St00_step_drifting_effect_piece(Ps1Address r) {
  auto& e = ruin_fx(r);
  if (e.mode == 0) e.flags = c_u8(e.flags | 2);
  const i8 was = e.step;
  e.step = c_s8(e.step - 1);
  if (was == 1) {
    func_80031988(r);
    return 0;
  }
  e.colour = e.colour - 0x10101u;
  e.size = c_s16(e.size + 1);
  if (e.subtype == 1) {
    // Left to us: the emitter's speed is read only while its slot is still a
    // live piece emitter; afterwards the piece keeps the speed it last read.
    if (emitter_live(e.parent))
      e.speed = ruin_fx(e.parent).speed;
    else
      e.parent = 0;
    GteMatrix m{};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = 4096;
    RotMatrixX(e.angle_a, &m);
    RotMatrixY(e.angle_b, &m);
    const GteVectorLong v{0, 0, e.speed, 0};
    GteVectorLong d{};
    ApplyMatrixLV(&m, &v, &d);
    auto& p = ruin_fx(r);
    p.fx[0] = c_add(p.fx[0], d.vx);
    p.fx[1] = c_add(p.fx[1], d.vy);
    p.fx[2] = c_add(p.fx[2], d.vz);
  }
  auto& p = ruin_fx(r);
  for (u32 k = 0; k < 3; ++k) p.pos[k] = c_s16(c_sra(p.fx[k], 16));
  return 0;
}
PC_R4_OVL(st00, St00_step_drifting_effect_piece, 0x80118814)

i32 St00_step_piece_emitter_or_piece(Ps1Address r) {
  return ruin_fx(r).child != 0 ? St00_step_drifting_effect_piece(r) : St00_step_effect_piece_emitter(r);
}
PC_R4_OVL(st00, St00_step_piece_emitter_or_piece, 0x80118AA0)

// The 16-colour animation of an effect; subtype 1 moves on to its second
// script when it meets the frame whose colour index begins 0x70.
i32 St00_step_animation_script_switch(Ps1Address r) {
  auto& a = ps1_rec<PaletteAnimRecord>(r);
  const Ps1Address noted = a.entry;
  a.counter = c_s8(a.counter + 1);
  if (a.counter > a.duration && stg::Stg_anim_advance(r) != 0) func_80031988(r);
  if (ps1_r8(r + 3) == 1 && ps1_r8(noted) == 0x70) {
    auto& b = ps1_rec<PaletteAnimRecord>(r);
    b.mode = 2;
    b.script = ps1_r32(kSubtype1Script);
    b.entry = b.script;
  }
  return Stg_anim_palette16_step(r);
}
PC_R4_OVL(st00, St00_step_animation_script_switch, 0x80119470)

i32 St00_init_palette_anim(Ps1Address r) {
  u32 found[3];
  for (u32 i = 0; i < 3; ++i) {
    found[i] = func_8003AC24(ps1_r32(kCyclerIds + 4 * i));
    if (found[i] == 0) {
      func_800319F4(r);
      return 0;
    }
    ps1_rec<CyclerRecord>(r).nodes[i] = found[i] & 0x00FFFFFFu;
  }
  auto& c = ps1_rec<CyclerRecord>(r);
  c.mode = c_u8(c.mode + 1);
  c.phase = 0;
  c.word_14 = 0;
  c.counter = 0;
  for (u32 i = 0; i < 3; ++i)
    for (u32 w = 0; w < 2; ++w)
      func_800176DC(node_block(c.nodes[i], w), kCyclerSaved + 0x40 * i + kColourBlockBytes * w, 1);
  return 0;
}
PC_R4_OVL(st00, St00_init_palette_anim, 0x80118FF4)

// The glowing surfaces brighten a step a frame for 63 frames and drop back
// on the 64th, while their texture slides a texel a frame and back.
i32 St00_palette_anim_step(Ps1Address r) {
  auto& c = ps1_rec<CyclerRecord>(r);
  const bool wrap = c_add(c.phase, kPhaseStep) > kPhaseLast;
  c.phase = wrap ? c_sub(c.phase, kPhaseWrap) : c_add(c.phase, kPhaseStep);
  const u32 k = static_cast<u32>(c_sra(c.phase, 12)) & 63;
  c.counter = c_u8(c.counter + 1);
  if (c.counter == 16) c.counter = 0;
  for (u32 i = 0; i < 3; ++i) {
    const Ps1Address live = node_block(c.nodes[i], 0), saved = kCyclerSaved + 0x40 * i;
    for (u32 w = 0; w < kColourBlockBytes; w += 4) ps1_w32(live + w, ps1_r32(saved + w) + k * 0x10001u);
  }
  for (u32 t = 0; t < kCyclerTextureRowCount; ++t) {
    const auto row = ps1_rec<CyclerTextureRow>(kCyclerTextureRows + 16 * t);
    Stage_node_pair_read(kLocalTileNodePair, model_slot_of(func_8003AC24(row.id)), row.first, row.second);
    const Ps1Address node = ps1_r32(kLocalTileNodePair + 8);
    for (u32 n = 0; n < row.rows; ++n) {
      Table_copy_row8(kLocalTileRow, node, static_cast<i32>(n));
      for (u32 corner = 0; corner < 8; corner += 2)
        ps1_w8(kLocalTileRow + corner, c_u8(ps1_r8(kLocalTileRow + corner) + (wrap ? -63 : 1)));
      Table_set_row8(node, static_cast<i32>(n), kLocalTileRow);
    }
  }
  return 0;
}
PC_R4_OVL(st00, St00_palette_anim_step, 0x8011917C)

}  // namespace st00
