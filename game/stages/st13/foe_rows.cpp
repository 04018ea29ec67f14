// Stage overlay 0x13: the rows of its foe families, each bound to this
// overlay's stage data.
#include "game/actors/actors.h"
#include "game/stage/enemies/enemy_shots.h"
#include "game/stage/enemies/ruin_patrol.h"
#include "game/stages/st13/st13.h"

namespace st13 {
inline constexpr stg::EnemyShot kEnemyShot{0x801175A4};
inline constexpr stg::Patrol kPatrol{.table = 0x80118480,
                                    .lunge = &Stg_actor_update_fade,
                                    .give_up = &Stg_actor_approach_give_up,
                                    .turn_back = &Stg_actor_patrol_turn_back};
}  // namespace st13

PC_R4_OVL_FAMILY(st13, enemy_shot, st13::kEnemyShot)
PC_R4_OVL_FAMILY(st13, ruin_patrol, st13::kPatrol)
