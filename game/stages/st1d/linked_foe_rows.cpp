// Stage overlay 0x1D: the foe with children and its linked walker, bound to
// this overlay's data.
#include "game/stage/enemies/linked_foes.h"
#include "game/stages/st1d/st1d.h"

namespace st1d {
i32 Stg_obj_links_update(Ps1Address record);
inline constexpr stg::LinkedFoe kLinkedFoe{0x80114BA0, 0x8011A698, 0x8011A6A0};
inline constexpr stg::ChildrenFoe kChildrenFoe{0x80114C7C, 0x80113FC0, 0x8011A6B0, 0x8011A6B8, &st1d::Stg_obj_links_update};
}  // namespace st1d

PC_R4_OVL_BIND_REC(st1d, Stg_obj_links_update, stg::Stg_obj_links_update, st1d::kLinkedFoe)
PC_R4_OVL_BIND_REC(st1d, Stg_obj_init_links, stg::Stg_obj_init_links, st1d::kLinkedFoe)
PC_R4_OVL_BIND_REC(st1d, Stg_obj_links_step_head_track, stg::Stg_obj_links_step_head_track, st1d::kLinkedFoe)
PC_R4_OVL_BIND_REC(st1d, Stg_obj_links_step_spin, stg::Stg_obj_links_step_spin, st1d::kLinkedFoe)
PC_R4_OVL_BIND_REC(st1d, Stg_obj_links_check_hit, stg::Stg_obj_links_check_hit, st1d::kLinkedFoe)
PC_R4_OVL_BIND_REC(st1d, Stg_obj_links_check_hit_part_0, stg::Stg_obj_links_check_hit_part_0, st1d::kLinkedFoe)
PC_R4_OVL_BIND_REC(st1d, Stg_branch_pick_weighted, stg::Stg_branch_pick_weighted, st1d::kLinkedFoe)
PC_R4_OVL_BIND_REC(st1d, Stg_walk_chase_player, stg::Stg_walk_chase_player, st1d::kLinkedFoe)
PC_R4_OVL_BIND_PLAIN(st1d, Stg_obj_links_release, stg::Stg_obj_links_release)
PC_R4_OVL_BIND_PLAIN(st1d, Stg_obj_links_idle_wait, stg::Stg_obj_links_idle_wait)
PC_R4_OVL_BIND_PLAIN(st1d, Stg_obj_links_charge_forward, stg::Stg_obj_links_charge_forward)
PC_R4_OVL_BIND_PLAIN(st1d, Stg_obj_links_idle_hold, stg::Stg_obj_links_idle_hold)
PC_R4_OVL_BIND_PLAIN(st1d, Stg_timed_turn_to_target, stg::Stg_timed_turn_to_target)
PC_R4_OVL_BIND_PLAIN(st1d, Stg_obj_links_spin_16_frames, stg::Stg_obj_links_spin_16_frames)
PC_R4_OVL_BIND_PLAIN(st1d, Stg_obj_links_hop_back, stg::Stg_obj_links_hop_back)
PC_R4_OVL_BIND_PLAIN(st1d, Stg_obj_links_hop_forward, stg::Stg_obj_links_hop_forward)
PC_R4_OVL_BIND_PLAIN(st1d, Stg_obj_links_timed_step_forward, stg::Stg_obj_links_timed_step_forward)
PC_R4_OVL_BIND_PLAIN(st1d, Stg_timed_step_back, stg::Stg_timed_step_back)
PC_R4_OVL_BIND_PLAIN(st1d, Stg_approach_player, stg::Stg_approach_player)
PC_R4_OVL_BIND_PLAIN(st1d, Stg_step_back_on_ground, stg::Stg_step_back_on_ground)
PC_R4_OVL_BIND_PLAIN(st1d, Stg_dash_and_slide_attack, stg::Stg_dash_and_slide_attack)
PC_R4_OVL_BIND_PLAIN(st1d, Stg_lunge_then_turn_to_player, stg::Stg_lunge_then_turn_to_player)
PC_R4_OVL_BIND_REC(st1d, Stg_actor_with_children_frame, stg::Stg_actor_with_children_frame, st1d::kChildrenFoe)
PC_R4_OVL_BIND_REC(st1d, Stg_init_actor_with_children, stg::Stg_init_actor_with_children, st1d::kChildrenFoe)
PC_R4_OVL_BIND_REC(st1d, Stg_actor_with_children_step, stg::Stg_actor_with_children_step, st1d::kChildrenFoe)
PC_R4_OVL_BIND_PLAIN(st1d, Stg_actor_with_children_release, stg::Stg_actor_with_children_release)
PC_R4_OVL_BIND_PLAIN(st1d, Stg_actor_with_children_turn_in_place, stg::Stg_actor_with_children_turn_in_place)
PC_R4_OVL_BIND_PLAIN(st1d, Stg_actor_with_children_defeat, stg::Stg_actor_with_children_defeat)
PC_R4_OVL_BIND_PLAIN(st1d, Stg_actor_with_children_launch_pair, stg::Stg_actor_with_children_launch_pair)
PC_R4_OVL_BIND_PLAIN(st1d, Stg_actor_damage_take, stg::Stg_actor_damage_take)
