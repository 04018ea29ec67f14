// Routines of this overlay whose own work is not built yet: each stops in the
// missing-function trap naming itself (bodies in pending.cpp).
#pragma once
#include "game/core/gamecode.h"

namespace st1e {
// Scene actor set-up
i32 Stg_init_vertex_schedules_b(Ps1Address record);
// Overlay drawing
void Stg_draw_scroll_sprite(i32 column, i32 sprite, i32 y);
}  // namespace st1e
