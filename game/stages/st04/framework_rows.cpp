// Stage overlay 0x04: its kind tables, trampolines, area set-up and area
// handlers, each a row bound to this overlay's stage data.
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st04/st04.h"

namespace st04 {
namespace {

// The area set-up's own steps after the map grid.
void entry_tail() {
  // Both bytes lie between the .spawns address 0x8010AA84 and .exits, at +0x37 and +0x1E, so area
  // 0 patches overlay data in place. Each is written for either outcome, so a value from an
  // earlier entry cannot linger.
  if (stg::area() == 0) {
    ps1_w8(0x8010AABB, Sce_flag_test(6) && !Sce_flag_test(44) ? 1 : 0);
    // The bound is exclusive: sub-area 6 still gives 3, sub-area 7 gives 27.
    ps1_w8(0x8010AAA2, stg::sub_area() > 6 ? 27 : 3);
  }
  // Outside the test above, so it runs whichever area is entered.
  stg::set_weapons(0);
}

// The area set-up's own last steps.
void entry_after() {
  St04_setup_area_locks();
}

}  // namespace

// The tables sit back to back: class40 and effects have just four bytes before the next one
// starts, so a read at offset 4 or beyond lands in class60 or classC0.
inline constexpr stg::KindTables kKindTables{.class20 = 0x8010A570, .class40 = 0x8010A6F0, .class60 = 0x8010A6F4, .effects = 0x8010A7A8, .classC0 = 0x8010A7AC, .classE0 = 0x8010A808};
inline constexpr stg::Pick kDispatchF04{kRecSlot, {0x8010AFC0, 1}};
// These four differ in address alone; rows a to d hand them to one shared routine.
inline constexpr stg::Table kKindDispatchFrameUpdateA{0x8010C984, 1};
inline constexpr stg::Table kKindDispatchFrameUpdateB{0x8010C9CC, 1};
inline constexpr stg::Table kKindDispatchFrameUpdateC{0x8010CA2C, 1};
inline constexpr stg::Table kKindDispatchFrameUpdateD{0x8010CAA8, 1};
inline constexpr stg::SpawnLists kSpawnLists{&st04::Stg_spawn_list_by_index};
// The two hooks are how entry_tail and entry_after get run. Designated initializers must follow
// the struct's declaration order.
inline constexpr stg::AreaSetup kAreaSetup{.backgrounds = 0x8010A8C8, .exits = 0x8010AC4C, .spawns = 0x8010AA84, .env_records = 0x8010AC64, .env_index = 0x8010AD9C, .env_base = 0x8010AD54, .tail = &entry_tail, .after = &entry_after};
inline constexpr stg::AreaHandlers kAreaHandlers{.rows = 0x8010AEEC, .one_shot = 0x8010AF2C};

}  // namespace st04

PC_R4_OVL_VOID(st04, Stg_install_kind_handlers, PLACEHOLDER, stg::Stg_install_kind_handlers, st04::kKindTables)
PC_R4_OVL_REC(st04, Stg_dispatch_f04, PLACEHOLDER, stg::Stg_dispatch_state, st04::kDispatchF04)
PC_R4_OVL_REC(st04, Stg_kind_dispatch_frame_update_a, PLACEHOLDER, stg::Stg_kind_dispatch_frame_update, st04::kKindDispatchFrameUpdateA)
PC_R4_OVL_REC(st04, Stg_kind_dispatch_frame_update_b, PLACEHOLDER, stg::Stg_kind_dispatch_frame_update, st04::kKindDispatchFrameUpdateB)
PC_R4_OVL_REC(st04, Stg_kind_dispatch_frame_update_c, PLACEHOLDER, stg::Stg_kind_dispatch_frame_update, st04::kKindDispatchFrameUpdateC)
PC_R4_OVL_REC(st04, Stg_kind_dispatch_frame_update_d, PLACEHOLDER, stg::Stg_kind_dispatch_frame_update, st04::kKindDispatchFrameUpdateD)
PC_R4_OVL_REC(st04, Stg_flag_1FF_set, PLACEHOLDER, stg::Stg_flag_1FF_set)
PC_R4_OVL_REC(st04, Stg_area_step_mark_done, PLACEHOLDER, stg::Stg_area_step_mark_done)
PC_R4_OVL_REC(st04, Stg_area_spawn_list_18_once, PLACEHOLDER, stg::Stg_area_spawn_list_18_once, st04::kSpawnLists)
PC_R4_OVL_REC(st04, Stg_area_spawn_list_20_once, PLACEHOLDER, stg::Stg_area_spawn_list_20_once, st04::kSpawnLists)
PC_R4_OVL_VOID(st04, Stg_entry_setup, PLACEHOLDER, stg::Stg_entry_setup, st04::kAreaSetup)
PC_R4_OVL_VOID(st04, Stg_area_handler_run, PLACEHOLDER, stg::Stg_area_handler_run, st04::kAreaHandlers)
