// Stage-specific effect routines: stage 1a's billboard that stands beside its
// owner on the side facing the scene's first actor.
#pragma once
#include "game/core/gamecode.h"
#include "game/stage/framework/binding.h"

namespace stg {

// Stage 1a's rows: placement rows of 8 bytes (i16 half size, radius,
// height), cell rows of 2 bytes (u, v), two sets of 4-byte angle rows.
struct OrbitSprite {
  Ps1Address placements, cells, angles, angles_b;
};

i32 Stg_place_owner_orbit_sprite(Ps1Address slot, const OrbitSprite& k);

}  // namespace stg
