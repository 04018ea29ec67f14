// Stage overlay 0x08: its scene spawns and releases, zone watcher, scene
// rows, cues and scene actors, each a row bound to this overlay's data.
#include "game/actors/actors.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st08/st08.h"

namespace st08 {
}  // namespace st08

PC_R4_OVL_REC(st08, Stg_scene_run_until_fade_done, PLACEHOLDER, stg::Stg_scene_run_until_fade_done)
