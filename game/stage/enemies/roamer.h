// The roamer of the field stages: idles, wanders, spins or rests until the
// player is in reach, then chases (bold) or keeps away (timid) and leaps at
// him or throws the child it carries; hits flinch it or hop it away, and out
// of hit points it bursts, drops its pickups and bounces out of sight. Hidden
// roamers rise out of the ground when the stage's scripts call them up.
#pragma once
#include "game/stage/framework/binding.h"

// EnemyStateFlags bits of the family (+0x348).
inline constexpr u16 kRoamerSphere = 0x0002;
inline constexpr u16 kRoamerHits = 0x0004;
inline constexpr u16 kRoamerKnockBack = 0x0008;
inline constexpr u16 kRoamerInReach = 0x0010;
inline constexpr u16 kRoamerNoShadow = 0x0020;

namespace stg {

// The overlay's roamer data block: the mode table at `block`, the state
// table of 19 routines at +0x0C and the two 8-byte wander weight rows at
// +0x58 (odd temperaments) and +0x60 (even). Stage 5 also hands the kind to
// the villager routine in its area 0 and keeps the companion record and the
// target table the companion throw reads (0 where the overlay has none).
struct Roamer {
  Ps1Address block;
  StgRoutine* villager;
  Ps1Address companion_word;
  Ps1Address target_table;
};

i32 Stg_roamer_frame(Ps1Address r, const Roamer& m);
i32 Stg_roamer_init(Ps1Address r, const Roamer& m);
i32 Stg_roamer_step(Ps1Address r, const Roamer& m);
i32 Stg_roamer_release(Ps1Address r);
// Run by the step routine: a pending weapon hit, and the wander's pick by
// the overlay's weight rows.
i32 Stg_roamer_check_hit(Ps1Address r);
i32 Stg_drift_pick_weighted(Ps1Address r, const Roamer& m);

// State routines (the overlays' rows name the curve and straight wanders,
// the chase and the turn without the family's prefix).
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
