#include "game/stages/st0e/pending.h"

namespace st0e {
[[gnu::weak]] i32 Stg_leaper_walk_step(Ps1Address) { GAME_PENDING(); }
}  // namespace st0e
PC_R4_OVL(st0e, Stg_leaper_walk_step, PLACEHOLDER)
namespace st0e {
[[gnu::weak]] i32 Stg_leaper_approach_step(Ps1Address) { GAME_PENDING(); }
}  // namespace st0e
PC_R4_OVL(st0e, Stg_leaper_approach_step, PLACEHOLDER)
namespace st0e {
[[gnu::weak]] i32 Stg_leaper_leap_air(Ps1Address) { GAME_PENDING(); }
}  // namespace st0e
PC_R4_OVL(st0e, Stg_leaper_leap_air, PLACEHOLDER)
namespace st0e {
[[gnu::weak]] i32 Stg_leaper_leap_rebound_fall(Ps1Address) { GAME_PENDING(); }
}  // namespace st0e
PC_R4_OVL(st0e, Stg_leaper_leap_rebound_fall, PLACEHOLDER)
namespace st0e {
[[gnu::weak]] i32 Stg_step_model_row_sequence_pair(Ps1Address, Ps1Address) { GAME_PENDING(); }
}  // namespace st0e
PC_R4_OVL(st0e, Stg_step_model_row_sequence_pair, PLACEHOLDER)
