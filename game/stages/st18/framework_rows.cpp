// Stage overlay 0x18: its kind tables, trampolines, area set-up and area
// handlers, each a row bound to this overlay's stage data.
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st18/st18.h"

namespace st18 {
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

inline constexpr stg::KindTables kKindTables{.class20 = 0x80101DF0, .class40 = 0x80101E1C, .class60 = 0x80101E38, .effects = 0x80101E3C, .classC0 = 0x80101E78, .classE0 = 0x80101EA8, .clear_special_weapon = true};
inline constexpr stg::AreaSetup kAreaSetup{.backgrounds = 0x80101F18, .exits = 0x80101FC0, .spawns = 0x80101F9C, .env_records = 0x80101FCC, .env_index = 0x801020C4, .env_base = 0x80102044, .tail = &entry_tail, .after = &entry_after};
inline constexpr stg::AreaHandlers kAreaHandlers{.rows = 0x801020E8};

}  // namespace st18

PC_R4_OVL_VOID(st18, Stg_install_object_tables, PLACEHOLDER, stg::Stg_install_object_tables, st18::kKindTables)
PC_R4_OVL_REC(st18, Stg_clear_entry_word, PLACEHOLDER, stg::Stg_clear_entry_word)
PC_R4_OVL_VOID(st18, Stg_entry_setup, PLACEHOLDER, stg::Stg_entry_setup, st18::kAreaSetup)
PC_R4_OVL_VOID(st18, Stg_area_row_handler_run, PLACEHOLDER, stg::Stg_area_row_handler_run, st18::kAreaHandlers)
