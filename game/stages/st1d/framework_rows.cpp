// Stage overlay 0x1D: its kind tables, trampolines, area set-up and area
// handlers, each a row bound to this overlay's stage data.
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st1d/st1d.h"

namespace st1d {
namespace {

// The area set-up's own steps after the map grid.
void entry_tail() {
  // Reached through the tail hook of kAreaSetup, not called directly.
  stg::set_weapons(1);
}

// The area set-up's own last steps.
void entry_after() {
  stg::clear_one_shot_word();
}

}  // namespace

inline constexpr stg::KindTables kKindTables{.class20 = 0x801140A4, .class40 = 0x80114244, .class60 = 0x801142A4, .effects = 0x801142CC, .classC0 = 0x8011430C, .classE0 = 0x80114394, .clear_special_weapon = true};
inline constexpr stg::Pick kDispatchState{kRecStep, {0x80114D14, 1}};
// The table address equals kPartDoorSteps in carrier.h, so this pick runs a door part's steps,
// chosen by its step byte.
inline constexpr stg::Pick kDispatchStateB{kRecStep, {0x80114D68, 1}};
inline constexpr stg::Pick kDispatchStateC{kRecStep, {0x80114EA8, 1}};
inline constexpr stg::Pick kDispatchSubtype{kRecSubtype, {0x8011558C, 0}};
// The table is kCarrierDashSteps, indexed by the sub-step byte rather than the step byte, so a
// dash can advance inside one step.
inline constexpr stg::Pick kDispatchF0bHandler{kRecSubStep, {0x80114A80, 1}};
inline constexpr stg::Table kActorSlotRun{0x801155C4, 1};
// The two hooks add this overlay's own work to the shared set-up: entry_tail sets the weapons and
// entry_after clears the one-shot word.
inline constexpr stg::AreaSetup kAreaSetup{.backgrounds = 0x80114474, .exits = 0x80114858, .spawns = 0x80114798, .env_records = 0x80114870, .env_index = 0x801149E0, .env_base = 0x80114960, .tail = &entry_tail, .after = &entry_after};
inline constexpr stg::AreaHandlers kAreaHandlers{.rows = 0x80114A28};

}  // namespace st1d

// Five of these rows share stg::Stg_dispatch_state and differ only in their Pick, which names the
// byte to read and the table to use. Pairing a row with the wrong Pick would call handlers from
// another actor's table.
PC_R4_OVL_VOID(st1d, Stg_install_object_tables, PLACEHOLDER, stg::Stg_install_object_tables, st1d::kKindTables)
PC_R4_OVL_REC(st1d, Stg_dispatch_state, PLACEHOLDER, stg::Stg_dispatch_state, st1d::kDispatchState)
PC_R4_OVL_REC(st1d, Stg_dispatch_state_b, 0x8010B6BC, stg::Stg_dispatch_state, st1d::kDispatchStateB)
PC_R4_OVL_REC(st1d, Stg_dispatch_state_c, PLACEHOLDER, stg::Stg_dispatch_state, st1d::kDispatchStateC)
PC_R4_OVL_REC(st1d, Stg_dispatch_subtype, PLACEHOLDER, stg::Stg_dispatch_state, st1d::kDispatchSubtype)
PC_R4_OVL_REC(st1d, Stg_dispatch_f0B_handler, 0x80100FE0, stg::Stg_dispatch_state, st1d::kDispatchF0bHandler)
PC_R4_OVL_REC(st1d, Stg_actor_slot_run, PLACEHOLDER, stg::Stg_actor_slot_run, st1d::kActorSlotRun)
PC_R4_OVL_REC(st1d, Stg_take_top_classE0_slot_and_free, PLACEHOLDER, stg::Stg_take_top_classE0_slot_and_free)
PC_R4_OVL_REC(st1d, Stg_clear_entry_word, PLACEHOLDER, stg::Stg_clear_entry_word)
PC_R4_OVL_VOID(st1d, Stg_entry_setup, PLACEHOLDER, stg::Stg_entry_setup, st1d::kAreaSetup)
PC_R4_OVL_VOID(st1d, Stg_area_row_handler_run, PLACEHOLDER, stg::Stg_area_row_handler_run, st1d::kAreaHandlers)
