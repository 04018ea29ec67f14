// Routines of this overlay whose own work is not built yet: each stops in the
// missing-function trap naming itself (bodies in pending.cpp).
#pragma once
#include "game/core/gamecode.h"

namespace st04 {
// Talk NPC set-up and message chooser
void St04_init_talk_npc(Ps1Address record);
i32 St04_select_talk_message();
// The watcher's frame and release routines
i32 St04_dispatch_watcher(Ps1Address record);
i32 St04_defer_record_3C0_free_5794(Ps1Address record);
// The waypoint actor's release
i32 St04_defer_record_10C_free_7F60(Ps1Address record);
}  // namespace st04
