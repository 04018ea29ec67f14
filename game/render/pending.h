// Functions of this folder whose own work is not built yet: each stops in the
// missing-function trap naming itself (bodies in pending.cpp).
#pragma once
#include "game/core/gamecode.h"

// HUD gauges
void Hud_step();
void Hud_reset_work();
void Hud_life_gauge_release_hold();
void Hud_life_gauge_blink_once();
void Hud_row1_reset_refill_counter();
// Automap and stage marker
void Map_visit_init(i32 continue_game);
void Map_step_stage_marker();
// Automap row of the entered area
void Map_overlay_select_stage_row(Ps1Address cell_types);
