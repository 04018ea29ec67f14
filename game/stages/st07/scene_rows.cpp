// Stage overlay 0x07: its scene spawns and releases, zone watcher, scene
// rows, cues and scene actors, each a row bound to this overlay's data.
#include "game/stage/enemies/enemies.h"
#include "game/stages/st07/st07.h"

namespace st07 {
}  // namespace st07

PC_R4_OVL_BIND_PLAIN(st07, Stg_run_row_handler, stg::Stg_run_row_handler)
