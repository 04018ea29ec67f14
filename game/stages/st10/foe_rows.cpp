// Stage overlay 0x10: the rows of its foe families, each bound to this
// overlay's stage data.
#include "game/actors/actors.h"
#include "game/stage/enemies/enemy_shots.h"
#include "game/stage/enemies/shooter.h"
#include "game/stage/enemies/turning_actor.h"
#include "game/stages/st10/st10.h"

namespace st10 {
i32 Stg_shot_fx_spawn(Ps1Address shot, i32 n);
i32 Stg_near_obj_register(Ps1Address shot);
inline constexpr stg::AimedShot kAimedShot{0x801148D4, &Stg_shot_fx_spawn, &Stg_near_obj_register};
}  // namespace st10

PC_R4_OVL_BIND_REC(st10, Stg_shot_init, stg::Stg_shot_init, st10::kAimedShot)
PC_R4_OVL_BIND_REC(st10, Stg_update_aimed_shot, stg::Stg_update_aimed_shot, st10::kAimedShot)
PC_R4_OVL_BIND_PLAIN(st10, Stg_near_obj_register, stg::Stg_near_obj_register)
PC_R4_OVL_BIND_PAIR(st10, Stg_shot_fx_spawn, stg::Stg_shot_fx_spawn)

namespace st10 {
inline constexpr stg::TurningModule kTurning{0x80114698, 0x801146A4};
}  // namespace st10

PC_R4_OVL_BIND_REC(st10, Stg_turning_actor_run, stg::Stg_turning_actor_run, st10::kTurning)
PC_R4_OVL_BIND_REC(st10, Stg_turning_actor_init, stg::Stg_turning_actor_init, st10::kTurning)
PC_R4_OVL_BIND_REC(st10, Stg_turning_actor_update, stg::Stg_turning_actor_update, st10::kTurning)
PC_R4_OVL_BIND_PLAIN(st10, Stg_turning_actor_wait, stg::Stg_turning_actor_wait)
PC_R4_OVL_BIND_PLAIN(st10, Stg_turning_actor_step, stg::Stg_turning_actor_step)
PC_R4_OVL_BIND_PLAIN(st10, Stg_turning_actor_approach, stg::Stg_turning_actor_approach)
PC_R4_OVL_BIND_PLAIN(st10, Stg_turning_actor_fire_burst, stg::Stg_turning_actor_fire_burst)
PC_R4_OVL_BIND_PLAIN(st10, Stg_turning_actor_recoil, stg::Stg_turning_actor_recoil)
PC_R4_OVL_BIND_PLAIN(st10, Stg_timed_retreat_step, stg::Stg_timed_retreat_step)
PC_R4_OVL_BIND_PLAIN(st10, Stg_launch_from_second_point, stg::Stg_launch_from_second_point)
PC_R4_OVL_BIND_PLAIN(st10, Stg_launch_from_third_point, stg::Stg_launch_from_third_point)
PC_R4_OVL_BIND_PLAIN(st10, Stg_turning_actor_check_attack, stg::Stg_turning_actor_check_attack)
PC_R4_OVL_BIND_PLAIN(st10, Stg_turning_actor_throw_fragments, stg::Stg_turning_actor_throw_fragments)
PC_R4_OVL_BIND_REC(st10, Stg_shooter_run, stg::Stg_shooter_run, st10::kTurning)
PC_R4_OVL_BIND_PLAIN(st10, Stg_shooter_init, stg::Stg_shooter_init)
PC_R4_OVL_BIND_REC(st10, Stg_shooter_step, stg::Stg_shooter_step, st10::kTurning)
PC_R4_OVL_BIND_PLAIN(st10, Stg_shooter_watch, stg::Stg_shooter_watch)
PC_R4_OVL_BIND_PLAIN(st10, Stg_shooter_fire, stg::Stg_shooter_fire)
PC_R4_OVL_BIND_PLAIN(st10, Stg_shooter_wait_next_shot, stg::Stg_shooter_wait_next_shot)
PC_R4_OVL_BIND_PLAIN(st10, Stg_track_player_pitch, stg::Stg_track_player_pitch)
PC_R4_OVL_BIND_TRIPLE(st10, Stg_retarget_angle_away, stg::Stg_retarget_angle_away)
PC_R4_OVL_BIND_TRIPLE(st10, Stg_retarget_angle_toward, stg::Stg_retarget_angle_toward)
PC_R4_OVL_BIND_TRIPLE(st10, Stg_step_angle_away, stg::Stg_step_angle_away)
PC_R4_OVL_BIND_TRIPLE(st10, Stg_step_angle_toward, stg::Stg_step_angle_toward)
