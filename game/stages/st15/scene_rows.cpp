// Stage overlay 0x15: its scene spawns and releases, zone watcher, scene
// rows, cues and scene actors, each a row bound to this overlay's data.
#include "game/actors/actors.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st15/st15.h"

namespace st15 {
// Gives this overlay's scene objects their clips, set-ups and per-frame steps by binding shared
// stage routines to data at fixed addresses. A scene object goes through a mode-0 set-up and then
// a run step, and each InitAndRun pair below names those two routines. Pairs A and B run a
// scheduled animation, whose constant holds a table and the trigger step called with it; pair C
// runs a plain step-and-animate routine. The run steps are declared up front because the pairs
// take their addresses before the rows at the end.
i32 Stg_step_scheduled_animation(Ps1Address record);
i32 Stg_step_scheduled_animation_b(Ps1Address record);
i32 Stg_actor_run_step_and_animate_a(Ps1Address record);
inline constexpr stg::SceneStart kSceneStart{0x80102A78, 0x801027B8, 0x80102A00};
// Both schedules go through the same shared routine and differ in table and trigger step, so a
// table and its callback must change together.
inline constexpr stg::ScheduledAnimation kScheduled{{0x80102CE8, 1}, &St15_trigger_vertex_scripts_0F_12};
inline constexpr stg::ScheduledAnimation kScheduledB{{0x80102E88, 1}, &St15_trigger_vertex_scripts_10_13};
// Used twice: by init_and_run_setup and by the Stg_init_vertex_schedules row, so both routes start
// from the same data. The first two addresses are 4 bytes apart, and the track block at 0x8010850C
// in value_script_rows.cpp starts 4 bytes after the second, which leaves no room to widen either.
inline constexpr stg::TriggerCursors kTriggerCursors{0x80108504, 0x80108508, 0x80102C54, 0x80102C8C};
// The wrappers fix the clip number so that each has the one-argument shape a row needs. Those with
// a letter suffix repeat a clip number under another name, because each has a row of its own.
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
// From here the suffix is to be read as hexadecimal: _10 passes 0x10, which is clip 16, and _19
// passes 25.
i32 Stg_start_animation_10(Ps1Address record) { return stg::Stg_start_animation(record, 0x10); }
i32 Stg_start_animation_11(Ps1Address record) { return stg::Stg_start_animation(record, 0x11); }
i32 Stg_start_animation_12(Ps1Address record) { return stg::Stg_start_animation(record, 0x12); }
i32 Stg_start_animation_13(Ps1Address record) { return stg::Stg_start_animation(record, 0x13); }
i32 Stg_start_animation_14(Ps1Address record) { return stg::Stg_start_animation(record, 0x14); }
i32 Stg_start_animation_17(Ps1Address record) { return stg::Stg_start_animation(record, 0x17); }
i32 Stg_start_animation_18(Ps1Address record) { return stg::Stg_start_animation(record, 0x18); }
i32 Stg_start_animation_19(Ps1Address record) { return stg::Stg_start_animation(record, 0x19); }
// A mode-0 set-up of this overlay's Stg_init_and_run_object copies.
i32 init_and_run_setup(Ps1Address r) {
  stg::bind_and_scale(r);
  // Takes no record: the cursors belong to the overlay, so a second object set up this way sets
  // the same pair again for both.
  stg::set_trigger_cursors(kTriggerCursors);
  return 0;
}
inline constexpr stg::InitAndRun kInitAndRun{&init_and_run_setup, &Stg_step_scheduled_animation};
// The set-up and the trigger step inside kScheduledB both belong to the 10_13 schedules; keep the
// two sides matched.
inline constexpr stg::InitAndRun kInitAndRunB{&St15_init_object_vertex_schedules_10_13, &Stg_step_scheduled_animation_b};
// A mode-0 set-up of this overlay's Stg_init_and_run_object copies.
i32 init_and_run_c_setup(Ps1Address r) {
  stg::bind_and_scale(r);
  return 0;
}
// This run step uses no schedule, so its set-up leaves the trigger cursors alone.
inline constexpr stg::InitAndRun kInitAndRunC{&init_and_run_c_setup, &Stg_actor_run_step_and_animate_a};
}  // namespace st15

// A row with a fourth argument binds a shared stg routine, followed by the constant it works on; a
// row without one refers to the function of that name defined above.
PC_R4_OVL_REC(st15, Stg_run_row_handler, PLACEHOLDER, stg::Stg_run_row_handler)
PC_R4_OVL_VOID(st15, Stg_start_scene_script_and_spawn_7, 0x80100A84, stg::Stg_start_scene_script_and_spawn_7, st15::kSceneStart)
PC_R4_OVL(st15, Stg_start_animation_0, PLACEHOLDER)
PC_R4_OVL(st15, Stg_start_animation_0_a, PLACEHOLDER)
PC_R4_OVL(st15, Stg_start_animation_0_b, PLACEHOLDER)
PC_R4_OVL(st15, Stg_start_animation_1, PLACEHOLDER)
PC_R4_OVL(st15, Stg_start_animation_1_a, PLACEHOLDER)
PC_R4_OVL(st15, Stg_start_animation_1_b, PLACEHOLDER)
PC_R4_OVL(st15, Stg_start_animation_2, PLACEHOLDER)
PC_R4_OVL(st15, Stg_start_animation_3, PLACEHOLDER)
PC_R4_OVL(st15, Stg_start_animation_4, PLACEHOLDER)
PC_R4_OVL(st15, Stg_start_animation_5, PLACEHOLDER)
PC_R4_OVL(st15, Stg_start_animation_6, PLACEHOLDER)
PC_R4_OVL(st15, Stg_start_animation_7, PLACEHOLDER)
PC_R4_OVL(st15, Stg_start_animation_8, PLACEHOLDER)
PC_R4_OVL(st15, Stg_start_animation_10, PLACEHOLDER)
PC_R4_OVL(st15, Stg_start_animation_11, PLACEHOLDER)
PC_R4_OVL(st15, Stg_start_animation_12, PLACEHOLDER)
PC_R4_OVL(st15, Stg_start_animation_13, PLACEHOLDER)
PC_R4_OVL(st15, Stg_start_animation_14, PLACEHOLDER)
PC_R4_OVL(st15, Stg_start_animation_17, PLACEHOLDER)
PC_R4_OVL(st15, Stg_start_animation_18, PLACEHOLDER)
PC_R4_OVL(st15, Stg_start_animation_19, PLACEHOLDER)
PC_R4_OVL_REC(st15, Stg_step_scheduled_animation, PLACEHOLDER, stg::Stg_step_scheduled_animation, st15::kScheduled)
PC_R4_OVL_REC(st15, Stg_step_scheduled_animation_b, PLACEHOLDER, stg::Stg_step_scheduled_animation, st15::kScheduledB)
PC_R4_OVL_REC(st15, Stg_init_vertex_schedules, PLACEHOLDER, stg::Stg_init_vertex_schedules, st15::kTriggerCursors)
PC_R4_OVL_REC(st15, Stg_init_and_run_object, PLACEHOLDER, stg::Stg_init_and_run_object, st15::kInitAndRun)
PC_R4_OVL_REC(st15, Stg_init_and_run_object_b, PLACEHOLDER, stg::Stg_init_and_run_object, st15::kInitAndRunB)
PC_R4_OVL_REC(st15, Stg_init_and_run_object_c, PLACEHOLDER, stg::Stg_init_and_run_object, st15::kInitAndRunC)
