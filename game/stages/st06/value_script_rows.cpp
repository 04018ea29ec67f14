// Stage overlay 0x06: the value scripts that flip model textures (steppers),
// each a row bound to this overlay's tables and blocks.
#include "game/actors/actors.h"
#include "game/stage/objects/value_scripts.h"
#include "game/stages/st06/st06.h"

namespace st06 {

i32 Stg_step_model_row_halfword_script_pair_2A_40(Ps1Address owner, Ps1Address cursor) {
  return stg::Stg_step_model_row_script_pair(owner, cursor, stg::kHalfword2A40);
}
}  // namespace st06

PC_R4_OVL(st06, Stg_step_model_row_halfword_script_pair_2A_40, PLACEHOLDER)
