// Stage overlay 0x14: its kind tables, trampolines, area set-up and area
// handlers, each a row bound to this overlay's stage data.
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st14/st14.h"

namespace st14 {
namespace {

// The area set-up's own steps after the map grid.
void entry_tail() {
  // Applies to every area of this stage, unlike overlay 0x13, which chooses the value by area
  // number.
  stg::set_weapons(1);
}

// The area set-up's own last steps.
void entry_after() {
  // Same address as kLockList below, which the Stg_apply_scene_area_locks row uses. Change both
  // together, or entry and the later row would work from different lists.
  stg::apply_locks(0x80114FFC, false);
  stg::clear_one_shot_word();
}

}  // namespace

// The six tables have the same roles as in overlay 0x13 but lie at this overlay's own addresses,
// so neither set can serve the other stage.
inline constexpr stg::KindTables kKindTables{.class20 = 0x801144F4, .class40 = 0x80114634, .class60 = 0x80114694, .effects = 0x80114754, .classC0 = 0x801147D4, .classE0 = 0x8011485C};
// Three picks read kRecStep, each with its own table. The same step number therefore leads to a
// different routine depending on which of the three rows the record is dispatched through.
inline constexpr stg::Pick kDispatchState{kRecStep, {0x80115B98, 1}};
inline constexpr stg::Pick kDispatchStateB{kRecStep, {0x80115C10, 1}};
inline constexpr stg::Pick kDispatchStateC{kRecStep, {0x80115E10, 1}};
inline constexpr stg::Pick kDispatchSubtype{kRecSubtype, {0x801154E0, 0}};
// These two select by kRecSlot rather than by step or subtype, so changing a record's step does
// not change which entry they pick.
inline constexpr stg::Pick kDispatchF04{kRecSlot, {0x80115088, 1}};
inline constexpr stg::Pick kDispatchF04B{kRecSlot, {0x80115244, 1}};
// Only the second routine is given. The row below pairs it with the hop_in_place form, so the null
// first entry must stay matched to that shared routine.
inline constexpr stg::StepZero kZeroOrOther{nullptr, &st14::Stg_actor_hit_hop_land};
// The slot table carries 0 beside its address and the phase table below carries 1. Keep each
// number with its own table when moving them.
inline constexpr stg::Table kActorSlotRun{0x80115AF4, 0};
inline constexpr stg::Table kActorPhaseUpdate{0x80115D9C, 1};
inline constexpr Ps1Address kLockList = 0x80114FFC;
inline constexpr stg::AreaSetup kAreaSetup{.exits = 0x80114E70, .spawns = 0x80114C64, .env_records = 0x80114E84, .env_index = 0x80114F7C, .env_base = 0x80114F4C, .automap = 0x80113F94, .tail = &entry_tail, .after = &entry_after};
// Only rows is set, so the other members keep their defaults. Overlay 0x13 also sets one_shot and
// row_form, and binds a different shared runner.
inline constexpr stg::AreaHandlers kAreaHandlers{.rows = 0x80114FB8};

}  // namespace st14

// The flag 7B0 transition is bound twice, as _1 and _2, to one shared routine, so a change there
// affects both rows.
PC_R4_OVL_VOID(st14, Stg_install_kind_handlers, PLACEHOLDER, stg::Stg_install_kind_handlers, st14::kKindTables)
PC_R4_OVL_REC(st14, Stg_dispatch_state, PLACEHOLDER, stg::Stg_dispatch_state, st14::kDispatchState)
PC_R4_OVL_REC(st14, Stg_dispatch_state_b, PLACEHOLDER, stg::Stg_dispatch_state, st14::kDispatchStateB)
PC_R4_OVL_REC(st14, Stg_dispatch_state_c, 0x8010F5AC, stg::Stg_dispatch_state, st14::kDispatchStateC)
PC_R4_OVL_REC(st14, Stg_dispatch_subtype, PLACEHOLDER, stg::Stg_dispatch_state, st14::kDispatchSubtype)
PC_R4_OVL_REC(st14, Stg_dispatch_f04, PLACEHOLDER, stg::Stg_dispatch_state, st14::kDispatchF04)
PC_R4_OVL_REC(st14, Stg_dispatch_f04_b, PLACEHOLDER, stg::Stg_dispatch_state, st14::kDispatchF04B)
PC_R4_OVL_REC(st14, Stg_dispatch_zero_or_other_state, PLACEHOLDER, stg::Stg_dispatch_zero_or_other_state_hop_in_place, st14::kZeroOrOther)
PC_R4_OVL_REC(st14, Stg_actor_slot_run, PLACEHOLDER, stg::Stg_actor_slot_run, st14::kActorSlotRun)
PC_R4_OVL_REC(st14, Stg_actor_phase_update, PLACEHOLDER, stg::Stg_actor_phase_update, st14::kActorPhaseUpdate)
PC_R4_OVL_REC(st14, Stg_take_top_classE0_slot_and_free, PLACEHOLDER, stg::Stg_take_top_classE0_slot_and_free)
PC_R4_OVL_REC(st14, Stg_actor_release, PLACEHOLDER, stg::Stg_actor_release)
PC_R4_OVL_REC(st14, Stg_area_start_transition_0_on_flag_7B0_1, PLACEHOLDER, stg::Stg_area_start_transition_0_on_flag_7B0)
PC_R4_OVL_REC(st14, Stg_area_start_transition_0_on_flag_7B0_2, PLACEHOLDER, stg::Stg_area_start_transition_0_on_flag_7B0)
PC_R4_OVL_REC(st14, Stg_apply_scene_area_locks, PLACEHOLDER, stg::Stg_apply_scene_area_locks, st14::kLockList)
PC_R4_OVL_REC(st14, Stg_door_open_on_flag_7B1_at_tile, PLACEHOLDER, stg::Stg_door_open_on_flag_7B1_at_tile)
PC_R4_OVL_VOID(st14, Stg_entry_setup, PLACEHOLDER, stg::Stg_entry_setup, st14::kAreaSetup)
PC_R4_OVL_VOID(st14, Stg_area_row_handler_run, PLACEHOLDER, stg::Stg_area_row_handler_run, st14::kAreaHandlers)
