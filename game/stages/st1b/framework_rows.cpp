// Stage overlay 0x1B: its kind tables, trampolines, area set-up and area
// handlers, each a row bound to this overlay's stage data.
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st1b/st1b.h"

namespace st1b {
namespace {

// The area set-up's own steps after the map grid.
void entry_tail() {
  // The area is read once, and both tests below use this one value.
  const i32 a = stg::area();
  // Sub-area 11 is tested first, so it wins whatever the area number is: area 1 with sub-area 11
  // takes this branch and places no kind 17.
  if (stg::sub_area() == 11) {
    ps1_w8(kGameKind17Present, 0);
    ps1_w8(kGameKind17Extra, 0);
    stg::set_weapons(0);
    ps1_rec<PlayerRecord>(kPlayerRecordAddr).arming_special = 0;
  } else if (a == 1) {
    // Area 1 is the only case that places the kind-17 object, and it sets weapons to 1 like areas
    // 0 and 2 below.
    stg::place_kind17(27, 1);
    stg::set_weapons(1);
  } else {
    // Areas 0 and 2 pass 1 and the remaining ones pass 0, so area 3 gives the same weapon setting
    // as sub-area 11.
    stg::set_weapons(a == 0 || a == 2 ? 1 : 0);
  }
}

// The area set-up's own last steps.
void entry_after() {
  // This is the same list address as kLockList below, which Stg_entry_finish_tracking_and_flags
  // uses, so the two must change together.
  stg::apply_locks(0x8010DAA0, true);
  stg::clear_one_shot_word();
}

}  // namespace

inline constexpr stg::KindTables kKindTables{.class20 = 0x8010C608, .class40 = 0x8010C79C, .class60 = 0x8010C7B8, .effects = 0x8010C80C, .classC0 = 0x8010C810, .classE0 = 0x8010C884, .clear_special_weapon = true};
// A Pick pairs the record field that selects the routine with the table to look it up in. All
// three picks feed the one shared stg::Stg_dispatch_state, so only this data separates dispatch by
// step, subtype and slot.
inline constexpr stg::Pick kDispatchState{kRecStep, {0x8010E910, 1}};
inline constexpr stg::Pick kDispatchSubtype{kRecSubtype, {0x8010EA5C, 0}};
inline constexpr stg::Pick kDispatchF04{kRecSlot, {0x8010C574, 1}};
inline constexpr stg::Table kStateDispatchFrameUpdate{0x8010E7B0, 1};
inline constexpr stg::Table kActorSlotRun{0x8010E700, 0};
// The A, B and C tables drive one shared routine. A and B are reached through the InitAndRun
// constants in scene_rows.cpp, while C is called directly by St1b_step_animated_actor_model.
inline constexpr stg::Table kActorRunStepAndAnimateA{0x8010E6F8, 1};
inline constexpr stg::Table kActorRunStepAndAnimateB{0x8010E71C, 1};
inline constexpr stg::Table kActorRunStepAndAnimateC{0x8010E794, 1};
inline constexpr Ps1Address kLockList = 0x8010DAA0;
inline constexpr stg::PhaseSpawns kPhaseSpawns{0x8010DB08, 0x8010D974};
// The designated initialisers hand over the two local routines as pointers, so the shared set-up
// reaches this stage's special cases without knowing about them.
inline constexpr stg::AreaSetup kAreaSetup{.backgrounds = 0x8010C8C4, .exits = 0x8010CD7C, .spawns = 0x8010CB18, .env_records = 0x8010CDA0, .env_index = 0x8010D108, .env_base = 0x8010CF08, .tail = &entry_tail, .after = &entry_after};
inline constexpr stg::AreaHandlers kAreaHandlers{.rows = 0x8010D204, .one_shot = 0x8010D950};

}  // namespace st1b

// Each row ties an overlay name to a shared routine and, where one is needed, the constant passed
// along with it. Two names may share a routine, as the two 7E2_7E8 slots do.
PC_R4_OVL_VOID(st1b, Stg_install_object_tables, PLACEHOLDER, stg::Stg_install_object_tables, st1b::kKindTables)
PC_R4_OVL_REC(st1b, Stg_dispatch_state, PLACEHOLDER, stg::Stg_dispatch_state, st1b::kDispatchState)
PC_R4_OVL_REC(st1b, Stg_dispatch_subtype, PLACEHOLDER, stg::Stg_dispatch_state, st1b::kDispatchSubtype)
PC_R4_OVL_REC(st1b, Stg_dispatch_f04, PLACEHOLDER, stg::Stg_dispatch_state, st1b::kDispatchF04)
PC_R4_OVL_REC(st1b, Stg_state_dispatch_frame_update, PLACEHOLDER, stg::Stg_state_dispatch_frame_update, st1b::kStateDispatchFrameUpdate)
PC_R4_OVL_REC(st1b, Stg_actor_slot_run, PLACEHOLDER, stg::Stg_actor_slot_run, st1b::kActorSlotRun)
PC_R4_OVL_REC(st1b, Stg_actor_run_step_and_animate_a, PLACEHOLDER, stg::Stg_actor_run_step_and_animate, st1b::kActorRunStepAndAnimateA)
PC_R4_OVL_REC(st1b, Stg_actor_run_step_and_animate_b, PLACEHOLDER, stg::Stg_actor_run_step_and_animate, st1b::kActorRunStepAndAnimateB)
PC_R4_OVL_REC(st1b, Stg_actor_run_step_and_animate_c, PLACEHOLDER, stg::Stg_actor_run_step_and_animate, st1b::kActorRunStepAndAnimateC)
PC_R4_OVL_REC(st1b, Stg_flag_1FF_set, PLACEHOLDER, stg::Stg_flag_1FF_set)
PC_R4_OVL_REC(st1b, Stg_flag_1FF_set_with_flags_7E2_7E8_slot_1, PLACEHOLDER, stg::Stg_flag_1FF_set_with_flags_7E2_7E8)
PC_R4_OVL_REC(st1b, Stg_flag_1FF_set_with_flags_7E2_7E8_slot_2, PLACEHOLDER, stg::Stg_flag_1FF_set_with_flags_7E2_7E8)
PC_R4_OVL_REC(st1b, Stg_area_step_mark_done, PLACEHOLDER, stg::Stg_area_step_mark_done)
PC_R4_OVL_REC(st1b, Stg_entry_finish_tracking_and_flags, PLACEHOLDER, stg::Stg_entry_finish_tracking_and_flags, st1b::kLockList)
PC_R4_OVL_REC(st1b, Stg_advance_flags_23A_23B_by_timer_and_spawn, PLACEHOLDER, stg::Stg_advance_flags_23A_23B_by_timer_and_spawn, st1b::kPhaseSpawns)
PC_R4_OVL_VOID(st1b, Stg_entry_setup, PLACEHOLDER, stg::Stg_entry_setup, st1b::kAreaSetup)
PC_R4_OVL_VOID(st1b, Stg_run_area_scene_handler, PLACEHOLDER, stg::Stg_run_area_scene_handler, st1b::kAreaHandlers)
