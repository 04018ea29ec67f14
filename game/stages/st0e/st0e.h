// Stage overlay 0x0E: what other folders reach of it.
#pragma once
#include "game/stage/framework/framework.h"
#include "game/stages/st0e/pending.h"

namespace st0e {
// Foe family rows other rows name
i32 Stg_actor_update_fade(Ps1Address record);
}  // namespace st0e
