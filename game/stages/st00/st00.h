// Stage overlay 0x00: what other folders reach of it.
#pragma once
#include "bind/st00.h"
#include "game/stage/framework/framework.h"
#include "game/stages/st00/pending.h"

namespace st00 {
// The 16-colour palette animation on an effect slot.
i32 Stg_anim_start_b(Ps1Address record);
i32 Stg_anim_update_b(Ps1Address record);
i32 Stg_anim_advance_b(Ps1Address record);
i32 Stg_anim_palette16_step(Ps1Address record);
}  // namespace st00
