// Routines of this overlay whose own work is not built yet: each stops in the
// missing-function trap naming itself (bodies in pending.cpp).
#pragma once
#include "game/core/gamecode.h"

namespace st14 {
// Enemy family steps
i32 Stg_actor_hit_hop_land(Ps1Address record);
}  // namespace st14
