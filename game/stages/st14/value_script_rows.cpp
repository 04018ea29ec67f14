// Stage overlay 0x14: the value scripts that flip model textures (steppers),
// each a row bound to this overlay's tables and blocks.
#include "game/actors/actors.h"
#include "game/stage/objects/value_scripts.h"
#include "game/stages/st14/st14.h"

namespace st14 {

i32 Stg_step_model_row_sequence_pair(Ps1Address owner, Ps1Address cursor) {
  return stg::Stg_step_model_row_script_pair(owner, cursor, stg::kSequencePair);
}
}  // namespace st14

PC_R4_OVL(st14, Stg_step_model_row_sequence_pair, PLACEHOLDER)
