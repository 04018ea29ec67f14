// Stage overlay 0x12: its kind tables, trampolines, area set-up and area
// handlers, each a row bound to this overlay's stage data.
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st12/st12.h"

namespace st12 {
namespace {

// The area set-up's own steps after the map grid.
void entry_tail() {
  if (stg::area() == 0) func_8001DA8C(799);
  stg::set_weapons(0);
}

// The area set-up's own last steps.
void entry_after() {
  stg::clear_one_shot_word();
}

}  // namespace

inline constexpr stg::KindTables kKindTables{.class20 = 0x80107E38, .class40 = 0x80107FC4, .class60 = 0x80107FE0, .effects = 0x80108034, .classC0 = 0x8010804C, .classE0 = 0x80108050};
inline constexpr stg::Pick kDispatchSubtype{kRecSubtype, {0x801093F4, 0}};
inline constexpr stg::Table kActorSlotRun{0x80109378, 1};
inline constexpr stg::AreaSetup kAreaSetup{.backgrounds = 0x801080D4, .exits = 0x801081D4, .spawns = 0x80108160, .env_records = 0x801081E8, .env_index = 0x80108330, .env_base = 0x801082B0, .tail = &entry_tail, .after = &entry_after};
inline constexpr stg::AreaHandlers kAreaHandlers{.rows = 0x801083D0, .one_shot = 0x80108410};

}  // namespace st12

PC_R4_OVL_VOID(st12, Stg_install_kind_handlers, PLACEHOLDER, stg::Stg_install_kind_handlers, st12::kKindTables)
PC_R4_OVL_REC(st12, Stg_dispatch_subtype, PLACEHOLDER, stg::Stg_dispatch_state, st12::kDispatchSubtype)
PC_R4_OVL_REC(st12, Stg_actor_slot_run, PLACEHOLDER, stg::Stg_actor_slot_run, st12::kActorSlotRun)
PC_R4_OVL_REC(st12, Stg_clear_entry_word, PLACEHOLDER, stg::Stg_clear_entry_word)
PC_R4_OVL_VOID(st12, Stg_entry_setup, PLACEHOLDER, stg::Stg_entry_setup, st12::kAreaSetup)
PC_R4_OVL_VOID(st12, Stg_area_handler_run, PLACEHOLDER, stg::Stg_area_handler_run, st12::kAreaHandlers)
