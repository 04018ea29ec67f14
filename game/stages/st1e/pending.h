// Routines of this overlay whose own work is not built yet: each stops in the
// missing-function trap naming itself (bodies in pending.cpp).
#pragma once
#include "game/core/gamecode.h"

namespace st1e {
// Scene actor set-up
i32 Stg_init_vertex_schedules_b(Ps1Address record);
}  // namespace st1e
