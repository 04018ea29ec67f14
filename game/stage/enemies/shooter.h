// The shooter of the field overlays' mechanical module: a fixed gun that
// watches with a sight probe, turns its barrel, raises it to the launch pitch
// that reaches the player and fires salvos of three aimed shots.
#pragma once
#include "game/stage/enemies/turning_actor.h"

inline constexpr i32 kSoundShooterBarrel = 327;
inline constexpr i32 kSoundShooterShot = 328;

namespace stg {

i32 Stg_shooter_run(Ps1Address r, const TurningModule& m);
i32 Stg_shooter_init(Ps1Address r);
i32 Stg_shooter_step(Ps1Address r, const TurningModule& m);
i32 Stg_shooter_watch(Ps1Address r);
i32 Stg_shooter_fire(Ps1Address r);
i32 Stg_shooter_wait_next_shot(Ps1Address r);
i32 Stg_track_player_pitch(Ps1Address r);
// Steps of 32 on the pitch word +0x328.
i32 Stg_retarget_angle_toward(Ps1Address r, i32 current, i32 target);
i32 Stg_retarget_angle_away(Ps1Address r, i32 current, i32 target);
i32 Stg_step_angle_toward(Ps1Address r, i32 target, i32 current);
i32 Stg_step_angle_away(Ps1Address r, i32 target, i32 current);

}  // namespace stg
