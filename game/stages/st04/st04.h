// Stage overlay 0x04: what other folders reach of it.
#pragma once
#include "bind/st04.h"
#include "game/stage/framework/framework.h"

namespace st04 {
// The overlay's scene spawn lists (its stage scripts spawn list n).
i32 Stg_spawn_list_by_index(i32 n);
// Called at the end of every area entry set-up.
void St04_setup_area_locks();
}  // namespace st04
