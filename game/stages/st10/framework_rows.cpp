// Stage overlay 0x10: its kind tables, trampolines, area set-up and area
// handlers, each a row bound to this overlay's stage data.
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st10/st10.h"

namespace st10 {
namespace {

// The area set-up's own steps after the map grid.
void entry_tail() {
  const i16 loads = ps1_load<i16>(kGameStageLoadCounter);
  // Each pair of flags is a delayed change: once 538 is set, 539 follows on an area set-up with
  // the load counter at 11 or more, while a count of 10 does nothing. The pair 535 and 536 works
  // alike. Both run before the area test, so any area of the stage can make the change.
  if (!Sce_flag_test(539) && Sce_flag_test(538) && loads > 10) func_8001DA8C(539);
  if (!Sce_flag_test(536) && Sce_flag_test(535) && loads > 10) func_8001DA8C(536);
  if (stg::area() != 0) {
    stg::set_weapons(0);
    return;
  }
  // Three blocks of 24 bytes lie in a row at 0x8010F5D4, 0x8010F5EC and 0x8010F604, inside the
  // table that kAreaSetup names as spawns. The first is overwritten with the third or the second,
  // so the copies do not overlap. Flag 539 is tested first and wins when both flags are set.
  if (Sce_flag_test(539)) {
    std::memcpy(ps1_to_host(0x8010F5D4), ps1_to_host(0x8010F604), 24);
    // The map tile's node is swapped together with the block, so the two must be changed as a
    // pair.
    Stage_idx_swap_node(Map_cell_tile(0x8010F90C), 0x180300);
  } else if (Sce_flag_test(536)) {
    std::memcpy(ps1_to_host(0x8010F5D4), ps1_to_host(0x8010F5EC), 24);
    Stage_idx_swap_node(Map_cell_tile(0x8010F90C), 0x180200);
  }
  stg::set_weapons(1);
}

// The area set-up's own last steps.
void entry_after() {
  stg::clear_one_shot_word();
  stg::apply_locks(0x80110094, true);
}

}  // namespace

// Unlike stage 0x0F's tables, this leaves clear_special_weapon at its default.
inline constexpr stg::KindTables kKindTables{.class20 = 0x8010F048, .class40 = 0x8010F1D4, .class60 = 0x8010F1F0, .effects = 0x8010F2AC, .classC0 = 0x8010F2EC, .classE0 = 0x8010F2F0};
inline constexpr stg::Pick kDispatchF04{kRecSlot, {0x80110138, 1}};
inline constexpr stg::PickThen kDispatchAndQueueContact{{0x801148E0, 1}, &Hit_queue_target};
inline constexpr stg::Table kRunStateClearF35c{0x80113E84, 0};
inline constexpr stg::Table kRunStateClearF48{0x801149A8, 1};
inline constexpr stg::Table kActorSlotRun{0x8011467C, 1};
// The tail step edits the spawns table in place, so its address and the copies in entry_tail must
// move together.
inline constexpr stg::AreaSetup kAreaSetup{.backgrounds = 0x8010F394, .exits = 0x8010F754, .spawns = 0x8010F58C, .env_records = 0x8010F76C, .env_index = 0x8010F8F4, .env_base = 0x8010F85C, .tail = &entry_tail, .after = &entry_after};
inline constexpr stg::AreaHandlers kAreaHandlers{.rows = 0x8010FA04, .one_shot = 0x8010FA44, .row_form = 0};

}  // namespace st10

PC_R4_OVL_VOID(st10, Stg_install_kind_handlers, PLACEHOLDER, stg::Stg_install_kind_handlers, st10::kKindTables)
PC_R4_OVL_REC(st10, Stg_dispatch_f04, PLACEHOLDER, stg::Stg_dispatch_state, st10::kDispatchF04)
PC_R4_OVL_REC(st10, Stg_dispatch_and_queue_contact, PLACEHOLDER, stg::Stg_dispatch_and_queue_contact, st10::kDispatchAndQueueContact)
PC_R4_OVL_REC(st10, Stg_run_state_clear_f35C, PLACEHOLDER, stg::Stg_run_state_clear_f35C, st10::kRunStateClearF35c)
PC_R4_OVL_REC(st10, Stg_run_state_clear_f48, PLACEHOLDER, stg::Stg_run_state_clear_f48, st10::kRunStateClearF48)
PC_R4_OVL_REC(st10, Stg_actor_slot_run, PLACEHOLDER, stg::Stg_actor_slot_run, st10::kActorSlotRun)
PC_R4_OVL_REC(st10, Stg_area_step_mark_done, PLACEHOLDER, stg::Stg_area_step_mark_done)
PC_R4_OVL_VOID(st10, Stg_entry_setup, PLACEHOLDER, stg::Stg_entry_setup, st10::kAreaSetup)
PC_R4_OVL_VOID(st10, Stg_area_handler_run, PLACEHOLDER, stg::Stg_area_handler_run, st10::kAreaHandlers)
