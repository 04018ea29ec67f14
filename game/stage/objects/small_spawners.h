// Small routines that put effects into the effect pool and step a few simple
// ones: stage 02's flight puffs and followers, timed emitters beside an
// object, one-call spawners of the generic effect, and utility routines.
#pragma once
#include "game/core/gamecode.h"
#include "game/stage/framework/binding.h"

// Stage 02's kind 7: puffs and the follower.
inline constexpr u8 kFlightFxKind = 7;
inline constexpr u8 kFollowerSubtype = 2;
inline constexpr u32 kFollowerTexture = 0x3C80000F;
inline constexpr u32 kGroundPuffTexture = 0x3D08002E;
inline constexpr u32 kRisingPuffTexture = 0x3D48004E;
inline constexpr u16 kPuffLastLevel = 128;
// The generic effect (kind 0x80, parameter 0x42) as one 16-bit write at +2.
inline constexpr u16 kGenericEffectKindWord = 0x4280;

namespace stg {

// A routine table pair chosen by byte +0x0D (zero: the first), indexed by the subtype.
struct TwoTables {
  Ps1Address zero;
  Ps1Address other;
};

// Stage 00's jittered sprites: the u16 texel list.
struct JitteredSprites {
  Ps1Address texels;
};

i32 Stg_fx7_spawn(Ps1Address parent, i32 x, i32 y, i32 z, i32 subtype);
i32 Stg_fx_follow_spawn(Ps1Address parent, i32 dx, i32 dy, i32 dz);
i32 Stg_fx_fade_expand(Ps1Address slot);
i32 Stg_fx_fade_expand_fast(Ps1Address slot);
i32 Stg_fx_follow_parent(Ps1Address slot);
i32 Stg_fx_countdown_next(Ps1Address record);

i32 Stg_emit_expanding_effect(Ps1Address emitter);
i32 Stg_emit_fading_effect(Ps1Address emitter);
i32 Stg_emit_jittered_sprites(Ps1Address emitter, const JitteredSprites& k);
i32 Stg_emit_lake_actor_effect(Ps1Address actor);
i32 Stg_emit_lake_scene_effect_pair(Ps1Address scene);
i32 Stg_emit_olbar_timed_effect(Ps1Address actor);

i32 Stg_fx_spawn_kind5_at_point(Ps1Address point);
i32 Stg_fx_spawn_kind5_at_pos(Ps1Address record);

i32 Stg_fx_matrix_build(Ps1Address record, i32 scale);
i32 Stg_subtype_step_by_child_byte(Ps1Address slot, const TwoTables& k);

}  // namespace stg
