// Stage overlay 0x02: what other folders reach of it.
#pragma once
#include "bind/st02.h"
#include "game/stage/framework/framework.h"
#include "game/stages/st02/pending.h"

namespace st02 {
// The flight puffs' and the follower's spawners (effect kind 7).
i32 Stg_fx7_spawn(Ps1Address parent, i32 x, i32 y, i32 z, i32 subtype);
i32 Stg_fx_follow_spawn(Ps1Address parent, i32 dx, i32 dy, i32 dz);
}  // namespace st02
