// Routines of this overlay whose own work is not built yet: each stops in the
// missing-function trap naming itself (bodies in pending.cpp).
#pragma once
#include "game/core/gamecode.h"

namespace st00 {
// Enemy family steps
i32 St00_step_pose_linked_actor_transition(Ps1Address record);
}  // namespace st00
