// Stage overlay 0x07: the small effect spawners and utility routines it links.
#include "game/stage/objects/position_effects.h"
#include "game/stage/objects/small_spawners.h"
#include "game/stages/st07/st07.h"

namespace st07 {
inline constexpr stg::TwoTables kExpandFadeTables{.zero = 0x80106C14, .other = 0x80106C1C};
}  // namespace st07

PC_R4_OVL_REC(st07, Stg_emit_expanding_effect, PLACEHOLDER, stg::Stg_emit_expanding_effect)
PC_R4_OVL_REC(st07, Stg_emit_fading_effect, PLACEHOLDER, stg::Stg_emit_fading_effect)
PC_R4_OVL_REC(st07, Stg_expand_fade_fx_step, PLACEHOLDER, stg::Stg_subtype_step_by_child_byte, st07::kExpandFadeTables)
