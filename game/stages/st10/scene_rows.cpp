// Stage overlay 0x10: its scene spawns and releases, zone watcher, scene
// rows, cues and scene actors, each a row bound to this overlay's data.
#include "game/actors/actors.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st10/st10.h"

namespace st10 {
inline constexpr stg::PlayerCues kPlayerCues{0x801101E0};
}  // namespace st10

PC_R4_OVL_REC(st10, Stg_run_row_handler, PLACEHOLDER, stg::Stg_run_row_handler)
PC_R4_OVL_VOID(st10, Stg_step_camera_and_scene_scripts, PLACEHOLDER, stg::Stg_step_camera_and_scene_scripts)
PC_R4_OVL_REC(st10, Stg_cue_player_run, PLACEHOLDER, stg::Stg_cue_player_run, st10::kPlayerCues)
