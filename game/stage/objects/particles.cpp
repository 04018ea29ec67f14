/*
 * Runs two effects out of one slot pool: an emitter that counts frames and sends out fading
 * sprites, and bursts that throw a ring or fan of pieces. Both take slots from func_80031618,
 * where 0 means none was free and that piece is dropped. A slot then advances through the state
 * table its overlay supplies, indexed by its mode byte, which the step functions write. Particles
 * also read their emitter's mode, so stopping an emitter ends them too.
 */
#include "game/stage/objects/particles.h"

#include "game/actors/actors.h"
#include "game/render/render.h"

namespace {

ParticleSlot& particle(Ps1Address s) { return ps1_rec<ParticleSlot>(s); }
BurstSlot& piece(Ps1Address s) { return ps1_rec<BurstSlot>(s); }

void run_state(const stg::Table& t, Ps1Address s, const char* what) { stg::call(t, ps1_r8(s + kRecMode), s, what); }

void set_texture(BillboardSprite& b, u32 word) {
  b.tpage = c_u16(word);
  b.clut = c_u16(word >> 16);
}

// One emission: a particle beside the emitter. A take that finds no slot
// leaves the counter at 8, so the next emission waits for it to wrap round.
void emit(Ps1Address s, const stg::ParticleEmitter& k) {
  const Ps1Address p = func_80031618();
  if (p == 0) return;
  auto& e = particle(s);
  auto& q = particle(p);
  q.flags = 1;
  q.subtype = kParticleSubtype;
  q.spawn[0] = 0;
  q.enable = e.enable;
  // Life is an even count from 64 to 78. Stg_particle_fade_step also uses it as the grey level, so
  // a longer life means a stronger start.
  q.spawn[1] = c_u8(64 + 2 * (psyq_rand() & 7));
  q.sprite.pos[0] = c_s16(c_add(e.sprite.pos[0], psyq_rand() & 15));
  q.sprite.pos[1] = e.sprite.pos[1];
  q.sprite.pos[2] = c_s16(c_add(e.sprite.pos[2], psyq_rand() & 15));
  set_texture(q.sprite, kParticleTexture);
  q.sprite.cell[0] = c_u8(32 * ((psyq_rand() & 3) + 1));
  q.sprite.cell[1] = 0;
  q.sprite.half_size = static_cast<i8>(e.spawn[2]);
  q.spawn[3] = e.spawn[3];
  q.rise = e.rise;
  q.emitter = s;
  // Only the first particle after a spawn is pre-stepped: the count is used up.
  const u32 warm = e.sprite.angle;
  // Each pre-step costs one unit of life and applies one growth and one rise, so with a warm-up of
  // 20 a particle of life 70 appears at 50.
  if (warm != 0) {
    for (u32 i = 0; i < warm; ++i) run_state({k.states, 0}, p, "particle state table");
    e.sprite.angle = 0;
  }
  // Restarting from 0 to 3 puts the next emission 5 to 8 counts away.
  e.sub_step = c_u8(psyq_rand() & 3);
}

void count_and_emit(Ps1Address s, const stg::ParticleEmitter& k) {
  auto& e = particle(s);
  e.sub_step = c_u8(e.sub_step + 1);
  if (e.sub_step == kEmitterPeriod) emit(s, k);
}

// Moves a piece by its velocity after adding the fall to it; each field wraps
// on its own.
void fall_and_move(BurstSlot& b) {
  b.vel[1] = c_s16(c_add(b.vel[1], b.accel_y));
  for (int a = 0; a < 3; ++a) b.sprite.pos[a] = c_s16(c_add(b.sprite.pos[a], b.vel[a]));
}

void fill_piece(i32 subtype, i32 row, Ps1Address point, i32 angle, const stg::Burst& k) {
  const Ps1Address s = func_80031618();
  if (s == 0) return;
  auto& b = piece(s);
  b.flags = 1;
  b.kind = kBurstKind;
  b.subtype = c_u8(subtype);
  b.sprite.colour = kBurstColour;
  b.spawn[0] = c_u8(row);
  for (int a = 0; a < 3; ++a) b.sprite.pos[a] = ps1_load<i16>(point + 2 * static_cast<u32>(a));
  i32 radial, vel_y, accel_y, half;
  if (subtype == 0) {
    const auto& r = ps1_rec<BurstSpriteRow>(c_add(k.sprite_rows, c_mul(row, 16)));
    set_texture(b.sprite, r.texture);
    b.sprite.cell[0] = r.cell[0];
    b.sprite.cell[1] = r.cell[1];
    radial = r.radial_speed, vel_y = r.vel_y, accel_y = r.accel_y, half = r.half_size;
  } else {
    const auto& r = ps1_rec<BurstQuadRow>(c_add(k.quad_rows, c_mul(row, 20)));
    for (int i = 0; i < 3; ++i) b.quad[i] = r.quad[i];
    radial = r.radial_speed, vel_y = r.vel_y, accel_y = r.accel_y, half = r.half_size;
  }
  // A turn has 4096 units and sines are scaled by 4096, hence the shift by 12: a radial speed of
  // 40 at angle 1024 gives x 40 and z 0.
  b.vel[0] = c_s16(c_sra(c_mul(radial, rsin(angle)), 12));
  b.vel[1] = c_s16(vel_y);
  b.vel[2] = c_s16(c_sra(c_mul(radial, rcos(angle)), 12));
  b.accel_y = c_s16(accel_y);
  b.sprite.half_size = c_s16(half);
}

// No caller asks for a burst of no pieces: the spawner stops there, as the
// stage-0E copy's division by the count does.
void require_pieces(i32 count, const char* spawner) {
  if (count == 0) ps1_fatal("%s: a burst of 0 pieces", spawner);
}

// The random 0 to 63 accumulates in the angle: with a step of 256 the fourth piece lies 768 to 957
// past the first. The angle moves on even when fill_piece finds no slot, so a full pool leaves
// gaps.
void spread(i32 subtype, i32 row, i32 count, Ps1Address point, i32 angle, i32 step, const stg::Burst& k) {
  for (i32 i = 0; i < count; ++i) {
    fill_piece(subtype, row, point, angle, k);
    angle = c_add(angle, c_add(step, psyq_rand() & 63));
  }
}

}  // namespace

