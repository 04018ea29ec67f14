// Stage overlay 0x15: its kind tables, trampolines, area set-up and area
// handlers, each a row bound to this overlay's stage data.
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st15/st15.h"

namespace st15 {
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

inline constexpr stg::KindTables kKindTables{.class20 = 0x80102480, .class40 = 0x80102604, .class60 = 0x80102634, .effects = 0x80102638, .classC0 = 0x8010263C, .classE0 = 0x80102650};
inline constexpr stg::Table kActorRunStepAndAnimateA{0x80102EAC, 1};
inline constexpr stg::Table kActorRunStepAndAnimateB{0x80102EBC, 1};
inline constexpr stg::Table kActorRunStepAndAnimateC{0x80102EC0, 1};
inline constexpr stg::AreaSetup kAreaSetup{.backgrounds = 0x80102654, .exits = 0x801026E0, .spawns = 0x801026C0, .env_records = 0x801026E8, .env_index = 0x80102760, .env_base = 0x80102738, .tail = &entry_tail, .after = &entry_after};
inline constexpr stg::AreaHandlers kAreaHandlers{.rows = 0x80102778};

}  // namespace st15

PC_R4_OVL_VOID(st15, Stg_install_kind_handlers, PLACEHOLDER, stg::Stg_install_kind_handlers, st15::kKindTables)
PC_R4_OVL_REC(st15, Stg_actor_run_step_and_animate_a, PLACEHOLDER, stg::Stg_actor_run_step_and_animate, st15::kActorRunStepAndAnimateA)
PC_R4_OVL_REC(st15, Stg_actor_run_step_and_animate_b, PLACEHOLDER, stg::Stg_actor_run_step_and_animate, st15::kActorRunStepAndAnimateB)
PC_R4_OVL_REC(st15, Stg_actor_run_step_and_animate_c, PLACEHOLDER, stg::Stg_actor_run_step_and_animate, st15::kActorRunStepAndAnimateC)
PC_R4_OVL_REC(st15, Stg_actor_move_forward_fast, PLACEHOLDER, stg::Stg_actor_move_forward_fast)
PC_R4_OVL_REC(st15, Stg_clear_entry_word, PLACEHOLDER, stg::Stg_clear_entry_word)
PC_R4_OVL_VOID(st15, Stg_entry_setup, PLACEHOLDER, stg::Stg_entry_setup, st15::kAreaSetup)
PC_R4_OVL_VOID(st15, Stg_area_row_handler_run, PLACEHOLDER, stg::Stg_area_row_handler_run, st15::kAreaHandlers)
