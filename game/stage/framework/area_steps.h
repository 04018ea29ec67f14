// The shared routines that stage data puts into the area handler tables:
// one-shot handlers, flag steps, a door, a fixed stage change and a tile swap.
#pragma once
#include "game/stage/framework/binding.h"

namespace stg {

// The stage's flag-phase step and the spawn record of its first phase.
struct FlagPhase {
  StgRoutine* phase_step;
  Ps1Address first_spawn;
};
// The flag-phase step's count bytes (K) and spawn list (S).
struct PhaseSpawns {
  Ps1Address counts;
  Ps1Address spawns;
};
// The overlay's spawn-list routine.
struct SpawnLists {
  i32 (*spawn_list)(i32 n);
};

i32 Stg_flag_1FF_set(Ps1Address record);
i32 Stg_flag_1FF_set_with_flag_238_spawn(Ps1Address area_work, const FlagPhase& f);
i32 Stg_flag_1FF_set_with_flag_239_step(Ps1Address area_work, const FlagPhase& f);
i32 Stg_flag_1FF_set_with_flags_7E2_7E8(Ps1Address area_work);
i32 Stg_area_step_mark_done(Ps1Address area_work);
i32 Stg_area_spawn_list_18_once(Ps1Address area_work, const SpawnLists& s);
i32 Stg_area_spawn_list_20_once(Ps1Address area_work, const SpawnLists& s);
i32 Stg_area_start_transition_0_on_flag_7B0(Ps1Address record);
i32 Stg_clear_entry_word(Ps1Address record);
i32 Stg_entry_finish_tracking_and_flags(Ps1Address record, Ps1Address lock_list);
i32 Stg_apply_scene_area_locks(Ps1Address record, Ps1Address lock_list);
i32 Stg_advance_flags_23A_23B_by_timer_and_spawn(Ps1Address record, const PhaseSpawns& p);
i32 Stg_door_open_on_flag_7B1_at_tile(Ps1Address record);
i32 Stg_request_stage_7_entry(Ps1Address entry);
i32 Stg_bind_window_node_to_tile(Ps1Address record, Ps1Address point);

// A request with no place, heading or fades: mode 0xFF moves to area `area`
// of the stage, mode 2 changes to stage `stage`.
void request_stage_move(u8 mode, u8 stage, u8 area);

}  // namespace stg
