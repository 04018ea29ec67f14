// The hopper of the field overlays: waits until struck, then runs from the
// player, hopping now and then and hopping back when knocked; out of hit
// points it lies smoking and bounces again (with its pickups) when kicked.
// Also the small actor routines stage scripts share with it.
#pragma once
#include "game/stage/framework/binding.h"

// EnemyStateFlags bits of the family (+0x348).
inline constexpr u16 kHopperSphere = 0x0002;
inline constexpr u16 kHopperHits = 0x0004;
inline constexpr u16 kHopperKnockBack = 0x0008;
inline constexpr u16 kHopperWake = 0x0010;
inline constexpr u16 kHopperDown = 0x0020;
inline constexpr u16 kHopperLanded = 0x0040;
inline constexpr u16 kHopperBounced = 0x0080;
inline constexpr u16 kHopperHitsOn = 0x0100;

inline constexpr i32 kSoundHopperLanding = 218;

namespace stg {

// The overlay's hopper data block, by its state table: mode routines 12
// bytes before it, the collision probe record at +0x14, the down state's
// burst counter values at +0x20, its four joint sets at +0x24 and the
// defeat-burst joints at +0x34.
struct Hopper {
  Ps1Address states;
};
// The hit routine's defeat-burst joints (a second instance of the module
// keeps its own).
struct HopperHit {
  Ps1Address defeat_joints;
};
// One copy of the module: its state table and its hit routine's joints.
struct HopperCopy {
  Hopper hopper;
  HopperHit hit;
};

i32 Stg_hopper_init(Ps1Address r, const Hopper& h);
i32 Stg_actor_shadow_step(Ps1Address r, const Hopper& h);
i32 Stg_actor_shadow_release(Ps1Address r);
i32 Stg_actor_shadow_take_hit(Ps1Address r, const HopperHit& h);
i32 Stg_hopper_wait_hit(Ps1Address r);
i32 Stg_hopper_hop_short(Ps1Address r);
i32 Stg_hopper_hop_back(Ps1Address r);
i32 Stg_hopper_bounce_drop(Ps1Address r, const Hopper& h);
i32 Stg_hopper_chase_player(Ps1Address r);

// Routines of stage scripts' own actors.
i32 Stg_actor_faces_player(Ps1Address r);
i32 Stg_actor_init_with_anim_f0E(Ps1Address r);
// The mode table the frame routine calls.
i32 Stg_actor_step_shadow_and_hit(Ps1Address r, const Table& modes);

}  // namespace stg
