// Routines of this overlay whose own work is not built yet: each stops in the
// missing-function trap naming itself (bodies in pending.cpp).
#pragma once
#include "game/core/gamecode.h"

namespace st09 {
// Stage scripts: the limbs' idle state and release
i32 St09_idle_jumping_child_0(Ps1Address record);
i32 St09_defer_record_10C_free_49F0(Ps1Address record);
// Stage scripts: the kind-0x21 door panels' frame routine
i32 St09_obj_squash_run_E5CC(Ps1Address record);
}  // namespace st09
