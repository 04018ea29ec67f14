// Stage overlay 0x0D: what other folders reach of it.
#pragma once
#include "bind/st0d.h"
#include "game/stage/framework/framework.h"
#include "game/stages/st0d/pending.h"

namespace st0d {
// The model-row script step the scene rows call (value_script_rows.cpp).
i32 Stg_step_model_row_script_pair_7E(Ps1Address owner, Ps1Address cursor);
}  // namespace st0d
