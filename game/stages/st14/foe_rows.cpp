// Stage overlay 0x14: the rows of its foe families, each bound to this
// overlay's stage data.
#include "game/actors/actors.h"
#include "game/stage/enemies/dash_walker.h"
#include "game/stage/enemies/enemy_shots.h"
#include "game/stage/enemies/ruin_patrol.h"
#include "game/stage/enemies/ruin_walker.h"
#include "game/stages/st14/st14.h"

namespace st14 {
// Binds four shared foe families to this overlay's data addresses. The walker and patrol constants
// also carry pointers to overlay routines, through which the shared code can call back into this
// stage.
inline constexpr stg::EnemyShot kEnemyShot{0x80115E88};
inline constexpr stg::DashWalker kDashWalker{0x80115BD4};
// Declared here because kWalker below takes its address.
i32 Stg_actor_spawn_shot(Ps1Address record);
inline constexpr stg::Walker kWalker{0x80115A80, &Stg_actor_spawn_shot};
inline constexpr stg::Patrol kPatrol{.table = 0x80115B34,
                                    .lunge = &Stg_actor_update_fade,
                                    .give_up = &Stg_actor_approach_give_up,
                                    .turn_back = &Stg_actor_patrol_turn_back};
}  // namespace st14

// Two families name a routine in skip(), while the other two are bound without exceptions.
PC_R4_OVL_FAMILY(st14, enemy_shot, st14::kEnemyShot)
PC_R4_OVL_FAMILY(st14, dash_walker, st14::kDashWalker, skip(Stg_actor_hit_hop_launch))
PC_R4_OVL_FAMILY(st14, ruin_walker, st14::kWalker)
PC_R4_OVL_FAMILY(st14, ruin_patrol, st14::kPatrol, skip(Stg_actor_variant_release))
