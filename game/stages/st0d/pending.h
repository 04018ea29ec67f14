// Routines of this overlay whose own work is not built yet: each stops in the
// missing-function trap naming itself (bodies in pending.cpp).
#pragma once
#include "game/core/gamecode.h"

namespace st0d {
// The other share's stage exit
i32 Stg_step_stage_exit_when_bound(Ps1Address record);
}  // namespace st0d
