// Stage overlay 0x09: the rows of its foe families, each bound to this
// overlay's stage data.
#include "game/stage/enemies/dash_walker.h"
#include "game/stage/enemies/enemy_shots.h"
#include "game/stages/st09/st09.h"

namespace st09 {
inline constexpr stg::EnemyShot kEnemyShot{0x8011E2D0};
inline constexpr stg::DashWalker kDashWalker{0x8011E09C};
}  // namespace st09

PC_R4_OVL_BIND_PLAIN(st09, Stg_enemy_shot_init, stg::Stg_enemy_shot_init)
PC_R4_OVL_BIND_REC(st09, Stg_enemy_shot_fly_aimed, stg::Stg_enemy_shot_fly_aimed, st09::kEnemyShot)
PC_R4_OVL_BIND_REC(st09, Stg_enemy_shot_fly_kind1, stg::Stg_enemy_shot_fly_kind1, st09::kEnemyShot)
PC_R4_OVL_BIND_REC(st09, Stg_enemy_shot_fly_kind2, stg::Stg_enemy_shot_fly_kind1, st09::kEnemyShot)
PC_R4_OVL_BIND_PLAIN(st09, Stg_enemy_shot_release, stg::Stg_enemy_shot_release)
PC_R4_OVL_BIND_REC(st09, Stg_actor_run, stg::Stg_actor_run, st09::kDashWalker)
PC_R4_OVL_BIND_REC(st09, Stg_actor_init, stg::Stg_actor_init, st09::kDashWalker)
PC_R4_OVL_BIND_REC(st09, Stg_actor_update, stg::Stg_actor_update, st09::kDashWalker)
PC_R4_OVL_BIND_PLAIN(st09, Stg_take_hit_stun_threshold, stg::Stg_take_hit_stun_threshold)
PC_R4_OVL_BIND_PLAIN(st09, Stg_ground_check_flags, stg::Stg_ground_check_flags)
PC_R4_OVL_BIND_PLAIN(st09, Stg_actor_queue_near_record, stg::Stg_actor_queue_near_record)
PC_R4_OVL_BIND_PLAIN(st09, Stg_actor_hit_hop_start, stg::Stg_actor_hit_hop_start)
PC_R4_OVL_BIND_PLAIN(st09, Stg_actor_enter_idle, stg::Stg_actor_enter_idle)
PC_R4_OVL_BIND_PLAIN(st09, Stg_actor_start_walk, stg::Stg_actor_start_walk)
PC_R4_OVL_BIND_PLAIN(st09, Stg_actor_start_turn_around, stg::Stg_actor_start_turn_around)
PC_R4_OVL_BIND_PLAIN(st09, Stg_actor_try_start_chase, stg::Stg_actor_try_start_chase)
PC_R4_OVL_BIND_PLAIN(st09, Stg_actor_start_back_off, stg::Stg_actor_start_back_off)
PC_R4_OVL_BIND_PLAIN(st09, Stg_actor_hop_wall_stop, stg::Stg_actor_hop_wall_stop)
PC_R4_OVL_BIND_PLAIN(st09, Stg_actor_airborne_move, stg::Stg_actor_airborne_move)
PC_R4_OVL_BIND_PLAIN(st09, Stg_actor_idle_wait, stg::Stg_actor_idle_wait)
PC_R4_OVL_BIND_PLAIN(st09, Stg_actor_walk_step, stg::Stg_actor_walk_step)
PC_R4_OVL_BIND_PLAIN(st09, Stg_actor_turn_to_heading, stg::Stg_actor_turn_to_heading)
PC_R4_OVL_BIND_PLAIN(st09, Stg_actor_chase_until_dash_range, stg::Stg_actor_chase_until_dash_range)
PC_R4_OVL_BIND_PLAIN(st09, Stg_actor_dash_windup, stg::Stg_actor_dash_windup)
PC_R4_OVL_BIND_PLAIN(st09, Stg_actor_dash_until_blocked, stg::Stg_actor_dash_until_blocked)
PC_R4_OVL_BIND_PLAIN(st09, Stg_actor_dash_recover_wait, stg::Stg_actor_dash_recover_wait)
PC_R4_OVL_BIND_PLAIN(st09, Stg_actor_back_off_facing_player, stg::Stg_actor_back_off_facing_player)
PC_R4_OVL_BIND_PLAIN(st09, Stg_actor_hit_hop_land, stg::Stg_actor_hit_hop_land)
PC_R4_OVL_BIND_PLAIN(st09, Stg_idle_chase_actor_7, stg::Stg_idle_chase_actor_7)
PC_R4_OVL_BIND_PLAIN(st09, Stg_actor_hit_hop_launch, stg::Stg_actor_hit_hop_launch)
