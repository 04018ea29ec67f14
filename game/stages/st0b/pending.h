// Routines of this overlay whose own work is not built yet: each stops in the
// missing-function trap naming itself (bodies in pending.cpp).
#pragma once
#include "game/core/gamecode.h"

namespace st0b {
// The follower's set-up: this overlay's copy scales by a vector of its own
// data whose address is not known yet.
i32 Stg_follow_slot0_init(Ps1Address record);
}  // namespace st0b
