// Stage overlay 0x0D: its scene spawns and releases, zone watcher, scene
// rows, cues and scene actors, each a row bound to this overlay's data.
#include "game/actors/actors.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st0d/st0d.h"

namespace st0d {
inline constexpr stg::SceneModelScripts kSceneModelScripts{0x8010D440, &Stg_step_model_row_script_pair_7E};
i32 Stg_step_oscillating_actor(Ps1Address actor, Ps1Address params) { return stg::Stg_step_oscillating_actor(actor, params); }
inline constexpr stg::OscillatingActor kOscillatingActor{&stg::oscillating_actor_setup_from_spawn, &Stg_step_oscillating_actor};
}  // namespace st0d

PC_R4_OVL(st0d, Stg_step_oscillating_actor, PLACEHOLDER)
PC_R4_OVL_REC(st0d, Stg_oscillating_actor_frame_update, PLACEHOLDER, stg::Stg_oscillating_actor_frame_update, st0d::kOscillatingActor)
PC_R4_OVL_REC(st0d, Stg_step_scene_model_scripts_and_animation, PLACEHOLDER, stg::Stg_step_scene_model_scripts_and_animation, st0d::kSceneModelScripts)
