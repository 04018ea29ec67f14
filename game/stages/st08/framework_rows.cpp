// Stage overlay 0x08: its kind tables, trampolines, area set-up and area
// handlers, each a row bound to this overlay's stage data.
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st08/st08.h"

namespace st08 {
namespace {

// The area set-up's own steps after the map grid.
void entry_tail() {
  // Area 4 is the exception: it writes the player's byte 0x171, zeroes special_weapon and then
  // passes -1 to set_weapons. Area 0 and the default both pass 0, so a new area without its own
  // case gets the default's set_weapons(0).
  switch (stg::area()) {
    case 0:
      func_8001DA8C(795);
      stg::set_weapons(0);
      // Sub-areas 0 to 4 leave this map cell's tile as it is; from 5 on its node is swapped. The
      // cell is looked up from overlay data at each set-up.
      if (stg::sub_area() > 4) Stage_idx_swap_node(Map_cell_tile(0x80112974), 0x93300);
      break;
    case 4:
      ps1_w8(kPlayerRecordAddr + 0x171, 1);
      ps1_rec<PlayerRecord>(kPlayerRecordAddr).special_weapon = 0;
      stg::set_weapons(-1);
      break;
    default:
      stg::set_weapons(0);
      break;
  }
}

// The area set-up's own last steps.
void entry_after() {
  St08_setup_area_locks();
}

}  // namespace

inline constexpr stg::KindTables kKindTables{.class20 = 0x8011206C, .class40 = 0x8011220C, .class60 = 0x80112210, .effects = 0x801122D0, .classC0 = 0x80112300, .classE0 = 0x8011234C};
// Four picks feed the one routine Stg_dispatch_state. The first two select on the record's subtype
// and the next two on its slot, so the field and the table address have to be changed together.
inline constexpr stg::Pick kDispatchSubtype{kRecSubtype, {0x80113FF8, 0}};
inline constexpr stg::Pick kDispatchSubtypeB{kRecSubtype, {0x80114224, 0}};
inline constexpr stg::Pick kDispatchF04{kRecSlot, {0x80113228, 1}};
inline constexpr stg::Pick kDispatchF04B{kRecSlot, {0x8011330C, 1}};
inline constexpr stg::Table kRunStateClearF48{0x801143A0, 1};
inline constexpr stg::Table kStateDispatchFrameUpdateA{0x80113AF4, 1};
inline constexpr stg::Table kStateDispatchFrameUpdateB{0x80113AF8, 0};
inline constexpr stg::Table kActorSlotRun{0x80113AD8, 0};
inline constexpr stg::Table kActorRunStateQueueShadow{0x80113B3C, 1};
inline constexpr Ps1Address kWindowNodePoint = 0x80100004;
// The two function pointers are how the shared area set-up reaches this overlay's own code:
// entry_tail for weapons and the tile swap, entry_after for the area locks. Both have to be
// defined above this line.
inline constexpr stg::AreaSetup kAreaSetup{.backgrounds = 0x80112434, .exits = 0x801127DC, .spawns = 0x8011262C, .env_records = 0x801127F4, .env_index = 0x8011295C, .env_base = 0x801128E4, .tail = &entry_tail, .after = &entry_after};
inline constexpr stg::AreaHandlers kAreaHandlers{.rows = 0x801130D0, .one_shot = 0x80113110};

}  // namespace st08

// Each row ties a routine name of this overlay to a shared stg routine and the constant it works
// on. The _a and _b frame update rows share one routine and differ just in their table, so a
// change to that routine reaches both.
PC_R4_OVL_VOID(st08, Stg_install_kind_handlers, PLACEHOLDER, stg::Stg_install_kind_handlers, st08::kKindTables)
PC_R4_OVL_REC(st08, Stg_dispatch_subtype, PLACEHOLDER, stg::Stg_dispatch_state, st08::kDispatchSubtype)
PC_R4_OVL_REC(st08, Stg_dispatch_subtype_b, PLACEHOLDER, stg::Stg_dispatch_state, st08::kDispatchSubtypeB)
PC_R4_OVL_REC(st08, Stg_dispatch_f04, PLACEHOLDER, stg::Stg_dispatch_state, st08::kDispatchF04)
PC_R4_OVL_REC(st08, Stg_dispatch_f04_b, PLACEHOLDER, stg::Stg_dispatch_state, st08::kDispatchF04B)
PC_R4_OVL_REC(st08, Stg_run_state_clear_f48, PLACEHOLDER, stg::Stg_run_state_clear_f48, st08::kRunStateClearF48)
PC_R4_OVL_REC(st08, Stg_state_dispatch_frame_update_a, PLACEHOLDER, stg::Stg_state_dispatch_frame_update, st08::kStateDispatchFrameUpdateA)
PC_R4_OVL_REC(st08, Stg_state_dispatch_frame_update_b, PLACEHOLDER, stg::Stg_state_dispatch_frame_update, st08::kStateDispatchFrameUpdateB)
PC_R4_OVL_REC(st08, Stg_actor_slot_run, PLACEHOLDER, stg::Stg_actor_slot_run, st08::kActorSlotRun)
PC_R4_OVL_REC(st08, Stg_actor_run_state_queue_shadow, PLACEHOLDER, stg::Stg_actor_run_state_queue_shadow, st08::kActorRunStateQueueShadow)
PC_R4_OVL_REC(st08, Stg_flag_1FF_set, PLACEHOLDER, stg::Stg_flag_1FF_set)
PC_R4_OVL_REC(st08, Stg_area_step_mark_done, PLACEHOLDER, stg::Stg_area_step_mark_done)
PC_R4_OVL_REC(st08, Stg_bind_window_node_to_tile, PLACEHOLDER, stg::Stg_bind_window_node_to_tile, st08::kWindowNodePoint)
PC_R4_OVL_VOID(st08, Stg_entry_setup, PLACEHOLDER, stg::Stg_entry_setup, st08::kAreaSetup)
PC_R4_OVL_VOID(st08, Stg_area_handler_run, PLACEHOLDER, stg::Stg_area_handler_run, st08::kAreaHandlers)
