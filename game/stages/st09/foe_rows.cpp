// Stage overlay 0x09: the rows of its foe families, each bound to this
// overlay's stage data.
#include "game/actors/actors.h"
#include "game/stage/enemies/dash_walker.h"
#include "game/stage/enemies/enemy_shots.h"
#include "game/stage/enemies/ruin_patrol.h"
#include "game/stage/enemies/ruin_walker.h"
#include "game/stages/st09/st09.h"

namespace st09 {
inline constexpr stg::EnemyShot kEnemyShot{0x8011E2D0};
inline constexpr stg::DashWalker kDashWalker{0x8011E09C};
// Declared ahead of kWalker, whose constant initialiser takes this function's address and so needs
// the name in scope.
i32 Stg_actor_spawn_shot(Ps1Address record);
inline constexpr stg::Walker kWalker{0x8011DE3C, &Stg_actor_spawn_shot};
// Besides its table, the patrol row takes three of this overlay's own routines, for the lunge, the
// give-up and the turn back; both form selectors stay 0. Its family row below also passes a skip
// for Stg_actor_variant_release.
inline constexpr stg::Patrol kPatrol{.table = 0x8011DFFC, .mode_form = 0, .withdraw_form = 0,
                                    .lunge = &Stg_actor_update_fade,
                                    .give_up = &Stg_actor_approach_give_up,
                                    .turn_back = &Stg_actor_patrol_turn_back};
}  // namespace st09

PC_R4_OVL_FAMILY(st09, enemy_shot, st09::kEnemyShot)
PC_R4_OVL_FAMILY(st09, dash_walker, st09::kDashWalker)
PC_R4_OVL_FAMILY(st09, ruin_walker, st09::kWalker)
PC_R4_OVL_FAMILY(st09, ruin_patrol, st09::kPatrol, skip(Stg_actor_variant_release))
