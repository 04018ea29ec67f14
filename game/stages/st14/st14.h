// Stage overlay 0x14: what other folders reach of it.
#pragma once
#include "bind/st14.h"
#include "game/stage/framework/framework.h"
#include "game/stages/st14/pending.h"

namespace st14 {
// Foe family rows other rows name
i32 Stg_actor_hit_hop_land(Ps1Address record);
}  // namespace st14
