// Routines of this overlay whose own work is not built yet: each stops in the
// missing-function trap naming itself (bodies in pending.cpp).
#pragma once
#include "game/core/gamecode.h"

namespace st15 {
// Scene actor set-up and trigger steps
i32 St15_trigger_vertex_scripts_0F_12(Ps1Address record);
i32 St15_trigger_vertex_scripts_10_13(Ps1Address record);
i32 St15_init_object_vertex_schedules_10_13(Ps1Address record);
}  // namespace st15
