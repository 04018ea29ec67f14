// Stage overlay 0x0E: the rows of its foe families, each bound to this
// overlay's stage data.
#include "game/actors/actors.h"
#include "game/stage/enemies/ruin_patrol.h"
#include "game/stages/st0e/st0e.h"

namespace st0e {
inline constexpr stg::Patrol kPatrol{.table = 0x801102F8,
                                    .lunge = &Stg_actor_update_fade,
                                    .give_up = &Stg_actor_approach_give_up,
                                    .turn_back = &Stg_actor_patrol_turn_back};
}  // namespace st0e

PC_R4_OVL_FAMILY(st0e, ruin_patrol, st0e::kPatrol)
