// Functions of this folder whose own work is not built yet: each stops in the
// missing-function trap naming itself (bodies in pending.cpp).
#pragma once
#include "game/core/gamecode.h"
#include "game/stage/framework/binding.h"

namespace stg {
struct Roamer;
// Roamer
i32 Stg_roamer_init(Ps1Address r, const Roamer& m);
i32 Stg_roamer_step(Ps1Address r, const Roamer& m);
i32 Stg_roamer_check_hit(Ps1Address r);
i32 Stg_drift_pick_weighted(Ps1Address r, const Roamer& m);
i32 Stg_roamer_idle(Ps1Address r);
i32 Stg_roamer_move_arc_timed(Ps1Address r);
i32 Stg_roamer_chase_player(Ps1Address r);
i32 Stg_roamer_approach_player(Ps1Address r);
i32 Stg_roamer_spin(Ps1Address r);
i32 Stg_roamer_turn_relative_to_player(Ps1Address r);
i32 Stg_roamer_leap_attack(Ps1Address r);
i32 Stg_roamer_defeat(Ps1Address r);
i32 Stg_roamer_flinch(Ps1Address r);
i32 Stg_roamer_hop_forward(Ps1Address r);
i32 Stg_roamer_hop_back(Ps1Address r);
i32 Stg_roamer_jump_off_ledge(Ps1Address r);
i32 Stg_roamer_rest(Ps1Address r);
i32 Stg_roamer_move_straight_timed(Ps1Address r);
}  // namespace stg
