// Routines of this overlay whose own work is not built yet: each stops in the
// missing-function trap naming itself (bodies in pending.cpp).
#pragma once
#include "game/core/gamecode.h"

namespace st1d {
// Stage routines the second ruin patrol instance runs
i32 St1d_actor_move_on_or_turn_at_wall(Ps1Address record);
i32 St1d_actor_turn_to_f380_then_patrol_walk(Ps1Address record);
}  // namespace st1d
