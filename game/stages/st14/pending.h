// Routines of this overlay whose own work is not built yet: each stops in the
// missing-function trap naming itself (bodies in pending.cpp).
#pragma once
#include "game/core/gamecode.h"

namespace st14 {
// Stage scripts: the bank creature's walk along its bank and jump into the water
i32 St14_step_walk_and_turn(Ps1Address record);
// Stage scripts: the splash ring's and the wave's set-up and steps
i32 St14_init_growing_fading_effect(Ps1Address record);
i32 St14_step_growing_fading_effect(Ps1Address record);
i32 St14_init_expanding_effect(Ps1Address record);
i32 St14_step_expanding_fading_effect(Ps1Address record);
i32 St14_append_near_object_and_clear_slots(Ps1Address record);
}  // namespace st14
