// Stage overlay 0x14: its scene spawns and releases, zone watcher, scene
// rows, cues and scene actors, each a row bound to this overlay's data.
#include "game/stage/enemies/enemies.h"
#include "game/stages/st14/st14.h"

namespace st14 {
inline constexpr stg::TallyRows kTallyRows{0x80115684};
inline constexpr stg::ZoneWatch kZoneWatch{0x80115420, 0x80116250, 0x609};
i32 Stg_row_spawn_walk(Ps1Address context, Ps1Address list) { return stg::Stg_row_spawn_walk(context, list); }
i32 Stg_row_spawn_walk_all(Ps1Address context, Ps1Address list) { return stg::Stg_row_spawn_walk_all(context, list); }
}  // namespace st14

PC_R4_OVL(st14, Stg_row_spawn_walk, PLACEHOLDER)
PC_R4_OVL(st14, Stg_row_spawn_walk_all, PLACEHOLDER)
PC_R4_OVL_BIND_REC(st14, Stg_flag_tally_spawn_rows, stg::Stg_flag_tally_spawn_rows, st14::kTallyRows)
PC_R4_OVL_BIND_REC(st14, Stg_watch_init, stg::Stg_watch_init, st14::kZoneWatch)
PC_R4_OVL_BIND_REC(st14, Stg_watch_update, stg::Stg_watch_update, st14::kZoneWatch)
PC_R4_OVL_BIND_REC(st14, Stg_watch_spawn_list, stg::Stg_watch_spawn_list, st14::kZoneWatch)
PC_R4_OVL_BIND_PLAIN(st14, Stg_cue_linked_actor_phases_1_to_3, stg::Stg_cue_linked_actor_phases_1_to_3)
PC_R4_OVL_BIND_PLAIN(st14, Stg_cue_linked_actor_phase_4, stg::Stg_cue_linked_actor_phase_4)
