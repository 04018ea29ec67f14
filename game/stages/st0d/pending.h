// Routines of this overlay whose own work is not built yet: each stops in the
// missing-function trap naming itself (bodies in pending.cpp).
#pragma once
#include "game/core/gamecode.h"

namespace st0d {
// The other share's stage exit
i32 Stg_step_stage_exit_when_bound(Ps1Address record);
// The other share's slot emitter draws: (emitter, heading, age)
i32 Stg_draw_slot_pair_spiral(Ps1Address record, i32 heading, i32 age);
i32 Stg_draw_slot_pair_spread(Ps1Address record, i32 heading, i32 age);
i32 Stg_draw_slot_single(Ps1Address record, i32 heading, i32 age);
}  // namespace st0d
