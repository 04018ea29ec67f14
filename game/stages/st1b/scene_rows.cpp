// Stage overlay 0x1B: its scene spawns and releases, zone watcher, scene
// rows, cues and scene actors, each a row bound to this overlay's data.
#include "game/actors/actors.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st1b/st1b.h"

namespace st1b {
// These are declared ahead because the constants below take the addresses of several of them,
// while the rows carrying their names come at the end of the file.
i32 Stg_trigger_slot5_vertex_scripts(Ps1Address record);
i32 Stg_trigger_slot6_vertex_scripts(Ps1Address record);
i32 Stg_step_scheduled_animation(Ps1Address record);
i32 Stg_step_scheduled_animation_b(Ps1Address record);
i32 Stg_actor_run_step_and_animate_a(Ps1Address record);
i32 Stg_actor_run_step_and_animate_b(Ps1Address record);
i32 Stg_step_scheduled_animation_b(Ps1Address record);
// The order here is cue script, camera script, spawn records. kPostMainGate in skeldane.h holds
// the same three addresses as camera, spawns, cues, so values cannot be copied across by position.
inline constexpr stg::SceneStart kSceneStart{0x8010DD68, 0x8010DB10, 0x8010DCF0};
// The trigger, step and both vertex-pair rows of slot 5 all take this one constant, which keeps
// them working on the same state. kSlot6 does the same for its four rows.
inline constexpr stg::VertexSlot kSlot5{0x80113E94, 0x8010E864, 0x8010E870, {42, 51, 6}};
inline constexpr stg::VertexSlot kSlot6{0x80113EAC, 0x8010E990, 0x8010E9A0, {51, 55, 5}};
// The schedule table and the trigger routine have to belong to the same slot: this pair serves
// slot 5 and kScheduledB serves slot 6. Crossing them would start one actor's vertex scripts from
// the other's schedule.
inline constexpr stg::ScheduledAnimation kScheduled{{0x8010E8E0, 1}, &Stg_trigger_slot5_vertex_scripts};
inline constexpr stg::ScheduledAnimation kScheduledB{{0x8010EA40, 1}, &Stg_trigger_slot6_vertex_scripts};
// The starters bind a fixed clip number so that a routine taking only the record can be entered in
// a table.
i32 Stg_start_animation_0(Ps1Address record) { return stg::Stg_start_animation(record, 0x00); }
// The _a and _b forms do the same work as the plain one; they exist as separate functions because
// each name has its own row below.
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
// The number in these names is hexadecimal, so this starts clip 16, not clip 10.
i32 Stg_start_animation_10(Ps1Address record) { return stg::Stg_start_animation(record, 0x10); }
i32 Stg_start_animation_11(Ps1Address record) { return stg::Stg_start_animation(record, 0x11); }
i32 Stg_start_animation_12(Ps1Address record) { return stg::Stg_start_animation(record, 0x12); }
i32 Stg_start_animation_13(Ps1Address record) { return stg::Stg_start_animation(record, 0x13); }
i32 Stg_start_animation_14(Ps1Address record) { return stg::Stg_start_animation(record, 0x14); }
// The run jumps from 0x14 to 0x17 here; the starters for 0x15 and 0x16 are in skeldane_actors.cpp,
// along with second forms of 0x17 and 0x19.
i32 Stg_start_animation_17(Ps1Address record) { return stg::Stg_start_animation(record, 0x17); }
i32 Stg_start_animation_18(Ps1Address record) { return stg::Stg_start_animation(record, 0x18); }
i32 Stg_start_animation_19(Ps1Address record) { return stg::Stg_start_animation(record, 0x19); }
// A mode-0 set-up of this overlay's Stg_init_and_run_object copies.
i32 init_and_run_setup(Ps1Address r) {
  // The OR turns on bit 1 and keeps the other flag bits, so 0x01 becomes 0x03 and a second call
  // changes nothing.
  ps1_w8(r, c_u8(ps1_r8(r) | 2));
  // Binding comes before the clip start, the same order the model set-ups in skeldane_actors.cpp
  // follow.
  stg::bind_and_scale(r);
  // This is the call that start_clip in skeldane.h wraps, here with clip 0.
  func_800322A8(r, 0, 0);
  return 0;
}
// Both variants share the set-up and differ only in the step routine, and so in the table that
// drives the object after set-up: A here, B in the next constant.
inline constexpr stg::InitAndRun kInitAndRun{&init_and_run_setup, &Stg_actor_run_step_and_animate_a};
inline constexpr stg::InitAndRun kInitAndRunB{&init_and_run_setup, &Stg_actor_run_step_and_animate_b};
// The set-up routine named here has a weak trapping body in pending.cpp and its real one in
// skeldane_actors.cpp, so the latter must be linked in for this actor to start. Its step is the _b
// form, which puts the actor on the slot 6 schedule and scripts.
inline constexpr stg::TrackActor kTrackActor{&Skeldane_init_scene_animation_tracks, &Stg_step_scheduled_animation_b};
}  // namespace st1b

