// Stage overlay 0x0E: the value scripts that flip model textures (steppers),
// each a row bound to this overlay's tables and blocks.
#include "game/actors/actors.h"
#include "game/stage/objects/value_scripts.h"
#include "game/stages/st0e/st0e.h"

namespace st0e {

i32 Stg_step_model_row_sequence_pair(Ps1Address owner, Ps1Address cursor) {
  return stg::Stg_step_model_row_script_pair(owner, cursor, stg::kSequencePair);
}
}  // namespace st0e

PC_R4_OVL(st0e, Stg_step_model_row_sequence_pair, PLACEHOLDER)
