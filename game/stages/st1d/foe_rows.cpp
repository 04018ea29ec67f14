// Stage overlay 0x1D: the rows of its foe families, each bound to this
// overlay's stage data.
#include "game/actors/actors.h"
#include "game/stage/enemies/enemy_shots.h"
#include "game/stage/enemies/ruin_patrol.h"
#include "game/stage/enemies/ruin_walker.h"
#include "game/stages/st1d/st1d.h"

namespace st1d {
// The shot family needs only the address of its data block; the family row below passes this
// object to the shared code.
inline constexpr stg::EnemyShot kEnemyShot{0x80114F1C};
// Declared ahead because kWalker stores its address as the walker's spawn hook.
i32 Stg_actor_spawn_shot(Ps1Address record);
inline constexpr stg::Walker kWalker{0x80114C08, &Stg_actor_spawn_shot};
// Only the data block and three hooks are named here, so the other fields keep the defaults of
// stg::Patrol. A change to those defaults therefore alters this foe, while kPatrolAlt is shielded
// wherever it sets a field itself.
inline constexpr stg::Patrol kPatrol{.table = 0x80114CB0,
                                    .lunge = &Stg_actor_update_fade,
                                    .give_up = &Stg_actor_approach_give_up,
                                    .turn_back = &Stg_actor_patrol_turn_back};
// Declared ahead because kPatrolAlt uses it as its lunge hook. The row for this name further down
// binds it to the shared Stg_actor_update_fade with kPatrolAlt, so the second foe's lunge runs the
// common code on its own numbers. Those numbers keep the ranges nested: far_dist 0x120000 is
// 1179648, above close_dist 281249, which is above lunge_dist 179999. Keep that order when tuning
// them.
i32 Stg_actor_update_fade_alt(Ps1Address record);
// The second instance: a larger, faster foe bound under kind 0x37 and run as kind 0x67.
inline constexpr stg::Patrol kPatrolAlt{.table = 0x80114E44,
                                       .mode_form = 0,
                                       .bind_kind = 0x37,
                                       .kind = 0x67,
                                       .scale = 384,
                                       .walk_speed = 128,
                                       .run_speed = 720,
                                       .gravity = 96,
                                       .body_radius = 120,
                                       .far_dist = 0x120000,
                                       .close_dist = 281249,
                                       .lunge_dist = 179999,
                                       .strike_y = 1848,
                                       .strike_z = -48,
                                       .strike_radius = 60,
                                       .knock_speed = 288,
                                       .lunge_sound = false,
                                       .lunge = &Stg_actor_update_fade_alt,
                                       .give_up = &St1d_actor_move_on_or_turn_at_wall,
                                       .turn_back = &St1d_actor_turn_to_f380_then_patrol_walk};
}  // namespace st1d

