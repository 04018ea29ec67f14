// Routines of this overlay whose own work is not built yet: each stops in the
// missing-function trap naming itself (bodies in pending.cpp).
#pragma once
#include "game/core/gamecode.h"

namespace st13 {
// Stage scripts and spawn lists
i32 St13_step_flag_23A_23B_phase_and_spawn_records(Ps1Address record);
// Stage scripts: the palette and texture animation records' frame routines
i32 St13_dispatch_five_tile_animation(Ps1Address record);
// Stage scripts: the entry and burst objects' frame routines and the burst's
// state 1
i32 St13_dispatch_entry_object(Ps1Address record);
i32 St13_dispatch_burst_object(Ps1Address record);
i32 St13_dispatch_burst_object_b(Ps1Address record);
i32 St13_call_stale_tail_at_square_offsets(Ps1Address record);
}  // namespace st13
