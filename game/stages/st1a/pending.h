// Routines of this overlay whose own work is not built yet: each stops in the
// missing-function trap naming itself (bodies in pending.cpp).
#pragma once
#include "game/core/gamecode.h"

namespace st1a {
// Stage scripts and spawn lists
void MainGate_set_effect_variant_matrix(Ps1Address record);
// The arena foe and the boss, as the scenes that end in the arena create them
i32 MainGate_spawn_kind_13_actor();
Ps1Address MainGate_spawn_kind_16_hud_actor();
// Stage scripts: the boss's arena tests
i32 St1a_pos_in_octagon_inner(Ps1Address point);
}  // namespace st1a
