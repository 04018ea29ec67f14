// Stage overlay 0x0E: what other folders reach of it.
#pragma once
#include "bind/st0e.h"
#include "game/stage/framework/framework.h"
#include "game/stages/st0e/pending.h"

namespace st0e {
// Foe family rows other rows name
i32 Stg_actor_update_fade(Ps1Address record);
}  // namespace st0e

namespace st0e {
// The leaper's steps the kind tables' trampolines call.
i32 Stg_leaper_walk_step(Ps1Address record);
i32 Stg_leaper_approach_step(Ps1Address record);
i32 Stg_leaper_leap_air(Ps1Address record);
i32 Stg_leaper_leap_rebound_fall(Ps1Address record);
}  // namespace st0e

namespace st0e {
// The model-row script step the scene rows call (value_script_rows.cpp).
i32 Stg_step_model_row_sequence_pair(Ps1Address owner, Ps1Address cursor);
}  // namespace st0e
