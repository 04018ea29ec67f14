// Stage overlay 0x1D: the rows of its foe families, each bound to this
// overlay's stage data.
#include "game/stage/enemies/enemy_shots.h"
#include "game/stages/st1d/st1d.h"

namespace st1d {
inline constexpr stg::EnemyShot kEnemyShot{0x80114F1C};
}  // namespace st1d

PC_R4_OVL_BIND_PLAIN(st1d, Stg_enemy_shot_init, stg::Stg_enemy_shot_init)
PC_R4_OVL_BIND_REC(st1d, Stg_enemy_shot_fly_aimed, stg::Stg_enemy_shot_fly_aimed, st1d::kEnemyShot)
PC_R4_OVL_BIND_REC(st1d, Stg_enemy_shot_fly_kind1, stg::Stg_enemy_shot_fly_kind1, st1d::kEnemyShot)
PC_R4_OVL_BIND_REC(st1d, Stg_enemy_shot_fly_kind2, stg::Stg_enemy_shot_fly_kind1, st1d::kEnemyShot)
PC_R4_OVL_BIND_PLAIN(st1d, Stg_enemy_shot_release, stg::Stg_enemy_shot_release)
