// Routines of this overlay whose own work is not built yet: each stops in the
// missing-function trap naming itself (bodies in pending.cpp).
#pragma once
#include "game/core/gamecode.h"

namespace st0c {
// The turning props' slides and frame routines
i32 Stg_turn_z_offset_slide_xplus_up(Ps1Address record);
i32 Stg_turn_z_offset_slide_xminus_down(Ps1Address record);
i32 Stg_turn_z_offset_return_xminus_down(Ps1Address record);
i32 Stg_turn_z_offset_return_xplus_up(Ps1Address record);
i32 Stg_turn_z_step(Ps1Address record);
i32 Stg_turn_z_unless_mode_0(Ps1Address record);
i32 Stg_turn_z_variant_update(Ps1Address record);
}  // namespace st0c
