// Routines of this overlay whose own work is not built yet: each stops in the
// missing-function trap naming itself (bodies in pending.cpp).
#pragma once
#include "game/core/gamecode.h"

namespace st09 {
// Enemy family steps
i32 Stg_leaper_walk_step(Ps1Address record);
i32 Stg_leaper_approach_step(Ps1Address record);
i32 Stg_leaper_leap_air(Ps1Address record);
i32 Stg_leaper_leap_rebound_fall(Ps1Address record);
}  // namespace st09
