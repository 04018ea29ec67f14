// Stage overlay 0x1C: its kind tables, trampolines, area set-up and area
// handlers, each a row bound to this overlay's stage data.
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st1c/st1c.h"

namespace st1c {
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

inline constexpr stg::KindTables kKindTables{.class20 = 0x80103650, .class40 = 0x80103790, .class60 = 0x801037A4, .effects = 0x801037A8, .classC0 = 0x801037E0, .classE0 = 0x801037E4, .clear_special_weapon = true};
inline constexpr stg::Table kActorRunStateQueueShadow{0x80104478, 1};
inline constexpr stg::AreaSetup kAreaSetup{.exits = 0x80103940, .spawns = 0x801038C0, .env_records = 0x80103948, .env_index = 0x80103A18, .env_base = 0x80103998, .tail = &entry_tail, .after = &entry_after};
inline constexpr stg::AreaHandlers kAreaHandlers{.rows = 0x80103C84};

}  // namespace st1c

PC_R4_OVL_VOID(st1c, Stg_install_object_tables, PLACEHOLDER, stg::Stg_install_object_tables, st1c::kKindTables)
PC_R4_OVL_REC(st1c, Stg_actor_run_state_queue_shadow, PLACEHOLDER, stg::Stg_actor_run_state_queue_shadow, st1c::kActorRunStateQueueShadow)
PC_R4_OVL_REC(st1c, Stg_clear_entry_word, PLACEHOLDER, stg::Stg_clear_entry_word)
PC_R4_OVL_VOID(st1c, Stg_entry_setup, PLACEHOLDER, stg::Stg_entry_setup, st1c::kAreaSetup)
PC_R4_OVL_VOID(st1c, Stg_area_row_handler_run, PLACEHOLDER, stg::Stg_area_row_handler_run, st1c::kAreaHandlers)
