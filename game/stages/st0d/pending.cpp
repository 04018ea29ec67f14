#include "game/stages/st0d/pending.h"

namespace st0d {
[[gnu::weak]] i32 Stg_step_model_row_script_pair_7E(Ps1Address, Ps1Address) { GAME_PENDING(); }
}  // namespace st0d
PC_R4_OVL(st0d, Stg_step_model_row_script_pair_7E, PLACEHOLDER)
