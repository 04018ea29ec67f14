// Stage overlay 0x19: its scene spawns and releases, zone watcher, scene
// rows, cues and scene actors, each a row bound to this overlay's data.
#include "game/stage/enemies/enemies.h"
#include "game/stages/st19/st19.h"

namespace st19 {
}  // namespace st19

PC_R4_OVL_BIND_PLAIN(st19, Stg_run_row_handler, stg::Stg_run_row_handler)
