// Stage overlay 0x09: what other folders reach of it.
#pragma once
#include "bind/st09.h"
#include "game/stage/framework/framework.h"

namespace st09 {
// Foe family rows other rows name
i32 Stg_actor_update_fade(Ps1Address record);
i32 Stg_actor_hit_hop_launch(Ps1Address record);
i32 Stg_actor_hit_hop_land(Ps1Address record);
}  // namespace st09

namespace st09 {
// The leaper's steps the kind tables' trampolines call.
i32 Stg_leaper_walk_step(Ps1Address record);
i32 Stg_leaper_approach_step(Ps1Address record);
i32 Stg_leaper_leap_air(Ps1Address record);
i32 Stg_leaper_leap_rebound_fall(Ps1Address record);
}  // namespace st09
