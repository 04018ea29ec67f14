/*
 * Runs smoke-like puffs in which emitters and particles are both effect slots of one kind, told
 * apart by spawn[1]. Stg_puff_fx_step picks the routine from that byte and the subtype; emitter
 * routines take new slots through particle_of and fill in life, place and size, and particle
 * routines move, grow and fade them until their life runs out. An emitter's state is a randomly
 * advancing clock, so the number and spacing of its particles vary.
 */
#include "game/stage/objects/puffs.h"

#include "game/actors/actors.h"

namespace {

EffectSpriteSlot& puff(Ps1Address s) { return ps1_rec<EffectSpriteSlot>(s); }
// Emitter +0x0E / particle life, and +0x0F: run switch or rise speed.
i8& life_of(EffectSpriteSlot& e) { return *reinterpret_cast<i8*>(&e.spawn[2]); }
i32 rise_of(const EffectSpriteSlot& e) { return c_s8(e.spawn[3]); }
i32 r(i32 mask) { return psyq_rand() & mask; }

// A new particle of the emitter's kind and type, or 0 when every slot is in use.
Ps1Address particle_of(Ps1Address emitter) {
  // Life, position and half size are left for the calling emitter to set before the particle's
  // first step.
  const Ps1Address s = func_80031618();
  if (s == 0) return 0;
  const auto& e = puff(emitter);
  auto& p = puff(s);
  p.flags = 3;
  p.kind = e.kind;
  p.subtype = e.subtype;
  p.spawn[0] = e.spawn[0];
  p.spawn[1] = kPuffParticle;
  p.sprite.tpage = kPuffTpage;
  p.sprite.clut = kPuffClut;
  p.sprite.colour = kPuffColour;
  p.sprite.cell[0] = c_u8(kPuffCell);
  p.sprite.cell[1] = c_u8(kPuffCell >> 8);
  return s;
}

void at_emitter(EffectSpriteSlot& p, const EffectSpriteSlot& e) {
  for (int a = 0; a < 3; ++a) p.sprite.pos[a] = e.sprite.pos[a];
}
i16& x_of(EffectSpriteSlot& e) { return e.sprite.pos[0]; }
i16& y_of(EffectSpriteSlot& e) { return e.sprite.pos[1]; }
i16& z_of(EffectSpriteSlot& e) { return e.sprite.pos[2]; }

// The short and long particles: the cell's u byte steps every `period`
// frames of life, they wobble towards positive x and z and rise.
void drift(Ps1Address slot, i32 period) {
  auto& p = puff(slot);
  const i32 life = life_of(p);
  if (life <= 0) {
    func_80031988(slot);
    return;
  }
  // From cell 0x20, a short particle (life 8, period 3) steps at 6 and 3, a long one (life 16,
  // period 6) at 12 and 6; both end on 0x60.
  if (c_rem(life, period) == 0 && p.sprite.cell[0] < 0x80) p.sprite.cell[0] = c_u8(p.sprite.cell[0] + 0x20);
  x_of(p) = c_s16(x_of(p) + r(1));
  z_of(p) = c_s16(z_of(p) + r(1));
  if (life & 1) {
    y_of(p) = c_s16(y_of(p) - (1 + r(1)));
  } else {
    y_of(p) = c_s16(y_of(p) - (2 + r(1)));
    p.sprite.half_size = c_s16(p.sprite.half_size + 1);
  }
  // Two per channel and frame from 0x40 leaves 0x30 after 8 frames and 0x20 after 16. A life above
  // 32 would borrow into the command byte, as there is no stop at black here.
  p.sprite.colour -= 0x020202;
  life_of(p) = c_s8(life - 1);
}

// MENDED: a life above 64 would take the channels of the 0x404040 start below
// zero and borrow into the command byte; the particle stays black instead,
// which subtractive blending shows as nothing.
void fade_to_black(EffectSpriteSlot& p) {
  // The three channels start equal and fall together, so they reach zero in the same frame and one
  // test covers them.
  if (p.sprite.colour & 0x00FFFFFF) p.sprite.colour -= 0x010101;
}

}  // namespace