namespace stg {

// The particle emitter.

i32 Stg_particle_emitter_spawn_warmed(Ps1Address position, i32 half_size, i32 growth, i32 warm_up, i32 rise,
                                      i32 keep, const ParticleEmitter& k) {
  const Ps1Address s = func_80031618();
  if (s == 0) return 0;
  auto& e = particle(s);
  e.flags = 1;
  e.kind = 0;
  e.subtype = 0;
  e.spawn[0] = 0;
  e.spawn[2] = c_u8(half_size);
  e.spawn[3] = c_u8(growth);
  for (u32 a = 0; a < 3; ++a) e.sprite.pos[a] = ps1_load<i16>(position + 2 * a);
  // The warm-up count has to be stored before the loop below, because emit spends it on the first
  // particle and then clears it.
  e.sprite.angle = c_u16(warm_up);
  e.enable = keep ? c_u8(e.enable | kKeepAcrossAreas) : c_u8(e.enable & ~kKeepAcrossAreas);
  e.rise = rise;
  for (i32 i = 0; i < c_s16(warm_up); ++i) count_and_emit(s, k);
  return static_cast<i32>(s);
}

// Emitters and particles share this entry and are told apart by subtype. Only particles use the
// state table; an emitter's mode matters here only as the stop value.
i32 Stg_particle_emitter_run(Ps1Address slot, const ParticleEmitter& k) {
  const auto& e = particle(slot);
  if (e.subtype == kParticleSubtype) {
    run_state({k.states, 0}, slot, "particle state table");
  } else if (e.mode == kEmitterStop) {
    func_80031988(slot);
  } else {
    count_and_emit(slot, k);
  }
  return 0;
}

i32 Stg_particle_emitter_step(Ps1Address slot, const ParticleEmitter& k) {
  count_and_emit(slot, k);
  return 0;
}

i32 Stg_particle_start(Ps1Address slot) {
  auto& q = particle(slot);
  q.flags = c_u8(q.flags | 2);
  q.mode = 1;
  return Stg_particle_fade_step(slot);
}

i32 Stg_particle_fade_step(Ps1Address slot) {
  auto& q = particle(slot);
  q.spawn[1] = c_u8(q.spawn[1] - 1);
  // QUIRK: the emitter is read through its stored address: a reused slot that
  // reads mode 2 ends the particle too.
  if (q.spawn[1] == 0 || ps1_r8(q.emitter + kRecMode) == kEmitterStop) {
    // From mode 1 this leads to mode 2, whose table entry frees the slot on the next call.
    q.mode = c_u8(q.mode + 1);
    q.spawn[1] = 0;
    q.sprite.colour = kFadeColour;
  } else {
    // Adds the same value to all three channels: a life of 63 gives 0x2E3F3F3F.
    q.sprite.colour = kFadeColour + q.spawn[1] * kGreyStep;
  }
  q.sprite.half_size = c_s16(q.sprite.half_size + static_cast<i8>(q.spawn[3]));
  q.sprite.pos[1] = c_s16(c_add(q.sprite.pos[1], c_s16(q.rise)));
  return 0;
}

// Bursts.

void Stg_fx_spawn_radial_burst(i32 subtype, i32 row, i32 count, i32 point, const Burst& k) {
  const i32 start = psyq_rand() & 0xFFF;
  require_pieces(count, "Stg_fx_spawn_radial_burst");
  spread(subtype, row, count, static_cast<Ps1Address>(point), start, c_div(4096, count), k);
}

// The range is divided by the count, not by one less, so the last piece stops a step short of
// `last` before the random extra: 0 to 1024 in 4 pieces gives 0, 256, 512 and 768.
void Stg_fx_spawn_arc_burst(i32 subtype, i32 row, i32 count, i32 point, i32 first, i32 last, const Burst& k) {
  require_pieces(count, "Stg_fx_spawn_arc_burst");
  spread(subtype, row, count, static_cast<Ps1Address>(point), first, c_div(c_sub(last, first), count), k);
}

i32 Stg_object_step_then_fill_packet(Ps1Address slot, const Burst& k) {
  run_state({k.states, 0}, slot, "burst state table");
  const auto& b = piece(slot);
  if (b.subtype == 0) return 0;
  // A full queue answers 0: the piece's quad is not drawn this frame.
  const Ps1Address p = Effect_take_sprite_primitive();
  if (p == 0) return 0;
  auto& q = ps1_rec<EffectSpritePrimitive>(p);
  q.colour = b.sprite.colour;
  q.x = b.sprite.pos[0];
  q.y = b.sprite.pos[1];
  q.z = ps1_r32(slot + 0x20);  // the word that holds z
  q.uv0_clut = b.quad[0];
  q.uv1_tpage = b.quad[1];
  q.uv2 = c_u16(b.quad[2]);
  q.uv3 = c_u16(b.quad[2] >> 16);
  q.half_size = c_u16(b.sprite.half_size);
  return 0;
}

i32 Stg_effect_init_lifetime(Ps1Address slot) {
  auto& b = piece(slot);
  if (b.subtype == 0) b.flags = c_u8(b.flags | 2);
  b.mode = 1;
  b.fade = kBurstFadeFrames;
  return 0;
}

// Negative y velocity is upward, so the rise ends once it reaches 0 or more: -30 with a fall of 10
// per frame switches to the fade on the third call.
i32 Stg_effect_rise_to_apex(Ps1Address slot) {
  auto& b = piece(slot);
  fall_and_move(b);
  if (b.vel[1] >= 0) b.mode = 2;
  return 0;
}

// A count of 16 gives sixteen calls, with grey going from 120 down to 0 in steps of 8, after the
// 128 set at spawn. The call that reaches 0 also selects mode 3, the free state.
i32 Stg_effect_fade_step(Ps1Address slot) {
  auto& b = piece(slot);
  const i16 was = b.fade;
  b.fade = c_s16(was - 1);
  if (was == 1) b.mode = 3;
  const u32 level = c_u8(8 * b.fade);
  b.sprite.colour = kFadeColour | level << 16 | level << 8 | level;
  fall_and_move(b);
  return 0;
}

}  // namespace stg
