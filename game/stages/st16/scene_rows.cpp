// Stage overlay 0x16: its scene spawns and releases, zone watcher, scene
// rows, cues and scene actors, each a row bound to this overlay's data.
#include "game/actors/actors.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st16/st16.h"

namespace st16 {
}  // namespace st16

PC_R4_OVL_REC(st16, Stg_run_row_handler, PLACEHOLDER, stg::Stg_run_row_handler)
PC_R4_OVL_REC(st16, Stg_run_row_handler_b, PLACEHOLDER, stg::Stg_run_row_handler)
