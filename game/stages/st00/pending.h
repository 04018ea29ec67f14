// Routines of this overlay whose own work is not built yet: each stops in the
// missing-function trap naming itself (bodies in pending.cpp).
#pragma once
#include "game/core/gamecode.h"

namespace st00 {
// Enemy family steps
i32 St00_step_pose_linked_actor_transition(Ps1Address record);
// Stage scripts: the limbs' idle state and release
i32 St00_idle_child_actor_mode(Ps1Address record);
i32 St00_defer_record_10C_free_0834(Ps1Address record);
}  // namespace st00
