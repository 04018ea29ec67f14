// Stage overlay 0x16: its kind tables, trampolines, area set-up and area
// handlers, each a row bound to this overlay's stage data.
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st16/st16.h"

namespace st16 {
namespace {

// The area set-up's own steps after the map grid.
void entry_tail() {
  stg::set_weapons(0);
}

// The area set-up's own last steps.
void entry_after() {
  stg::clear_one_shot_word();
}

}  // namespace

inline constexpr stg::KindTables kKindTables{.class20 = 0x801033D0, .class40 = 0x80103470, .class60 = 0x8010348C, .effects = 0x80103490, .classC0 = 0x801034AC, .classE0 = 0x801034C0, .clear_special_weapon = true};
inline constexpr stg::AreaSetup kAreaSetup{.backgrounds = 0x801034C4, .exits = 0x80103594, .spawns = 0x80103570, .env_records = 0x801035A0, .env_index = 0x80103698, .env_base = 0x80103618, .tail = &entry_tail, .after = &entry_after};
inline constexpr stg::AreaHandlers kAreaHandlers{.rows = 0x801036BC};

}  // namespace st16

PC_R4_OVL_VOID(st16, Stg_install_object_tables, PLACEHOLDER, stg::Stg_install_object_tables, st16::kKindTables)
PC_R4_OVL_REC(st16, Stg_clear_entry_word, PLACEHOLDER, stg::Stg_clear_entry_word)
PC_R4_OVL_VOID(st16, Stg_entry_setup, PLACEHOLDER, stg::Stg_entry_setup, st16::kAreaSetup)
PC_R4_OVL_VOID(st16, Stg_area_row_handler_run, PLACEHOLDER, stg::Stg_area_row_handler_run, st16::kAreaHandlers)
