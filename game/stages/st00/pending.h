// Routines of this overlay whose own work is not built yet: each stops in the
// missing-function trap naming itself (bodies in pending.cpp).
#pragma once
#include "game/core/gamecode.h"

namespace st00 {
// Stage scripts: the scene starter (the stage's frame routine) and the
// ruin-exit scene's handler
void St00_start_transition_from_event();
void St00_step_cd_scene_1_then_request_stage00_entry4(Ps1Address scene_work);
}  // namespace st00
