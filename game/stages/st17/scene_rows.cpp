// Stage overlay 0x17: its scene spawns and releases, zone watcher, scene
// rows, cues and scene actors, each a row bound to this overlay's data.
#include "game/stage/enemies/enemies.h"
#include "game/stages/st17/st17.h"

namespace st17 {
}  // namespace st17

PC_R4_OVL_BIND_PLAIN(st17, Stg_run_scene_script, stg::Stg_run_scene_script)
