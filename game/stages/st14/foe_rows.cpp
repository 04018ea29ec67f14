// Stage overlay 0x14: the rows of its foe families, each bound to this
// overlay's stage data.
#include "game/actors/actors.h"
#include "game/stage/enemies/dash_walker.h"
#include "game/stage/enemies/enemy_shots.h"
#include "game/stage/enemies/ruin_patrol.h"
#include "game/stage/enemies/ruin_walker.h"
#include "game/stages/st14/st14.h"

namespace st14 {
inline constexpr stg::EnemyShot kEnemyShot{0x80115E88};
inline constexpr stg::DashWalker kDashWalker{0x80115BD4};
i32 Stg_actor_spawn_shot(Ps1Address record);
inline constexpr stg::Walker kWalker{0x80115A80, &Stg_actor_spawn_shot};
inline constexpr stg::Patrol kPatrol{.table = 0x80115B34,
                                    .lunge = &Stg_actor_update_fade,
                                    .give_up = &Stg_actor_approach_give_up,
                                    .turn_back = &Stg_actor_patrol_turn_back};
}  // namespace st14

PC_R4_OVL_BIND_PLAIN(st14, Stg_enemy_shot_init, stg::Stg_enemy_shot_init)
PC_R4_OVL_BIND_REC(st14, Stg_enemy_shot_fly_aimed, stg::Stg_enemy_shot_fly_aimed, st14::kEnemyShot)
PC_R4_OVL_BIND_REC(st14, Stg_enemy_shot_fly_kind1, stg::Stg_enemy_shot_fly_kind1, st14::kEnemyShot)
PC_R4_OVL_BIND_REC(st14, Stg_enemy_shot_fly_kind2, stg::Stg_enemy_shot_fly_kind1, st14::kEnemyShot)
PC_R4_OVL_BIND_PLAIN(st14, Stg_enemy_shot_release, stg::Stg_enemy_shot_release)
PC_R4_OVL_BIND_REC(st14, Stg_actor_run, stg::Stg_actor_run, st14::kDashWalker)
PC_R4_OVL_BIND_REC(st14, Stg_actor_init, stg::Stg_actor_init, st14::kDashWalker)
PC_R4_OVL_BIND_REC(st14, Stg_actor_update, stg::Stg_actor_update, st14::kDashWalker)
PC_R4_OVL_BIND_PLAIN(st14, Stg_take_hit_stun_threshold, stg::Stg_take_hit_stun_threshold)
PC_R4_OVL_BIND_PLAIN(st14, Stg_ground_check_flags, stg::Stg_ground_check_flags)
PC_R4_OVL_BIND_PLAIN(st14, Stg_actor_queue_near_record, stg::Stg_actor_queue_near_record)
PC_R4_OVL_BIND_PLAIN(st14, Stg_actor_hit_hop_start, stg::Stg_actor_hit_hop_start)
PC_R4_OVL_BIND_PLAIN(st14, Stg_actor_enter_idle, stg::Stg_actor_enter_idle)
PC_R4_OVL_BIND_PLAIN(st14, Stg_actor_start_walk, stg::Stg_actor_start_walk)
PC_R4_OVL_BIND_PLAIN(st14, Stg_actor_start_turn_around, stg::Stg_actor_start_turn_around)
PC_R4_OVL_BIND_PLAIN(st14, Stg_actor_try_start_chase, stg::Stg_actor_try_start_chase)
PC_R4_OVL_BIND_PLAIN(st14, Stg_actor_start_back_off, stg::Stg_actor_start_back_off)
PC_R4_OVL_BIND_PLAIN(st14, Stg_actor_hop_wall_stop, stg::Stg_actor_hop_wall_stop)
PC_R4_OVL_BIND_PLAIN(st14, Stg_actor_airborne_move, stg::Stg_actor_airborne_move)
PC_R4_OVL_BIND_PLAIN(st14, Stg_actor_idle_wait, stg::Stg_actor_idle_wait)
PC_R4_OVL_BIND_PLAIN(st14, Stg_actor_walk_step, stg::Stg_actor_walk_step)
PC_R4_OVL_BIND_PLAIN(st14, Stg_actor_turn_to_heading, stg::Stg_actor_turn_to_heading)
PC_R4_OVL_BIND_PLAIN(st14, Stg_actor_chase_until_dash_range, stg::Stg_actor_chase_until_dash_range)
PC_R4_OVL_BIND_PLAIN(st14, Stg_actor_dash_windup, stg::Stg_actor_dash_windup)
PC_R4_OVL_BIND_PLAIN(st14, Stg_actor_dash_until_blocked, stg::Stg_actor_dash_until_blocked)
PC_R4_OVL_BIND_PLAIN(st14, Stg_actor_dash_recover_wait, stg::Stg_actor_dash_recover_wait)
PC_R4_OVL_BIND_PLAIN(st14, Stg_actor_back_off_facing_player, stg::Stg_actor_back_off_facing_player)
PC_R4_OVL_BIND_PLAIN(st14, Stg_actor_hit_hop_land, stg::Stg_actor_hit_hop_land)
PC_R4_OVL_BIND_PLAIN(st14, Stg_idle_chase_actor_7, stg::Stg_idle_chase_actor_7)
PC_R4_OVL_BIND_PLAIN(st14, Stg_actor_spawn_shot, stg::Stg_actor_spawn_shot)
PC_R4_OVL_BIND_REC(st14, Stg_actor_frame_update, stg::Stg_actor_frame_update, st14::kWalker)
PC_R4_OVL_BIND_REC(st14, Stg_actor_setup, stg::Stg_actor_setup, st14::kWalker)
PC_R4_OVL_BIND_REC(st14, Stg_actor_mode_update, stg::Stg_actor_mode_update, st14::kWalker)
PC_R4_OVL_BIND_REC(st14, Stg_actor_take_hit, stg::Stg_actor_take_hit, st14::kWalker)
PC_R4_OVL_BIND_REC(st14, Stg_turn_pick_weighted, stg::Stg_turn_pick_weighted, st14::kWalker)
PC_R4_OVL_BIND_REC(st14, Stg_actor_back_off_and_fire, stg::Stg_actor_back_off_and_fire, st14::kWalker)
PC_R4_OVL_BIND_REC(st14, Stg_actor_hops_back, stg::Stg_actor_hops_back, st14::kWalker)
PC_R4_OVL_BIND_REC(st14, Stg_actor_hops_forward, stg::Stg_actor_hops_forward, st14::kWalker)
PC_R4_OVL_BIND_PLAIN(st14, Stg_actor_wait_or_wake, stg::Stg_actor_wait_or_wake)
PC_R4_OVL_BIND_PLAIN(st14, Stg_actor_turn_to_player, stg::Stg_actor_turn_to_player)
PC_R4_OVL_BIND_PLAIN(st14, Stg_actor_wander_walk, stg::Stg_actor_wander_walk)
PC_R4_OVL_BIND_PLAIN(st14, Stg_actor_charge_at_player, stg::Stg_actor_charge_at_player)
PC_R4_OVL_BIND_PLAIN(st14, Stg_bounce_update, stg::Stg_bounce_update)
PC_R4_OVL_BIND_PLAIN(st14, Stg_actor_drop_to_floor, stg::Stg_actor_drop_to_floor)
PC_R4_OVL_BIND_PLAIN(st14, Stg_actor_approach_pick_attack, stg::Stg_actor_approach_pick_attack)
PC_R4_OVL_BIND_PLAIN(st14, Stg_actor_walk_at_player_timed, stg::Stg_actor_walk_at_player_timed)
PC_R4_OVL_FAMILY(st14, ruin_patrol, st14::kPatrol, skip(Stg_actor_variant_release))
