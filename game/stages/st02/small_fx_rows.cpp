// Stage overlay 0x02: the flight puffs and the follower (effect kind 7).
#include "game/stage/objects/small_spawners.h"
#include "game/stages/st02/st02.h"

namespace st02 {
// Gives this overlay its own entry points for both effects: the two spawners pass their arguments
// straight to the shared stg versions and return the result unchanged, while three record routines
// are bound to the stg versions directly.
i32 Stg_fx7_spawn(Ps1Address parent, i32 x, i32 y, i32 z, i32 subtype) { return stg::Stg_fx7_spawn(parent, x, y, z, subtype); }
i32 Stg_fx_follow_spawn(Ps1Address parent, i32 dx, i32 dy, i32 dz) { return stg::Stg_fx_follow_spawn(parent, dx, dy, dz); }
}  // namespace st02
PC_R4_OVL(st02, Stg_fx7_spawn, PLACEHOLDER)
PC_R4_OVL(st02, Stg_fx_follow_spawn, PLACEHOLDER)
PC_R4_OVL_REC(st02, Stg_fx_fade_expand, PLACEHOLDER, stg::Stg_fx_fade_expand)
PC_R4_OVL_REC(st02, Stg_fx_fade_expand_fast, PLACEHOLDER, stg::Stg_fx_fade_expand_fast)
PC_R4_OVL_REC(st02, Stg_fx_follow_parent, PLACEHOLDER, stg::Stg_fx_follow_parent)
