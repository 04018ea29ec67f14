// Stage overlay 0x02: its scene spawns and releases, zone watcher, scene
// rows, cues and scene actors, each a row bound to this overlay's data.
#include "game/stage/enemies/enemies.h"
#include "game/stages/st02/st02.h"

namespace st02 {
}  // namespace st02

PC_R4_OVL_BIND_PLAIN(st02, Stg_run_row_handler, stg::Stg_run_row_handler)
