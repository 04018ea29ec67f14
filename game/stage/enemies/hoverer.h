// The hoverer: a small flying foe that bobs and spins above the ground,
// chases the player it sees at his height but never nearer the ground than
// 130, and bursts after swelling for six frames at the first hit.
#pragma once
#include "game/stage/framework/binding.h"

namespace stg {

// The overlay's hoverer data block: the collision probe record, the state
// table at +0x0C and the mode table at +0x18.
struct Hoverer {
  Ps1Address block;
};

i32 Stg_hoverer_run(Ps1Address r, const Hoverer& h);
i32 Stg_hoverer_init(Ps1Address r, const Hoverer& h);
i32 Stg_hoverer_step(Ps1Address r, const Hoverer& h);
i32 Stg_hoverer_idle(Ps1Address r);
i32 Stg_hoverer_chase_player(Ps1Address r);
i32 Stg_hoverer_spin_then_release(Ps1Address r);
// One frame of the sight probe: 1 when it sees the player (nonzero), or when
// it does not (zero).
i32 Stg_hoverer_chase_step_nonzero(Ps1Address r);
i32 Stg_hoverer_chase_step_zero(Ps1Address r);

}  // namespace stg
