// Routines of this overlay whose own work is not built yet: each stops in the
// missing-function trap naming itself (bodies in pending.cpp).
#pragma once
#include "game/core/gamecode.h"

namespace st1a {
// Enemy family steps
i32 Stg_actor_chase_lead_in(Ps1Address record);
i32 Stg_actor_chase_player(Ps1Address record);
i32 Stg_actor_idle_until_hit(Ps1Address record);
i32 Stg_actor_charge_until_anim_end(Ps1Address record);
// Stage scripts and spawn lists
void MainGate_set_effect_variant_matrix(Ps1Address record);
}  // namespace st1a
