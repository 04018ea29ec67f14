// Stage overlay 0x13: its kind tables, trampolines, area set-up and area
// handlers, each a row bound to this overlay's stage data.
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st13/st13.h"

namespace st13 {
namespace {

// The area set-up's own steps after the map grid.
void entry_tail() {
  // Area 10 and above enter with set_weapons(0) and flag 1602 cleared. Area 9 and below get
  // set_weapons(1) and leave the flag as it was.
  if (stg::area() > 9) {
    stg::set_weapons(0);
    Sce_flag_clear(1602);
  } else {
    stg::set_weapons(1);
  }
}

// The area set-up's own last steps.
void entry_after() {
  // The address is the one kLockList holds for the Stg_apply_scene_area_locks row, so the two must
  // change together.
  stg::apply_locks(0x80117490, false);
  stg::clear_one_shot_word();
}

}  // namespace

// One table address for each record class, with effects kept apart. Stg_install_kind_handlers
// receives the whole set, so a kind's handler is found only through the table of its own class.
inline constexpr stg::KindTables kKindTables{.class20 = 0x8011607C, .class40 = 0x8011621C, .class60 = 0x80116264, .effects = 0x801162B4, .classC0 = 0x80116304, .classE0 = 0x8011638C};
// A Pick names the record field that selects and the table it selects from. This one and the B
// form both read kRecStep and differ only in the table, so a record sent to the wrong one would
// run another family's routine for the same step.
inline constexpr stg::Pick kDispatchState{kRecStep, {0x80117534, 1}};
inline constexpr stg::Pick kDispatchStateB{kRecStep, {0x801184E4, 1}};
// Both subtype picks read kRecSubtype instead of the step and carry 0 beside the table address,
// where the step picks carry 1.
inline constexpr stg::Pick kDispatchSubtype{kRecSubtype, {0x80117660, 0}};
inline constexpr stg::Pick kDispatchSubtypeB{kRecSubtype, {0x80117720, 0}};
// The four StepZero pairs are not interchangeable. Each is bound below to a different shared
// routine, and a null entry suits only the routine it is paired with: D goes to the rise form, B
// to the plain call form, and the last two to the idle and charge forms.
inline constexpr stg::StepZero kZeroOrOtherD{nullptr, &st13::Stg_leaper_walk_step};
inline constexpr stg::StepZero kZeroOrOtherB{&st13::Stg_actor_chase_lead_in, &st13::Stg_actor_chase_player};
inline constexpr stg::StepZero kZeroOrOther{&st13::Stg_actor_idle_until_hit, nullptr};
inline constexpr stg::StepZero kZeroOrOtherC{&st13::Stg_actor_charge_until_anim_end, nullptr};
inline constexpr stg::Table kActorSlotRun{0x80118440, 1};
// Two rows share this constant, the flag 238 spawn and the flag 239 step, so a change to its
// routine or its address reaches both.
inline constexpr stg::FlagPhase kFlagPhase{&st13::St13_step_flag_23A_23B_phase_and_spawn_records, 0x8011738C};
inline constexpr Ps1Address kLockList = 0x80117490;
// Besides the table addresses, this passes the two local hooks: tail runs after the map grid and
// after runs last, which is where the locks are applied.
inline constexpr stg::AreaSetup kAreaSetup{.exits = 0x80116F78, .spawns = 0x80116AF0, .env_records = 0x80116FB0, .env_index = 0x80117220, .env_base = 0x801171E0, .automap = 0x80115C64, .tail = &entry_tail, .after = &entry_after};
inline constexpr stg::AreaHandlers kAreaHandlers{.rows = 0x80117314, .one_shot = 0x80117354, .row_form = 0};

}  // namespace st13

// Each row ties an overlay routine to shared code plus the constant holding this overlay's
// addresses. Four rows reuse Stg_dispatch_state and differ only in their Pick. Rows without a
// constant use nothing specific to this overlay.
PC_R4_OVL_VOID(st13, Stg_install_kind_handlers, PLACEHOLDER, stg::Stg_install_kind_handlers, st13::kKindTables)
PC_R4_OVL_REC(st13, Stg_dispatch_state, PLACEHOLDER, stg::Stg_dispatch_state, st13::kDispatchState)
PC_R4_OVL_REC(st13, Stg_dispatch_state_b, PLACEHOLDER, stg::Stg_dispatch_state, st13::kDispatchStateB)
PC_R4_OVL_REC(st13, Stg_dispatch_subtype, PLACEHOLDER, stg::Stg_dispatch_state, st13::kDispatchSubtype)
PC_R4_OVL_REC(st13, Stg_dispatch_subtype_b, PLACEHOLDER, stg::Stg_dispatch_state, st13::kDispatchSubtypeB)
PC_R4_OVL_REC(st13, Stg_dispatch_zero_or_other_state_d, PLACEHOLDER, stg::Stg_dispatch_zero_or_other_state_rise, st13::kZeroOrOtherD)
PC_R4_OVL_REC(st13, Stg_dispatch_zero_or_other_state_b, PLACEHOLDER, stg::Stg_dispatch_zero_or_other_state_call, st13::kZeroOrOtherB)
PC_R4_OVL_REC(st13, Stg_dispatch_zero_or_other_state, PLACEHOLDER, stg::Stg_dispatch_zero_or_other_state_idle_until_hit, st13::kZeroOrOther)
PC_R4_OVL_REC(st13, Stg_dispatch_zero_or_other_state_c, PLACEHOLDER, stg::Stg_dispatch_zero_or_other_state_charge, st13::kZeroOrOtherC)
PC_R4_OVL_REC(st13, Stg_actor_slot_run, PLACEHOLDER, stg::Stg_actor_slot_run, st13::kActorSlotRun)
PC_R4_OVL_REC(st13, Stg_take_top_classE0_slot_and_free, PLACEHOLDER, stg::Stg_take_top_classE0_slot_and_free)
PC_R4_OVL_REC(st13, Stg_flag_1FF_set, PLACEHOLDER, stg::Stg_flag_1FF_set)
PC_R4_OVL_REC(st13, Stg_flag_1FF_set_with_flag_238_spawn, PLACEHOLDER, stg::Stg_flag_1FF_set_with_flag_238_spawn, st13::kFlagPhase)
PC_R4_OVL_REC(st13, Stg_flag_1FF_set_with_flag_239_step, PLACEHOLDER, stg::Stg_flag_1FF_set_with_flag_239_step, st13::kFlagPhase)
PC_R4_OVL_REC(st13, Stg_area_start_transition_0_on_flag_7B0, PLACEHOLDER, stg::Stg_area_start_transition_0_on_flag_7B0)
PC_R4_OVL_REC(st13, Stg_apply_scene_area_locks, PLACEHOLDER, stg::Stg_apply_scene_area_locks, st13::kLockList)
PC_R4_OVL_REC(st13, Stg_door_open_on_flag_7B1_at_tile, PLACEHOLDER, stg::Stg_door_open_on_flag_7B1_at_tile)
PC_R4_OVL_VOID(st13, Stg_entry_setup, PLACEHOLDER, stg::Stg_entry_setup, st13::kAreaSetup)
PC_R4_OVL_VOID(st13, Stg_area_handler_run, PLACEHOLDER, stg::Stg_area_handler_run, st13::kAreaHandlers)
