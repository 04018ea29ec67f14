// Stage overlay 0x14: its scene spawns and releases, zone watcher, scene
// rows, cues and scene actors, each a row bound to this overlay's data.
#include "game/actors/actors.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st14/st14.h"

namespace st14 {
inline constexpr stg::TallyRows kTallyRows{0x80115684};
inline constexpr stg::ZoneWatch kZoneWatch{0x80115420, 0x80116250, 0x609};
inline constexpr stg::EntryLift kEntryLift{0x801154C8, 0x801154D4, 0x801154BC, 0x8011550C};
// The step pointer is this overlay's own wrapper, declared in st14.h, which fixes the script pair
// to kSequencePair.
inline constexpr stg::TitleActor kTitleActor{0x80115D54, 0x80115D78, 0x80115C58, &st14::Stg_step_model_row_sequence_pair};
// The same two addresses that open kTitleActor, so a change to either table has to be made in both
// constants.
inline constexpr stg::ScriptPairTables kScriptPairs{0x80115D54, 0x80115D78};
i32 Stg_row_spawn_walk(Ps1Address context, Ps1Address list) { return stg::Stg_row_spawn_walk(context, list); }
i32 Stg_row_spawn_walk_all(Ps1Address context, Ps1Address list) { return stg::Stg_row_spawn_walk_all(context, list); }
// Callers pass only owner, cursor and index; the wrapper supplies kScriptPairs as the fourth
// argument the shared routine needs.
i32 Stg_init_script_pair_cursor(Ps1Address owner, Ps1Address cursor, u32 index) { return stg::Stg_init_script_pair_cursor(owner, cursor, index, kScriptPairs); }
}  // namespace st14

// This form of row names just the overlay function, hence the wrappers above. The REC rows name a
// shared routine directly, with its bound constant where it takes one, and need no wrapper here.
PC_R4_OVL(st14, Stg_row_spawn_walk, PLACEHOLDER)
PC_R4_OVL(st14, Stg_row_spawn_walk_all, PLACEHOLDER)
PC_R4_OVL_REC(st14, Stg_flag_tally_spawn_rows, PLACEHOLDER, stg::Stg_flag_tally_spawn_rows, st14::kTallyRows)
PC_R4_OVL_FAMILY(st14, zone_spawns, st14::kZoneWatch)
PC_R4_OVL_REC(st14, Stg_cue_linked_actor_phases_1_to_3, PLACEHOLDER, stg::Stg_cue_linked_actor_phases_1_to_3)
PC_R4_OVL_REC(st14, Stg_cue_linked_actor_phase_4, PLACEHOLDER, stg::Stg_cue_linked_actor_phase_4)
PC_R4_OVL_FAMILY(st14, entry_lift, st14::kEntryLift)
PC_R4_OVL_FAMILY(st14, title_actor, st14::kTitleActor)
PC_R4_OVL(st14, Stg_init_script_pair_cursor, PLACEHOLDER)
