#include "game/stage/enemies/pending.h"

namespace stg {
// Roamer
i32 Stg_roamer_init(Ps1Address, const Roamer&) { GAME_PENDING(); }
i32 Stg_roamer_step(Ps1Address, const Roamer&) { GAME_PENDING(); }
i32 Stg_roamer_check_hit(Ps1Address) { GAME_PENDING(); }
i32 Stg_drift_pick_weighted(Ps1Address, const Roamer&) { GAME_PENDING(); }
i32 Stg_roamer_idle(Ps1Address) { GAME_PENDING(); }
i32 Stg_roamer_move_arc_timed(Ps1Address) { GAME_PENDING(); }
i32 Stg_roamer_chase_player(Ps1Address) { GAME_PENDING(); }
i32 Stg_roamer_approach_player(Ps1Address) { GAME_PENDING(); }
i32 Stg_roamer_spin(Ps1Address) { GAME_PENDING(); }
i32 Stg_roamer_turn_relative_to_player(Ps1Address) { GAME_PENDING(); }
i32 Stg_roamer_leap_attack(Ps1Address) { GAME_PENDING(); }
i32 Stg_roamer_defeat(Ps1Address) { GAME_PENDING(); }
i32 Stg_roamer_flinch(Ps1Address) { GAME_PENDING(); }
i32 Stg_roamer_hop_forward(Ps1Address) { GAME_PENDING(); }
i32 Stg_roamer_hop_back(Ps1Address) { GAME_PENDING(); }
i32 Stg_roamer_jump_off_ledge(Ps1Address) { GAME_PENDING(); }
i32 Stg_roamer_rest(Ps1Address) { GAME_PENDING(); }
i32 Stg_roamer_move_straight_timed(Ps1Address) { GAME_PENDING(); }
}  // namespace stg
