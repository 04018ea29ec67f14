// The dash-and-hop walker: idles, walks, chases the player it sees and dashes
// at him; plain hits only fill its stun memory until a stunning hit throws it
// into hops that leave it lying, and only then do hits take its life.
#pragma once
#include "game/stage/framework/binding.h"

// WalkerGroundFlags, rebuilt every frame.
inline constexpr u16 kDashGroundWall = 0x1;
inline constexpr u16 kDashGroundStanding = 0x2;
inline constexpr u16 kDashGroundLedge = 0x4;

inline constexpr i32 kSoundDashStep = 406;
inline constexpr i32 kSoundDashStun = 407;

namespace stg {

// The overlay's DashWalkerDataBlock: mode routines +0, collision vector
// +0x0C, state routines +0x18, dash steps +0x3C.
struct DashWalker {
  Ps1Address block;
};

i32 Stg_actor_run(Ps1Address r, const DashWalker& d);
i32 Stg_actor_init(Ps1Address r, const DashWalker& d);
i32 Stg_actor_update(Ps1Address r, const DashWalker& d);
i32 Stg_take_hit_stun_threshold(Ps1Address r);
i32 Stg_ground_check_flags(Ps1Address r);
i32 Stg_actor_queue_near_record(Ps1Address r);
i32 Stg_actor_hit_hop_start(Ps1Address r);

i32 Stg_actor_enter_idle(Ps1Address r);
i32 Stg_actor_start_walk(Ps1Address r);
i32 Stg_actor_start_turn_around(Ps1Address r);
i32 Stg_actor_try_start_chase(Ps1Address r);
i32 Stg_actor_start_back_off(Ps1Address r);
i32 Stg_actor_hop_wall_stop(Ps1Address r);
i32 Stg_actor_airborne_move(Ps1Address r);

i32 Stg_actor_idle_wait(Ps1Address r);
i32 Stg_actor_walk_step(Ps1Address r);
i32 Stg_actor_turn_to_heading(Ps1Address r);
i32 Stg_actor_chase_until_dash_range(Ps1Address r);
i32 Stg_actor_dash_windup(Ps1Address r);
i32 Stg_actor_dash_until_blocked(Ps1Address r);
i32 Stg_actor_dash_recover_wait(Ps1Address r);
i32 Stg_actor_back_off_facing_player(Ps1Address r);
i32 Stg_actor_hit_hop_launch(Ps1Address r);
i32 Stg_actor_hit_hop_land(Ps1Address r);
i32 Stg_idle_chase_actor_7(Ps1Address r);

}  // namespace stg
