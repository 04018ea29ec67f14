// Routines of this overlay whose own work is not built yet: each stops in the
// missing-function trap naming itself (bodies in pending.cpp).
#pragma once
#include "game/core/gamecode.h"

namespace st05 {
// The eighth-scale actor's release
i32 St05_defer_record_10C_free_2C34(Ps1Address record);
}  // namespace st05
