// Routines of this overlay whose own work is not built yet: each stops in the
// missing-function trap naming itself (bodies in pending.cpp).
#pragma once
#include "game/core/gamecode.h"

namespace st10 {
// The watcher's frame and release routines
i32 St10_dispatch_watcher(Ps1Address record);
i32 St10_defer_record_3C0_free_5068(Ps1Address record);
}  // namespace st10
