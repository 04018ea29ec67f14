// Two small effect engines of the stage overlays: the particle emitter (an
// effect slot that every few frames emits a rising, growing, fading sprite)
// and the bursts (sprite pieces thrown out round a point in a circle or an
// arc, rising to the top of a short arc and fading).
#pragma once
#include "game/actors/records.h"
#include "game/core/gamecode.h"
#include "game/stage/framework/binding.h"

// The emitter (subtype 0) and its particles (subtype 1), stage effect kind 0.
inline constexpr u8 kParticleSubtype = 1;
inline constexpr u8 kEmitterStop = 2;
inline constexpr u8 kEmitterPeriod = 8;  // the counter value that emits
inline constexpr u32 kParticleTexture = 0x3D48004E;  // CLUT 0x3D48, subtracting page 0x4E
inline constexpr u32 kFadeColour = 0x2E000000;       // semi-transparent sprite, black
inline constexpr u32 kGreyStep = 0x010101;
inline constexpr u8 kKeepAcrossAreas = 0x20;

// Burst pieces, stage effect kind 0x11.
inline constexpr u8 kBurstKind = 0x11;
inline constexpr u32 kBurstColour = 0x2E808080;
inline constexpr i16 kBurstFadeFrames = 16;

// An emitter slot and a particle slot share one view.
struct ParticleSlot {
  QOR_OBJECT_HEADER_FIELDS  // spawn[0]: 0; emitter spawn[2], [3]: start half size, growth; particle spawn[1]: life
  /* 0x14 */ BillboardSprite sprite;  // an emitter's warm-up steps in sprite.angle
  /* 0x28 */ i32 rise;                // low half added to y every frame
  /* 0x2C */ u32 emitter;             // particle: the emitter slot's address
  /* 0x30 */ u8 pad_30[0x18];
};
QOR_AT(ParticleSlot, sprite, 0x14);
QOR_AT(ParticleSlot, rise, 0x28);
QOR_AT(ParticleSlot, emitter, 0x2C);
QOR_SIZE(ParticleSlot, 72);

struct BurstSlot {
  QOR_OBJECT_HEADER_FIELDS  // spawn[0]: the row index
  /* 0x14 */ BillboardSprite sprite;
  /* 0x28 */ i16 vel[3];
  /* 0x2E */ i16 accel_y;
  /* 0x30 */ i16 fade;
  /* 0x32 */ u8 pad_32[2];
  /* 0x34 */ u32 quad[3];  // subtype not 0: the primitive's texel words
  /* 0x40 */ u8 pad_40[8];
};
QOR_AT(BurstSlot, sprite, 0x14);
QOR_AT(BurstSlot, vel, 0x28);
QOR_AT(BurstSlot, accel_y, 0x2E);
QOR_AT(BurstSlot, fade, 0x30);
QOR_AT(BurstSlot, quad, 0x34);
QOR_SIZE(BurstSlot, 72);

// The rows a burst piece starts from (overlay data).
struct BurstSpriteRow {
  /* 0x00 */ i16 radial_speed;
  /* 0x02 */ i16 vel_y;
  /* 0x04 */ i16 accel_y;
  /* 0x06 */ i16 half_size;
  /* 0x08 */ u32 texture;  // page low half, CLUT high half
  /* 0x0C */ u8 cell[2];
  /* 0x0E */ u8 pad_0e[2];
};
QOR_AT(BurstSpriteRow, vel_y, 0x02);
QOR_AT(BurstSpriteRow, accel_y, 0x04);
QOR_AT(BurstSpriteRow, half_size, 0x06);
QOR_AT(BurstSpriteRow, texture, 0x08);
QOR_AT(BurstSpriteRow, cell, 0x0C);
QOR_SIZE(BurstSpriteRow, 16);

struct BurstQuadRow {
  /* 0x00 */ i16 radial_speed;
  /* 0x02 */ i16 vel_y;
  /* 0x04 */ i16 accel_y;
  /* 0x06 */ i16 half_size;
  /* 0x08 */ u32 quad[3];  // copied to the slot's +0x34
};
QOR_AT(BurstQuadRow, quad, 0x08);
QOR_SIZE(BurstQuadRow, 20);

namespace stg {

// An overlay's particle state table (by mode: start, fade, the slot's free).
struct ParticleEmitter {
  Ps1Address states;
};

// An overlay's burst rows and its burst state table (by mode: start, rise,
// fade, the slot's free).
struct Burst {
  Ps1Address sprite_rows;
  Ps1Address quad_rows;
  Ps1Address states;
};

i32 Stg_particle_emitter_spawn_warmed(Ps1Address position, i32 half_size, i32 growth, i32 warm_up, i32 rise,
                                      i32 keep, const ParticleEmitter& k);
i32 Stg_particle_emitter_run(Ps1Address slot, const ParticleEmitter& k);
i32 Stg_particle_emitter_step(Ps1Address slot, const ParticleEmitter& k);
i32 Stg_particle_start(Ps1Address slot);
i32 Stg_particle_fade_step(Ps1Address slot);

void Stg_fx_spawn_radial_burst(i32 subtype, i32 row, i32 count, i32 point, const Burst& k);
void Stg_fx_spawn_arc_burst(i32 subtype, i32 row, i32 count, i32 point, i32 first, i32 last, const Burst& k);
i32 Stg_object_step_then_fill_packet(Ps1Address slot, const Burst& k);
i32 Stg_effect_init_lifetime(Ps1Address slot);
i32 Stg_effect_rise_to_apex(Ps1Address slot);
i32 Stg_effect_fade_step(Ps1Address slot);

}  // namespace stg
