// The flying creature of the town and field stages: flies on a slowly
// turning heading inside a band 100 to 400 above the ground with a small bob,
// and after each random stretch of flight turns for home when it has strayed
// past its leash radius. It frees itself off the map grid.
#pragma once
#include "game/actors/records.h"
#include "game/stage/framework/binding.h"

// The creature's own fields of its ActorRecord.
inline constexpr u32 kLeashWanderLeft = 844;  // i16: frames left in this wander
inline constexpr u32 kLeashDistance = 848;    // s32: distance from home >> 7
inline constexpr u32 kLeashHome = 868;        // 8 bytes: the position at the end of the init

namespace stg {

// An overlay's binding: its mode table, with the bob table 16 bytes on.
struct Leash {
  Ps1Address modes;
};

i32 Stg_leash_obj_run(Ps1Address r, const Leash& k);
i32 Stg_leash_obj_init(Ps1Address r);
i32 Stg_leash_obj_wander(Ps1Address r, const Leash& k);
i32 Stg_leash_obj_release(Ps1Address r);
i32 Stg_leash_obj_return_home(Ps1Address r, const Leash& k);
// One frame of flight; frees the record when it leaves the map grid.
i32 Stg_leash_obj_hover(Ps1Address r, const Leash& k);
// The three draws of a new wander; the mode is left as it is.
i32 Stg_leash_obj_pick_wander(Ps1Address r);

}  // namespace stg
