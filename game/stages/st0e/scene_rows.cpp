// Stage overlay 0x0E: its scene spawns and releases, zone watcher, scene
// rows, cues and scene actors, each a row bound to this overlay's data.
#include "game/actors/actors.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st0e/st0e.h"

namespace st0e {
// Binds shared stage routines to this overlay by giving each a constant block of table addresses.
// The rows at the end register the shared routines with those blocks, while three local functions
// forward their arguments unchanged to the shared ones.
inline constexpr stg::TallyRows kTallyRows{0x801107D4};
inline constexpr stg::ZoneWatch kZoneWatch{0x80110544, 0x80110CC8, 0x610};
inline constexpr stg::EntryLift kEntryLift{0x801105EC, 0x801105F8, 0x801105E0, 0x80110630};
// The first two addresses are the same as in kScriptPairs, so both must change together if those
// tables move.
inline constexpr stg::TitleActor kTitleActor{0x8011024C, 0x80110270, 0x80110150, &st0e::Stg_step_model_row_sequence_pair};
inline constexpr stg::ScriptPairTables kScriptPairs{0x8011024C, 0x80110270};
// The forwarders give the shared walkers a function within this namespace for the rows below to
// register.
i32 Stg_row_spawn_walk(Ps1Address context, Ps1Address list) { return stg::Stg_row_spawn_walk(context, list); }
i32 Stg_row_spawn_walk_all(Ps1Address context, Ps1Address list) { return stg::Stg_row_spawn_walk_all(context, list); }
// The caller passes only owner, cursor and index; the overlay's tables are added here.
i32 Stg_init_script_pair_cursor(Ps1Address owner, Ps1Address cursor, u32 index) { return stg::Stg_init_script_pair_cursor(owner, cursor, index, kScriptPairs); }
}  // namespace st0e

PC_R4_OVL(st0e, Stg_row_spawn_walk, PLACEHOLDER)
PC_R4_OVL(st0e, Stg_row_spawn_walk_all, PLACEHOLDER)
PC_R4_OVL_REC(st0e, Stg_flag_tally_spawn_rows, PLACEHOLDER, stg::Stg_flag_tally_spawn_rows, st0e::kTallyRows)
PC_R4_OVL_FAMILY(st0e, zone_spawns, st0e::kZoneWatch)
PC_R4_OVL_REC(st0e, Stg_cue_linked_actor_phases_1_to_3, PLACEHOLDER, stg::Stg_cue_linked_actor_phases_1_to_3)
PC_R4_OVL_REC(st0e, Stg_cue_linked_actor_phase_4, PLACEHOLDER, stg::Stg_cue_linked_actor_phase_4)
PC_R4_OVL_FAMILY(st0e, entry_lift, st0e::kEntryLift)
PC_R4_OVL_FAMILY(st0e, title_actor, st0e::kTitleActor)
PC_R4_OVL(st0e, Stg_init_script_pair_cursor, PLACEHOLDER)
