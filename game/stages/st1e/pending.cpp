#include "game/stages/st1e/pending.h"

namespace st1e {
[[gnu::weak]] i32 Stg_init_vertex_schedules_b(Ps1Address) { GAME_PENDING(); }
}  // namespace st1e
PC_R4_OVL(st1e, Stg_init_vertex_schedules_b, PLACEHOLDER)
