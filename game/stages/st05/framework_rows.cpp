// Stage overlay 0x05: its kind tables, trampolines, area set-up and area
// handlers, each a row bound to this overlay's stage data.
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st05/st05.h"

namespace st05 {
namespace {

// The area set-up's own steps after the map grid.
void entry_tail() {
  const i32 a = stg::area();
  auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
  if (a == 0) {
    // Flag 520 is tested first and wins when 565 is set as well. Both branches write the special
    // weapon and the byte at 0x171 before they call set_weapons(-1).
    if (Sce_flag_test(520)) {
      p.special_weapon = 4;
      ps1_w8(kPlayerRecordAddr + 0x171, 0);
      stg::set_weapons(-1);
    } else if (Sce_flag_test(565)) {
      ps1_w8(kPlayerRecordAddr + 0x171, 1);
      p.special_weapon = 0;
      stg::set_weapons(-1);
    } else {
      // With neither flag set, the special weapon and the byte at 0x171 keep the values they came
      // in with.
      stg::set_weapons(0);
    }
    // Independent of the weapon choice above. Both tiles are swapped on each set-up of area 0 for
    // as long as flag 532 is set and 586 is not.
    if (Sce_flag_test(532) && !Sce_flag_test(586)) {
      Stage_idx_swap_node(Map_cell_tile(0x8012E44C), 0xF0000);
      Stage_idx_swap_node(Map_cell_tile(0x8012E454), 0xF0100);
    }
  } else if (a == 1 && !Sce_flag_test(9)) {
    // Only area 1 with flag 9 clear gets here; areas from 2 up leave the weapons untouched.
    stg::set_weapons(1);
  }
}

// The area set-up's own last steps.
void entry_after() {
  St05_apply_chapter_lock_rows();
}

}  // namespace

inline constexpr stg::KindTables kKindTables{.class20 = 0x8012D9C4, .class40 = 0x8012DB04, .class60 = 0x8012DB2C, .effects = 0x8012DBEC, .classC0 = 0x8012DC1C, .classE0 = 0x8012DC30};
// Each Pick pairs a field of the record with the table it indexes. The four of them feed the same
// shared routine, Stg_dispatch_state, and differ only in this data, so a wrong field here would
// index a table with an unrelated byte.
inline constexpr stg::Pick kDispatchState{kRecStep, {0x80137A80, 1}};
inline constexpr stg::Pick kDispatchSubtype{kRecSubtype, {0x801321B4, 0}};
inline constexpr stg::Pick kDispatchF04{kRecSlot, {0x8012EF08, 1}};
inline constexpr stg::Pick kDispatchF0bHandler{kRecSubStep, {0x801323CC, 1}};
// Carries a function as well as a table, so the shared routine can queue the hit target without
// naming the function itself.
inline constexpr stg::PickThen kDispatchAndQueueContact{{0x80132400, 1}, &Hit_queue_target};
inline constexpr stg::Table kRunStateClearF35c{0x80130AAC, 1};
inline constexpr stg::Table kRunStateClearF48{0x80137754, 1};
inline constexpr stg::Table kKindDispatchFrameUpdate{0x80131820, 1};
inline constexpr stg::Table kActorSlotRun{0x80131364, 0};
inline constexpr Ps1Address kWindowNodePoint = 0x801002E0;
// Apart from the two hooks, this is all stage data addresses. The hooks are where this overlay
// adds its own code to the shared set-up: entry_tail picks weapons and swaps tiles, and
// entry_after applies the chapter lock rows.
inline constexpr stg::AreaSetup kAreaSetup{.backgrounds = 0x8012DCFC, .exits = 0x8012E1F4, .spawns = 0x8012DFB8, .env_records = 0x8012E208, .env_index = 0x8012E438, .env_base = 0x8012E2D0, .tail = &entry_tail, .after = &entry_after};
inline constexpr stg::AreaHandlers kAreaHandlers{.rows = 0x80130930, .one_shot = 0x80130970, .row_form = 0};

}  // namespace st05

// Each row ties an overlay entry to a shared stg routine and, where it needs one, to a constant
// defined above. The last two rows share one routine and pass no constant.
PC_R4_OVL_VOID(st05, Stg_install_kind_handlers, PLACEHOLDER, stg::Stg_install_kind_handlers, st05::kKindTables)
PC_R4_OVL_REC(st05, Stg_dispatch_state, PLACEHOLDER, stg::Stg_dispatch_state, st05::kDispatchState)
PC_R4_OVL_REC(st05, Stg_dispatch_subtype, PLACEHOLDER, stg::Stg_dispatch_state, st05::kDispatchSubtype)
PC_R4_OVL_REC(st05, Stg_dispatch_f04, PLACEHOLDER, stg::Stg_dispatch_state, st05::kDispatchF04)
PC_R4_OVL_REC(st05, Stg_dispatch_f0B_handler, PLACEHOLDER, stg::Stg_dispatch_state, st05::kDispatchF0bHandler)
PC_R4_OVL_REC(st05, Stg_dispatch_and_queue_contact, PLACEHOLDER, stg::Stg_dispatch_and_queue_contact, st05::kDispatchAndQueueContact)
PC_R4_OVL_REC(st05, Stg_run_state_clear_f35C, PLACEHOLDER, stg::Stg_run_state_clear_f35C, st05::kRunStateClearF35c)
PC_R4_OVL_REC(st05, Stg_run_state_clear_f48, PLACEHOLDER, stg::Stg_run_state_clear_f48, st05::kRunStateClearF48)
PC_R4_OVL_REC(st05, Stg_kind_dispatch_frame_update, PLACEHOLDER, stg::Stg_kind_dispatch_frame_update, st05::kKindDispatchFrameUpdate)
PC_R4_OVL_REC(st05, Stg_actor_slot_run, PLACEHOLDER, stg::Stg_actor_slot_run, st05::kActorSlotRun)
PC_R4_OVL_REC(st05, Stg_bind_window_node_to_tile, PLACEHOLDER, stg::Stg_bind_window_node_to_tile, st05::kWindowNodePoint)
PC_R4_OVL_VOID(st05, Stg_entry_setup, PLACEHOLDER, stg::Stg_entry_setup, st05::kAreaSetup)
PC_R4_OVL_VOID(st05, Stg_run_area_scene_handler, PLACEHOLDER, stg::Stg_run_area_scene_handler, st05::kAreaHandlers)
PC_R4_OVL_REC(st05, Stg_advance_from_state_0_clear_fAC_b, PLACEHOLDER, stg::Stg_advance_from_state_0_clear_fAC)
PC_R4_OVL_REC(st05, Stg_advance_from_state_0_clear_fAC_c, PLACEHOLDER, stg::Stg_advance_from_state_0_clear_fAC)
