// Stage overlay 0x09: the two-child arena foe's rows, bound to this
// overlay's data.
#include "game/stage/enemies/arena_foe.h"
#include "game/stages/st09/st09.h"

namespace st09 {
inline constexpr stg::ArenaFoeDataBlock kArenaFoe{0x8011E154};
}  // namespace st09

PC_R4_OVL_BIND_REC(st09, Stg_two_child_actor_update, stg::Stg_two_child_actor_update, st09::kArenaFoe)
PC_R4_OVL_BIND_REC(st09, Stg_two_child_actor_init, stg::Stg_two_child_actor_init, st09::kArenaFoe)
PC_R4_OVL_BIND_REC(st09, Stg_two_child_actor_step_hud, stg::Stg_two_child_actor_step_hud, st09::kArenaFoe)
PC_R4_OVL_BIND_REC(st09, Stg_two_child_actor_step, stg::Stg_two_child_actor_step, st09::kArenaFoe)
PC_R4_OVL_BIND_REC(st09, Stg_charge_forward, stg::Stg_charge_forward, st09::kArenaFoe)
PC_R4_OVL_BIND_REC(st09, Stg_defeat_bursts_sink_release, stg::Stg_defeat_bursts_sink_release, st09::kArenaFoe)
PC_R4_OVL_BIND_REC(st09, Stg_ground_slam_with_children, stg::Stg_ground_slam_with_children, st09::kArenaFoe)
PC_R4_OVL_BIND_REC(st09, Stg_ground_slam_then_midpoint, stg::Stg_ground_slam_then_midpoint, st09::kArenaFoe)
PC_R4_OVL_BIND_REC(st09, Stg_walk_in_arena, stg::Stg_walk_in_arena, st09::kArenaFoe)
PC_R4_OVL_BIND_REC(st09, Stg_follow_four_point_route, stg::Stg_follow_four_point_route, st09::kArenaFoe)
PC_R4_OVL_BIND_REC(st09, Stg_turn_to_box_midpoint, stg::Stg_turn_to_box_midpoint, st09::kArenaFoe)
PC_R4_OVL_BIND_REC(st09, Stg_wait_player_in_entry_box, stg::Stg_wait_player_in_entry_box, st09::kArenaFoe)
PC_R4_OVL_BIND_PLAIN(st09, Stg_two_child_actor_release, stg::Stg_two_child_actor_release)
PC_R4_OVL_BIND_PLAIN(st09, Stg_take_hit_mark_children, stg::Stg_take_hit_mark_children)
PC_R4_OVL_BIND_PLAIN(st09, Stg_idle_until_contact_or_hit, stg::Stg_idle_until_contact_or_hit)
PC_R4_OVL_BIND_PLAIN(st09, Stg_approach_player_step, stg::Stg_approach_player_step)
PC_R4_OVL_BIND_PLAIN(st09, Stg_timed_turn_to_player, stg::Stg_timed_turn_to_player)
PC_R4_OVL_BIND_PLAIN(st09, Stg_timed_ground_walk, stg::Stg_timed_ground_walk)
PC_R4_OVL_BIND_PLAIN(st09, Stg_cue_children_and_wait, stg::Stg_cue_children_and_wait)
PC_R4_OVL_BIND_PLAIN(st09, Stg_timed_spin, stg::Stg_timed_spin)
PC_R4_OVL_BIND_PLAIN(st09, Stg_cue_children_then_midpoint, stg::Stg_cue_children_then_midpoint)
