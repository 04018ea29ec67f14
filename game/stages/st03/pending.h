// Routines of this overlay whose own work is not built yet: each stops in the
// missing-function trap naming itself (bodies in pending.cpp).
#pragma once
#include "game/core/gamecode.h"

namespace st03 {
// Stage scripts: the palette and texture animation records' frame routines
i32 St03_dispatch_five_tile_animation(Ps1Address record);
// The waypoint actor's release
i32 St03_defer_record_10C_free_0768(Ps1Address record);
}  // namespace st03
