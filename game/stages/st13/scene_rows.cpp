// Stage overlay 0x13: its scene spawns and releases, zone watcher, scene
// rows, cues and scene actors, each a row bound to this overlay's data.
#include "game/actors/actors.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st13/st13.h"

namespace st13 {
inline constexpr stg::TallyRows kTallyRows{0};
inline constexpr stg::ZoneWatch kZoneWatch{0x8011767C, 0x80118C8C, 0x620};
inline constexpr stg::EntryLift kEntryLift{0x80117708, 0x80117714, 0x801176FC, 0x8011774C};
i32 Stg_row_spawn_walk(Ps1Address context, Ps1Address list) { return stg::Stg_row_spawn_walk(context, list); }
i32 Stg_row_spawn_walk_all(Ps1Address context, Ps1Address list) { return stg::Stg_row_spawn_walk_all(context, list); }
}  // namespace st13

PC_R4_OVL(st13, Stg_row_spawn_walk, PLACEHOLDER)
PC_R4_OVL(st13, Stg_row_spawn_walk_all, PLACEHOLDER)
PC_R4_OVL_REC(st13, Stg_flag_tally_spawn_rows, PLACEHOLDER, stg::Stg_flag_tally_spawn_rows, st13::kTallyRows)
PC_R4_OVL_FAMILY(st13, zone_spawns, st13::kZoneWatch)
PC_R4_OVL_REC(st13, Stg_run_row_handler, PLACEHOLDER, stg::Stg_run_row_handler)
PC_R4_OVL_FAMILY(st13, entry_lift, st13::kEntryLift)
