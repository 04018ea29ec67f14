// Stage overlay 0x05: its scene spawns and releases, zone watcher, scene
// rows, cues and scene actors, each a row bound to this overlay's data.
#include "game/actors/actors.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st05/downtown.h"
#include "game/stages/st05/st05.h"

namespace st05 {
i32 Stg_spawn_list_by_index(i32 n) { return stg::Stg_spawn_list_by_index(n, kSpawnListTable); }
i32 Stg_run_queued_obj_handlers() { return stg::Stg_run_queued_obj_handlers(kSpawned); }
i32 Stg_scene_slot_start(u32 slot, u32 script) { return stg::Stg_scene_slot_start(slot, script, kSceneSlots); }
i32 Stg_scene_slot_stop(u32 slot) { return stg::Stg_scene_slot_stop(slot, kSceneSlots); }
i32 Stg_scene_slots_reset() { return stg::Stg_scene_slots_reset(kSceneSlots); }
}  // namespace st05

PC_R4_OVL(st05, Stg_spawn_list_by_index, PLACEHOLDER)
PC_R4_OVL(st05, Stg_run_queued_obj_handlers, PLACEHOLDER)
PC_R4_OVL_REC(st05, Stg_spawn_effect_pair_below, PLACEHOLDER, stg::Stg_spawn_effect_pair_below)
PC_R4_OVL_REC(st05, Stg_run_row_handler, PLACEHOLDER, stg::Stg_run_row_handler)
PC_R4_OVL_VOID(st05, Stg_step_camera_and_scene_scripts, PLACEHOLDER, stg::Stg_step_camera_and_scene_scripts)
PC_R4_OVL_REC(st05, Stg_scene_cue_arm_skip_after_fade, PLACEHOLDER, stg::Stg_scene_cue_arm_skip_after_fade)
PC_R4_OVL(st05, Stg_scene_slot_start, PLACEHOLDER)
PC_R4_OVL(st05, Stg_scene_slot_stop, PLACEHOLDER)
PC_R4_OVL(st05, Stg_scene_slots_reset, PLACEHOLDER)
