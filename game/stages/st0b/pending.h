// Routines of this overlay whose own work is not built yet: each stops in the
// missing-function trap naming itself (bodies in pending.cpp).
#pragma once
#include "game/core/gamecode.h"

namespace st0b {
// Lake battle set-ups
void St0b_init_oscillating_actor(Ps1Address record, Ps1Address params);
// The follower's set-up: this overlay's copy scales by a vector of its own
// data whose address is not known yet.
i32 Stg_follow_slot0_init(Ps1Address record);
// The other share's stage exit
i32 Stg_step_stage_exit_when_bound(Ps1Address record);
// The turning props' slides and frame routines
i32 Stg_turn_z_offset_slide_xplus_up(Ps1Address record);
i32 Stg_turn_z_offset_slide_xminus_down(Ps1Address record);
i32 Stg_turn_z_offset_return_xminus_down(Ps1Address record);
i32 Stg_turn_z_offset_return_xplus_up(Ps1Address record);
i32 Stg_turn_z_step(Ps1Address record);
i32 Stg_turn_z_unless_mode_0(Ps1Address record);
i32 Stg_turn_z_variant_update(Ps1Address record);
}  // namespace st0b