// A family row binds a whole set of handlers to one data object. The second patrol foe is bound
// row by row instead: its handlers run the same shared functions under names ending in _alt or _b.
// Rows that end in kPatrolAlt hand its values to the shared function; rows without a data object,
// such as Stg_actor_approach_start_alt, pass none. When adding a row whose function takes patrol
// data, give it kPatrolAlt, since kPatrol would make the second foe act with the first one's
// speeds, ranges and hooks.
PC_R4_OVL_FAMILY(st1d, enemy_shot, st1d::kEnemyShot)
PC_R4_OVL_FAMILY(st1d, ruin_walker, st1d::kWalker)
PC_R4_OVL_FAMILY(st1d, ruin_patrol, st1d::kPatrol)
PC_R4_OVL_REC(st1d, Stg_actor_variant_run_alt, PLACEHOLDER, stg::Stg_actor_variant_run, st1d::kPatrolAlt)
PC_R4_OVL_REC(st1d, Stg_actor_variant_init_alt, PLACEHOLDER, stg::Stg_actor_variant_init, st1d::kPatrolAlt)
PC_R4_OVL_REC(st1d, Stg_actor_variant_step_alt, PLACEHOLDER, stg::Stg_actor_variant_step, st1d::kPatrolAlt)
PC_R4_OVL_REC(st1d, Stg_actor_patrol_step_alt, PLACEHOLDER, stg::Stg_actor_patrol_step, st1d::kPatrolAlt)
PC_R4_OVL_REC(st1d, Stg_actor_patrol_walk_alt, 0x8010DF00, stg::Stg_actor_patrol_walk, st1d::kPatrolAlt)
PC_R4_OVL_REC(st1d, Stg_actor_reaction_turn_quarter_alt, PLACEHOLDER, stg::Stg_actor_reaction_turn_quarter)
PC_R4_OVL_REC(st1d, Stg_actor_patrol_resume_walk_alt, PLACEHOLDER, stg::Stg_actor_patrol_resume_walk, st1d::kPatrolAlt)
PC_R4_OVL_REC(st1d, Stg_actor_patrol_look_start_alt, PLACEHOLDER, stg::Stg_actor_patrol_look_start)
PC_R4_OVL_REC(st1d, Stg_actor_patrol_wait_timer_b, PLACEHOLDER, stg::Stg_actor_patrol_wait_timer)
PC_R4_OVL_REC(st1d, Stg_chase_player_timed_b, PLACEHOLDER, stg::Stg_chase_player_timed)
PC_R4_OVL_REC(st1d, Stg_state_tint_step_alt, PLACEHOLDER, stg::Stg_state_tint_step, st1d::kPatrolAlt)
PC_R4_OVL_REC(st1d, Stg_actor_approach_start_alt, PLACEHOLDER, stg::Stg_actor_approach_start)
PC_R4_OVL_REC(st1d, Stg_actor_approach_chase_alt, 0x8010E5AC, stg::Stg_actor_approach_chase, st1d::kPatrolAlt)
PC_R4_OVL_REC(st1d, Stg_actor_update_fade_alt, PLACEHOLDER, stg::Stg_actor_update_fade, st1d::kPatrolAlt)
PC_R4_OVL_REC(st1d, Stg_actor_close_face_player_alt, PLACEHOLDER, stg::Stg_actor_close_face_player)
PC_R4_OVL_REC(st1d, Stg_actor_close_wait_event_b, PLACEHOLDER, stg::Stg_actor_close_wait_event)
PC_R4_OVL_REC(st1d, Stg_actor_close_ramp_up_b, PLACEHOLDER, stg::Stg_actor_close_ramp_up)
PC_R4_OVL_REC(st1d, Stg_actor_close_ramp_down_b, PLACEHOLDER, stg::Stg_actor_close_ramp_down)
PC_R4_OVL_REC(st1d, Stg_actor_close_end_alt, PLACEHOLDER, stg::Stg_actor_close_end)
PC_R4_OVL_REC(st1d, Stg_actor_fade_step_alt, PLACEHOLDER, stg::Stg_actor_fade_step)
PC_R4_OVL_REC(st1d, Stg_actor_face_player_fade_alt, PLACEHOLDER, stg::Stg_actor_face_player_fade)
PC_R4_OVL_REC(st1d, Stg_actor_face_player_fadeout_alt, PLACEHOLDER, stg::Stg_actor_face_player_fadeout)
PC_R4_OVL_REC(st1d, Stg_actor_hop_step_alt, PLACEHOLDER, stg::Stg_actor_hop_step, st1d::kPatrolAlt)
PC_R4_OVL_REC(st1d, Stg_actor_hop_airborne_b, PLACEHOLDER, stg::Stg_actor_hop_airborne)
PC_R4_OVL_REC(st1d, Stg_actor_knockback_step_alt, PLACEHOLDER, stg::Stg_actor_knockback_step, st1d::kPatrolAlt)
PC_R4_OVL_REC(st1d, Stg_actor_defeat_release_alt, PLACEHOLDER, stg::Stg_actor_defeat_release)
PC_R4_OVL_REC(st1d, Stg_actor_reaction_step_alt, PLACEHOLDER, stg::Stg_actor_reaction_step, st1d::kPatrolAlt)
PC_R4_OVL_REC(st1d, Stg_actor_reaction_begin_alt, PLACEHOLDER, stg::Stg_actor_reaction_begin)
PC_R4_OVL_REC(st1d, Stg_actor_reaction_turn_hold_tint_alt, PLACEHOLDER, stg::Stg_actor_reaction_turn_hold_tint)
PC_R4_OVL_REC(st1d, Stg_actor_ground_follow_b, PLACEHOLDER, stg::Stg_actor_ground_follow)
