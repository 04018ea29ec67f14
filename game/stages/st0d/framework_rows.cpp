// Stage overlay 0x0D: its kind tables, trampolines, area set-up and area
// handlers, each a row bound to this overlay's stage data.
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st0d/st0d.h"

namespace st0d {
namespace {

// The area set-up's own steps after the map grid.
void entry_tail() {
  stg::set_weapons(0);
}

// The area set-up's own last steps.
void entry_after() {
  stg::clear_one_shot_word();
  stg::apply_locks(0x8010C7D8, true);
  stg::clear_one_shot_word();
}

}  // namespace

inline constexpr stg::KindTables kKindTables{.class20 = 0x8010BC98, .class40 = 0x8010BDF0, .class60 = 0x8010BE2C, .effects = 0x8010BEC4, .classC0 = 0x8010BF1C, .classE0 = 0x8010BF30};
inline constexpr stg::Pick kDispatchF04{kRecSlot, {0x8010C840, 1}};
inline constexpr stg::Pick kDispatchF04B{kRecSlot, {0x8010CF54, 1}};
inline constexpr Ps1Address kLockList = 0x8010C7D8;
inline constexpr stg::AreaSetup kAreaSetup{.backgrounds = 0x8010BFA4, .exits = 0x8010C1DC, .spawns = 0x8010C0D4, .env_records = 0x8010C1F4, .env_index = 0x8010C2F4, .env_base = 0x8010C2E4, .tail = &entry_tail, .after = &entry_after};
inline constexpr stg::AreaHandlers kAreaHandlers{.rows = 0x8010C3FC};

}  // namespace st0d

PC_R4_OVL_VOID(st0d, Stg_install_kind_handlers, PLACEHOLDER, stg::Stg_install_kind_handlers, st0d::kKindTables)
PC_R4_OVL_REC(st0d, Stg_dispatch_f04, PLACEHOLDER, stg::Stg_dispatch_state, st0d::kDispatchF04)
PC_R4_OVL_REC(st0d, Stg_dispatch_f04_b, PLACEHOLDER, stg::Stg_dispatch_state, st0d::kDispatchF04B)
PC_R4_OVL_REC(st0d, Stg_entry_finish_tracking_and_flags, PLACEHOLDER, stg::Stg_entry_finish_tracking_and_flags, st0d::kLockList)
PC_R4_OVL_VOID(st0d, Stg_entry_setup, PLACEHOLDER, stg::Stg_entry_setup, st0d::kAreaSetup)
PC_R4_OVL_VOID(st0d, Stg_area_row_handler_run, PLACEHOLDER, stg::Stg_area_row_handler_run, st0d::kAreaHandlers)
