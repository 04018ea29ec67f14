#include "game/stages/st0e/pending.h"

namespace st0e {
[[gnu::weak]] i32 Stg_step_model_row_sequence_pair(Ps1Address, Ps1Address) { GAME_PENDING(); }
}  // namespace st0e
PC_R4_OVL(st0e, Stg_step_model_row_sequence_pair, PLACEHOLDER)
