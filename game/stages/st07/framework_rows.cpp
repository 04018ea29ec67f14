// Stage overlay 0x07: its kind tables, trampolines, area set-up and area
// handlers, each a row bound to this overlay's stage data.
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st07/st07.h"

namespace st07 {
namespace {

// The area set-up's own last steps.
void entry_after() {
  // Reached through the .after pointer in kAreaSetup below, so no code here calls it by name.
  stg::clear_one_shot_word();
}

}  // namespace

// Each value is an address in the console's memory, not a host pointer, so it can be a
// compile-time constant but has to be translated before anything is read through it.
inline constexpr stg::KindTables kKindTables{.class20 = 0x801054D4, .class40 = 0x80105584, .class60 = 0x801055B4, .effects = 0x801055B8, .classC0 = 0x801055F0, .classE0 = 0x80105604};
// Both picks go to the same stg::Stg_dispatch_state. They differ in the record field they name and
// in the table: 0x801066D0 with 1 here, 0x80105B80 with 0 for kDispatchF04.
inline constexpr stg::Pick kDispatchSubtype{kRecSubtype, {0x801066D0, 1}};
inline constexpr stg::Pick kDispatchF04{kRecSlot, {0x80105B80, 0}};
inline constexpr stg::AreaSetup kAreaSetup{.backgrounds = 0x80105658, .exits = 0x80105760, .spawns = 0x80105728, .env_records = 0x80105780, .env_index = 0x80105B00, .env_base = 0x801058C0, .after = &entry_after};
inline constexpr stg::AreaHandlers kAreaHandlers{.rows = 0x80105B40, .row_form = 0};

}  // namespace st07

// The last argument is the data row handed to the shared routine; Stg_clear_entry_word and
// Stg_request_stage_7_entry are bound without one.
PC_R4_OVL_VOID(st07, Stg_install_kind_handlers, PLACEHOLDER, stg::Stg_install_kind_handlers, st07::kKindTables)
PC_R4_OVL_REC(st07, Stg_dispatch_subtype, PLACEHOLDER, stg::Stg_dispatch_state, st07::kDispatchSubtype)
PC_R4_OVL_REC(st07, Stg_dispatch_f04, PLACEHOLDER, stg::Stg_dispatch_state, st07::kDispatchF04)
PC_R4_OVL_REC(st07, Stg_clear_entry_word, PLACEHOLDER, stg::Stg_clear_entry_word)
PC_R4_OVL_REC(st07, Stg_request_stage_7_entry, PLACEHOLDER, stg::Stg_request_stage_7_entry)
PC_R4_OVL_VOID(st07, Stg_entry_setup, PLACEHOLDER, stg::Stg_entry_setup, st07::kAreaSetup)
PC_R4_OVL_VOID(st07, Stg_area_row_handler_run, PLACEHOLDER, stg::Stg_area_row_handler_run, st07::kAreaHandlers)
