// Stage overlay 0x0B: its kind tables, trampolines, area set-up and area
// handlers, each a row bound to this overlay's stage data.
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st0b/st0b.h"

namespace st0b {
namespace {

// The area set-up's own steps after the map grid.
void entry_tail() {
  // This runs through the `tail` pointer of kAreaSetup, so stg::Stg_entry_setup decides when;
  // nothing in this overlay calls it directly.
  stg::set_weapons(1);
  // The stage and area bytes are written only while the present byte is non-zero. With it at 0,
  // both keep the values they had.
  if (ps1_r8(kGameKind17Present)) {
    ps1_w8(kGameKind17Stage, 8);
    ps1_w8(kGameKind17Area, 0);
  }
}

// The area set-up's own last steps.
void entry_after() {
  // Reached through the `after` pointer of kAreaSetup, separately from the tail, so a step moved
  // between the two functions also changes its place in the set-up.
  Scene_clear_spawned_actor_tracking();
  stg::clear_one_shot_word();
}

}  // namespace

inline constexpr stg::KindTables kKindTables{.class20 = 0x801190DC, .class40 = 0x801191A8, .class60 = 0x801191DC, .effects = 0x80119260, .classC0 = 0x801192C8, .classE0 = 0x801192FC};
// A Pick names the record byte that selects the routine and the table it selects from. The three
// F04 picks read the slot byte and differ only in their table.
inline constexpr stg::Pick kDispatchF04{kRecSlot, {0x801198A0, 1}};
inline constexpr stg::Pick kDispatchF04B{kRecSlot, {0x80119D08, 1}};
inline constexpr stg::Pick kDispatchF04C{kRecSlot, {0x8011A2E8, 1}};
// Unlike the F04 picks, this one selects by the record's mode byte.
inline constexpr stg::Pick kDispatchFadingParticleState{kRecMode, {0x8011BC60, 1}};
inline constexpr stg::AreaSetup kAreaSetup{.backgrounds = 0x80119354, .exits = 0x801195EC, .spawns = 0x80119554, .env_records = 0x8011960C, .env_index = 0x80119774, .env_base = 0x8011974C, .tail = &entry_tail, .after = &entry_after};
inline constexpr stg::AreaHandlers kAreaHandlers{.rows = 0x80119814};

}  // namespace st0b

// The four dispatch names below share stg::Stg_dispatch_state, so only the Pick passed as the last
// argument tells them apart.
PC_R4_OVL_VOID(st0b, Stg_install_kind_handlers, PLACEHOLDER, stg::Stg_install_kind_handlers, st0b::kKindTables)
PC_R4_OVL_REC(st0b, Stg_dispatch_f04, 0x80100808, stg::Stg_dispatch_state, st0b::kDispatchF04)
PC_R4_OVL_REC(st0b, Stg_dispatch_f04_b, 0x80101234, stg::Stg_dispatch_state, st0b::kDispatchF04B)
PC_R4_OVL_REC(st0b, Stg_dispatch_f04_c, 0x80102234, stg::Stg_dispatch_state, st0b::kDispatchF04C)
PC_R4_OVL_REC(st0b, Stg_dispatch_fading_particle_state, PLACEHOLDER, stg::Stg_dispatch_state, st0b::kDispatchFadingParticleState)
PC_R4_OVL_REC(st0b, Stg_health_bar_lock_if_alive, PLACEHOLDER, stg::Stg_health_bar_lock_if_alive)
PC_R4_OVL_VOID(st0b, Stg_entry_setup, PLACEHOLDER, stg::Stg_entry_setup, st0b::kAreaSetup)
PC_R4_OVL_VOID(st0b, Stg_area_row_handler_run, PLACEHOLDER, stg::Stg_area_row_handler_run, st0b::kAreaHandlers)
