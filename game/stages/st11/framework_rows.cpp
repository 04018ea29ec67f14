// Stage overlay 0x11: its kind tables, trampolines, area set-up and area
// handlers, each a row bound to this overlay's stage data.
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st11/st11.h"

namespace st11 {
namespace {

// The area set-up's own steps after the map grid.
void entry_tail() {
  stg::set_weapons(1);
}

// The area set-up's own last steps.
void entry_after() {
  // The same lock list as kLockList below, written out as a number: change both together.
  stg::apply_locks(0x80109BB4, true);
  // Cleared at the end of set-up so that the woods entry handler finds zero on its first run and
  // may spawn its records.
  stg::clear_one_shot_word();
}

}  // namespace

inline constexpr stg::KindTables kKindTables{.class20 = 0x8010945C, .class40 = 0x80109568, .class60 = 0x80109584, .effects = 0x80109644, .classC0 = 0x80109684, .classE0 = 0x801096C4};
// The picked routine comes from the table, and Hit_queue_target is the step that follows it.
inline constexpr stg::PickThen kDispatchAndQueueContact{{0x8010A490, 1}, &Hit_queue_target};
inline constexpr stg::Table kRunStateClearF35c{0x80109C1C, 0};
// This address is also the item block in hold_marker_rows.cpp, so the two must move together.
inline constexpr stg::Table kRunStateClearF48{0x8010E178, 1};
inline constexpr stg::Table kActorSlotRun{0x8010A3F4, 0};
inline constexpr Ps1Address kLockList = 0x80109BB4;
// The two hooks carry this overlay's own steps: entry_tail after the map grid, entry_after at the
// very end.
inline constexpr stg::AreaSetup kAreaSetup{.backgrounds = 0x80109768, .exits = 0x80109820, .spawns = 0x801097BC, .env_records = 0x80109824, .env_index = 0x801098E4, .env_base = 0x8010984C, .tail = &entry_tail, .after = &entry_after};
// The one-shot form is set explicitly here, while overlay 0x12 leaves it at its default.
inline constexpr stg::AreaHandlers kAreaHandlers{.rows = 0x80109904, .one_shot = 0x80109944, .one_shot_form = 1};

}  // namespace st11

// Each row pairs a shared stg routine with the constant above that holds this overlay's addresses,
// so a new address is changed there and not here.
PC_R4_OVL_VOID(st11, Stg_install_kind_handlers, PLACEHOLDER, stg::Stg_install_kind_handlers, st11::kKindTables)
PC_R4_OVL_REC(st11, Stg_dispatch_and_queue_contact, PLACEHOLDER, stg::Stg_dispatch_and_queue_contact, st11::kDispatchAndQueueContact)
PC_R4_OVL_REC(st11, Stg_run_state_clear_f35C, PLACEHOLDER, stg::Stg_run_state_clear_f35C, st11::kRunStateClearF35c)
PC_R4_OVL_REC(st11, Stg_run_state_clear_f48, PLACEHOLDER, stg::Stg_run_state_clear_f48, st11::kRunStateClearF48)
PC_R4_OVL_REC(st11, Stg_actor_slot_run, PLACEHOLDER, stg::Stg_actor_slot_run, st11::kActorSlotRun)
PC_R4_OVL_REC(st11, Stg_entry_finish_tracking_and_flags, PLACEHOLDER, stg::Stg_entry_finish_tracking_and_flags, st11::kLockList)
PC_R4_OVL_VOID(st11, Stg_entry_setup, PLACEHOLDER, stg::Stg_entry_setup, st11::kAreaSetup)
PC_R4_OVL_VOID(st11, Stg_area_handler_run, PLACEHOLDER, stg::Stg_area_handler_run, st11::kAreaHandlers)
