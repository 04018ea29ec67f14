// The heavy ruin foe: hangs from a ceiling or stands on the floor; drops on
// the player passing below, jumps back up, chases along the ceiling firing
// bursts of shots; heavy hits stagger it, knock it down or bounce it, and a
// knock-back hit in mid-air destroys it outright.
#pragma once
#include "game/stage/framework/binding.h"

// EnemyStateFlags bits of this family (+0x4E0).
inline constexpr u16 kHeavyHits = 0x02;
inline constexpr u16 kHeavyKnockBack = 0x04;
inline constexpr u16 kHeavyBody = 0x08;
inline constexpr u16 kHeavySeen = 0x10;
inline constexpr u16 kHeavyProbe = 0x20;
inline constexpr u16 kHeavyGoingHome = 0x40;

inline constexpr i32 kSoundHeavyShot = 178;
inline constexpr i32 kSoundHeavyTakeOff = 209;
inline constexpr i32 kSoundHeavyCeiling = 210;
inline constexpr i32 kSoundHeavyFloor = 211;
inline constexpr i32 kSoundHeavyCeilingSteps = 212;
inline constexpr i32 kSoundHeavySteps = 213;

namespace stg {

// The overlay's HeavyFoeDataBlock (mode routines +0, state routines +0x0C,
// collision vector +0x3C, roaming and home rectangles +0x48 and +0x50,
// wander weights +0x58) and the stage-data point of the walk home's target.
struct HeavyFoeDataBlock {
  Ps1Address block;
  Ps1Address home_target;
};

i32 Stg_actor4e0_frame_update(Ps1Address r, const HeavyFoeDataBlock& d);
i32 Stg_actor4e0_init(Ps1Address r, const HeavyFoeDataBlock& d);
i32 Stg_actor4e0_step(Ps1Address r, const HeavyFoeDataBlock& d);
i32 Stg_take_hit_stagger_or_defeat(Ps1Address r);
i32 Stg_actor4e0_pick_wander(Ps1Address r, const HeavyFoeDataBlock& d);

i32 Stg_actor4e0_wait_for_flag(Ps1Address r);
i32 Stg_actor4e0_look_around(Ps1Address r);
i32 Stg_actor4e0_wander(Ps1Address r);
i32 Stg_actor4e0_chase_player(Ps1Address r);
i32 Stg_actor4e0_drop_and_land(Ps1Address r);
i32 Stg_actor4e0_jump_up_and_land(Ps1Address r);
i32 Stg_actor4e0_hit_stagger(Ps1Address r);
i32 Stg_actor4e0_hit_knock_up(Ps1Address r);
i32 Stg_actor4e0_hit_bounce(Ps1Address r);
i32 Stg_actor4e0_turn_to_player(Ps1Address r);
i32 Stg_actor4e0_hop_to_player(Ps1Address r);
i32 Stg_actor4e0_return_to_area(Ps1Address r, const HeavyFoeDataBlock& d);

}  // namespace stg
