// Stage overlay 0x09: its kind tables, trampolines, area set-up and area
// handlers, each a row bound to this overlay's stage data.
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st09/st09.h"

namespace st09 {
namespace {

// The area set-up's own steps after the map grid.
void entry_tail() {
  // The split falls between sub-areas 6 and 7: sub-area 6 gives 3, sub-area 7 gives 27. Only areas
  // 0 and 1 use the value.
  const u8 lift = stg::sub_area() < 7 ? 3 : 27;
  switch (stg::area()) {
    case 0:
      ps1_w8(0x8011D4B2, lift);
      break;
    case 1:
      ps1_w8(0x8011D542, lift);
      break;
    case 2:
      // The byte is 1 only while flag 6 is set and flag 44 is still clear. The 0 is written as
      // well, so entering again after flag 44 is set undoes an earlier 1.
      ps1_w8(0x8011D67B, Sce_flag_test(6) && !Sce_flag_test(44) ? 1 : 0);
      break;
    default:
      break;
  }
  // Outside the switch on purpose of order: it runs for each area, including those the switch
  // leaves alone.
  stg::set_weapons(1);
}

}  // namespace

inline constexpr stg::KindTables kKindTables{.class20 = 0x8011CCBC, .class40 = 0x8011CDCC, .class60 = 0x8011CDD8, .effects = 0x8011CE28, .classC0 = 0x8011CE68, .classE0 = 0x8011CEF0};
// This row and the next share one handler and pick by the record's step byte, differing only in
// the table. kDispatchF04 goes through the same handler but picks by kRecSlot instead.
inline constexpr stg::Pick kDispatchState{kRecStep, {0x8011E060, 1}};
inline constexpr stg::Pick kDispatchStateB{kRecStep, {0x8011E0D8, 1}};
inline constexpr stg::Pick kDispatchF04{kRecSlot, {0x8011DD64, 1}};
inline constexpr stg::Table kRunStateClearF35c{0x8011DF34, 1};
inline constexpr stg::StepZero kZeroOrOther{&st09::Stg_actor_hit_hop_launch, &st09::Stg_actor_hit_hop_land};
// The first routine is null here and in kZeroOrOtherC. These two are bound below to the rise and
// turn handlers, while the pairs with both routines go to the call handler; rebinding one of them
// to that handler would hand it a null routine.
inline constexpr stg::StepZero kZeroOrOtherB{nullptr, &st09::Stg_leaper_walk_step};
inline constexpr stg::StepZero kZeroOrOtherC{nullptr, &st09::Stg_leaper_approach_step};
inline constexpr stg::StepZero kZeroOrOtherD{&st09::Stg_leaper_leap_air, &st09::Stg_leaper_leap_rebound_fall};
inline constexpr stg::Table kActorSlotRun{0x8011DFBC, 0};
// Two hooks carry what is particular to this stage: entry_tail adjusts bytes in the stage data
// according to area and story flags, and St09_entry_setup_set_flag_16 sets the stage-entered flag
// and clears the one-shot word.
inline constexpr stg::AreaSetup kAreaSetup{.exits = 0x8011DAAC, .spawns = 0x8011D488, .env_records = 0x8011DAD0, .env_index = 0x8011DC90, .env_base = 0x8011DC38, .automap = 0x8011BBB4, .tail = &entry_tail, .after = &St09_entry_setup_set_flag_16};
inline constexpr stg::AreaHandlers kAreaHandlers{.rows = 0x8011DD20};

}  // namespace st09

PC_R4_OVL_VOID(st09, Stg_install_kind_handlers, PLACEHOLDER, stg::Stg_install_kind_handlers, st09::kKindTables)
PC_R4_OVL_REC(st09, Stg_dispatch_state, PLACEHOLDER, stg::Stg_dispatch_state, st09::kDispatchState)
PC_R4_OVL_REC(st09, Stg_dispatch_state_b, PLACEHOLDER, stg::Stg_dispatch_state, st09::kDispatchStateB)
PC_R4_OVL_REC(st09, Stg_dispatch_f04, PLACEHOLDER, stg::Stg_dispatch_state, st09::kDispatchF04)
PC_R4_OVL_REC(st09, Stg_run_state_clear_f35C, PLACEHOLDER, stg::Stg_run_state_clear_f35C, st09::kRunStateClearF35c)
PC_R4_OVL_REC(st09, Stg_dispatch_zero_or_other_state, PLACEHOLDER, stg::Stg_dispatch_zero_or_other_state_call, st09::kZeroOrOther)
PC_R4_OVL_REC(st09, Stg_dispatch_zero_or_other_state_b, PLACEHOLDER, stg::Stg_dispatch_zero_or_other_state_rise, st09::kZeroOrOtherB)
PC_R4_OVL_REC(st09, Stg_dispatch_zero_or_other_state_c, PLACEHOLDER, stg::Stg_dispatch_zero_or_other_state_turn, st09::kZeroOrOtherC)
PC_R4_OVL_REC(st09, Stg_dispatch_zero_or_other_state_d, PLACEHOLDER, stg::Stg_dispatch_zero_or_other_state_call, st09::kZeroOrOtherD)
PC_R4_OVL_REC(st09, Stg_actor_slot_run, PLACEHOLDER, stg::Stg_actor_slot_run, st09::kActorSlotRun)
PC_R4_OVL_REC(st09, Stg_take_top_classE0_slot_and_free, PLACEHOLDER, stg::Stg_take_top_classE0_slot_and_free)
namespace st09 {
// The stage-object call form of the fade step: it only calls it.
i32 st09_Stg_actor_update_fade_stg(Ps1Address record) { return Stg_actor_update_fade(record); }
}  // namespace st09
// The wrapper gets a row of its own because the twin row below names it as the second form of
// Stg_actor_update_fade. Both forms end in the same fade step, so a change to that step reaches
// both callers.
PC_R4_OVL(st09, st09_Stg_actor_update_fade_stg, PLACEHOLDER)
PC_R4_OVL_TWIN(st09, Stg_actor_update_fade, 1, st09_Stg_actor_update_fade_stg)
PC_R4_OVL_REC(st09, Stg_area_start_transition_0_on_flag_7B0, PLACEHOLDER, stg::Stg_area_start_transition_0_on_flag_7B0)
PC_R4_OVL_REC(st09, Stg_door_open_on_flag_7B1_at_tile, 0x80119390, stg::Stg_door_open_on_flag_7B1_at_tile)
PC_R4_OVL_VOID(st09, Stg_entry_setup, PLACEHOLDER, stg::Stg_entry_setup, st09::kAreaSetup)
PC_R4_OVL_VOID(st09, Stg_area_row_handler_run, PLACEHOLDER, stg::Stg_area_row_handler_run, st09::kAreaHandlers)
