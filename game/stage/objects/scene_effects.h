// Stage-specific effect routines: stage 00's ruin-scene cue handlers, which
// place five particle emitters round a scene actor and later take them away,
// and stage 1a's billboard that stands beside its owner on the side facing
// the scene's first actor.
#pragma once
#include "game/core/gamecode.h"
#include "game/stage/framework/binding.h"

// Where the ruin handlers keep the point of the emitter being placed.
inline constexpr Ps1Address kLocalRuinEmitterPoint = kGameLocalsAddr + 0x700;  // 8 bytes
inline constexpr u32 kRuinEmitters = 5;

namespace stg {

// Stage 00's five emitter address words and its warmed emitter spawner
// (position, half size, growth, warm-up steps, rise, kept across areas).
struct RuinScene {
  Ps1Address emitters;
  i32 (*spawn_warmed)(Ps1Address position, i32 half_size, i32 growth, i32 warm_up, i32 rise, i32 keep);
};

// Stage 1a's rows: placement rows of 8 bytes (i16 half size, radius,
// height), cell rows of 2 bytes (u, v), two sets of 4-byte angle rows.
struct OrbitSprite {
  Ps1Address placements, cells, angles, angles_b;
};

i32 Stg_ruin_scene_spawn_effects(Ps1Address scene, const RuinScene& k);
i32 Stg_ruin_scene_replace_effects(Ps1Address scene, const RuinScene& k);
i32 Stg_place_owner_orbit_sprite(Ps1Address slot, const OrbitSprite& k);

}  // namespace stg
