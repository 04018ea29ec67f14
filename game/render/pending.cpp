#include "game/render/pending.h"

// Automap and stage marker
[[gnu::weak]] void Map_visit_init(i32) { GAME_PENDING(); }
PC_R4_FN(Map_visit_init, PLACEHOLDER)
[[gnu::weak]] void Map_step_stage_marker() { GAME_PENDING(); }
PC_R4_FN(Map_step_stage_marker, PLACEHOLDER)
[[gnu::weak]] void Map_overlay_select_stage_row(Ps1Address) { GAME_PENDING(); }
PC_R4_FN(Map_overlay_select_stage_row, PLACEHOLDER)
