// Stage overlay 0x1B: its scene spawns and releases, zone watcher, scene
// rows, cues and scene actors, each a row bound to this overlay's data.
#include "game/stage/enemies/enemies.h"
#include "game/stages/st1b/st1b.h"

namespace st1b {
inline constexpr stg::SceneStart kSceneStart{0x8010DD68, 0x8010DB10, 0x8010DCF0};
}  // namespace st1b

PC_R4_OVL_BIND_PLAIN(st1b, Stg_run_row_handler, stg::Stg_run_row_handler)
PC_R4_OVL_BIND_VOID(st1b, Stg_start_scene_script_and_spawn_7, stg::Stg_start_scene_script_and_spawn_7, st1b::kSceneStart)
