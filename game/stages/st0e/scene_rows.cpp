// Stage overlay 0x0E: its scene spawns and releases, zone watcher, scene
// rows, cues and scene actors, each a row bound to this overlay's data.
#include "game/stage/enemies/enemies.h"
#include "game/stages/st0e/st0e.h"

namespace st0e {
inline constexpr stg::TallyRows kTallyRows{0x801107D4};
inline constexpr stg::ZoneWatch kZoneWatch{0x80110544, 0x80110CC8, 0x610};
i32 Stg_row_spawn_walk(Ps1Address context, Ps1Address list) { return stg::Stg_row_spawn_walk(context, list); }
i32 Stg_row_spawn_walk_all(Ps1Address context, Ps1Address list) { return stg::Stg_row_spawn_walk_all(context, list); }
}  // namespace st0e

PC_R4_OVL(st0e, Stg_row_spawn_walk, PLACEHOLDER)
PC_R4_OVL(st0e, Stg_row_spawn_walk_all, PLACEHOLDER)
PC_R4_OVL_BIND_REC(st0e, Stg_flag_tally_spawn_rows, stg::Stg_flag_tally_spawn_rows, st0e::kTallyRows)
PC_R4_OVL_BIND_REC(st0e, Stg_watch_init, stg::Stg_watch_init, st0e::kZoneWatch)
PC_R4_OVL_BIND_REC(st0e, Stg_watch_update, stg::Stg_watch_update, st0e::kZoneWatch)
PC_R4_OVL_BIND_REC(st0e, Stg_watch_spawn_list, stg::Stg_watch_spawn_list, st0e::kZoneWatch)
PC_R4_OVL_BIND_PLAIN(st0e, Stg_cue_linked_actor_phases_1_to_3, stg::Stg_cue_linked_actor_phases_1_to_3)
PC_R4_OVL_BIND_PLAIN(st0e, Stg_cue_linked_actor_phase_4, stg::Stg_cue_linked_actor_phase_4)
