// Stage overlay 0x1A: the rows of its foe families, each bound to this
// overlay's stage data.
#include "game/actors/actors.h"
#include "game/stage/enemies/dash_walker.h"
#include "game/stage/enemies/enemy_shots.h"
#include "game/stage/enemies/ruin_walker.h"
#include "game/stages/st1a/st1a.h"

namespace st1a {
inline constexpr stg::EnemyShot kEnemyShot{0x801330A4};
inline constexpr stg::DashWalker kDashWalker{0x80131E44};
i32 Stg_actor_spawn_shot(Ps1Address record);
inline constexpr stg::Walker kWalker{0x801315C0, &Stg_actor_spawn_shot};
}  // namespace st1a

PC_R4_OVL_FAMILY(st1a, enemy_shot, st1a::kEnemyShot)
PC_R4_OVL_FAMILY(st1a, dash_walker, st1a::kDashWalker, skip(Stg_actor_hit_hop_launch))
PC_R4_OVL_FAMILY(st1a, ruin_walker, st1a::kWalker)
