// Functions of this folder whose own work is not built yet: each stops in the
// missing-function trap naming itself (bodies in pending.cpp).
#pragma once
#include "game/core/gamecode.h"

// Automap and stage marker
void Map_visit_init(i32 continue_game);
void Map_step_stage_marker();
// Automap row of the entered area
void Map_overlay_select_stage_row(Ps1Address cell_types);
