// Stage overlay 0x13: the rows of its leaper module, bound to this overlay's
// stage data.
#include "game/stage/enemies/leaper.h"
#include "game/stages/st13/st13.h"

namespace st13 {
i32 Stg_dispatch_zero_or_other_state_d(Ps1Address record);
// MENDED: this overlay's leaper state table names the trampolines by the
// suffixes overlay 0x09 gives them, which here are the chase (b), the charge
// (c) and the rise-and-walk (d). The walking state 0 runs this overlay's
// rise-and-walk; the approach (4) and the leap (5) have no routine here.
inline constexpr stg::LeaperState kLeaperUnfit[] = {{0, &Stg_dispatch_zero_or_other_state_d}, {4, nullptr}, {5, nullptr}};
inline constexpr stg::Leaper kLeaper{0x801175AC, "0x13", kLeaperUnfit, 3};
}  // namespace st13

PC_R4_OVL_BIND_REC(st13, Stg_leaper_init, stg::Stg_leaper_init, st13::kLeaper)
PC_R4_OVL_BIND_REC(st13, Stg_leaper_frame_update, stg::Stg_leaper_frame_update, st13::kLeaper)
PC_R4_OVL_BIND_REC(st13, Stg_leaper_pick_action, stg::Stg_leaper_pick_action, st13::kLeaper)
PC_R4_OVL_BIND_REC(st13, Stg_leaper_walk_step, stg::Stg_leaper_walk_step, st13::kLeaper)
PC_R4_OVL_BIND_REC(st13, Stg_leaper_turn_back_step, stg::Stg_leaper_turn_back_step, st13::kLeaper)
PC_R4_OVL_BIND_REC(st13, Stg_leaper_wait_step, stg::Stg_leaper_wait_step, st13::kLeaper)
PC_R4_OVL_BIND_PLAIN(st13, Stg_leaper_check_wall_and_ground, stg::Stg_leaper_check_wall_and_ground)
PC_R4_OVL_BIND_PLAIN(st13, Stg_leaper_queue_hit_test, stg::Stg_leaper_queue_hit_test)
PC_R4_OVL_BIND_PLAIN(st13, Stg_start_hit_knockback, stg::Stg_start_hit_knockback)
PC_R4_OVL_BIND_PLAIN(st13, Stg_leaper_leap_start, stg::Stg_leaper_leap_start)
PC_R4_OVL_BIND_PLAIN(st13, Stg_leaper_tilt_forward, stg::Stg_leaper_tilt_forward)
PC_R4_OVL_BIND_PLAIN(st13, Stg_leaper_turn_to_player, stg::Stg_leaper_turn_to_player)
PC_R4_OVL_BIND_PLAIN(st13, Stg_leaper_check_blocked, stg::Stg_leaper_check_blocked)
PC_R4_OVL_BIND_PLAIN(st13, Stg_leaper_turn_back_start, stg::Stg_leaper_turn_back_start)
PC_R4_OVL_BIND_PLAIN(st13, Stg_leaper_start_approach, stg::Stg_leaper_start_approach)
PC_R4_OVL_BIND_PLAIN(st13, Stg_leaper_approach_step, stg::Stg_leaper_approach_step)
PC_R4_OVL_BIND_PLAIN(st13, Stg_leaper_leap_air, stg::Stg_leaper_leap_air)
PC_R4_OVL_BIND_PLAIN(st13, Stg_leaper_leap_rebound_fall, stg::Stg_leaper_leap_rebound_fall)
PC_R4_OVL_BIND_PLAIN(st13, Stg_leaper_hit_spin_and_explode, stg::Stg_leaper_hit_spin_and_explode)
