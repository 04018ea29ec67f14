// Stage overlay 0x09: its scene spawns and releases, zone watcher, scene
// rows, cues and scene actors, each a row bound to this overlay's data.
#include "game/actors/actors.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st09/st09.h"

namespace st09 {
inline constexpr stg::SpawnedMask kSpawned{0x8011DD60, 0x8011EA60};
inline constexpr stg::ZoneWatch kZoneWatch{0x8011E430, 0x8011E9D0, 0x610};
i32 Stg_run_queued_obj_handlers() { return stg::Stg_run_queued_obj_handlers(kSpawned); }
i32 Stg_spawn_queue_run_slot(i32 slot) { return stg::Stg_run_queued_obj_slot(slot, kSpawned); }
}  // namespace st09

PC_R4_OVL(st09, Stg_run_queued_obj_handlers, PLACEHOLDER)
PC_R4_OVL(st09, Stg_spawn_queue_run_slot, PLACEHOLDER)
PC_R4_OVL_FAMILY(st09, zone_spawns, st09::kZoneWatch)
PC_R4_OVL_VOID(st09, Stg_step_camera_and_scene_scripts, PLACEHOLDER, stg::Stg_step_camera_and_scene_scripts)
