// Stage overlay 0x03: what other folders reach of it.
#pragma once
#include "bind/st03.h"
#include "game/stage/framework/framework.h"
#include "game/stages/st03/pending.h"

namespace st03 {
// The overlay's scene spawn lists (its stage scripts spawn list n).
i32 Stg_spawn_list_by_index(i32 n);
}  // namespace st03
