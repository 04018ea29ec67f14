// Scene spawn lists of the overlays: a list spawner that remembers which scene
// slots it filled in an overlay-local mask, releases that end those objects
// through their own kind routines, the area-row walkers with their story-flag
// rules, and the two falling pieces thrown below an actor.
#pragma once
#include "game/stage/framework/binding.h"

// SpawnListPair: a list of SceneSpawnRecord rows in the overlay's data.
struct SpawnListPair {
  /* 0x00 */ u32 count;
  /* 0x04 */ u32 records;
};
QOR_AT(SpawnListPair, count, 0x00);
QOR_AT(SpawnListPair, records, 0x04);
QOR_SIZE(SpawnListPair, 8);

namespace stg {

// An overlay's SpawnedMask (bit 0x80000000 >> s: slot s was filled through
// its lists) and its own table of 32 slot addresses beside it.
struct SpawnedMask {
  Ps1Address mask;
  Ps1Address addresses;
};
// The list spawner's table of SpawnListPair rows and the overlay's mask.
struct SpawnListTable {
  Ps1Address pairs;
  SpawnedMask spawned;
};
// Stg_flag_tally_spawn_rows: the table of area lists by area (0 where the
// stage spawns nothing there).
struct TallyRows {
  Ps1Address area_lists;
};

i32 Stg_spawn_list_by_index(i32 n, const SpawnListTable& t);
i32 Stg_run_queued_obj_handlers(const SpawnedMask& m);
i32 Stg_run_queued_obj_slot(i32 slot, const SpawnedMask& m);
i32 Stg_row_spawn_walk(Ps1Address context, Ps1Address list);
i32 Stg_row_spawn_walk_all(Ps1Address context, Ps1Address list);
i32 Stg_flag_tally_spawn_rows(Ps1Address record, const TallyRows& t);
i32 Stg_spawn_effect_pair_below(Ps1Address actor);

// Ends a record the way its kind ends: mode 2, then its kind routine at once
// through the loaded overlay's tables (classes 0x20 and 0x40 by [kind][slot],
// 0x60 and 0xE0 by [kind], call form 0).
void release_through_kind(Ps1Address record, u32 cls);

}  // namespace stg
