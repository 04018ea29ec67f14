// Routines of this overlay whose own work is not built yet: each stops in the
// missing-function trap naming itself (bodies in pending.cpp).
#pragma once
#include "game/core/gamecode.h"

namespace st1a {
// Stage scripts and spawn lists
void MainGate_set_effect_variant_matrix(Ps1Address record);
// Stage scripts: the kind-0x13 actors' track starters and row-pair stepper
void St1a_start_script_track_0_b(Ps1Address track, i32 n);
void St1a_start_script_track_1_b(Ps1Address track, i32 n);
void St1a_step_model_row_script_pair_rows_0D_0F(Ps1Address record, Ps1Address cursor);
}  // namespace st1a
