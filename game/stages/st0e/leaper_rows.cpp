// Stage overlay 0x0E: the rows of its leaper module, bound to this overlay's
// stage data.
#include "game/stage/enemies/leaper.h"
#include "game/stages/st0e/st0e.h"

namespace st0e {
inline constexpr stg::Leaper kLeaper{0x801103FC};
}  // namespace st0e

PC_R4_OVL_BIND_REC(st0e, Stg_leaper_init, stg::Stg_leaper_init, st0e::kLeaper)
PC_R4_OVL_BIND_REC(st0e, Stg_leaper_frame_update, stg::Stg_leaper_frame_update, st0e::kLeaper)
PC_R4_OVL_BIND_REC(st0e, Stg_leaper_pick_action, stg::Stg_leaper_pick_action, st0e::kLeaper)
PC_R4_OVL_BIND_REC(st0e, Stg_leaper_walk_step, stg::Stg_leaper_walk_step, st0e::kLeaper)
PC_R4_OVL_BIND_REC(st0e, Stg_leaper_turn_back_step, stg::Stg_leaper_turn_back_step, st0e::kLeaper)
PC_R4_OVL_BIND_REC(st0e, Stg_leaper_wait_step, stg::Stg_leaper_wait_step, st0e::kLeaper)
PC_R4_OVL_BIND_PLAIN(st0e, Stg_leaper_check_wall_and_ground, stg::Stg_leaper_check_wall_and_ground)
PC_R4_OVL_BIND_PLAIN(st0e, Stg_leaper_queue_hit_test, stg::Stg_leaper_queue_hit_test)
PC_R4_OVL_BIND_PLAIN(st0e, Stg_start_hit_knockback, stg::Stg_start_hit_knockback)
PC_R4_OVL_BIND_PLAIN(st0e, Stg_leaper_leap_start, stg::Stg_leaper_leap_start)
PC_R4_OVL_BIND_PLAIN(st0e, Stg_leaper_tilt_forward, stg::Stg_leaper_tilt_forward)
PC_R4_OVL_BIND_PLAIN(st0e, Stg_leaper_turn_to_player, stg::Stg_leaper_turn_to_player)
PC_R4_OVL_BIND_PLAIN(st0e, Stg_leaper_check_blocked, stg::Stg_leaper_check_blocked)
PC_R4_OVL_BIND_PLAIN(st0e, Stg_leaper_turn_back_start, stg::Stg_leaper_turn_back_start)
PC_R4_OVL_BIND_PLAIN(st0e, Stg_leaper_start_approach, stg::Stg_leaper_start_approach)
PC_R4_OVL_BIND_PLAIN(st0e, Stg_leaper_approach_step, stg::Stg_leaper_approach_step)
PC_R4_OVL_BIND_PLAIN(st0e, Stg_leaper_leap_air, stg::Stg_leaper_leap_air)
PC_R4_OVL_BIND_PLAIN(st0e, Stg_leaper_leap_rebound_fall, stg::Stg_leaper_leap_rebound_fall)
PC_R4_OVL_BIND_PLAIN(st0e, Stg_leaper_hit_spin_and_explode, stg::Stg_leaper_hit_spin_and_explode)
