// Stage overlay 0x04: its scene spawns and releases, zone watcher, scene
// rows, cues and scene actors, each a row bound to this overlay's data.
#include "game/actors/actors.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st04/st04.h"

namespace st04 {
inline constexpr stg::SpawnListTable kSpawnListTable{0x8010C010, {0x8010AFBC, 0x80111D98}};
inline constexpr stg::SpawnedMask kSpawned = kSpawnListTable.spawned;
i32 Stg_spawn_list_by_index(i32 n) { return stg::Stg_spawn_list_by_index(n, kSpawnListTable); }
i32 Stg_run_queued_obj_handlers() { return stg::Stg_run_queued_obj_handlers(kSpawned); }
i32 Stg_spawn_queue_run_slot(i32 slot) { return stg::Stg_run_queued_obj_slot(slot, kSpawned); }
}  // namespace st04

PC_R4_OVL(st04, Stg_spawn_list_by_index, PLACEHOLDER)
PC_R4_OVL(st04, Stg_run_queued_obj_handlers, PLACEHOLDER)
PC_R4_OVL(st04, Stg_spawn_queue_run_slot, PLACEHOLDER)
PC_R4_OVL_VOID(st04, Stg_step_camera_and_scene_scripts, PLACEHOLDER, stg::Stg_step_camera_and_scene_scripts)
