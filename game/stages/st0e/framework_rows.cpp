// Stage overlay 0x0E: its kind tables, trampolines, area set-up and area
// handlers, each a row bound to this overlay's stage data.
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st0e/st0e.h"

namespace st0e {
namespace {

// The area set-up's own steps after the map grid.
void entry_tail() {
  stg::set_weapons(1);
  // Both conditions must hold: the presence byte is not zero and story flag 30 is still clear.
  // Once flag 30 is set, an entry leaves the stage and area bytes as it finds them.
  if (ps1_r8(kGameKind17Present) && !Sce_flag_test(30)) {
    ps1_w8(kGameKind17Stage, 12);
    ps1_w8(kGameKind17Area, 0);
  }
}

// The area set-up's own last steps.
void entry_after() {
  stg::clear_one_shot_word();
}

}  // namespace

// The initialisers go by field name, and C++ wants them in the order the struct declares them, so
// a table added here must follow that order.
inline constexpr stg::KindTables kKindTables{.class20 = 0x8010F508, .class40 = 0x8010F608, .class60 = 0x8010F624, .effects = 0x8010F6E4, .classC0 = 0x8010F748, .classE0 = 0x8010F7D0};
// A pick names the record byte to read and the table it indexes. This one goes by the step byte;
// the next two both go by the subtype but through different tables, and the last by the slot byte.
inline constexpr stg::Pick kDispatchState{kRecStep, {0x8011035C, 1}};
inline constexpr stg::Pick kDispatchSubtype{kRecSubtype, {0x80110604, 0}};
inline constexpr stg::Pick kDispatchSubtypeB{kRecSubtype, {0x801106A0, 0}};
inline constexpr stg::Pick kDispatchF04{kRecSlot, {0x8010FF44, 1}};
// The first two rows leave their first pointer null and are bound below to the rise and turn
// routines; the third fills both pointers and goes with the call routine. Keep each row with its
// own routine.
inline constexpr stg::StepZero kZeroOrOther{nullptr, &st0e::Stg_leaper_walk_step};
inline constexpr stg::StepZero kZeroOrOtherB{nullptr, &st0e::Stg_leaper_approach_step};
inline constexpr stg::StepZero kZeroOrOtherC{&st0e::Stg_leaper_leap_air, &st0e::Stg_leaper_leap_rebound_fall};
inline constexpr stg::Table kActorSlotRun{0x80110294, 0};
// The two hooks run inside the shared set-up: tail once the map grid is done, after at the very
// end. Steps that need the grid belong in entry_tail or later.
inline constexpr stg::AreaSetup kAreaSetup{.exits = 0x8010FE18, .spawns = 0x8010FC8C, .env_records = 0x8010FE24, .env_index = 0x8010FED4, .env_base = 0x8010FE9C, .automap = 0x8010F294, .tail = &entry_tail, .after = &entry_after};
inline constexpr stg::AreaHandlers kAreaHandlers{.rows = 0x8010FF04};

}  // namespace st0e

// Of the rows below, the four named state, subtype, subtype_b and f04 share the body
// stg::Stg_dispatch_state and differ only in the pick passed last, so a change to that body
// reaches all four.
PC_R4_OVL_VOID(st0e, Stg_install_kind_handlers, PLACEHOLDER, stg::Stg_install_kind_handlers, st0e::kKindTables)
PC_R4_OVL_REC(st0e, Stg_dispatch_state, PLACEHOLDER, stg::Stg_dispatch_state, st0e::kDispatchState)
PC_R4_OVL_REC(st0e, Stg_dispatch_subtype, PLACEHOLDER, stg::Stg_dispatch_state, st0e::kDispatchSubtype)
PC_R4_OVL_REC(st0e, Stg_dispatch_subtype_b, PLACEHOLDER, stg::Stg_dispatch_state, st0e::kDispatchSubtypeB)
PC_R4_OVL_REC(st0e, Stg_dispatch_f04, 0x80100564, stg::Stg_dispatch_state, st0e::kDispatchF04)
PC_R4_OVL_REC(st0e, Stg_dispatch_zero_or_other_state, PLACEHOLDER, stg::Stg_dispatch_zero_or_other_state_rise, st0e::kZeroOrOther)
PC_R4_OVL_REC(st0e, Stg_dispatch_zero_or_other_state_b, PLACEHOLDER, stg::Stg_dispatch_zero_or_other_state_turn, st0e::kZeroOrOtherB)
PC_R4_OVL_REC(st0e, Stg_dispatch_zero_or_other_state_c, PLACEHOLDER, stg::Stg_dispatch_zero_or_other_state_call, st0e::kZeroOrOtherC)
PC_R4_OVL_REC(st0e, Stg_actor_slot_run, PLACEHOLDER, stg::Stg_actor_slot_run, st0e::kActorSlotRun)
PC_R4_OVL_REC(st0e, Stg_take_top_classE0_slot_and_free, PLACEHOLDER, stg::Stg_take_top_classE0_slot_and_free)
namespace st0e {
// The stage-object call form of the fade step: it only calls it.
i32 st0e_Stg_actor_update_fade_stg(Ps1Address record) { return Stg_actor_update_fade(record); }
}  // namespace st0e
PC_R4_OVL(st0e, st0e_Stg_actor_update_fade_stg, PLACEHOLDER)
PC_R4_OVL_TWIN(st0e, Stg_actor_update_fade, 1, st0e_Stg_actor_update_fade_stg)
PC_R4_OVL_REC(st0e, Stg_area_start_transition_0_on_flag_7B0_1, PLACEHOLDER, stg::Stg_area_start_transition_0_on_flag_7B0)
PC_R4_OVL_REC(st0e, Stg_area_start_transition_0_on_flag_7B0_2, PLACEHOLDER, stg::Stg_area_start_transition_0_on_flag_7B0)
PC_R4_OVL_REC(st0e, Stg_clear_entry_word, PLACEHOLDER, stg::Stg_clear_entry_word)
PC_R4_OVL_REC(st0e, Stg_door_open_on_flag_7B1_at_tile, PLACEHOLDER, stg::Stg_door_open_on_flag_7B1_at_tile)
PC_R4_OVL_VOID(st0e, Stg_entry_setup, PLACEHOLDER, stg::Stg_entry_setup, st0e::kAreaSetup)
PC_R4_OVL_VOID(st0e, Stg_area_row_handler_run, PLACEHOLDER, stg::Stg_area_row_handler_run, st0e::kAreaHandlers)
