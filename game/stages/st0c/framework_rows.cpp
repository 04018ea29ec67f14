// Stage overlay 0x0C: its kind tables, trampolines, area set-up and area
// handlers, each a row bound to this overlay's stage data.
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st0c/st0c.h"

namespace st0c {
namespace {

// The area set-up's own steps after the map grid.
void entry_tail() {
  // In a sub-area other than 0 the weapons setting is fixed at 1; in sub-area 0 it follows scene
  // flag 26.
  if (stg::sub_area() != 0) {
    stg::set_weapons(1);
    // Patches one byte 0x16 into the block that kAreaSetup.spawns points at. Sub-area 6 stores 3
    // and sub-area 7 stores 27; sub-area 0 leaves the byte as it was.
    ps1_w8(0x8010C47E, stg::sub_area() < 7 ? 3 : 27);
  } else {
    stg::set_weapons(Sce_flag_test(26));
  }
}

// The area set-up's own last steps.
void entry_after() {
  // The same address as kLockList below and kLockNumbers in subgate.cpp; change them together.
  stg::apply_locks(0x8010CB98, true);
  stg::clear_one_shot_word();
}

}  // namespace

// .class40 starts 4 bytes before .class60, and .classC0 4 bytes before .classE0, so neither has
// room to grow in place.
inline constexpr stg::KindTables kKindTables{.class20 = 0x8010C0BC, .class40 = 0x8010C1FC, .class60 = 0x8010C200, .effects = 0x8010C2BC, .classC0 = 0x8010C2FC, .classE0 = 0x8010C300};
// This and kDispatchF04 feed the same shared dispatcher; the record field and the table are what
// set the two rows apart.
inline constexpr stg::Pick kDispatchSubtype{kRecSubtype, {0x8010D6FC, 0}};
inline constexpr stg::Pick kDispatchF04{kRecSlot, {0x8010BE80, 1}};
inline constexpr stg::PickThen kDispatchAndQueueContact{{0x8010D7D0, 1}, &Hit_queue_target};
inline constexpr stg::Table kRunStateClearF35c{0x8010CE74, 0};
// The address is also kHoldMarker's in hold_marker_rows.cpp.
inline constexpr stg::Table kRunStateClearF48{0x8010D848, 1};
inline constexpr stg::Table kActorSlotRun{0x8010D64C, 1};
inline constexpr Ps1Address kLockList = 0x8010CB98;
// .tail and .after are the way shared set-up reaches entry_tail and entry_after, which are local
// to this file.
inline constexpr stg::AreaSetup kAreaSetup{.backgrounds = 0x8010C3A4, .exits = 0x8010C4D8, .spawns = 0x8010C468, .env_records = 0x8010C4E8, .env_index = 0x8010C788, .env_base = 0x8010C588, .tail = &entry_tail, .after = &entry_after};
inline constexpr stg::AreaHandlers kAreaHandlers{.rows = 0x8010C848, .one_shot = 0x8010C888};

}  // namespace st0c

PC_R4_OVL_VOID(st0c, Stg_install_kind_handlers, PLACEHOLDER, stg::Stg_install_kind_handlers, st0c::kKindTables)
PC_R4_OVL_REC(st0c, Stg_dispatch_subtype, PLACEHOLDER, stg::Stg_dispatch_state, st0c::kDispatchSubtype)
PC_R4_OVL_REC(st0c, Stg_dispatch_f04, PLACEHOLDER, stg::Stg_dispatch_state, st0c::kDispatchF04)
PC_R4_OVL_REC(st0c, Stg_dispatch_and_queue_contact, PLACEHOLDER, stg::Stg_dispatch_and_queue_contact, st0c::kDispatchAndQueueContact)
PC_R4_OVL_REC(st0c, Stg_run_state_clear_f35C, PLACEHOLDER, stg::Stg_run_state_clear_f35C, st0c::kRunStateClearF35c)
PC_R4_OVL_REC(st0c, Stg_run_state_clear_f48, PLACEHOLDER, stg::Stg_run_state_clear_f48, st0c::kRunStateClearF48)
PC_R4_OVL_REC(st0c, Stg_actor_slot_run, PLACEHOLDER, stg::Stg_actor_slot_run, st0c::kActorSlotRun)
PC_R4_OVL_REC(st0c, Stg_flag_1FF_set, PLACEHOLDER, stg::Stg_flag_1FF_set)
PC_R4_OVL_REC(st0c, Stg_entry_finish_tracking_and_flags, PLACEHOLDER, stg::Stg_entry_finish_tracking_and_flags, st0c::kLockList)
PC_R4_OVL_VOID(st0c, Stg_entry_setup, PLACEHOLDER, stg::Stg_entry_setup, st0c::kAreaSetup)
PC_R4_OVL_VOID(st0c, Stg_area_handler_run, PLACEHOLDER, stg::Stg_area_handler_run, st0c::kAreaHandlers)