namespace stg {

i32 Stg_puff_fx_step(Ps1Address slot, const Puff& k) {
  const auto& e = puff(slot);
  // A particle of subtype 2 uses entry 4 + 2 = 6.
  const u32 entry = (e.spawn[1] == 0 ? 0u : 4u) + e.subtype;
  call({k.table, 1}, entry, slot, "puff routine table");
  return 0;
}

i32 Stg_puff_emit_short(Ps1Address slot) {
  auto& e = puff(slot);
  if (e.state > 6) {
    func_80031988(slot);
    return 0;
  }
  // The clock moves by 0 or 1, so it cannot skip 0 or 4 but may rest there, giving another
  // particle for each frame it stays.
  if ((e.state & 3) == 0) {
    if (const Ps1Address s = particle_of(slot)) {
      auto& p = puff(s);
      life_of(p) = 8;
      at_emitter(p, e);
      p.sprite.half_size = c_s16(1 + r(1));
    }
  }
  e.state = c_u8(e.state + r(1));
  return 0;
}

i32 Stg_puff_emit_long(Ps1Address slot) {
  auto& e = puff(slot);
  if (e.state > 47) {
    func_80031988(slot);
    return 0;
  }
  // Steps of 0 to 3 can jump over a multiple of 16, for instance 15 to 18, so an emission may be
  // missed as well as repeated.
  if ((e.state & 15) == 0) {
    if (const Ps1Address s = particle_of(slot)) {
      auto& p = puff(s);
      life_of(p) = 16;
      z_of(p) = c_s16(z_of(e) + r(3));
      x_of(p) = c_s16(x_of(e) + r(3));
      y_of(p) = c_s16(y_of(e) + r(3));
      p.sprite.half_size = c_s16(2 + r(1));
    }
  }
  e.state = c_u8(e.state + r(3));
  return 0;
}

i32 Stg_puff_emit_continuous(Ps1Address slot) {
  auto& e = puff(slot);
  if (e.spawn[3] != 1) return 0;  // switched off: no emission, no advance
  if ((e.state & 7) == 0) {
    if (const Ps1Address s = particle_of(slot)) {
      auto& p = puff(s);
      // 49 to 64 frames; at one colour step a frame, 64 is just enough to bring 0x40 to black.
      life_of(p) = c_s8(64 - r(15));
      p.spawn[3] = e.spawn[3];
      x_of(p) = c_s16(x_of(e) - r(127));
      z_of(p) = c_s16(z_of(e) - r(127));
      y_of(p) = y_of(e);
      p.sprite.half_size = c_s16(220 + r(63));
    }
  }
  // 256 is a multiple of 8, so the wrap does not disturb the emission rhythm.
  e.state = c_u8(e.state + r(3));  // wraps at 256
  return 0;
}

i32 Stg_puff_emit_burst(Ps1Address slot) {
  auto& e = puff(slot);
  if (e.state > 6) {
    func_80031988(slot);
    return 0;
  }
  if ((e.state & 3) == 0) {
    if (const Ps1Address s = particle_of(slot)) {
      auto& p = puff(s);
      // The emitter's own life byte is the upper limit here. If it is below 16 the result can be
      // zero or negative, and such a particle is freed on its first step.
      life_of(p) = c_s8(life_of(e) - r(15));
      p.spawn[3] = e.spawn[3];
      x_of(p) = c_s16(x_of(e) - r(63));
      z_of(p) = c_s16(z_of(e) - r(63));
      y_of(p) = y_of(e);
      p.sprite.half_size = c_s16(160 + r(31));
    }
  }
  e.state = c_u8(e.state + r(1));
  return 0;
}

i32 Stg_puff_particle_short(Ps1Address slot) {
  drift(slot, 3);
  return 0;
}

i32 Stg_puff_particle_long(Ps1Address slot) {
  drift(slot, 6);
  return 0;
}

i32 Stg_puff_particle_fast(Ps1Address slot) {
  auto& p = puff(slot);
  if (life_of(p) <= 0) {
    func_80031988(slot);
    return 0;
  }
  x_of(p) = c_s16(x_of(p) - r(7));
  z_of(p) = c_s16(z_of(p) - r(7));
  // Rises 10 to 17 units a frame, unlike the burst form, which takes its base speed from the slot.
  y_of(p) = c_s16(y_of(p) - (10 + r(7)));
  life_of(p) = c_s8(life_of(p) - 1);
  p.sprite.half_size = c_s16(p.sprite.half_size + 2);
  fade_to_black(p);
  return 0;
}

i32 Stg_puff_particle_burst(Ps1Address slot) {
  auto& p = puff(slot);
  if (life_of(p) <= 0) {
    func_80031988(slot);
    return 0;
  }
  x_of(p) = c_s16(x_of(p) - r(3));
  z_of(p) = c_s16(z_of(p) - r(3));
  // The base speed was copied from the emitter's spawn[3]: a value of 5 rises 5 to 8 units a
  // frame. It is signed, so a negative one can sink the particle.
  y_of(p) = c_s16(y_of(p) - (rise_of(p) + r(3)));
  life_of(p) = c_s8(life_of(p) - 1);
  p.sprite.half_size = c_s16(p.sprite.half_size + 2);
  fade_to_black(p);
  return 0;
}

}  // namespace stg
