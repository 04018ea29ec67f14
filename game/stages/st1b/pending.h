// Routines of this overlay whose own work is not built yet: each stops in the
// missing-function trap naming itself (bodies in pending.cpp).
#pragma once
#include "game/core/gamecode.h"

namespace st1b {
// Scene actor set-up
i32 Skeldane_init_scene_animation_tracks(Ps1Address record);
}  // namespace st1b
