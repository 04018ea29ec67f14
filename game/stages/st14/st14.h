// Stage overlay 0x14: what other folders reach of it.
#pragma once
#include "bind/st14.h"
#include "game/stage/framework/framework.h"
#include "game/stages/st14/pending.h"

namespace st14 {
// Foe family rows other rows name
i32 Stg_actor_hit_hop_land(Ps1Address record);
}  // namespace st14

namespace st14 {
// The model-row script step the scene rows call (value_script_rows.cpp).
i32 Stg_step_model_row_sequence_pair(Ps1Address owner, Ps1Address cursor);
}  // namespace st14
