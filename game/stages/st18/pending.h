// Routines of this overlay whose own work is not built yet: each stops in the
// missing-function trap naming itself (bodies in pending.cpp).
#pragma once
#include "game/core/gamecode.h"

namespace st18 {
// Scene actor set-up and steps
i32 Stg_init_vertex_schedule_and_brightness(Ps1Address record);
i32 Stg_step_slot5_actor_and_brightness(Ps1Address record);
i32 St18_step_phase_and_transform(Ps1Address record);
// Kind 0x0E, whose slots StgFx_spawn_type_0E starts
i32 St18_init_type_0E_child_effect(Ps1Address record);
i32 St18_step_type_0E_frame_pairs(Ps1Address record);
i32 St18_emit_type_0E_child_every_5_ticks(Ps1Address record);
}  // namespace st18
