// Routines of this overlay whose own work is not built yet: each stops in the
// missing-function trap naming itself (bodies in pending.cpp).
#pragma once
#include "game/core/gamecode.h"

namespace st08 {
// Stage scripts: the palette and texture animation records' frame routines
i32 St08_dispatch_five_tile_animation(Ps1Address record);
i32 Stg_step_uptown_texture_frames(Ps1Address record);
}  // namespace st08
