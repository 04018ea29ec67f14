// Stage overlay 0x01: its scene spawns and releases, zone watcher, scene
// rows, cues and scene actors, each a row bound to this overlay's data.
#include "game/actors/actors.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st01/st01.h"

namespace st01 {
}  // namespace st01

PC_R4_OVL_REC(st01, Stg_run_row_handler, PLACEHOLDER, stg::Stg_run_row_handler)
