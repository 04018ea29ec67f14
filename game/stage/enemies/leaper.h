// The leaper: a small ground foe of the ruins that wanders with a wobbling
// gait, turns back at walls, sways toward the player it sees and leaps at him
// from close in front; the first weapon hit knocks it spinning into the air
// and it bursts on the next wall, on landing or after eight frames.
#pragma once
#include "game/stage/framework/binding.h"

inline constexpr i32 kSoundLeaperLeap = 348;

// Move result bits of the last frame (+0xEC).
inline constexpr u32 kLeaperWall = 0x1;
inline constexpr u32 kLeaperGroundTested = 0x2;
inline constexpr u32 kLeaperEdge = 0x4;

namespace stg {

// One state of an overlay whose state table does not fit its leaper: the
// routine that stands for it.
struct LeaperState {
  u8 state;
  StgRoutine* routine;
};

// The overlay's leaper data block: mode routines +0, collision probe record
// +0x0C, state routines +0x18, bob offsets +0x34, walk and wait frame counts
// +0x74. `unfit` lists the states whose table entry is not a leaper routine
// in this overlay.
struct Leaper {
  Ps1Address block;
  const LeaperState* unfit = nullptr;
  u32 unfit_count = 0;
};

i32 Stg_leaper_init(Ps1Address r, const Leaper& l);
i32 Stg_leaper_frame_update(Ps1Address r, const Leaper& l);
i32 Stg_leaper_pick_action(Ps1Address r, const Leaper& l);
i32 Stg_leaper_check_wall_and_ground(Ps1Address r);
i32 Stg_leaper_queue_hit_test(Ps1Address r);
i32 Stg_start_hit_knockback(Ps1Address r);
i32 Stg_leaper_leap_start(Ps1Address r);

i32 Stg_leaper_tilt_forward(Ps1Address r);
i32 Stg_leaper_turn_to_player(Ps1Address r);
// 1 after a wall (turning back), -1 after an edge (leaping), else 0.
i32 Stg_leaper_check_blocked(Ps1Address r);
i32 Stg_leaper_turn_back_start(Ps1Address r);
// 1 when the sight result started the approach.
i32 Stg_leaper_start_approach(Ps1Address r);

i32 Stg_leaper_walk_step(Ps1Address r, const Leaper& l);
i32 Stg_leaper_turn_back_step(Ps1Address r, const Leaper& l);
i32 Stg_leaper_wait_step(Ps1Address r, const Leaper& l);
i32 Stg_leaper_approach_step(Ps1Address r);
i32 Stg_leaper_leap_air(Ps1Address r);
i32 Stg_leaper_leap_rebound_fall(Ps1Address r);
i32 Stg_leaper_hit_spin_and_explode(Ps1Address r);

}  // namespace stg