// Rows with a constant bind shared code to this overlay's data, while the plain PC_R4_OVL rows
// register functions written out above. A new starter needs both its function and its row.
PC_R4_OVL_REC(st1b, Stg_run_row_handler, PLACEHOLDER, stg::Stg_run_row_handler)
PC_R4_OVL_VOID(st1b, Stg_start_scene_script_and_spawn_7, PLACEHOLDER, stg::Stg_start_scene_script_and_spawn_7, st1b::kSceneStart)
PC_R4_OVL(st1b, Stg_start_animation_0, PLACEHOLDER)
PC_R4_OVL(st1b, Stg_start_animation_0_a, PLACEHOLDER)
PC_R4_OVL(st1b, Stg_start_animation_0_b, PLACEHOLDER)
PC_R4_OVL(st1b, Stg_start_animation_1, PLACEHOLDER)
PC_R4_OVL(st1b, Stg_start_animation_1_a, PLACEHOLDER)
PC_R4_OVL(st1b, Stg_start_animation_1_b, PLACEHOLDER)
PC_R4_OVL(st1b, Stg_start_animation_2, PLACEHOLDER)
PC_R4_OVL(st1b, Stg_start_animation_3, PLACEHOLDER)
PC_R4_OVL(st1b, Stg_start_animation_4, PLACEHOLDER)
PC_R4_OVL(st1b, Stg_start_animation_5, PLACEHOLDER)
PC_R4_OVL(st1b, Stg_start_animation_6, PLACEHOLDER)
PC_R4_OVL(st1b, Stg_start_animation_7, PLACEHOLDER)
PC_R4_OVL(st1b, Stg_start_animation_8, PLACEHOLDER)
PC_R4_OVL(st1b, Stg_start_animation_10, PLACEHOLDER)
PC_R4_OVL(st1b, Stg_start_animation_11, PLACEHOLDER)
PC_R4_OVL(st1b, Stg_start_animation_12, PLACEHOLDER)
PC_R4_OVL(st1b, Stg_start_animation_13, PLACEHOLDER)
PC_R4_OVL(st1b, Stg_start_animation_14, PLACEHOLDER)
PC_R4_OVL(st1b, Stg_start_animation_17, PLACEHOLDER)
PC_R4_OVL(st1b, Stg_start_animation_18, PLACEHOLDER)
PC_R4_OVL(st1b, Stg_start_animation_19, PLACEHOLDER)
PC_R4_OVL_REC(st1b, Stg_step_sine_height, PLACEHOLDER, stg::Stg_step_sine_height)
PC_R4_OVL_REC(st1b, Stg_trigger_slot5_vertex_scripts, PLACEHOLDER, stg::Stg_trigger_vertex_scripts, st1b::kSlot5)
PC_R4_OVL_REC(st1b, Stg_step_slot5_vertex_scripts, PLACEHOLDER, stg::Stg_step_vertex_scripts, st1b::kSlot5)
PC_R4_OVL_REC(st1b, Stg_apply_slot5_vertex_pair_10, PLACEHOLDER, stg::Stg_apply_vertex_pair_10, st1b::kSlot5)
PC_R4_OVL_REC(st1b, Stg_apply_slot5_vertex_pair_12, PLACEHOLDER, stg::Stg_apply_vertex_pair_12, st1b::kSlot5)
PC_R4_OVL_REC(st1b, Stg_trigger_slot6_vertex_scripts, PLACEHOLDER, stg::Stg_trigger_vertex_scripts, st1b::kSlot6)
PC_R4_OVL_REC(st1b, Stg_step_slot6_vertex_scripts, PLACEHOLDER, stg::Stg_step_vertex_scripts, st1b::kSlot6)
PC_R4_OVL_REC(st1b, Stg_apply_slot6_vertex_pair_10, PLACEHOLDER, stg::Stg_apply_vertex_pair_10, st1b::kSlot6)
PC_R4_OVL_REC(st1b, Stg_apply_slot6_vertex_pair_12, PLACEHOLDER, stg::Stg_apply_vertex_pair_12, st1b::kSlot6)
PC_R4_OVL_REC(st1b, Stg_step_scheduled_animation, PLACEHOLDER, stg::Stg_step_scheduled_animation, st1b::kScheduled)
PC_R4_OVL_REC(st1b, Stg_step_scheduled_animation_b, PLACEHOLDER, stg::Stg_step_scheduled_animation, st1b::kScheduledB)
PC_R4_OVL_REC(st1b, Stg_init_and_run_object, PLACEHOLDER, stg::Stg_init_and_run_object, st1b::kInitAndRun)
PC_R4_OVL_REC(st1b, Stg_init_and_run_object_b, PLACEHOLDER, stg::Stg_init_and_run_object, st1b::kInitAndRunB)
PC_R4_OVL_REC(st1b, Stg_track_actor_frame_update, PLACEHOLDER, stg::Stg_track_actor_frame_update, st1b::kTrackActor)
