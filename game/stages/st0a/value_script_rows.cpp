// Stage overlay 0x0A: the value scripts that flip model textures (steppers),
// each a row bound to this overlay's tables and blocks.
#include "game/actors/actors.h"
#include "game/stage/objects/value_scripts.h"
#include "game/stages/st0a/st0a.h"

namespace st0a {

i32 Stg_step_model_row_script_pair_2A_40(Ps1Address owner, Ps1Address cursor) {
  return stg::Stg_step_model_row_script_pair(owner, cursor, stg::kPair2A40);
}
}  // namespace st0a

PC_R4_OVL(st0a, Stg_step_model_row_script_pair_2A_40, PLACEHOLDER)
