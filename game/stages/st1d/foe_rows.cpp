// Stage overlay 0x1D: the rows of its foe families, each bound to this
// overlay's stage data.
#include "game/actors/actors.h"
#include "game/stage/enemies/enemy_shots.h"
#include "game/stage/enemies/ruin_walker.h"
#include "game/stages/st1d/st1d.h"

namespace st1d {
inline constexpr stg::EnemyShot kEnemyShot{0x80114F1C};
i32 Stg_actor_spawn_shot(Ps1Address record);
inline constexpr stg::Walker kWalker{0x80114C08, &Stg_actor_spawn_shot};
}  // namespace st1d

PC_R4_OVL_BIND_PLAIN(st1d, Stg_enemy_shot_init, stg::Stg_enemy_shot_init)
PC_R4_OVL_BIND_REC(st1d, Stg_enemy_shot_fly_aimed, stg::Stg_enemy_shot_fly_aimed, st1d::kEnemyShot)
PC_R4_OVL_BIND_REC(st1d, Stg_enemy_shot_fly_kind1, stg::Stg_enemy_shot_fly_kind1, st1d::kEnemyShot)
PC_R4_OVL_BIND_REC(st1d, Stg_enemy_shot_fly_kind2, stg::Stg_enemy_shot_fly_kind1, st1d::kEnemyShot)
PC_R4_OVL_BIND_PLAIN(st1d, Stg_enemy_shot_release, stg::Stg_enemy_shot_release)
PC_R4_OVL_BIND_PLAIN(st1d, Stg_actor_spawn_shot, stg::Stg_actor_spawn_shot)
PC_R4_OVL_BIND_REC(st1d, Stg_actor_frame_update, stg::Stg_actor_frame_update, st1d::kWalker)
PC_R4_OVL_BIND_REC(st1d, Stg_actor_setup, stg::Stg_actor_setup, st1d::kWalker)
PC_R4_OVL_BIND_REC(st1d, Stg_actor_mode_update, stg::Stg_actor_mode_update, st1d::kWalker)
PC_R4_OVL_BIND_REC(st1d, Stg_actor_take_hit, stg::Stg_actor_take_hit, st1d::kWalker)
PC_R4_OVL_BIND_REC(st1d, Stg_turn_pick_weighted, stg::Stg_turn_pick_weighted, st1d::kWalker)
PC_R4_OVL_BIND_REC(st1d, Stg_actor_back_off_and_fire, stg::Stg_actor_back_off_and_fire, st1d::kWalker)
PC_R4_OVL_BIND_REC(st1d, Stg_actor_hops_back, stg::Stg_actor_hops_back, st1d::kWalker)
PC_R4_OVL_BIND_REC(st1d, Stg_actor_hops_forward, stg::Stg_actor_hops_forward, st1d::kWalker)
PC_R4_OVL_BIND_PLAIN(st1d, Stg_actor_wait_or_wake, stg::Stg_actor_wait_or_wake)
PC_R4_OVL_BIND_PLAIN(st1d, Stg_actor_turn_to_player, stg::Stg_actor_turn_to_player)
PC_R4_OVL_BIND_PLAIN(st1d, Stg_actor_wander_walk, stg::Stg_actor_wander_walk)
PC_R4_OVL_BIND_PLAIN(st1d, Stg_actor_charge_at_player, stg::Stg_actor_charge_at_player)
PC_R4_OVL_BIND_PLAIN(st1d, Stg_bounce_update, stg::Stg_bounce_update)
PC_R4_OVL_BIND_PLAIN(st1d, Stg_actor_drop_to_floor, stg::Stg_actor_drop_to_floor)
PC_R4_OVL_BIND_PLAIN(st1d, Stg_actor_approach_pick_attack, stg::Stg_actor_approach_pick_attack)
PC_R4_OVL_BIND_PLAIN(st1d, Stg_actor_walk_at_player_timed, stg::Stg_actor_walk_at_player_timed)
