// Stage overlay 0x09: the foe with children and its linked walker, bound to
// this overlay's data.
#include "game/stage/enemies/linked_foes.h"
#include "game/stages/st09/st09.h"

namespace st09 {
i32 Stg_obj_links_update(Ps1Address record);
inline constexpr stg::LinkedFoe kLinkedFoe{0x8011DDD4, 0x8011E930, 0x8011E938};
inline constexpr stg::ChildrenFoe kChildrenFoe{0x8011DF0C, 0x8011C9A0, 0x8011E950, 0x8011E958, &st09::Stg_obj_links_update};
}  // namespace st09

PC_R4_OVL_BIND_REC(st09, Stg_obj_links_update, stg::Stg_obj_links_update, st09::kLinkedFoe)
PC_R4_OVL_BIND_REC(st09, Stg_obj_init_links, stg::Stg_obj_init_links, st09::kLinkedFoe)
PC_R4_OVL_BIND_REC(st09, Stg_obj_links_step_head_track, stg::Stg_obj_links_step_head_track, st09::kLinkedFoe)
PC_R4_OVL_BIND_REC(st09, Stg_obj_links_step_spin, stg::Stg_obj_links_step_spin, st09::kLinkedFoe)
PC_R4_OVL_BIND_REC(st09, Stg_obj_links_check_hit, stg::Stg_obj_links_check_hit, st09::kLinkedFoe)
PC_R4_OVL_BIND_REC(st09, Stg_obj_links_check_hit_part_0, stg::Stg_obj_links_check_hit_part_0, st09::kLinkedFoe)
PC_R4_OVL_BIND_REC(st09, Stg_branch_pick_weighted, stg::Stg_branch_pick_weighted, st09::kLinkedFoe)
PC_R4_OVL_BIND_REC(st09, Stg_walk_chase_player, stg::Stg_walk_chase_player, st09::kLinkedFoe)
PC_R4_OVL_BIND_PLAIN(st09, Stg_obj_links_release, stg::Stg_obj_links_release)
PC_R4_OVL_BIND_PLAIN(st09, Stg_obj_links_idle_wait, stg::Stg_obj_links_idle_wait)
PC_R4_OVL_BIND_PLAIN(st09, Stg_obj_links_charge_forward, stg::Stg_obj_links_charge_forward)
PC_R4_OVL_BIND_PLAIN(st09, Stg_obj_links_idle_hold, stg::Stg_obj_links_idle_hold)
PC_R4_OVL_BIND_PLAIN(st09, Stg_timed_turn_to_target, stg::Stg_timed_turn_to_target)
PC_R4_OVL_BIND_PLAIN(st09, Stg_obj_links_spin_16_frames, stg::Stg_obj_links_spin_16_frames)
PC_R4_OVL_BIND_PLAIN(st09, Stg_obj_links_hop_back, stg::Stg_obj_links_hop_back)
PC_R4_OVL_BIND_PLAIN(st09, Stg_obj_links_hop_forward, stg::Stg_obj_links_hop_forward)
PC_R4_OVL_BIND_PLAIN(st09, Stg_obj_links_timed_step_forward, stg::Stg_obj_links_timed_step_forward)
PC_R4_OVL_BIND_PLAIN(st09, Stg_timed_step_back, stg::Stg_timed_step_back)
PC_R4_OVL_BIND_PLAIN(st09, Stg_approach_player, stg::Stg_approach_player)
PC_R4_OVL_BIND_PLAIN(st09, Stg_step_back_on_ground, stg::Stg_step_back_on_ground)
PC_R4_OVL_BIND_PLAIN(st09, Stg_dash_and_slide_attack, stg::Stg_dash_and_slide_attack)
PC_R4_OVL_BIND_PLAIN(st09, Stg_lunge_then_turn_to_player, stg::Stg_lunge_then_turn_to_player)
PC_R4_OVL_BIND_REC(st09, Stg_actor_with_children_frame, stg::Stg_actor_with_children_frame, st09::kChildrenFoe)
PC_R4_OVL_BIND_REC(st09, Stg_init_actor_with_children, stg::Stg_init_actor_with_children, st09::kChildrenFoe)
PC_R4_OVL_BIND_REC(st09, Stg_actor_with_children_step, stg::Stg_actor_with_children_step, st09::kChildrenFoe)
PC_R4_OVL_BIND_PLAIN(st09, Stg_actor_with_children_release, stg::Stg_actor_with_children_release)
PC_R4_OVL_BIND_PLAIN(st09, Stg_actor_with_children_turn_in_place, stg::Stg_actor_with_children_turn_in_place)
PC_R4_OVL_BIND_PLAIN(st09, Stg_actor_with_children_defeat, stg::Stg_actor_with_children_defeat)
PC_R4_OVL_BIND_PLAIN(st09, Stg_actor_with_children_launch_pair, stg::Stg_actor_with_children_launch_pair)
PC_R4_OVL_BIND_PLAIN(st09, Stg_actor_damage_take, stg::Stg_actor_damage_take)
