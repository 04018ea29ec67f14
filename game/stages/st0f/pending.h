// Routines of this overlay whose own work is not built yet: each stops in the
// missing-function trap naming itself (bodies in pending.cpp).
#pragma once
#include "game/core/gamecode.h"

namespace st0f {
// Talk NPC set-up and message chooser
void St0f_init_talk_npc(Ps1Address record);
i32 Stg_select_city_hall_dialogue();
}  // namespace st0f
