// Stage overlay 0x06: the small effect spawners and utility routines it links.
#include "game/stage/objects/position_effects.h"
#include "game/stage/objects/small_spawners.h"
#include "game/stages/st06/st06.h"

namespace st06 {
// Supplies the two table addresses for the jittered quad effect; the other effect rows below name
// shared stg routines that take no stage data.
inline constexpr stg::TwoTables kJitteredQuadTables{.zero = 0x8012B94C, .other = 0x8012B950};
}  // namespace st06

// This row and the b row after it name one shared routine, so a change to that routine reaches
// both.
PC_R4_OVL_REC(st06, Stg_fx_spawn_kind5_at_point, PLACEHOLDER, stg::Stg_fx_spawn_kind5_at_point)
PC_R4_OVL_REC(st06, Stg_fx_spawn_kind5_at_point_b, PLACEHOLDER, stg::Stg_fx_spawn_kind5_at_point)
PC_R4_OVL_REC(st06, Stg_fx_spawn_kind5_at_pos, PLACEHOLDER, stg::Stg_fx_spawn_kind5_at_pos)
PC_R4_OVL_PAIR(st06, Stg_fill_position_effect_19, PLACEHOLDER, stg::Stg_fill_position_effect_19)
PC_R4_OVL_PAIR(st06, Stg_fx_matrix_build, PLACEHOLDER, stg::Stg_fx_matrix_build)
PC_R4_OVL_REC(st06, Stg_jittered_quad_fx_step, PLACEHOLDER, stg::Stg_subtype_step_by_child_byte, st06::kJitteredQuadTables)
