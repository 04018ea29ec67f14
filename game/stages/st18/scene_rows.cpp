// Stage overlay 0x18: its scene spawns and releases, zone watcher, scene
// rows, cues and scene actors, each a row bound to this overlay's data.
#include "game/actors/actors.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st18/st18.h"

namespace st18 {
i32 Stg_trigger_slot5_vertex_scripts(Ps1Address record);
// Declared ahead because kScheduled below takes its address; its row at the end of the file binds
// it to kSlot6.
i32 Stg_trigger_slot6_vertex_scripts(Ps1Address record);
// Declared ahead for kInitAndRunB, which uses it as the run routine.
i32 Stg_step_scheduled_animation(Ps1Address record);
i32 Stg_step_scheduled_animation(Ps1Address record);
// Shared by the four slot5 rows: trigger, step and the two vertex pair routines, so they all work
// on one block. The block starts at 0x801078B4, and the airship's schedule words in takeoff.h sit
// 0x10 above it, at 0x801078C4.
inline constexpr stg::VertexSlot kSlot5{0x801078B4, 0x80102348, 0x80102378, {42, 51, 6}};
// The same arrangement for slot 6. Its block starts 0x18 after slot 5's, directly behind the
// airship's two schedule words at 0x801078C4 and 0x801078C8.
inline constexpr stg::VertexSlot kSlot6{0x801078CC, 0x80102618, 0x8010264C, {51, 55, 5}};
// Hands the slot 6 trigger to the shared scheduler as a callback, so this animation drives slot 6
// and never slot 5.
inline constexpr stg::ScheduledAnimation kScheduled{{0x801027C8, 1}, &Stg_trigger_slot6_vertex_scripts};
// The first two addresses are slot 6's block plus 0x10 and plus 0x14, the same offsets at which
// the airship's set-up writes its schedule words in slot 5's block. Moving kSlot6 means moving
// these as well.
inline constexpr stg::TriggerCursors kTriggerCursors{0x801078DC, 0x801078E0, 0x80102688, 0x801026DC};
// The number in each name is the animation in hexadecimal, passed on as a constant. Copies ending
// in _a and _b do the same as the plain name and exist so that each has its own row.
i32 Stg_start_animation_0(Ps1Address record) { return stg::Stg_start_animation(record, 0x00); }
i32 Stg_start_animation_0_a(Ps1Address record) { return stg::Stg_start_animation(record, 0x00); }
i32 Stg_start_animation_0_b(Ps1Address record) { return stg::Stg_start_animation(record, 0x00); }
i32 Stg_start_animation_1(Ps1Address record) { return stg::Stg_start_animation(record, 0x01); }
i32 Stg_start_animation_1_a(Ps1Address record) { return stg::Stg_start_animation(record, 0x01); }
i32 Stg_start_animation_1_b(Ps1Address record) { return stg::Stg_start_animation(record, 0x01); }
i32 Stg_start_animation_2(Ps1Address record) { return stg::Stg_start_animation(record, 0x02); }
i32 Stg_start_animation_3(Ps1Address record) { return stg::Stg_start_animation(record, 0x03); }
i32 Stg_start_animation_4(Ps1Address record) { return stg::Stg_start_animation(record, 0x04); }
i32 Stg_start_animation_5(Ps1Address record) { return stg::Stg_start_animation(record, 0x05); }
i32 Stg_start_animation_6(Ps1Address record) { return stg::Stg_start_animation(record, 0x06); }
i32 Stg_start_animation_7(Ps1Address record) { return stg::Stg_start_animation(record, 0x07); }
i32 Stg_start_animation_8(Ps1Address record) { return stg::Stg_start_animation(record, 0x08); }
// Hexadecimal again: this starts animation 16, not 10.
i32 Stg_start_animation_10(Ps1Address record) { return stg::Stg_start_animation(record, 0x10); }
i32 Stg_start_animation_11(Ps1Address record) { return stg::Stg_start_animation(record, 0x11); }
i32 Stg_start_animation_12(Ps1Address record) { return stg::Stg_start_animation(record, 0x12); }
i32 Stg_start_animation_13(Ps1Address record) { return stg::Stg_start_animation(record, 0x13); }
i32 Stg_start_animation_14(Ps1Address record) { return stg::Stg_start_animation(record, 0x14); }
// Animation 0x17 is 23. Numbers 0x16 and 0x1A are not in this list because their starters are in
// takeoff.cpp.
i32 Stg_start_animation_17(Ps1Address record) { return stg::Stg_start_animation(record, 0x17); }
i32 Stg_start_animation_18(Ps1Address record) { return stg::Stg_start_animation(record, 0x18); }
i32 Stg_start_animation_19(Ps1Address record) { return stg::Stg_start_animation(record, 0x19); }
// Set-up first, run routine second. This pair is the airship: its set-up writes mode 1 and loads
// the slot 5 schedule words that must be in place before the run routine triggers slot 5.
inline constexpr stg::InitAndRun kInitAndRun{&Stg_init_vertex_schedule_and_brightness, &Stg_step_slot5_actor_and_brightness};
// A mode-0 set-up of this overlay's Stg_init_and_run_object copies.
i32 init_and_run_b_setup(Ps1Address r) {
  // The cursors are loaded during set-up so that they are ready before
  // Stg_step_scheduled_animation first runs with its slot 6 callback.
  stg::bind_and_scale(r);
  stg::set_trigger_cursors(kTriggerCursors);
  return 0;
}
inline constexpr stg::InitAndRun kInitAndRunB{&init_and_run_b_setup, &Stg_step_scheduled_animation};
// The posed actor: its set-up places it at y -400 and adds one to the mode, and its run routine
// then steps and poses it.
inline constexpr stg::InitAndRun kInitAndRunC{&St18_init_object_and_set_y_neg_190, &St18_step_phase_and_transform};
}  // namespace st18

