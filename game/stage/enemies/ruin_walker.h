// The ruin walker: wanders on weighted turns, sleeps until the player comes
// near or a story flag wakes it, charges, backs off and fires, stalks in
// timed lunges, drops when struck, hops away from heavy hits and, once badly
// hurt, tumbles about until it bursts.
#pragma once
#include "game/stage/framework/binding.h"

// EnemyStateFlags bits of this family (+0x328).
inline constexpr u16 kWalkerCanBeHit = 0x02;
inline constexpr u16 kWalkerBodyQueued = 0x04;
inline constexpr u16 kWalkerKnockBack = 0x08;
inline constexpr u16 kWalkerSeen = 0x10;
inline constexpr u16 kWalkerWoken = 0x20;
inline constexpr u16 kWalkerDefeat = 0x40;

inline constexpr i32 kSoundWalkerStep = 176;
inline constexpr i32 kSoundWalkerBackOff = 177;
inline constexpr i32 kSoundWalkerShot = 178;
inline constexpr i32 kSoundWalkerCharge = 180;
inline constexpr i32 kSoundWalkerLunge = 181;
inline constexpr i32 kSoundWalkerBounce = 222;

namespace stg {

// The overlay's WalkerDataBlock and the shot routine its back-off calls.
struct Walker {
  Ps1Address block;
  i32 (*spawn_shot)(Ps1Address record);
};

i32 Stg_actor_frame_update(Ps1Address r, const Walker& w);
i32 Stg_actor_setup(Ps1Address r, const Walker& w);
i32 Stg_actor_mode_update(Ps1Address r, const Walker& w);
i32 Stg_actor_take_hit(Ps1Address r, const Walker& w);
i32 Stg_turn_pick_weighted(Ps1Address r, const Walker& w);
i32 Stg_actor_spawn_shot(Ps1Address r);
// The shot's set-up once its record is taken (overlay 0x00 takes it in the caller).
i32 Stg_actor_spawn_shot_part_0(Ps1Address r, Ps1Address shot);

i32 Stg_actor_wait_or_wake(Ps1Address r);
i32 Stg_actor_turn_to_player(Ps1Address r);
i32 Stg_actor_wander_walk(Ps1Address r);
i32 Stg_actor_charge_at_player(Ps1Address r);
i32 Stg_actor_back_off_and_fire(Ps1Address r, const Walker& w);
i32 Stg_bounce_update(Ps1Address r);
i32 Stg_actor_drop_to_floor(Ps1Address r);
i32 Stg_actor_hops_back(Ps1Address r, const Walker& w);
i32 Stg_actor_hops_forward(Ps1Address r, const Walker& w);
i32 Stg_actor_approach_pick_attack(Ps1Address r);
i32 Stg_actor_walk_at_player_timed(Ps1Address r);

}  // namespace stg
