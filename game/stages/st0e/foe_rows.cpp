// Stage overlay 0x0E: the rows of its foe families, each bound to this
// overlay's stage data.
#include "game/actors/actors.h"
#include "game/stage/enemies/ruin_patrol.h"
#include "game/stages/st0e/st0e.h"

namespace st0e {
i32 Stg_actor_update_fade(Ps1Address record);
i32 Stg_actor_approach_give_up(Ps1Address record);
i32 Stg_actor_patrol_turn_back(Ps1Address record);
inline constexpr stg::Patrol kPatrol{0x801102F8, 1, 0, 0, 256, 80, 480, 48, 80, 0x80000, 124999, 79999,
                                    1232, -32, 40, 192, true, &Stg_actor_update_fade, &Stg_actor_approach_give_up,
                                    &Stg_actor_patrol_turn_back};
}  // namespace st0e

PC_R4_OVL_BIND_REC(st0e, Stg_actor_variant_run, stg::Stg_actor_variant_run, st0e::kPatrol)
PC_R4_OVL_BIND_REC(st0e, Stg_actor_variant_init, stg::Stg_actor_variant_init, st0e::kPatrol)
PC_R4_OVL_BIND_REC(st0e, Stg_actor_variant_step, stg::Stg_actor_variant_step, st0e::kPatrol)
PC_R4_OVL_BIND_REC(st0e, Stg_actor_patrol_step, stg::Stg_actor_patrol_step, st0e::kPatrol)
PC_R4_OVL_BIND_REC(st0e, Stg_state_tint_step, stg::Stg_state_tint_step, st0e::kPatrol)
PC_R4_OVL_BIND_REC(st0e, Stg_actor_update_fade, stg::Stg_actor_update_fade, st0e::kPatrol)
PC_R4_OVL_BIND_REC(st0e, Stg_actor_hop_step, stg::Stg_actor_hop_step, st0e::kPatrol)
PC_R4_OVL_BIND_REC(st0e, Stg_actor_knockback_step, stg::Stg_actor_knockback_step, st0e::kPatrol)
PC_R4_OVL_BIND_REC(st0e, Stg_actor_reaction_step, stg::Stg_actor_reaction_step, st0e::kPatrol)
PC_R4_OVL_BIND_REC(st0e, Stg_actor_patrol_walk, stg::Stg_actor_patrol_walk, st0e::kPatrol)
PC_R4_OVL_BIND_REC(st0e, Stg_actor_patrol_resume_walk, stg::Stg_actor_patrol_resume_walk, st0e::kPatrol)
PC_R4_OVL_BIND_REC(st0e, Stg_actor_approach_chase, stg::Stg_actor_approach_chase, st0e::kPatrol)
PC_R4_OVL_BIND_PLAIN(st0e, Stg_actor_variant_wait_player_near, stg::Stg_actor_variant_wait_player_near)
PC_R4_OVL_BIND_PLAIN(st0e, Stg_actor_ground_follow, stg::Stg_actor_ground_follow)
PC_R4_OVL_BIND_PLAIN(st0e, Stg_actor_face_player_fadeout, stg::Stg_actor_face_player_fadeout)
PC_R4_OVL_BIND_PLAIN(st0e, Stg_actor_defeat_release, stg::Stg_actor_defeat_release)
PC_R4_OVL_BIND_PLAIN(st0e, Stg_actor_reaction_turn_quarter, stg::Stg_actor_reaction_turn_quarter)
PC_R4_OVL_BIND_PLAIN(st0e, Stg_actor_patrol_look_start, stg::Stg_actor_patrol_look_start)
PC_R4_OVL_BIND_PLAIN(st0e, Stg_actor_patrol_wait_timer, stg::Stg_actor_patrol_wait_timer)
PC_R4_OVL_BIND_PLAIN(st0e, Stg_actor_patrol_turn_back, stg::Stg_actor_patrol_turn_back)
PC_R4_OVL_BIND_PLAIN(st0e, Stg_chase_player_timed, stg::Stg_chase_player_timed)
PC_R4_OVL_BIND_PLAIN(st0e, Stg_actor_approach_start, stg::Stg_actor_approach_start)
PC_R4_OVL_BIND_PLAIN(st0e, Stg_actor_approach_aim, stg::Stg_actor_approach_aim)
PC_R4_OVL_BIND_PLAIN(st0e, Stg_actor_approach_give_up, stg::Stg_actor_approach_give_up)
PC_R4_OVL_BIND_PLAIN(st0e, Stg_actor_approach_return_after_wait, stg::Stg_actor_approach_return_after_wait)
PC_R4_OVL_BIND_PLAIN(st0e, Stg_actor_close_face_player, stg::Stg_actor_close_face_player)
PC_R4_OVL_BIND_PLAIN(st0e, Stg_actor_close_wait_event, stg::Stg_actor_close_wait_event)
PC_R4_OVL_BIND_PLAIN(st0e, Stg_actor_close_ramp_up, stg::Stg_actor_close_ramp_up)
PC_R4_OVL_BIND_PLAIN(st0e, Stg_actor_close_ramp_down, stg::Stg_actor_close_ramp_down)
PC_R4_OVL_BIND_PLAIN(st0e, Stg_actor_close_end, stg::Stg_actor_close_end)
PC_R4_OVL_BIND_PLAIN(st0e, Stg_actor_fade_step, stg::Stg_actor_fade_step)
PC_R4_OVL_BIND_PLAIN(st0e, Stg_actor_face_player_fade, stg::Stg_actor_face_player_fade)
PC_R4_OVL_BIND_PLAIN(st0e, Stg_actor_hop_start, stg::Stg_actor_hop_start)
PC_R4_OVL_BIND_PLAIN(st0e, Stg_actor_hop_airborne, stg::Stg_actor_hop_airborne)
PC_R4_OVL_BIND_PLAIN(st0e, Stg_actor_hop_end, stg::Stg_actor_hop_end)
PC_R4_OVL_BIND_PLAIN(st0e, Stg_actor_reaction_begin, stg::Stg_actor_reaction_begin)
PC_R4_OVL_BIND_PLAIN(st0e, Stg_actor_reaction_turn_hold_tint, stg::Stg_actor_reaction_turn_hold_tint)
PC_R4_OVL_BIND_PLAIN(st0e, Stg_actor_reaction_run_start, stg::Stg_actor_reaction_run_start)
PC_R4_OVL_BIND_PLAIN(st0e, Stg_actor_reaction_run, stg::Stg_actor_reaction_run)
PC_R4_OVL_BIND_PLAIN(st0e, Stg_actor_reaction_turn_back, stg::Stg_actor_reaction_turn_back)
PC_R4_OVL_BIND_PLAIN(st0e, Stg_actor_variant_release, stg::Stg_actor_variant_release)
