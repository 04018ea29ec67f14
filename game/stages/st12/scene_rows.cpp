// Stage overlay 0x12: its scene spawns and releases, zone watcher, scene
// rows, cues and scene actors, each a row bound to this overlay's data.
#include "game/actors/actors.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st12/st12.h"

namespace st12 {
}  // namespace st12

PC_R4_OVL_REC(st12, Stg_run_row_handler, PLACEHOLDER, stg::Stg_run_row_handler)
