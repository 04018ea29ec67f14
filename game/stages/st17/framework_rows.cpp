// Stage overlay 0x17: its kind tables, trampolines, area set-up and area
// handlers, each a row bound to this overlay's stage data.
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st17/st17.h"

namespace st17 {
namespace {

// The area set-up's own steps after the map grid.
void entry_tail() {
  // Reached through the .tail pointer of kAreaSetup, not called by name in this overlay. The call
  // passes the fixed value 1, whatever area is being set up.
  stg::set_weapons(1);
}

}  // namespace

// Six table addresses and one flag, handed to the shared installer by the
// St17_install_scratchpad_tables row. The addresses are fixed locations in the overlay's data, so
// they must change together with that data's layout.
inline constexpr stg::KindTables kKindTables{.class20 = 0x8011A82C, .class40 = 0x8011A9CC, .class60 = 0x8011AA18, .effects = 0x8011AAD8, .classC0 = 0x8011AB44, .classE0 = 0x8011ABB4, .clear_special_weapon = true};
// A Pick names the record field to dispatch on and the table to use. The state, subtype and slot
// rows, ten in all, share stg::Stg_dispatch_state, so a change there reaches every one of them.
inline constexpr stg::Pick kDispatchState{kRecStep, {0x8011BD08, 1}};
inline constexpr stg::Pick kDispatchStateB{kRecStep, {0x8011BD1C, 1}};
// The four subtype picks carry 0 as their second number, where the step and slot picks carry 1.
// Keep that difference when adding a row.
inline constexpr stg::Pick kDispatchSubtype{kRecSubtype, {0x8011C250, 0}};
inline constexpr stg::Pick kDispatchSubtypeB{kRecSubtype, {0x8011C288, 0}};
inline constexpr stg::Pick kDispatchSubtypeC{kRecSubtype, {0x8011C63C, 0}};
inline constexpr stg::Pick kDispatchSubtypeD{kRecSubtype, {0x8011C648, 0}};
// These four key on kRecSlot and differ from one another in the table address alone.
inline constexpr stg::Pick kDispatchF04{kRecSlot, {0x80121230, 1}};
inline constexpr stg::Pick kDispatchF04B{kRecSlot, {0x80121A38, 1}};
inline constexpr stg::Pick kDispatchF04C{kRecSlot, {0x80121FDC, 1}};
inline constexpr stg::Pick kDispatchF04D{kRecSlot, {0x80122A7C, 1}};
// Pairs a table with the function Hit_queue_target and names no record field, so it goes with its
// own shared body and not with the one the Pick rows use.
inline constexpr stg::PickThen kDispatchAndQueueContact{{0x8011C248, 1}, &Hit_queue_target};
// Data addresses for the shared area set-up, plus two stage functions: entry_tail as .tail and
// St17_finish_entry_setup_idle as .after.
inline constexpr stg::AreaSetup kAreaSetup{.backgrounds = 0x8011ABB8, .exits = 0x8011AD44, .spawns = 0x8011AD1C, .env_records = 0x8011AD54, .env_index = 0x8011AE74, .env_base = 0x8011ADF4, .tail = &entry_tail, .after = &St17_finish_entry_setup_idle};
inline constexpr stg::AreaHandlers kAreaHandlers{.rows = 0x8011AEA4};

}  // namespace st17

// The stage's own installer, of the shared form.
PC_R4_OVL_VOID(st17, St17_install_scratchpad_tables, 0x8010052C, stg::Stg_install_object_tables, st17::kKindTables)
PC_R4_OVL_REC(st17, Stg_dispatch_state, 0x8010AB3C, stg::Stg_dispatch_state, st17::kDispatchState)
PC_R4_OVL_REC(st17, Stg_dispatch_state_b, 0x8010B0F4, stg::Stg_dispatch_state, st17::kDispatchStateB)
PC_R4_OVL_REC(st17, Stg_dispatch_subtype, PLACEHOLDER, stg::Stg_dispatch_state, st17::kDispatchSubtype)
PC_R4_OVL_REC(st17, Stg_dispatch_subtype_b, PLACEHOLDER, stg::Stg_dispatch_state, st17::kDispatchSubtypeB)
PC_R4_OVL_REC(st17, Stg_dispatch_subtype_c, 0x80114EC4, stg::Stg_dispatch_state, st17::kDispatchSubtypeC)
PC_R4_OVL_REC(st17, Stg_dispatch_subtype_d, PLACEHOLDER, stg::Stg_dispatch_state, st17::kDispatchSubtypeD)
PC_R4_OVL_REC(st17, Stg_dispatch_f04, PLACEHOLDER, stg::Stg_dispatch_state, st17::kDispatchF04)
PC_R4_OVL_REC(st17, Stg_dispatch_f04_b, PLACEHOLDER, stg::Stg_dispatch_state, st17::kDispatchF04B)
PC_R4_OVL_REC(st17, Stg_dispatch_f04_c, PLACEHOLDER, stg::Stg_dispatch_state, st17::kDispatchF04C)
PC_R4_OVL_REC(st17, Stg_dispatch_f04_d, PLACEHOLDER, stg::Stg_dispatch_state, st17::kDispatchF04D)
PC_R4_OVL_REC(st17, Stg_dispatch_and_queue_contact, PLACEHOLDER, stg::Stg_dispatch_and_queue_contact, st17::kDispatchAndQueueContact)
PC_R4_OVL_REC(st17, Stg_health_bar_lock_if_alive, PLACEHOLDER, stg::Stg_health_bar_lock_if_alive)
PC_R4_OVL_VOID(st17, Stg_entry_setup, PLACEHOLDER, stg::Stg_entry_setup, st17::kAreaSetup)
PC_R4_OVL_VOID(st17, Stg_area_row_handler_run, PLACEHOLDER, stg::Stg_area_row_handler_run, st17::kAreaHandlers)
