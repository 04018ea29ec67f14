// Stage overlay 0x09: the rows of its leaper module, bound to this overlay's
// stage data.
#include "game/stage/enemies/leaper.h"
#include "game/stages/st09/st09.h"

namespace st09 {
inline constexpr stg::Leaper kLeaper{0x8011E314};
}  // namespace st09

PC_R4_OVL_BIND_REC(st09, Stg_leaper_init, stg::Stg_leaper_init, st09::kLeaper)
PC_R4_OVL_BIND_REC(st09, Stg_leaper_frame_update, stg::Stg_leaper_frame_update, st09::kLeaper)
PC_R4_OVL_BIND_REC(st09, Stg_leaper_pick_action, stg::Stg_leaper_pick_action, st09::kLeaper)
PC_R4_OVL_BIND_REC(st09, Stg_leaper_walk_step, stg::Stg_leaper_walk_step, st09::kLeaper)
PC_R4_OVL_BIND_REC(st09, Stg_leaper_turn_back_step, stg::Stg_leaper_turn_back_step, st09::kLeaper)
PC_R4_OVL_BIND_REC(st09, Stg_leaper_wait_step, stg::Stg_leaper_wait_step, st09::kLeaper)
PC_R4_OVL_BIND_PLAIN(st09, Stg_leaper_check_wall_and_ground, stg::Stg_leaper_check_wall_and_ground)
PC_R4_OVL_BIND_PLAIN(st09, Stg_leaper_queue_hit_test, stg::Stg_leaper_queue_hit_test)
PC_R4_OVL_BIND_PLAIN(st09, Stg_start_hit_knockback, stg::Stg_start_hit_knockback)
PC_R4_OVL_BIND_PLAIN(st09, Stg_leaper_leap_start, stg::Stg_leaper_leap_start)
PC_R4_OVL_BIND_PLAIN(st09, Stg_leaper_tilt_forward, stg::Stg_leaper_tilt_forward)
PC_R4_OVL_BIND_PLAIN(st09, Stg_leaper_turn_to_player, stg::Stg_leaper_turn_to_player)
PC_R4_OVL_BIND_PLAIN(st09, Stg_leaper_check_blocked, stg::Stg_leaper_check_blocked)
PC_R4_OVL_BIND_PLAIN(st09, Stg_leaper_turn_back_start, stg::Stg_leaper_turn_back_start)
PC_R4_OVL_BIND_PLAIN(st09, Stg_leaper_start_approach, stg::Stg_leaper_start_approach)
PC_R4_OVL_BIND_PLAIN(st09, Stg_leaper_approach_step, stg::Stg_leaper_approach_step)
PC_R4_OVL_BIND_PLAIN(st09, Stg_leaper_leap_air, stg::Stg_leaper_leap_air)
PC_R4_OVL_BIND_PLAIN(st09, Stg_leaper_leap_rebound_fall, stg::Stg_leaper_leap_rebound_fall)
PC_R4_OVL_BIND_PLAIN(st09, Stg_leaper_hit_spin_and_explode, stg::Stg_leaper_hit_spin_and_explode)
