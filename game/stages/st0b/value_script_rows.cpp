// Stage overlay 0x0B: the value scripts that flip model textures (steppers),
// each a row bound to this overlay's tables and blocks.
#include "game/actors/actors.h"
#include "game/stage/objects/value_scripts.h"
#include "game/stages/st0b/st0b.h"

namespace st0b {

// The row signature carries the owner and cursor alone, so the wrapper adds kHalfword2A40 to tell
// the shared stepper which halfwords to work on.
i32 Stg_step_model_row_halfword_script_pair_2A_40_a(Ps1Address owner, Ps1Address cursor) {
  return stg::Stg_step_model_row_script_pair(owner, cursor, stg::kHalfword2A40);
}
// Same body as the _a form; a change to one normally belongs in both.
i32 Stg_step_model_row_halfword_script_pair_2A_40_b(Ps1Address owner, Ps1Address cursor) {
  return stg::Stg_step_model_row_script_pair(owner, cursor, stg::kHalfword2A40);
}
// Same stepper with kHalfwordRows1012 instead, shared with the _b form below.
i32 Stg_step_model_row_halfword_script_pair_rows_10_12(Ps1Address owner, Ps1Address cursor) {
  return stg::Stg_step_model_row_script_pair(owner, cursor, stg::kHalfwordRows1012);
}
i32 Stg_step_model_row_halfword_script_pair_rows_10_12_b(Ps1Address owner, Ps1Address cursor) {
  return stg::Stg_step_model_row_script_pair(owner, cursor, stg::kHalfwordRows1012);
}
}  // namespace st0b

// Each row finds its wrapper by name, so the twins need separate functions.
PC_R4_OVL(st0b, Stg_step_model_row_halfword_script_pair_2A_40_a, PLACEHOLDER)
PC_R4_OVL(st0b, Stg_step_model_row_halfword_script_pair_2A_40_b, PLACEHOLDER)
PC_R4_OVL(st0b, Stg_step_model_row_halfword_script_pair_rows_10_12, PLACEHOLDER)
PC_R4_OVL(st0b, Stg_step_model_row_halfword_script_pair_rows_10_12_b, PLACEHOLDER)
