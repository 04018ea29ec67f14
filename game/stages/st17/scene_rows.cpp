// Stage overlay 0x17: its scene spawns and releases, zone watcher, scene
// rows, cues and scene actors, each a row bound to this overlay's data.
#include "game/actors/actors.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st17/st17.h"

namespace st17 {
inline constexpr stg::ScriptPairTables kScriptPairs{0x8011B700, 0x8011B71C};
inline constexpr stg::ScriptPairTables kHalfwordScripts{0x8011BC88, 0};
inline constexpr stg::SceneModelScripts kSceneModelScripts{0x8011B844, &Stg_step_model_row_script_pair_2A_40_a};
i32 Stg_init_script_pair_cursor(Ps1Address owner, Ps1Address cursor, u32 index) { return stg::Stg_init_script_pair_cursor(owner, cursor, index, kScriptPairs); }
i32 Stg_select_halfword_script_pair(Ps1Address owner, Ps1Address cursor, u32 index) { return stg::Stg_select_halfword_script_pair(owner, cursor, index, kHalfwordScripts); }
}  // namespace st17

PC_R4_OVL_REC(st17, Stg_run_scene_script, PLACEHOLDER, stg::Stg_run_scene_script)
PC_R4_OVL(st17, Stg_init_script_pair_cursor, PLACEHOLDER)
PC_R4_OVL(st17, Stg_select_halfword_script_pair, PLACEHOLDER)
PC_R4_OVL_REC(st17, Stg_step_scene_model_scripts_and_animation, PLACEHOLDER, stg::Stg_step_scene_model_scripts_and_animation, st17::kSceneModelScripts)
