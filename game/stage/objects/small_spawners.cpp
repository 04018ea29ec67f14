/*
 * Takes slots from the shared effect pool with func_80031618 and fills in their header and
 * billboard sprite, or steps slots that are already running. The one-shot spawners return the new
 * slot's address, or 0 when the pool gives none, while the timed emitters return 0 either way and
 * keep their timing in counters inside the emitter's own record. Step routines branch on the
 * header's mode: mode 0 sets the sprite up on the first call, and a finished slot goes to
 * func_80031988. The callers own the order of calls, since nothing here loops over slots.
 */
#include "game/stage/objects/small_spawners.h"

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/stage/objects/source_effects.h"

namespace {

constexpr u32 kSprite = 0x14;
constexpr u32 kPuffLevel = 0x26;
constexpr u32 kFollowParent = 0x28, kFollowOffset = 0x2C;
constexpr u32 kGrey = 0x010101;
constexpr u32 kFadeBlack = 0x2E000000;

// Both accessors are views onto console memory, so a write through them changes the slot itself;
// the raw ps1_w8 and ps1_w16 writes elsewhere touch the same bytes.
ObjectHeader& head(Ps1Address s) { return ps1_rec<ObjectHeader>(s); }
BillboardSprite& sprite(Ps1Address s) { return ps1_rec<BillboardSprite>(s + kSprite); }

void set_texture(BillboardSprite& b, u32 word) {
  // The low half is the texture page and the high half the CLUT: 0x3D48000E gives tpage 0x000E and
  // clut 0x3D48.
  b.tpage = c_u16(word);
  b.clut = c_u16(word >> 16);
}

// A puff's grey: the high byte of its 8.8 level.
void store_level(Ps1Address s, u32 level) {
  ps1_w16(s + kPuffLevel, c_u16(level));
  // Level 0x2F80 has high byte 0x2F, giving colour 0x2E2F2F2F. The cut to 16 bits keeps the grey
  // within one byte, so the product cannot carry into the 0x2E on top.
  sprite(s).colour = kFadeBlack + (c_u16(level) >> 8) * kGrey;
}

void copy_point(BillboardSprite& b, Ps1Address from) {
  for (u32 a = 0; a < 3; ++a) b.pos[a] = ps1_load<i16>(from + 2 * a);
}

// A timed emitter's child of stage 07: kind 8 at the emitter, drawn at once.
Ps1Address stage07_child(Ps1Address emitter, u8 subtype, u8 size_byte, u32 texture, u32 colour) {
  const Ps1Address c = func_80031618();
  if (c == 0) return 0;
  auto& h = head(c);
  h.flags = 3;
  h.kind = 8;
  h.subtype = subtype;
  h.spawn[0] = 0;
  h.spawn[1] = 1;
  h.spawn[2] = size_byte;
  auto& b = sprite(c);
  set_texture(b, texture);
  b.colour = colour;
  b.cell[0] = 32;
  b.cell[1] = 0;
  copy_point(b, emitter + 0x1C);
  // half_size is not set here; both emitters that call this set it once they have seen a nonzero
  // address.
  return c;
}

Ps1Address generic_effect_at(Ps1Address point) {
  const Ps1Address s = func_80031618();
  if (s == 0) return 0;
  ps1_w8(s, 5);
  // The console is little-endian, so this one write puts 0x80 at +2 and 0x42 at +3.
  ps1_w16(s + 2, kGenericEffectKindWord);
  for (u32 a = 0; a < 6; a += 2) ps1_w16(s + 0x38 + a, ps1_r16(point + a));
  return s;
}

}  // namespace

