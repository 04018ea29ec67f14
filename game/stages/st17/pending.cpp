#include "game/stages/st17/pending.h"

namespace st17 {
[[gnu::weak]] i32 Stg_step_model_row_script_pair_2A_40_a(Ps1Address, Ps1Address) { GAME_PENDING(); }
}  // namespace st17
PC_R4_OVL(st17, Stg_step_model_row_script_pair_2A_40_a, PLACEHOLDER)
