// Stage overlay 0x1A: the ruin chaser's rows, bound to this overlay's data.
#include "game/stage/enemies/ruin_chaser.h"
#include "game/stages/st1a/st1a.h"

namespace st1a {
inline constexpr stg::ChaserDataBlock kChaser{0x80132AD4};
}  // namespace st1a

PC_R4_OVL_BIND_REC(st1a, St1a_dispatch_actor_chaser, stg::Stg_dispatch_actor_chaser, st1a::kChaser)
PC_R4_OVL_BIND_REC(st1a, Stg_actor_chaser_init, stg::Stg_actor_chaser_init, st1a::kChaser)
PC_R4_OVL_BIND_REC(st1a, Stg_actor_chaser_frame_update, stg::Stg_actor_chaser_frame_update, st1a::kChaser)
PC_R4_OVL_BIND_PLAIN(st1a, Stg_take_hit_knock_back, stg::Stg_take_hit_knock_back)
PC_R4_OVL_BIND_PLAIN(st1a, Stg_take_hit_knock_back_part_0, stg::Stg_take_hit_knock_back_part_0)
PC_R4_OVL_BIND_PLAIN(st1a, Stg_actor_chaser_check_wall_and_ground, stg::Stg_actor_chaser_check_wall_and_ground)
PC_R4_OVL_BIND_PLAIN(st1a, Stg_actor_queue_hit_test, stg::Stg_actor_queue_hit_test)
PC_R4_OVL_BIND_PLAIN(st1a, Stg_actor_queue_hit_test_part_0, stg::Stg_actor_queue_hit_test_part_0)
PC_R4_OVL_BIND_PLAIN(st1a, Stg_actor_enter_phase1_clip_0F, stg::Stg_actor_enter_phase1_clip_0F)
PC_R4_OVL_BIND_PLAIN(st1a, Stg_actor_return_to_chase, stg::Stg_actor_return_to_chase)
PC_R4_OVL_BIND_PLAIN(st1a, Stg_actor_enter_phase2_clip_01, stg::Stg_actor_enter_phase2_clip_01)
PC_R4_OVL_BIND_PLAIN(st1a, Stg_actor_start_spark_attack, stg::Stg_actor_start_spark_attack)
PC_R4_OVL_BIND_PLAIN(st1a, Stg_actor_start_charge, stg::Stg_actor_start_charge)
PC_R4_OVL_BIND_PLAIN(st1a, Stg_actor_anim_then_return_to_chase, stg::Stg_actor_anim_then_return_to_chase)
PC_R4_OVL_BIND_PLAIN(st1a, Stg_actor_idle_until_hit, stg::Stg_actor_idle_until_hit)
PC_R4_OVL_BIND_PLAIN(st1a, Stg_actor_chase_lead_in, stg::Stg_actor_chase_lead_in)
PC_R4_OVL_BIND_PLAIN(st1a, Stg_actor_chase_player, stg::Stg_actor_chase_player)
PC_R4_OVL_BIND_PLAIN(st1a, Stg_actor_walk_toward_player, stg::Stg_actor_walk_toward_player)
PC_R4_OVL_BIND_PLAIN(st1a, Stg_step_actor_chaser_mode_03_idle, stg::Stg_step_actor_chaser_mode_03_idle)
PC_R4_OVL_BIND_PLAIN(st1a, Stg_actor_spark_attack_run, stg::Stg_actor_spark_attack_run)
PC_R4_OVL_BIND_PLAIN(st1a, Stg_actor_spark_attack_backstep, stg::Stg_actor_spark_attack_backstep)
PC_R4_OVL_BIND_PLAIN(st1a, Stg_actor_charge_until_anim_end, stg::Stg_actor_charge_until_anim_end)
PC_R4_OVL_BIND_PLAIN(st1a, Stg_actor_turn_until_anim_end, stg::Stg_actor_turn_until_anim_end)
PC_R4_OVL_BIND_PLAIN(st1a, Stg_fall_arc_then_check_life, stg::Stg_fall_arc_then_check_life)
PC_R4_OVL_BIND_PLAIN(st1a, Stg_actor_wait_anim_end_start_clip_0D, stg::Stg_actor_wait_anim_end_start_clip_0D)
PC_R4_OVL_BIND_PLAIN(st1a, Stg_actor_get_up_turn_then_chase, stg::Stg_actor_get_up_turn_then_chase)
PC_R4_OVL_BIND_PLAIN(st1a, Stg_actor_anim_then_return_to_chase_b, stg::Stg_actor_anim_then_return_to_chase)
PC_R4_OVL_BIND_PAIR(st1a, Stg_actor_set_anim_keep_frame, stg::Stg_actor_set_anim_keep_frame)
