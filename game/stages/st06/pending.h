// Routines of this overlay whose own work is not built yet: each stops in the
// missing-function trap naming itself (bodies in pending.cpp).
#pragma once
#include "game/core/gamecode.h"

namespace st06 {
// Stage scripts and spawn lists
void St06_step_actor_scene_trigger(Ps1Address record);
// Town life: the empty mode-3 entries of the street vehicle and road group tables
i32 Stg_step_track_actor_state_03_idle(Ps1Address record);
i32 Stg_step_route_group_state_03_idle(Ps1Address record);
// The waypoint actor's release
i32 St06_defer_record_10C_free_E2D8(Ps1Address record);
}  // namespace st06
