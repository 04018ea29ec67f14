// Sources and their children in the stage effect pool: a source follows a
// record (an attached animated sprite, a growing emitter whose particles
// spiral into it, a sprite pair leaving fading trails) and spawns children
// marked by byte +0x0D; the dispatchers route a slot by that byte.
#pragma once
#include "game/actors/records.h"
#include "game/core/gamecode.h"
#include "game/stage/framework/binding.h"

inline constexpr u8 kSourceFxKind = 6;
inline constexpr u8 kRadialChild = 0, kTrailChild = 2;
inline constexpr u32 kSourceFxColour = 0x2E808080;
// Texture page and CLUT of the sources and trail sprites; stage 0x16 has its own.
inline constexpr u16 kSourceFxTpage = 0x0026, kSourceFxClut = 0x3C88;
inline constexpr u16 kSourceFxTpage16 = 0x0027, kSourceFxClut16 = 0x3CC8;
inline constexpr u8 kSourceFxOwnStage = 0x16;
inline constexpr u16 kRadialTpage = 0x002E, kRadialClut = 0x3C48;
// The emitter grows while its 16.16 size is at most this.
inline constexpr i32 kEmitterGrowthLimit = 0x8FFFFF;
inline constexpr i16 kTrailSizeCap = 288;

// A source or a child (effect slot, kind 6 for this module).
struct SourceFxSlot {
  QOR_OBJECT_HEADER_FIELDS  // spawn[0] 6 for children, spawn[1] 0 source / 1 child,
                            // spawn[2] emitter frames / trail size, spawn[3] trail fade
  /* 0x14 */ BillboardSprite sprite;  // sprite.angle: a source's animation frame
  /* 0x28 */ u32 link;                // source: the followed record; radial child: the emitter
  /* 0x2C */ i16 offset[3];           // source: offset in the record's frame; radial: angle, radius, yaw
  /* 0x32 */ u8 pad_32[2];
  /* 0x34 */ i32 growth;              // emitter: 16.16 size; radial: 16.16 angular speed
  /* 0x38 */ i32 turn;                // emitter: angular speed for new particles; radial: radial speed
  /* 0x3C */ i32 fall;                // emitter: radial speed for new particles
  /* 0x40 */ u8 pad_40[8];
};
QOR_AT(SourceFxSlot, sprite, 0x14);
QOR_AT(SourceFxSlot, link, 0x28);
QOR_AT(SourceFxSlot, offset, 0x2C);
QOR_AT(SourceFxSlot, growth, 0x34);
QOR_AT(SourceFxSlot, turn, 0x38);
QOR_AT(SourceFxSlot, fall, 0x3C);
QOR_SIZE(SourceFxSlot, 72);

namespace stg {

// An overlay's cell and colour tables of the module.
struct SourceFx {
  Ps1Address emitter_cells;  // 4 rows of u8 u, u8 v, 2 bytes
  Ps1Address sprite_cells;   // 4 rows of u8 u, u8 v, u16 size
  Ps1Address trail_colours;  // u32 colour words, entries 1-7
  Ps1Address fx6_subtypes;   // the kind-6 routine's subtype table
};

// A dispatcher's two tables: sources by subtype, children by mode; `form`
// is the overlay's call form.
struct SourceOrChild {
  Ps1Address sources;
  Ps1Address children;
  u32 form;
};

i32 StgFx_spawn_attached(Ps1Address followed, i32 x, i32 y, i32 z, i32 subtype);
i32 StgFx_init_attached_sprite(Ps1Address slot);
i32 StgFx_step_attached_sprite(Ps1Address slot, const SourceFx& k);
i32 StgFx_init_particle_emitter(Ps1Address slot);
i32 StgFx_step_particle_emitter(Ps1Address slot, const SourceFx& k);
i32 StgFx_particle_source_or_radial_child_update(Ps1Address slot, const SourceFx& k);
i32 StgFx_step_radial_fall(Ps1Address slot);
i32 StgFx_child_step_radial(Ps1Address slot);
i32 StgFx_spawn_sprite_pair(Ps1Address slot);
i32 StgFx_sprite_pair_source_or_fading_child_update(Ps1Address slot, const SourceFx& k);
i32 StgFx_step_growing_fade(Ps1Address slot, const SourceFx& k);
i32 StgFx_child_step_growing_fade(Ps1Address slot, const SourceFx& k);
i32 StgFx_idle_source_or_child_update(Ps1Address slot, const SourceFx& k);
i32 StgFx_idle_growing_fade_source(Ps1Address slot);

// The kind-6 routine and the parent-following sprite.
i32 Stg_fx6_dispatch(Ps1Address slot, const SourceFx& k);
i32 Stg_fx_parent_sprite_update(Ps1Address slot, const SourceFx& k);

i32 StgFx_dispatch_source_or_child(Ps1Address slot, const SourceOrChild& k);
i32 StgFx_spawn_type_0E(Ps1Address point, i32 value, i32 subtype);

// The position of a source: its offset turned by the followed record's yaw
// and added to the record's position.
void source_follow_point(Ps1Address slot, i16 out[3]);

}  // namespace stg