// Plain rows bind the wrappers above by name. The REC rows further down bind shared routines to
// this overlay's constants, so three rows can use one Stg_init_and_run_object with different
// pairs.
PC_R4_OVL(st18, Stg_start_animation_0, PLACEHOLDER)
PC_R4_OVL(st18, Stg_start_animation_0_a, PLACEHOLDER)
PC_R4_OVL(st18, Stg_start_animation_0_b, PLACEHOLDER)
PC_R4_OVL(st18, Stg_start_animation_1, PLACEHOLDER)
PC_R4_OVL(st18, Stg_start_animation_1_a, PLACEHOLDER)
PC_R4_OVL(st18, Stg_start_animation_1_b, PLACEHOLDER)
PC_R4_OVL(st18, Stg_start_animation_2, PLACEHOLDER)
PC_R4_OVL(st18, Stg_start_animation_3, PLACEHOLDER)
PC_R4_OVL(st18, Stg_start_animation_4, PLACEHOLDER)
PC_R4_OVL(st18, Stg_start_animation_5, PLACEHOLDER)
PC_R4_OVL(st18, Stg_start_animation_6, PLACEHOLDER)
PC_R4_OVL(st18, Stg_start_animation_7, PLACEHOLDER)
PC_R4_OVL(st18, Stg_start_animation_8, PLACEHOLDER)
PC_R4_OVL(st18, Stg_start_animation_10, PLACEHOLDER)
PC_R4_OVL(st18, Stg_start_animation_11, PLACEHOLDER)
PC_R4_OVL(st18, Stg_start_animation_12, PLACEHOLDER)
PC_R4_OVL(st18, Stg_start_animation_13, PLACEHOLDER)
PC_R4_OVL(st18, Stg_start_animation_14, PLACEHOLDER)
PC_R4_OVL(st18, Stg_start_animation_17, PLACEHOLDER)
PC_R4_OVL(st18, Stg_start_animation_18, PLACEHOLDER)
PC_R4_OVL(st18, Stg_start_animation_19, PLACEHOLDER)
PC_R4_OVL_REC(st18, Stg_step_sine_height, PLACEHOLDER, stg::Stg_step_sine_height)
PC_R4_OVL_REC(st18, Stg_trigger_slot5_vertex_scripts, PLACEHOLDER, stg::Stg_trigger_vertex_scripts, st18::kSlot5)
PC_R4_OVL_REC(st18, Stg_step_slot5_vertex_scripts, PLACEHOLDER, stg::Stg_step_vertex_scripts, st18::kSlot5)
PC_R4_OVL_REC(st18, Stg_apply_slot5_vertex_pair_10, PLACEHOLDER, stg::Stg_apply_vertex_pair_10, st18::kSlot5)
PC_R4_OVL_REC(st18, Stg_apply_slot5_vertex_pair_12, PLACEHOLDER, stg::Stg_apply_vertex_pair_12, st18::kSlot5)
PC_R4_OVL_REC(st18, Stg_trigger_slot6_vertex_scripts, PLACEHOLDER, stg::Stg_trigger_vertex_scripts, st18::kSlot6)
PC_R4_OVL_REC(st18, Stg_step_slot6_vertex_scripts, PLACEHOLDER, stg::Stg_step_vertex_scripts, st18::kSlot6)
PC_R4_OVL_REC(st18, Stg_apply_slot6_vertex_pair_10, PLACEHOLDER, stg::Stg_apply_vertex_pair_10, st18::kSlot6)
PC_R4_OVL_REC(st18, Stg_apply_slot6_vertex_pair_12, PLACEHOLDER, stg::Stg_apply_vertex_pair_12, st18::kSlot6)
PC_R4_OVL_REC(st18, Stg_step_scheduled_animation, PLACEHOLDER, stg::Stg_step_scheduled_animation, st18::kScheduled)
PC_R4_OVL_REC(st18, Stg_init_vertex_schedules, PLACEHOLDER, stg::Stg_init_vertex_schedules, st18::kTriggerCursors)
PC_R4_OVL_REC(st18, Stg_init_and_run_object, PLACEHOLDER, stg::Stg_init_and_run_object, st18::kInitAndRun)
PC_R4_OVL_REC(st18, Stg_init_and_run_object_b, PLACEHOLDER, stg::Stg_init_and_run_object, st18::kInitAndRunB)
PC_R4_OVL_REC(st18, Stg_init_and_run_object_c, PLACEHOLDER, stg::Stg_init_and_run_object, st18::kInitAndRunC)
