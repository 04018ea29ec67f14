// Routines of this overlay whose own work is not built yet: each stops in the
// missing-function trap naming itself (bodies in pending.cpp).
#pragma once
#include "game/core/gamecode.h"

namespace st0e {
// Enemy family steps
i32 Stg_leaper_walk_step(Ps1Address record);
i32 Stg_leaper_approach_step(Ps1Address record);
i32 Stg_leaper_leap_air(Ps1Address record);
i32 Stg_leaper_leap_rebound_fall(Ps1Address record);
// Model-row texture scripts
i32 Stg_step_model_row_sequence_pair(Ps1Address record, Ps1Address cursor);
}  // namespace st0e
