// Stage overlay 0x1E: its scene spawns and releases, zone watcher, scene
// rows, cues and scene actors, each a row bound to this overlay's data.
#include "game/stage/enemies/enemies.h"
#include "game/stages/st1e/st1e.h"

namespace st1e {
}  // namespace st1e

PC_R4_OVL_BIND_PLAIN(st1e, Stg_run_row_handler, stg::Stg_run_row_handler)
