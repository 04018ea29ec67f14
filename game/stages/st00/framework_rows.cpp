// Stage overlay 0x00: its kind tables, trampolines, area set-up and area
// handlers, each a row bound to this overlay's stage data.
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st00/st00.h"

namespace st00 {
namespace {

// The area set-up's own steps after the map grid.
void entry_tail() {
  // Areas 0 and 4 clear the low two bits of the player's first byte and the word at +8, area 1
  // sets both bits, and areas 2 and 3 leave the record alone. Areas without a case need no step
  // here.
  switch (stg::area()) {
    case 0:
      ps1_w8(kPlayerRecordAddr, c_u8(ps1_r8(kPlayerRecordAddr) & 0xFC));
      // Only area 0 replaces the presence mask, leaving just its top bit set; area 4 keeps
      // whatever mask was there.
      ps1_w32(kPlayerPresenceMaskAddr, 0x80000000);
      ps1_w32(kPlayerRecordAddr + 8, 0);
      func_8001DA8C(0x604);
      break;
    case 1:
      ps1_w8(kPlayerRecordAddr, c_u8(ps1_r8(kPlayerRecordAddr) | 3));
      stg::set_weapons(1);
      break;
    case 2:
    case 3:
      stg::set_weapons(1);
      break;
    case 4:
      ps1_w8(kPlayerRecordAddr, c_u8(ps1_r8(kPlayerRecordAddr) & 0xFC));
      ps1_w32(kPlayerRecordAddr + 8, 0);
      func_8001DA8C(0x605);
      break;
    default:
      break;
  }
}

}  // namespace

inline constexpr stg::KindTables kKindTables{.class20 = 0x8011A4D0, .class40 = 0x8011A5B0, .class60 = 0x8011A5D4, .effects = 0x8011A604, .classC0 = 0x8011A644, .classE0 = 0x8011A6CC};
// The five step tables sit close together in the overlay's data: this one has room for 15 words
// before the next begins at 0x8011C47C, so an entry cannot simply be added.
inline constexpr stg::Pick kDispatchState{kRecStep, {0x8011C440, 1}};
inline constexpr stg::Pick kDispatchStateB{kRecStep, {0x8011C47C, 1}};
inline constexpr stg::Pick kDispatchStateC{kRecStep, {0x8011C48C, 1}};
inline constexpr stg::Pick kDispatchStateD{kRecStep, {0x8011C498, 1}};
inline constexpr stg::Pick kDispatchStateE{kRecStep, {0x8011C4A8, 1}};
// Picks by subtype instead of step, from the same table address that matrix_props.cpp calls
// kPropSubtypes; a change to one has to be made in both.
inline constexpr stg::Pick kDispatchSubtype{kRecSubtype, {0x8011CAC0, 1}};
// The first handler is null, so this overlay supplies a routine for the second case alone.
inline constexpr stg::StepZero kZeroOrOther{nullptr, &st00::St00_step_pose_linked_actor_transition};
inline constexpr stg::Table kActorSlotRun{0x8011C020, 1};
inline constexpr stg::AreaSetup kAreaSetup{.backgrounds = 0x8011A6F0, .exits = 0x8011AC40, .spawns = 0x8011AB3C, .env_records = 0x8011AC54, .env_index = 0x8011ADE4, .env_base = 0x8011AD1C, .automap = 0x8011A0FC, .tail = &entry_tail};

}  // namespace st00

// Six of the rows below share stg::Stg_dispatch_state and differ only in the Pick bound to them,
// so an edit to that routine reaches all six.
PC_R4_OVL_VOID(st00, Stg_install_kind_handlers, PLACEHOLDER, stg::Stg_install_kind_handlers, st00::kKindTables)
PC_R4_OVL_REC(st00, Stg_dispatch_state, PLACEHOLDER, stg::Stg_dispatch_state, st00::kDispatchState)
PC_R4_OVL_REC(st00, Stg_dispatch_state_b, PLACEHOLDER, stg::Stg_dispatch_state, st00::kDispatchStateB)
PC_R4_OVL_REC(st00, Stg_dispatch_state_c, PLACEHOLDER, stg::Stg_dispatch_state, st00::kDispatchStateC)
PC_R4_OVL_REC(st00, Stg_dispatch_state_d, PLACEHOLDER, stg::Stg_dispatch_state, st00::kDispatchStateD)
PC_R4_OVL_REC(st00, Stg_dispatch_state_e, PLACEHOLDER, stg::Stg_dispatch_state, st00::kDispatchStateE)
PC_R4_OVL_REC(st00, Stg_dispatch_subtype, PLACEHOLDER, stg::Stg_dispatch_state, st00::kDispatchSubtype)
PC_R4_OVL_REC(st00, Stg_dispatch_zero_or_other_state, PLACEHOLDER, stg::Stg_dispatch_zero_or_other_state_pose, st00::kZeroOrOther)
PC_R4_OVL_REC(st00, Stg_actor_slot_run, PLACEHOLDER, stg::Stg_actor_slot_run, st00::kActorSlotRun)
PC_R4_OVL_REC(st00, Stg_take_top_classE0_slot_and_free, PLACEHOLDER, stg::Stg_take_top_classE0_slot_and_free)
PC_R4_OVL_VOID(st00, Stg_entry_setup, PLACEHOLDER, stg::Stg_entry_setup, st00::kAreaSetup)
