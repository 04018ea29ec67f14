// Stage overlay 0x1E: its kind tables, trampolines, area set-up and area
// handlers, each a row bound to this overlay's stage data.
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st1e/st1e.h"

namespace st1e {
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

inline constexpr stg::KindTables kKindTables{.class20 = 0x80103DC8, .class40 = 0x80103F3C, .class60 = 0x80103F58, .effects = 0x8010403C, .classC0 = 0x801040C8, .classE0 = 0x801040E4, .clear_special_weapon = true};
inline constexpr stg::Table kActorRunStepAndAnimate{0x80104A24, 1};
inline constexpr stg::AreaSetup kAreaSetup{.backgrounds = 0x80104190, .exits = 0x8010426C, .spawns = 0x80104238, .env_records = 0x80104288, .env_index = 0x801043B8, .env_base = 0x801043A0, .tail = &entry_tail, .after = &entry_after};
inline constexpr stg::AreaHandlers kAreaHandlers{.rows = 0x8010440C};

}  // namespace st1e

PC_R4_OVL_VOID(st1e, Stg_install_object_tables, PLACEHOLDER, stg::Stg_install_object_tables, st1e::kKindTables)
PC_R4_OVL_REC(st1e, Stg_actor_run_step_and_animate, PLACEHOLDER, stg::Stg_actor_run_step_and_animate, st1e::kActorRunStepAndAnimate)
PC_R4_OVL_REC(st1e, Stg_actor_move_forward_fast, PLACEHOLDER, stg::Stg_actor_move_forward_fast)
PC_R4_OVL_REC(st1e, Stg_clear_entry_word, PLACEHOLDER, stg::Stg_clear_entry_word)
PC_R4_OVL_VOID(st1e, Stg_entry_setup, PLACEHOLDER, stg::Stg_entry_setup, st1e::kAreaSetup)
PC_R4_OVL_VOID(st1e, Stg_area_row_handler_run, PLACEHOLDER, stg::Stg_area_row_handler_run, st1e::kAreaHandlers)
