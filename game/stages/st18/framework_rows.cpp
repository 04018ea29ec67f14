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

inline constexpr stg::KindTables kKindTables{0x80101DF0, 0x80101E1C, 0x80101E38, 0x80101E3C, 0x80101E78, 0x80101EA8, true};
inline constexpr stg::AreaSetup kAreaSetup{0x80101F18, 0x80101FC0, 0x80101F9C, 0x80101FCC, 0x801020C4, 0x80102044, 0, &entry_tail, &entry_after};
inline constexpr stg::AreaHandlers kAreaHandlers{0x801020E8, 0, 1, 1};

}  // namespace st18

PC_R4_OVL_VOID(st18, Stg_install_object_tables, PLACEHOLDER, stg::Stg_install_object_tables, st18::kKindTables)
PC_R4_OVL_REC(st18, Stg_clear_entry_word, PLACEHOLDER, stg::Stg_clear_entry_word)
PC_R4_OVL_VOID(st18, Stg_entry_setup, PLACEHOLDER, stg::Stg_entry_setup, st18::kAreaSetup)
PC_R4_OVL_VOID(st18, Stg_area_row_handler_run, PLACEHOLDER, stg::Stg_area_row_handler_run, st18::kAreaHandlers)
