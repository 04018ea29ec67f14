// Stage overlay 0x13: what other folders reach of it.
#pragma once
#include "bind/st13.h"
#include "game/stage/framework/framework.h"
#include "game/stages/st13/pending.h"

namespace st13 {
// The ruin chaser's steps the kind tables' trampolines call.
i32 Stg_actor_chase_lead_in(Ps1Address record);
i32 Stg_actor_chase_player(Ps1Address record);
i32 Stg_actor_idle_until_hit(Ps1Address record);
i32 Stg_actor_charge_until_anim_end(Ps1Address record);
}  // namespace st13

namespace st13 {
// The leaper's steps the kind tables' trampolines call.
i32 Stg_leaper_walk_step(Ps1Address record);
}  // namespace st13
