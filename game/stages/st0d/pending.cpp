#include "game/stages/st0d/pending.h"

namespace st0d {
[[gnu::weak]] i32 Stg_step_stage_exit_when_bound(Ps1Address) { GAME_PENDING(); }
}  // namespace st0d
PC_R4_OVL(st0d, Stg_step_stage_exit_when_bound, PLACEHOLDER)
