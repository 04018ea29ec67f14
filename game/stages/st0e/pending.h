// Routines of this overlay whose own work is not built yet: each stops in the
// missing-function trap naming itself (bodies in pending.cpp).
#pragma once
#include "game/core/gamecode.h"

namespace st0e {
// Stage scripts: the entry and burst objects' frame routines and the burst's
// state 1
i32 St0e_dispatch_entry_object(Ps1Address record);
i32 St0e_dispatch_burst_object(Ps1Address record);
i32 St0e_dispatch_burst_object_b(Ps1Address record);
i32 Stg_spawn_burst_square_and_finish(Ps1Address record);
}  // namespace st0e
