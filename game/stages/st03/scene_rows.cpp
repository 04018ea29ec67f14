// Stage overlay 0x03: its scene spawns and releases, zone watcher, scene
// rows, cues and scene actors, each a row bound to this overlay's data.
#include "game/actors/actors.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st03/st03.h"

namespace st03 {
inline constexpr stg::SpawnListTable kSpawnListTable{0x80116578, {0x8011536C, 0x8011CB30}};
inline constexpr stg::SpawnedMask kSpawned = kSpawnListTable.spawned;
inline constexpr stg::PlayerCues kPlayerCues{0x80116790};
inline constexpr stg::PlayerCues kPlayerCuesB{0x80116860};
i32 Stg_spawn_list_by_index(i32 n) { return stg::Stg_spawn_list_by_index(n, kSpawnListTable); }
i32 Stg_run_queued_obj_handlers() { return stg::Stg_run_queued_obj_handlers(kSpawned); }
i32 Stg_run_queued_obj_slot(i32 slot) { return stg::Stg_run_queued_obj_slot(slot, kSpawned); }
}  // namespace st03

PC_R4_OVL(st03, Stg_spawn_list_by_index, PLACEHOLDER)
PC_R4_OVL(st03, Stg_run_queued_obj_handlers, PLACEHOLDER)
PC_R4_OVL(st03, Stg_run_queued_obj_slot, PLACEHOLDER)
PC_R4_OVL_REC(st03, Stg_run_row_handler, PLACEHOLDER, stg::Stg_run_row_handler)
PC_R4_OVL_VOID(st03, Stg_step_camera_and_scene_scripts, PLACEHOLDER, stg::Stg_step_camera_and_scene_scripts)
PC_R4_OVL_REC(st03, Stg_cue_player_run, PLACEHOLDER, stg::Stg_cue_player_run, st03::kPlayerCues)
PC_R4_OVL_REC(st03, Stg_cue_player_run_b, PLACEHOLDER, stg::Stg_cue_player_run, st03::kPlayerCuesB)
