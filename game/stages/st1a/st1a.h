// Stage overlay 0x1A: what other folders reach of it.
#pragma once
#include "game/stage/framework/framework.h"
#include "game/stages/st1a/pending.h"

namespace st1a {
// Foe family rows other rows name
i32 Stg_actor_hit_hop_land(Ps1Address record);
}  // namespace st1a
