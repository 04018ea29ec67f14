// Stage overlay 0x13: the ground object's rows, bound to this overlay's family
// data block.
#include "game/stage/enemies/ground_object.h"
#include "game/stages/st13/st13.h"

namespace st13 {
inline constexpr stg::GroundObject kGroundObject{0x80118520};
}  // namespace st13

PC_R4_OVL_BIND_REC(st13, Stg_ground_obj_run, stg::Stg_ground_obj_run, st13::kGroundObject)
PC_R4_OVL_BIND_REC(st13, Stg_ground_obj_init, stg::Stg_ground_obj_init, st13::kGroundObject)
PC_R4_OVL_BIND_REC(st13, Stg_ground_obj_mode2_run, stg::Stg_ground_obj_mode2_run, st13::kGroundObject)
PC_R4_OVL_BIND_REC(st13, Stg_ground_obj_mode3_run, stg::Stg_ground_obj_mode3_run, st13::kGroundObject)
PC_R4_OVL_BIND_REC(st13, Stg_ground_obj_mode5_run, stg::Stg_ground_obj_mode5_run, st13::kGroundObject)
PC_R4_OVL_BIND_REC(st13, Stg_ground_obj_mode6_run, stg::Stg_ground_obj_mode6_run, st13::kGroundObject)
PC_R4_OVL_BIND_PLAIN(st13, Stg_enemy_hit_step, stg::Stg_enemy_hit_step)
PC_R4_OVL_BIND_PLAIN(st13, Stg_ground_obj_take_push_hit, stg::Stg_ground_obj_take_push_hit)
PC_R4_OVL_BIND_PLAIN(st13, Stg_ground_obj_mode1_watch, stg::Stg_ground_obj_mode1_watch)
PC_R4_OVL_BIND_PLAIN(st13, Stg_ground_obj_mode2_start, stg::Stg_ground_obj_mode2_start)
PC_R4_OVL_BIND_PLAIN(st13, Stg_ground_obj_mode2_pick_turn_anim, stg::Stg_ground_obj_mode2_pick_turn_anim)
PC_R4_OVL_BIND_PLAIN(st13, Stg_ground_obj_mode2_aim_at_player, stg::Stg_ground_obj_mode2_aim_at_player)
PC_R4_OVL_BIND_PLAIN(st13, Stg_ground_obj_mode2_fire_shot, stg::Stg_ground_obj_mode2_fire_shot)
PC_R4_OVL_BIND_PLAIN(st13, Stg_ground_obj_mode2_after_shot, stg::Stg_ground_obj_mode2_after_shot)
PC_R4_OVL_BIND_PLAIN(st13, Stg_ground_obj_mode2_repeat, stg::Stg_ground_obj_mode2_repeat)
PC_R4_OVL_BIND_PLAIN(st13, Stg_ground_obj_mode3_start, stg::Stg_ground_obj_mode3_start)
PC_R4_OVL_BIND_PLAIN(st13, Stg_ground_obj_mode3_count_down, stg::Stg_ground_obj_mode3_count_down)
PC_R4_OVL_BIND_PLAIN(st13, Stg_ground_obj_mode3_end, stg::Stg_ground_obj_mode3_end)
PC_R4_OVL_BIND_PLAIN(st13, Stg_ground_obj_mode4_pushed, stg::Stg_ground_obj_mode4_pushed)
PC_R4_OVL_BIND_PLAIN(st13, Stg_ground_obj_mode5_start, stg::Stg_ground_obj_mode5_start)
PC_R4_OVL_BIND_PLAIN(st13, Stg_ground_obj_mode5_hop_back, stg::Stg_ground_obj_mode5_hop_back)
PC_R4_OVL_BIND_PLAIN(st13, Stg_ground_obj_mode5_slide, stg::Stg_ground_obj_mode5_slide)
PC_R4_OVL_BIND_PLAIN(st13, Stg_push_step, stg::Stg_push_step)
PC_R4_OVL_BIND_PLAIN(st13, Stg_ground_obj_mode6_start, stg::Stg_ground_obj_mode6_start)
PC_R4_OVL_BIND_PLAIN(st13, Stg_ground_obj_mode6_set_walk_frames, stg::Stg_ground_obj_mode6_set_walk_frames)
PC_R4_OVL_BIND_PLAIN(st13, Stg_ground_obj_mode6_walk, stg::Stg_ground_obj_mode6_walk)
PC_R4_OVL_BIND_PLAIN(st13, Stg_ground_obj_mode6_end, stg::Stg_ground_obj_mode6_end)
PC_R4_OVL_BIND_PLAIN(st13, Stg_ground_obj_mode7_release, stg::Stg_ground_obj_mode7_release)
