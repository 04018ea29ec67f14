// Routines of this overlay whose own work is not built yet: each stops in the
// missing-function trap naming itself (bodies in pending.cpp).
#pragma once
#include "game/core/gamecode.h"

namespace st14 {
// Kind glue of the stage's own kinds
i32 St14_dispatch_enemy_shot(Ps1Address record);
// Stage scripts: the entry and burst objects' frame routines and the burst's
// state 1
i32 St14_dispatch_entry_object(Ps1Address record);
i32 St14_dispatch_burst_object(Ps1Address record);
i32 St14_dispatch_burst_object_b(Ps1Address record);
i32 St14_call_stale_tail_at_square_offsets(Ps1Address record);
}  // namespace st14
