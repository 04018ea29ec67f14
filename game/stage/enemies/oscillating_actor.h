// The oscillating actor: travels forward, turns steadily and bobs on the wave
// table about the height it had at its set-up, while its clip runs.
#pragma once
#include "game/stage/framework/binding.h"

namespace stg {

// An overlay's copy: its set-up of the record and the parameter block at
// +0x348, and its oscillation step.
struct OscillatingActor {
  void (*setup)(Ps1Address record, Ps1Address params);
  i32 (*step)(Ps1Address actor, Ps1Address params);
};

i32 Stg_oscillating_actor_frame_update(Ps1Address record, const OscillatingActor& o);
// The set-up of the copies that take their parameters from the spawn bytes.
void oscillating_actor_setup_from_spawn(Ps1Address record, Ps1Address params);

}  // namespace stg
