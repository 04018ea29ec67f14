// Effect slots that only mark a record's position.
#pragma once
#include "game/core/gamecode.h"

namespace stg {
// Flags 1, kind 0x19, subtype 0, the record's 8-byte position at +0x38.
i32 Stg_fill_position_effect_19(Ps1Address record, Ps1Address slot);
}  // namespace stg