namespace stg {

// Stage 02's puffs and follower.

i32 Stg_fx7_spawn(Ps1Address parent, i32 x, i32 y, i32 z, i32 subtype) {
  const Ps1Address s = func_80031618();
  if (s == 0) return 0;
  auto& h = head(s);
  h.flags = 1;
  h.kind = kFlightFxKind;
  h.subtype = c_u8(subtype);
  h.spawn[0] = kFlightFxKind;
  auto& b = sprite(s);
  // Without a parent x, y and z are a world position and are used as they stand. With one they are
  // an offset in the parent's frame, scattered and turned below.
  if (parent == 0) {
    b.pos[0] = c_s16(x);
    b.pos[1] = c_s16(y);
    b.pos[2] = c_s16(z);
    return static_cast<i32>(s);
  }
  // The scatter is one-sided, 0 to 127 on x and on z, and is added before the turn, so it follows
  // the parent's facing. The draws stay in this order because both advance the same random
  // sequence.
  const i32 lx = c_add(x, psyq_rand() & 127);
  const i32 lz = c_add(z, psyq_rand() & 127);
  GteMatrix m{};
  // 4096 is 1.0 in a GTE matrix. RotMatrixY turns the matrix it is given, so it has to start as
  // the unit matrix.
  m.m[0][0] = m.m[1][1] = m.m[2][2] = 4096;
  RotMatrixY(ps1_load<i16>(parent + 0x56), &m);
  const GteVectorShort v{c_s16(lx), c_s16(y), c_s16(lz), 0};
  GteVectorShort t{};
  ApplyMatrixSV(&m, &v, &t);
  b.pos[0] = c_s16(c_add(ps1_load<i16>(parent + 0x1E), t.vx));
  b.pos[1] = c_s16(c_add(ps1_load<i16>(parent + 0x22), t.vy));
  b.pos[2] = c_s16(c_add(ps1_load<i16>(parent + 0x26), t.vz));
  return static_cast<i32>(s);
}

// Stores only the parent's address and the offset. The look and the position come from
// Stg_fx_follow_parent, whose mode 0 branch also adds the drawn bit. Each offset is cut to 16
// bits, then kept sign-extended in a 32-bit word, the width the step reads back.
i32 Stg_fx_follow_spawn(Ps1Address parent, i32 dx, i32 dy, i32 dz) {
  const Ps1Address s = func_80031618();
  if (s == 0) return 0;
  auto& h = head(s);
  h.flags = 1;
  h.kind = kFlightFxKind;
  h.subtype = kFollowerSubtype;
  h.enable = c_u8(h.enable | 0x20);
  h.spawn[0] = kFlightFxKind;
  ps1_w32(s + kFollowParent, parent);
  const i32 d[3] = {dx, dy, dz};
  for (u32 a = 0; a < 3; ++a) ps1_store<i32>(s + kFollowOffset + 4 * a, c_s16(d[a]));
  return static_cast<i32>(s);
}

// Recomputes the position from the parent on each call, the first included, because mode 0 falls
// through to the copy below. The offset is added along the world axes; the parent's yaw plays no
// part.
i32 Stg_fx_follow_parent(Ps1Address slot) {
  auto& h = head(slot);
  auto& b = sprite(slot);
  if (h.mode == 0) {
    h.flags = c_u8(h.flags | 2);
    b.cell[0] = 0x00;
    b.cell[1] = 0xA0;
    b.half_size = 100;
    set_texture(b, kFollowerTexture);
    b.colour = 0x2E808080;
    h.mode = 1;
  } else if (h.mode == 2) {
    func_80031988(slot);
    return 0;
  }
  const Ps1Address parent = ps1_r32(slot + kFollowParent);
  // MENDED: a follower whose parent's take failed holds 0 there; it would
  // read the parent's position through address 0. It keeps its own instead.
  if (parent == 0) return 0;
  for (u32 a = 0; a < 3; ++a)
    b.pos[a] = c_s16(c_add(ps1_load<i16>(parent + 0x1E + 4 * a), ps1_load<i32>(slot + kFollowOffset + 4 * a)));
  return 0;
}

// Fades by half a grey step a call. Starting levels run from 0x2F80 to 0x3E80, all multiples of
// 128, so lowering by 128 lands exactly on kPuffLastLevel and the equality test ends the puff.
// From 0x2F80 (12160) that takes 94 more calls, and the call after them gives the slot up.
// Changing the start or the step must keep this divisibility.
i32 Stg_fx_fade_expand(Ps1Address slot) {
  auto& h = head(slot);
  auto& b = sprite(slot);
  u32 level = ps1_r16(slot + kPuffLevel);
  if (h.mode == 0) {
    h.flags = c_u8(h.flags | 2);
    set_texture(b, kGroundPuffTexture);
    b.cell[0] = 0x40;
    b.cell[1] = 0;
    b.half_size = 64;
    level = c_u16(((psyq_rand() & 15) << 8) + 0x2F80);
    h.mode = 1;
    // QUIRK: the ground puff starts on the ground whatever y it was given.
    b.pos[1] = 0;
  } else {
    if (level == kPuffLastLevel) {
      func_80031988(slot);
      return 0;
    }
    level -= 128;
  }
  // This also runs on the setup call, so the first size stored is 70 rather than 64 and the first
  // y is -1.
  b.pos[1] = c_s16(b.pos[1] - 1);
  b.half_size = c_s16(b.half_size + 6);
  store_level(slot, level);
  return 0;
}

// Same scheme as Stg_fx_fade_expand with bigger steps in size and height and a darker start,
// 0x1F80 to 0x2E80. The setup call returns early, so the starting level is stored undiminished;
// from 0x1F80 the last level comes 62 calls later.
i32 Stg_fx_fade_expand_fast(Ps1Address slot) {
  auto& h = head(slot);
  auto& b = sprite(slot);
  if (h.mode == 0) {
    h.flags = c_u8(h.flags | 2);
    set_texture(b, kRisingPuffTexture);
    // Picks one of four cells, u = 32, 64, 96 or 128. This draw comes before the one for the
    // level.
    b.cell[0] = c_u8(32 * ((psyq_rand() & 3) + 1));
    b.cell[1] = 0;
    b.half_size = 16;
    h.mode = 1;
    b.half_size = c_s16(b.half_size + 8);
    b.pos[1] = c_s16(b.pos[1] - 8);
    store_level(slot, c_u16(((psyq_rand() & 15) << 8) + 0x1F80));
    return 0;
  }
  b.half_size = c_s16(b.half_size + 8);
  b.pos[1] = c_s16(b.pos[1] - 8);
  const u32 level = ps1_r16(slot + kPuffLevel);
  if (level == kPuffLastLevel) {
    func_80031988(slot);
    return 0;
  }
  store_level(slot, level - 128);
  return 0;
}

i32 Stg_fx_countdown_next(Ps1Address record) {
  auto& h = head(record);
  // Lowers before testing: 3 raises the mode on the third call, while a starting 0 wraps to 255
  // and takes 256 calls.
  h.sub_step = c_u8(h.sub_step - 1);
  if (h.sub_step == 0) h.mode = c_u8(h.mode + 1);
  return 0;
}

// Timed emitters.

i32 Stg_emit_expanding_effect(Ps1Address emitter) {
  auto& h = head(emitter);
  // Spawns when the counter is a multiple of 8. The u8 wraps at 256, itself a multiple of 8, so
  // the spacing holds. The counter moves on even if the pool gave no slot, so that effect is
  // skipped rather than retried.
  if ((h.state & 7) == 0) {
    if (const Ps1Address c = stage07_child(emitter, 0, 20, 0x3D48000E, 0x2E808080))
      sprite(c).half_size = c_s16(16 + (psyq_rand() & 7));
  }
  h.state = c_u8(h.state + 1);
  return 0;
}

i32 Stg_emit_fading_effect(Ps1Address emitter) {
  auto& h = head(emitter);
  if ((h.state & 7) == 0) {
    if (const Ps1Address c = stage07_child(emitter, 1, 32, 0x3D4E002E, 0x2E404040)) {
      auto& b = sprite(c);
      // The three draws go to z, x and size in that order. The shift is 0 to 3 and the size 18 to
      // 21.
      b.pos[2] = c_s16(b.pos[2] + (psyq_rand() & 3));
      b.pos[0] = c_s16(b.pos[0] + (psyq_rand() & 3));
      b.half_size = c_s16(18 + (psyq_rand() & 3));
    }
  }
  h.state = c_u8(h.state + 1);
  return 0;
}

// Starting from state 0, the first and the fifth call spawn, and the fifth is also the first to
// raise the mode. The count is read once at the top, so the spawn test, the mode test and the
// increment all see the same value.
i32 Stg_emit_jittered_sprites(Ps1Address emitter, const JitteredSprites& k) {
  auto& h = head(emitter);
  const u8 count = h.state;
  if ((count & 3) == 0) {
    const Ps1Address c = func_80031618();
    if (c == 0) return 0;  // nothing changed: the next call tries again
    const bool small = h.spawn[3] != 0;
    const auto& from = sprite(emitter);
    auto& ch = head(c);
    ch.flags = 3;
    ch.kind = 3;
    ch.spawn[0] = 3;
    ch.spawn[1] = 1;
    ch.spawn[2] = 0;
    auto& b = sprite(c);
    // The shift on x and z runs from -3 to 4. The y shift below equals the half size chosen for
    // the child, 24 or 48.
    b.pos[0] = c_s16(from.pos[0] + (psyq_rand() & 7) - 3);
    b.pos[1] = c_s16(from.pos[1] + (small ? 24 : 48));
    b.pos[2] = c_s16(from.pos[2] + (psyq_rand() & 7) - 3);
    set_texture(b, 0x3D080026);
    b.colour = 0x2C804040;
    b.cell[0] = ps1_r8(k.texels);
    b.cell[1] = 0;
    ch.mode = 0;
    ch.step = 1;
    b.half_size = small ? 24 : 48;
  }
  // QUIRK: every call past count 3 raises the owner's mode and +0x0D, spawn or not.
  if (count > 3) {
    h.mode = c_u8(h.mode + 1);
    h.spawn[1] = c_u8(h.spawn[1] + 1);
  }
  h.state = c_u8(count + 1);
  return 0;
}

// The counter at +0x45C gives a period of 16 calls: 0 spawns and becomes 1, then 1 to 15 count up,
// and 15 + 1 is masked back to 0. It becomes 1 even when the pool gave no slot, so a missed effect
// waits for the next round.
i32 Stg_emit_lake_actor_effect(Ps1Address actor) {
  const Ps1Address counter = actor + 0x45C;
  const u16 n = ps1_r16(counter);
  if (n != 0) {
    ps1_w16(counter, c_u16((n + 1) & 15));
    return 0;
  }
  if (const Ps1Address s = func_80031618()) {
    // The helper is given copies of the actor's two blocks, at +0x3C8 and +0x3D0. The slot's point
    // further down is read from the actor's own block at +0x14.
    for (u32 i = 0; i < 8; i += 4) ps1_w32(actor + 0x3C8 + i, ps1_r32(actor + 0x14 + i));
    for (u32 i = 0; i < 16; i += 4) ps1_w32(actor + 0x3D0 + i, ps1_r32(actor + 0x1C + i));
    Position_add_rotated_offset(actor + 0x3C8, actor + 0x3D0, ps1_load<i16>(actor + 0x56), 4096, 0, 0);
    auto& h = head(s);
    h.flags = 5;
    h.kind = 0x10;
    h.subtype = 1;
    h.spawn[0] = ps1_load<i16>(actor + 0x45A) == -1 ? 2 : 1;
    ps1_w16(s + 0x38, ps1_r16(actor + 0x14));
    ps1_store<i16>(s + 0x3A, -1);
    ps1_w16(s + 0x3C, ps1_r16(actor + 0x18));
    ps1_w16(s + 0x3E, ps1_r16(actor + 0x1A));
  }
  ps1_w16(counter, 1);
  return 0;
}

i32 Stg_emit_lake_scene_effect_pair(Ps1Address scene) {
  // The word must be exactly 30, and nothing here changes it, so each call made while it stays 30
  // adds another pair.
  if (ps1_load<i32>(scene + 0x10) != 30) return 0;
  for (i16 z : {i16{-5615}, i16{-5680}}) {
    const Ps1Address s = func_80031618();
    // A failed first take does not stop the try for the second.
    if (s == 0) continue;
    auto& h = head(s);
    h.flags = 1;
    h.kind = 5;
    h.subtype = 0;
    h.spawn[0] = 5;
    h.spawn[1] = 0;
    h.spawn[2] = 2;
    auto& b = sprite(s);
    b.pos[0] = -4200;
    b.pos[1] = -463;
    b.pos[2] = z;
  }
  return 0;
}

// spawn[0] of the actor's header is the countdown. After a spawn it is set to 8, so eight calls
// count down and the ninth spawns again.
i32 Stg_emit_olbar_timed_effect(Ps1Address actor) {
  auto& a = head(actor);
  if (a.spawn[0] != 0) {
    a.spawn[0] = c_u8(a.spawn[0] - 1);
    return 0;
  }
  const Ps1Address s = func_80031618();
  if (s == 0) return 0;  // the countdown stays 0: the next call tries again
  auto& h = head(s);
  h.flags = 1;
  h.kind = 0x0B;
  h.subtype = 3;
  h.spawn[0] = 0;
  h.spawn[1] = 0;
  h.spawn[2] = 20;
  h.spawn[3] = 8;
  auto& b = sprite(s);
  b.pos[0] = ps1_load<i16>(actor + 0x14);
  b.pos[1] = c_s16(ps1_load<i16>(actor + 0x16) - 80);
  b.pos[2] = c_s16(ps1_load<i16>(actor + 0x18) - 40);
  h.state = 4;
  a.spawn[0] = 8;
  return 0;
}

// The generic effect in one call.

i32 Stg_fx_spawn_kind5_at_point(Ps1Address point) { return static_cast<i32>(generic_effect_at(point)); }

// The three i16 coordinates lie at +0x14 of the record, where Stg_emit_olbar_timed_effect reads
// them too.
i32 Stg_fx_spawn_kind5_at_pos(Ps1Address record) { return static_cast<i32>(generic_effect_at(record + 0x14)); }

// Utility routines.

i32 Stg_fx_matrix_build(Ps1Address record, i32 scale) {
  for (u32 i = 0; i < 8; i += 4) ps1_w32(record + 0xAC + i, ps1_r32(record + 0x14 + i));
  const GteVectorShort angles{ps1_load<i16>(record + 0x54), ps1_load<i16>(record + 0x56), ps1_load<i16>(record + 0x58),
                              0};
  auto& m = ps1_rec<GteMatrix>(record + 0x8C);
  // The rotation has to come first: RotMatrixYXZ writes the matrix afresh, and ScaleMatrix then
  // scales it in place.
  RotMatrixYXZ(&angles, &m);
  // 4096 means unchanged size. The cut to 16 bits limits the factor to just under 8.
  const i32 s = c_s16(scale);
  const GteVectorLong by{s, s, s, 0};
  ScaleMatrix(&m, &by);
  return 0;
}

i32 Stg_subtype_step_by_child_byte(Ps1Address slot, const TwoTables& k) {
  const auto& h = head(slot);
  // The 0 is the call form; the slot's subtype is the index, whichever table was chosen.
  return call({h.spawn[1] == 0 ? k.zero : k.other, 0}, h.subtype, slot, "subtype table");
}

}  // namespace stg
