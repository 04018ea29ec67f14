// The kind actor of the field overlays: a ground foe that stands or wanders
// in accelerating strides, backs off and looks round when its probe spots the
// player, chases him and leaps when he is close and facing it; heavy hits
// throw it, and a spawn variant stays hidden until its story flag is set.
#pragma once
#include "game/stage/framework/binding.h"

// EnemyStateFlags bits of this family (+0x348).
inline constexpr u16 kKindActorTakesHits = 0x0002;
inline constexpr u16 kKindActorSphere = 0x0004;
inline constexpr u16 kKindActorKnockBack = 0x0008;
inline constexpr u16 kKindActorSpotted = 0x0010;
inline constexpr u16 kKindActorProbe = 0x0020;
inline constexpr u16 kKindActorDropIn = 0x0040;
inline constexpr u16 kKindActorDefeated = 0x0080;

inline constexpr i32 kSoundKindActorLeap = 186;

namespace stg {

// The overlay's family data block: mode routines at +0, state routines at
// +0x0C, the collision probe record at +0x24, four reaction weights at +0x30.
struct KindActor {
  Ps1Address block;
};

i32 Stg_kind_actor_step(Ps1Address r, const KindActor& k);
i32 Stg_kind_actor_init(Ps1Address r, const KindActor& k);
i32 Stg_kind_actor_update(Ps1Address r, const KindActor& k);
i32 Stg_kind_actor_release(Ps1Address r);
i32 Stg_react_pick_weighted(Ps1Address r, const KindActor& k);
i32 Stg_slot_hit_reaction(Ps1Address r);
i32 Stg_kind_actor_wait(Ps1Address r);
i32 Stg_kind_actor_wander(Ps1Address r);
i32 Stg_kind_actor_chase(Ps1Address r);
i32 Stg_kind_actor_back_off_advance(Ps1Address r);
i32 Stg_kind_actor_fall(Ps1Address r);
i32 Stg_kind_actor_leap(Ps1Address r);

}  // namespace stg
