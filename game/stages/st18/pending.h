// Routines of this overlay whose own work is not built yet: each stops in the
// missing-function trap naming itself (bodies in pending.cpp).
#pragma once
#include "game/core/gamecode.h"

namespace st18 {
// Scene actor set-up and steps
i32 Stg_init_vertex_schedule_and_brightness(Ps1Address record);
i32 Stg_step_slot5_actor_and_brightness(Ps1Address record);
i32 St18_step_phase_and_transform(Ps1Address record);
}  // namespace st18
