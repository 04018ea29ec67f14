// Stage overlay 0x19: its kind tables, trampolines, area set-up and area
// handlers, each a row bound to this overlay's stage data.
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st19/st19.h"

namespace st19 {
namespace {

// The area set-up's own steps after the map grid.
void entry_tail() {
  // Area 0, where the fight takes place, is the only one that passes 1; the other areas pass 0,
  // and area 3 makes one extra call first.
  switch (stg::area()) {
    case 0:
      stg::set_weapons(1);
      break;
    case 3:
      func_8001DA8C(797);
      stg::set_weapons(0);
      break;
    default:
      stg::set_weapons(0);
      break;
  }
}

// The area set-up's own last steps.
void entry_after() {
  // The same list address as kLockList below, so a moved list must be changed in both places.
  stg::apply_locks(0x801171D0, true);
  stg::clear_one_shot_word();
}

}  // namespace

// The numbers here and below are absolute PS1 addresses inside this overlay's data, so they mean
// something only while the overlay is loaded.
inline constexpr stg::KindTables kKindTables{.class20 = 0x80116514, .class40 = 0x801166A4, .class60 = 0x801166D4, .effects = 0x8011671C, .classC0 = 0x8011679C, .classE0 = 0x801167A0, .clear_special_weapon = true};
// This row and the next select by the same subtype byte but through different tables; the third
// selects by the slot byte.
inline constexpr stg::Pick kDispatchSubtype{kRecSubtype, {0x80118164, 0}};
inline constexpr stg::Pick kDispatchSubtypeB{kRecSubtype, {0x80118480, 0}};
inline constexpr stg::Pick kDispatchF04{kRecSlot, {0x80118510, 1}};
inline constexpr stg::Table kActorPhaseUpdate{0x80117AB4, 1};
inline constexpr Ps1Address kLockList = 0x801171D0;
// The two hooks add this stage's own steps to the shared set-up routine.
inline constexpr stg::AreaSetup kAreaSetup{.backgrounds = 0x80116820, .exits = 0x80116A88, .spawns = 0x80116970, .env_records = 0x80116A98, .env_index = 0x80116B90, .env_base = 0x80116B38, .tail = &entry_tail, .after = &entry_after};
inline constexpr stg::AreaHandlers kAreaHandlers{.rows = 0x80116C20};

}  // namespace st19

// Each line binds a shared stg routine to this overlay's constants, so a stage difference belongs
// in the constants above and not in the routine.
PC_R4_OVL_VOID(st19, Stg_install_object_tables, PLACEHOLDER, stg::Stg_install_object_tables, st19::kKindTables)
PC_R4_OVL_REC(st19, Stg_dispatch_subtype, PLACEHOLDER, stg::Stg_dispatch_state, st19::kDispatchSubtype)
PC_R4_OVL_REC(st19, Stg_dispatch_subtype_b, PLACEHOLDER, stg::Stg_dispatch_state, st19::kDispatchSubtypeB)
PC_R4_OVL_REC(st19, Stg_dispatch_f04, PLACEHOLDER, stg::Stg_dispatch_state, st19::kDispatchF04)
PC_R4_OVL_REC(st19, Stg_actor_phase_update, PLACEHOLDER, stg::Stg_actor_phase_update, st19::kActorPhaseUpdate)
PC_R4_OVL_REC(st19, Stg_entry_finish_tracking_and_flags, PLACEHOLDER, stg::Stg_entry_finish_tracking_and_flags, st19::kLockList)
PC_R4_OVL_REC(st19, Stg_request_stage_7_entry, PLACEHOLDER, stg::Stg_request_stage_7_entry)
PC_R4_OVL_VOID(st19, Stg_entry_setup, PLACEHOLDER, stg::Stg_entry_setup, st19::kAreaSetup)
PC_R4_OVL_VOID(st19, Stg_area_row_handler_run, PLACEHOLDER, stg::Stg_area_row_handler_run, st19::kAreaHandlers)
