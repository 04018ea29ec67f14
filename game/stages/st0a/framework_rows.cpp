// Stage overlay 0x0A: its kind tables, trampolines, area set-up and area
// handlers, each a row bound to this overlay's stage data.
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st0a/st0a.h"

namespace st0a {
namespace {

// The area set-up's own steps after the map grid.
void entry_tail() {
  stg::set_weapons(1);
}

// The area set-up's own last steps.
void entry_after() {
  // Reached through the .after pointer of kAreaSetup, separately from the .tail step above.
  St0a_setup_area_locks();
}

}  // namespace

// Designated initialisers have to follow the order in which the struct declares its fields, here
// and in kAreaSetup.
inline constexpr stg::KindTables kKindTables{.class20 = 0x801146A8, .class40 = 0x801147E8, .class60 = 0x80114818, .effects = 0x801148D8, .classC0 = 0x80114918, .classE0 = 0x80114950};
inline constexpr stg::Pick kDispatchSubtype{kRecSubtype, {0x80116594, 0}};
// This Pick and the next both select by kRecSlot and differ only in their table, so swapping them
// would still compile but run the wrong handlers.
inline constexpr stg::Pick kDispatchF04{kRecSlot, {0x80114F50, 1}};
inline constexpr stg::Pick kDispatchF04B{kRecSlot, {0x801154C0, 1}};
// The same table address is bound as kParticleEmitter in particle_rows.cpp; change both together.
inline constexpr stg::Pick kDispatchFadingParticleState{kRecMode, {0x80116574, 1}};
// No selector byte is given here, only the table and the routine to go with it, Hit_queue_target.
inline constexpr stg::PickThen kDispatchAndQueueContact{{0x8011656C, 1}, &Hit_queue_target};
// This constant and the next are bare tables, so the choice of entry is left to the shared routine
// that receives them.
inline constexpr stg::Table kRunStateClearF35c{0x801158F4, 0};
inline constexpr stg::Table kActorSlotRun{0x80116128, 1};
inline constexpr stg::AreaSetup kAreaSetup{.backgrounds = 0x8011499C, .exits = 0x80114A14, .spawns = 0x801149C8, .env_records = 0x80114A18, .env_index = 0x80114AD8, .env_base = 0x80114A40, .tail = &entry_tail, .after = &entry_after};
inline constexpr stg::AreaHandlers kAreaHandlers{.rows = 0x80114B08};

}  // namespace st0a

// Each row ties a shared stg routine to its constant above. The first and the last two are VOID
// rows, for installing the kind tables and for the area; those between are REC rows.
PC_R4_OVL_VOID(st0a, Stg_install_kind_handlers, PLACEHOLDER, stg::Stg_install_kind_handlers, st0a::kKindTables)
PC_R4_OVL_REC(st0a, Stg_dispatch_subtype, PLACEHOLDER, stg::Stg_dispatch_state, st0a::kDispatchSubtype)
PC_R4_OVL_REC(st0a, Stg_dispatch_f04, PLACEHOLDER, stg::Stg_dispatch_state, st0a::kDispatchF04)
PC_R4_OVL_REC(st0a, Stg_dispatch_f04_b, PLACEHOLDER, stg::Stg_dispatch_state, st0a::kDispatchF04B)
PC_R4_OVL_REC(st0a, Stg_dispatch_fading_particle_state, PLACEHOLDER, stg::Stg_dispatch_state, st0a::kDispatchFadingParticleState)
PC_R4_OVL_REC(st0a, Stg_dispatch_and_queue_contact, PLACEHOLDER, stg::Stg_dispatch_and_queue_contact, st0a::kDispatchAndQueueContact)
PC_R4_OVL_REC(st0a, Stg_run_state_clear_f35C, PLACEHOLDER, stg::Stg_run_state_clear_f35C, st0a::kRunStateClearF35c)
PC_R4_OVL_REC(st0a, Stg_actor_slot_run, PLACEHOLDER, stg::Stg_actor_slot_run, st0a::kActorSlotRun)
PC_R4_OVL_VOID(st0a, Stg_entry_setup, PLACEHOLDER, stg::Stg_entry_setup, st0a::kAreaSetup)
PC_R4_OVL_VOID(st0a, Stg_area_row_handler_run, PLACEHOLDER, stg::Stg_area_row_handler_run, st0a::kAreaHandlers)
