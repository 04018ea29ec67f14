#include "game/render/pending.h"

// HUD gauges
[[gnu::weak]] void Hud_step() { GAME_PENDING(); }
PC_R4_FN(Hud_step, PLACEHOLDER)
[[gnu::weak]] void Hud_reset_work() { GAME_PENDING(); }
PC_R4_FN(Hud_reset_work, PLACEHOLDER)
[[gnu::weak]] void Hud_life_gauge_release_hold() { GAME_PENDING(); }
PC_R4_FN(Hud_life_gauge_release_hold, PLACEHOLDER)
[[gnu::weak]] void Hud_life_gauge_blink_once() { GAME_PENDING(); }
PC_R4_FN(Hud_life_gauge_blink_once, PLACEHOLDER)
[[gnu::weak]] void Hud_row1_reset_refill_counter() { GAME_PENDING(); }
PC_R4_FN(Hud_row1_reset_refill_counter, PLACEHOLDER)
// Automap and stage marker
[[gnu::weak]] void Map_visit_init(i32) { GAME_PENDING(); }
PC_R4_FN(Map_visit_init, PLACEHOLDER)
[[gnu::weak]] void Map_step_stage_marker() { GAME_PENDING(); }
PC_R4_FN(Map_step_stage_marker, PLACEHOLDER)
[[gnu::weak]] void Map_overlay_select_stage_row(Ps1Address) { GAME_PENDING(); }
PC_R4_FN(Map_overlay_select_stage_row, PLACEHOLDER)
