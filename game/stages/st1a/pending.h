// Routines of this overlay whose own work is not built yet: each stops in the
// missing-function trap naming itself (bodies in pending.cpp).
#pragma once
#include "game/core/gamecode.h"

namespace st1a {
// Stage scripts and spawn lists
void MainGate_set_effect_variant_matrix(Ps1Address record);
}  // namespace st1a
