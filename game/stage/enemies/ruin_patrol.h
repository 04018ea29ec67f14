// The ruin patrol family: walks legs through a room, looks aside, notices the
// player with its sight probe, approaches, lunges, strikes, hops away from
// quick hits, is knocked back by heavy ones and bursts into pickups. Subtype
// 2 is a ghost that fades in to attack and out again between attacks.
#pragma once
#include "game/stage/framework/binding.h"

// PatrolFlags (+0xCA).
inline constexpr u8 kPatrolEngaged = 0x01;
inline constexpr u8 kPatrolStrike = 0x02;
inline constexpr u8 kPatrolSeen = 0x08;
inline constexpr u8 kPatrolKnocked = 0x10;
inline constexpr u8 kPatrolLanded = 0x20;
inline constexpr u8 kPatrolRising = 0x40;
inline constexpr u8 kPatrolTimedChase = 0x80;

inline constexpr i32 kSoundPatrolEventA = 345;
inline constexpr i32 kSoundPatrolEventB = 346;
inline constexpr i32 kSoundPatrolLunge = 347;
inline constexpr i32 kSoundPatrolHop = 351;
inline constexpr i32 kSoundGhostVanishes = 400;
inline constexpr i32 kSoundGhostAppears = 401;

// The stage and area word that makes every waiting foe drop in (stage 0x1D, area 2).
inline constexpr u16 kPatrolDropInStageArea = 0x021D;

namespace stg {

// One copy of the family: its 40-entry routine table (the collision vector
// lies 12 bytes before it), the call forms its copy passes, the instance's
// numbers and the routines of the same overlay it runs at once.
// The defaults are the values most copies share; a copy's constant names
// what differs: `stg::Patrol{.table = 0x80118480, .lunge = ..., ...}`.
struct Patrol {
  Ps1Address table;
  u32 mode_form = 1;      // the mode routines
  u32 withdraw_form = 1;  // the withdraw steps; the other entries use form 1
  u8 bind_kind = 0;   // 0: the record's own kind; else bound under it and then `kind`
  u8 kind = 0;
  i16 scale = 256, walk_speed = 80, run_speed = 480, gravity = 48;
  i32 body_radius = 80;
  u32 far_dist = 0x80000, close_dist = 124999, lunge_dist = 79999;
  i16 strike_y = 1232, strike_z = -32;
  i32 strike_radius = 40;
  i16 knock_speed = 192;
  bool lunge_sound = true;
  StgRoutine* lunge;      // the lunge step run at once
  StgRoutine* give_up;    // the give-up step run at once
  StgRoutine* turn_back;  // the wall turn of the walk
};

i32 Stg_actor_variant_run(Ps1Address r, const Patrol& p);
i32 Stg_actor_variant_init(Ps1Address r, const Patrol& p);
i32 Stg_actor_variant_step(Ps1Address r, const Patrol& p);
i32 Stg_actor_variant_release(Ps1Address r);
i32 Stg_actor_variant_wait_player_near(Ps1Address r);
i32 Stg_actor_ground_follow(Ps1Address r);

i32 Stg_actor_patrol_step(Ps1Address r, const Patrol& p);
i32 Stg_state_tint_step(Ps1Address r, const Patrol& p);
i32 Stg_actor_update_fade(Ps1Address r, const Patrol& p);
i32 Stg_actor_face_player_fadeout(Ps1Address r);
i32 Stg_actor_hop_step(Ps1Address r, const Patrol& p);
i32 Stg_actor_knockback_step(Ps1Address r, const Patrol& p);
i32 Stg_actor_defeat_release(Ps1Address r);
i32 Stg_actor_reaction_step(Ps1Address r, const Patrol& p);

i32 Stg_actor_patrol_walk(Ps1Address r, const Patrol& p);
i32 Stg_actor_reaction_turn_quarter(Ps1Address r);
i32 Stg_actor_patrol_resume_walk(Ps1Address r, const Patrol& p);
i32 Stg_actor_patrol_look_start(Ps1Address r);
i32 Stg_actor_patrol_wait_timer(Ps1Address r);
i32 Stg_actor_patrol_turn_back(Ps1Address r);
i32 Stg_chase_player_timed(Ps1Address r);

i32 Stg_actor_approach_start(Ps1Address r);
i32 Stg_actor_approach_aim(Ps1Address r);
i32 Stg_actor_approach_chase(Ps1Address r, const Patrol& p);
i32 Stg_actor_approach_give_up(Ps1Address r);
i32 Stg_actor_approach_return_after_wait(Ps1Address r);

i32 Stg_actor_close_face_player(Ps1Address r);
i32 Stg_actor_close_wait_event(Ps1Address r);
i32 Stg_actor_close_ramp_up(Ps1Address r);
i32 Stg_actor_close_ramp_down(Ps1Address r);
i32 Stg_actor_close_end(Ps1Address r);
i32 Stg_actor_fade_step(Ps1Address r);
i32 Stg_actor_face_player_fade(Ps1Address r);

i32 Stg_actor_hop_start(Ps1Address r);
i32 Stg_actor_hop_airborne(Ps1Address r);
i32 Stg_actor_hop_end(Ps1Address r);

i32 Stg_actor_reaction_begin(Ps1Address r);
i32 Stg_actor_reaction_turn_hold_tint(Ps1Address r);
i32 Stg_actor_reaction_run_start(Ps1Address r);
i32 Stg_actor_reaction_run(Ps1Address r);
i32 Stg_actor_reaction_turn_back(Ps1Address r);

}  // namespace stg
