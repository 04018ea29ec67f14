// Stage overlay 0x06: its kind tables, trampolines, area set-up and area
// handlers, each a row bound to this overlay's stage data.
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st06/st06.h"

namespace st06 {
namespace {

// The area set-up's own steps after the map grid.
void entry_tail() {
  // Both numbers must match: area 2 with sub-area 0 passes 1, while area 2 with sub-area 1, or
  // another area, passes 0. The call is made either way, so an earlier 1 is not left in force when
  // the test fails.
  stg::set_weapons(stg::sub_area() == 0 && stg::area() == 2 ? 1 : 0);
}

// The area set-up's own last steps.
void entry_after() {
  // Kept apart from entry_tail because kAreaSetup takes the two steps as separate pointers, .tail
  // and .after; work that must wait for the last step belongs here.
  St06_setup_area_locks();
}

}  // namespace

// These are addresses inside this overlay's own data, not pointers to host objects, so they hold
// good only for overlay 0x06 and must not be reused for another stage.
inline constexpr stg::KindTables kKindTables{.class20 = 0x80121BD8, .class40 = 0x80121D14, .class60 = 0x80121D4C, .effects = 0x80121E0C, .classC0 = 0x80121E40, .classE0 = 0x80121E64};
// A Pick names the record field that selects the entry, then the table to look in. The four
// subtype rows share one handler and differ only in this data, so a wrong address or second value
// here sends actors through the wrong table.
inline constexpr stg::Pick kDispatchSubtype{kRecSubtype, {0x80125164, 0}};
inline constexpr stg::Pick kDispatchSubtypeB{kRecSubtype, {0x8012547C, 0}};
inline constexpr stg::Pick kDispatchSubtypeC{kRecSubtype, {0x80125568, 0}};
inline constexpr stg::Pick kDispatchSubtypeD{kRecSubtype, {0x8012B848, 1}};
// Same handler as the subtype rows, but the entry is chosen by kRecSlot instead of kRecSubtype.
inline constexpr stg::Pick kDispatchF04{kRecSlot, {0x801231D4, 1}};
inline constexpr stg::Pick kDispatchF04B{kRecSlot, {0x80123490, 1}};
inline constexpr stg::Pick kDispatchF04C{kRecSlot, {0x801239E8, 1}};
inline constexpr stg::Pick kDispatchF04D{kRecSlot, {0x801245F0, 1}};
// Carries a table and also a function of this stage, which lets the shared handler reach
// St06_step_actor_scene_trigger without knowing the overlay.
inline constexpr stg::PickThen kDispatchAndQueueContact{{0x80125480, 1}, &st06::St06_step_actor_scene_trigger};
inline constexpr stg::Table kRunStateClearF35c{0x80124958, 1};
inline constexpr stg::Table kKindDispatchFrameUpdateA{0x80125184, 0};
inline constexpr stg::Table kKindDispatchFrameUpdateB{0x801253BC, 0};
inline constexpr stg::Table kStateDispatchFrameUpdateA{0x8012544C, 1};
inline constexpr stg::Table kStateDispatchFrameUpdateB{0x80125464, 0};
inline constexpr stg::Table kActorSlotRun{0x80125168, 0};
// The two function pointers lead back to the helpers in the unnamed namespace above, so the shared
// set-up can run this stage's steps although their names are not visible outside this source file.
inline constexpr stg::AreaSetup kAreaSetup{.backgrounds = 0x80121EE4, .exits = 0x80122208, .spawns = 0x801220A0, .env_records = 0x80122220, .env_index = 0x801224F0, .env_base = 0x80122310, .tail = &entry_tail, .after = &entry_after};
inline constexpr stg::AreaHandlers kAreaHandlers{.rows = 0x80122610, .one_shot = 0x80122650, .row_form = 0};

}  // namespace st06

// Each row ties an overlay function name to a shared stg function and, where it needs one, a
// constant from above. Several rows may name the same function, as the eight Stg_dispatch_state
// rows do, since the constant alone tells them apart. The flag_1FF and mark_done rows pass none.
PC_R4_OVL_VOID(st06, Stg_install_kind_handlers, PLACEHOLDER, stg::Stg_install_kind_handlers, st06::kKindTables)
PC_R4_OVL_REC(st06, Stg_dispatch_subtype, PLACEHOLDER, stg::Stg_dispatch_state, st06::kDispatchSubtype)
PC_R4_OVL_REC(st06, Stg_dispatch_subtype_b, PLACEHOLDER, stg::Stg_dispatch_state, st06::kDispatchSubtypeB)
PC_R4_OVL_REC(st06, Stg_dispatch_subtype_c, PLACEHOLDER, stg::Stg_dispatch_state, st06::kDispatchSubtypeC)
PC_R4_OVL_REC(st06, Stg_dispatch_subtype_d, PLACEHOLDER, stg::Stg_dispatch_state, st06::kDispatchSubtypeD)
PC_R4_OVL_REC(st06, Stg_dispatch_f04, PLACEHOLDER, stg::Stg_dispatch_state, st06::kDispatchF04)
PC_R4_OVL_REC(st06, Stg_dispatch_f04_b, PLACEHOLDER, stg::Stg_dispatch_state, st06::kDispatchF04B)
PC_R4_OVL_REC(st06, Stg_dispatch_f04_c, PLACEHOLDER, stg::Stg_dispatch_state, st06::kDispatchF04C)
PC_R4_OVL_REC(st06, Stg_dispatch_f04_d, PLACEHOLDER, stg::Stg_dispatch_state, st06::kDispatchF04D)
PC_R4_OVL_REC(st06, Stg_dispatch_and_queue_contact, PLACEHOLDER, stg::Stg_dispatch_and_queue_contact, st06::kDispatchAndQueueContact)
PC_R4_OVL_REC(st06, Stg_run_state_clear_f35C, PLACEHOLDER, stg::Stg_run_state_clear_f35C, st06::kRunStateClearF35c)
PC_R4_OVL_REC(st06, Stg_kind_dispatch_frame_update_a, PLACEHOLDER, stg::Stg_kind_dispatch_frame_update, st06::kKindDispatchFrameUpdateA)
PC_R4_OVL_REC(st06, Stg_kind_dispatch_frame_update_b, PLACEHOLDER, stg::Stg_kind_dispatch_frame_update, st06::kKindDispatchFrameUpdateB)
PC_R4_OVL_REC(st06, Stg_state_dispatch_frame_update_a, PLACEHOLDER, stg::Stg_state_dispatch_frame_update, st06::kStateDispatchFrameUpdateA)
PC_R4_OVL_REC(st06, Stg_state_dispatch_frame_update_b, PLACEHOLDER, stg::Stg_state_dispatch_frame_update, st06::kStateDispatchFrameUpdateB)
PC_R4_OVL_REC(st06, Stg_actor_slot_run, PLACEHOLDER, stg::Stg_actor_slot_run, st06::kActorSlotRun)
PC_R4_OVL_REC(st06, Stg_flag_1FF_set, PLACEHOLDER, stg::Stg_flag_1FF_set)
PC_R4_OVL_REC(st06, Stg_area_step_mark_done, PLACEHOLDER, stg::Stg_area_step_mark_done)
PC_R4_OVL_VOID(st06, Stg_entry_setup, PLACEHOLDER, stg::Stg_entry_setup, st06::kAreaSetup)
PC_R4_OVL_VOID(st06, Stg_area_handler_run, PLACEHOLDER, stg::Stg_area_handler_run, st06::kAreaHandlers)
