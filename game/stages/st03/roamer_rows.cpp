// Stage overlay 0x03: the rows of its roamer module, bound to this overlay's
// stage data.
#include "game/stage/enemies/enemies.h"
#include "game/stages/st03/st03.h"

namespace st03 {
inline constexpr stg::Roamer kRoamer{0x80116864, nullptr, 0, 0};
}  // namespace st03

PC_R4_OVL_BIND_REC(st03, Stg_roamer_frame, stg::Stg_roamer_frame, st03::kRoamer)
PC_R4_OVL_BIND_REC(st03, Stg_roamer_init, stg::Stg_roamer_init, st03::kRoamer)
PC_R4_OVL_BIND_REC(st03, Stg_roamer_step, stg::Stg_roamer_step, st03::kRoamer)
PC_R4_OVL_BIND_PLAIN(st03, Stg_roamer_release, stg::Stg_roamer_release)
PC_R4_OVL_BIND_PLAIN(st03, Stg_roamer_check_hit, stg::Stg_roamer_check_hit)
PC_R4_OVL_BIND_REC(st03, Stg_drift_pick_weighted, stg::Stg_drift_pick_weighted, st03::kRoamer)
PC_R4_OVL_BIND_PLAIN(st03, Stg_roamer_idle, stg::Stg_roamer_idle)
PC_R4_OVL_BIND_PLAIN(st03, Stg_move_arc_timed, stg::Stg_roamer_move_arc_timed)
PC_R4_OVL_BIND_PLAIN(st03, Stg_actor_chase_player, stg::Stg_roamer_chase_player)
PC_R4_OVL_BIND_PLAIN(st03, Stg_roamer_approach_player, stg::Stg_roamer_approach_player)
PC_R4_OVL_BIND_PLAIN(st03, Stg_roamer_spin, stg::Stg_roamer_spin)
PC_R4_OVL_BIND_PLAIN(st03, Stg_turn_relative_to_player, stg::Stg_roamer_turn_relative_to_player)
PC_R4_OVL_BIND_PLAIN(st03, Stg_roamer_launch_child, stg::Stg_roamer_launch_child)
PC_R4_OVL_BIND_PLAIN(st03, Stg_roamer_leap_attack, stg::Stg_roamer_leap_attack)
PC_R4_OVL_BIND_PLAIN(st03, Stg_roamer_defeat, stg::Stg_roamer_defeat)
PC_R4_OVL_BIND_PLAIN(st03, Stg_roamer_flinch, stg::Stg_roamer_flinch)
PC_R4_OVL_BIND_PLAIN(st03, Stg_roamer_hop_forward, stg::Stg_roamer_hop_forward)
PC_R4_OVL_BIND_PLAIN(st03, Stg_roamer_hop_back, stg::Stg_roamer_hop_back)
PC_R4_OVL_BIND_PLAIN(st03, Stg_roamer_jump_off_ledge, stg::Stg_roamer_jump_off_ledge)
PC_R4_OVL_BIND_PLAIN(st03, Stg_roamer_rest, stg::Stg_roamer_rest)
PC_R4_OVL_BIND_PLAIN(st03, Stg_move_straight_timed, stg::Stg_roamer_move_straight_timed)
PC_R4_OVL_BIND_PLAIN(st03, Stg_roamer_clear_flag_02, stg::Stg_roamer_clear_flag_02)
PC_R4_OVL_BIND_PLAIN(st03, Stg_roamer_rise_and_drop, stg::Stg_roamer_rise_and_drop)
PC_R4_OVL_BIND_PLAIN(st03, Stg_roamer_throw_child, stg::Stg_roamer_throw_child)
PC_R4_OVL_BIND_REC(st03, Stg_roamer_throw_companion, stg::Stg_roamer_throw_companion, st03::kRoamer)
