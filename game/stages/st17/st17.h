// Stage overlay 0x17: what other folders reach of it.
#pragma once
#include "bind/st17.h"
#include "game/stage/framework/framework.h"
#include "game/stages/st17/pending.h"

namespace st17 {
// The model-row script step the scene rows call (value_script_rows.cpp).
i32 Stg_step_model_row_script_pair_2A_40_a(Ps1Address owner, Ps1Address cursor);
}  // namespace st17
