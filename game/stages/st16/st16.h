// Stage overlay 0x16: what other folders reach of it.
#pragma once
#include "bind/st16.h"
#include "game/stage/framework/framework.h"
#include "game/stages/st16/pending.h"

namespace st16 {
i32 Stg_run_row_handler_b(Ps1Address scene);
i32 Stg_step_model_row_script_pair_33_37_a(Ps1Address owner, Ps1Address cursor);
}  // namespace st16
