// Stage overlay 0x15: its scene spawns and releases, zone watcher, scene
// rows, cues and scene actors, each a row bound to this overlay's data.
#include "game/stage/enemies/enemies.h"
#include "game/stages/st15/st15.h"

namespace st15 {
inline constexpr stg::SceneStart kSceneStart{0x80102A78, 0x801027B8, 0x80102A00};
}  // namespace st15

PC_R4_OVL_BIND_PLAIN(st15, Stg_run_row_handler, stg::Stg_run_row_handler)
PC_R4_OVL_BIND_VOID(st15, Stg_start_scene_script_and_spawn_7, stg::Stg_start_scene_script_and_spawn_7, st15::kSceneStart)
