// Stage overlay 0x1A: its kind tables, trampolines, area set-up and area
// handlers, each a row bound to this overlay's stage data.
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st1a/st1a.h"

namespace st1a {
namespace {

// The area set-up's own steps after the map grid.
void entry_tail() {
  // Picks the player's state on entry. Only areas 2, 11 and 15, with a scene both active and
  // numbered, take the scripted branch; the same areas entered in normal play get the ordinary
  // weapons setting.
  const i32 a = stg::area();
  const auto& scene = ps1_rec<SceneWork>(kSceneWorkAddr);
  if ((a == 2 || a == 11 || a == 15) && scene.active != 0 && scene.scene_id != 0) {
    stg::set_weapons(-1);
    // One halfword covers two bytes: +0x170 becomes 0 and +0x171 becomes 1.
    ps1_w16(kPlayerRecordAddr + 0x170, 0x0100);
    // The reset comes before flag 0 is set; in the other order the reset could wipe the flag.
    Actor_action_flags_reset(kPlayerRecordAddr);
    Actor_action_set_flag0(kPlayerRecordAddr);
  } else {
    stg::set_weapons(1);
  }
}

// The area set-up's own last steps.
void entry_after() {
  stg::clear_one_shot_word();
}

}  // namespace

// One table address per object class, passed to Stg_install_object_tables in the first row below.
// The addresses lie in this overlay's own data, so they mean nothing for another stage.
inline constexpr stg::KindTables kKindTables{.class20 = 0x8012D648, .class40 = 0x8012D7C0, .class60 = 0x8012D81C, .effects = 0x8012D8FC, .classC0 = 0x8012D984, .classE0 = 0x8012DA0C, .clear_special_weapon = true};
// A Pick joins the record field that selects the entry to the table it selects from. This one and
// the next read the same field but different tables, so swapping them would run another actor's
// steps.
inline constexpr stg::Pick kDispatchState{kRecStep, {0x80131E80, 1}};
inline constexpr stg::Pick kDispatchStateB{kRecStep, {0x80132B08, 1}};
// The four subtype picks give 0 as the table's second value where the step and slot picks give 1;
// keep that value with its address.
inline constexpr stg::Pick kDispatchSubtype{kRecSubtype, {0x8013323C, 0}};
inline constexpr stg::Pick kDispatchSubtypeB{kRecSubtype, {0x801335C8, 0}};
inline constexpr stg::Pick kDispatchSubtypeC{kRecSubtype, {0x801335DC, 0}};
inline constexpr stg::Pick kDispatchSubtypeD{kRecSubtype, {0x801335FC, 0}};
// The four slot picks share one field and differ only in table. The last two tables start 12 bytes
// apart, room for three 32-bit entries before the next begins.
inline constexpr stg::Pick kDispatchF04{kRecSlot, {0x8012E94C, 1}};
inline constexpr stg::Pick kDispatchF04B{kRecSlot, {0x8012FED8, 1}};
inline constexpr stg::Pick kDispatchF04C{kRecSlot, {0x80130508, 1}};
inline constexpr stg::Pick kDispatchF04D{kRecSlot, {0x80130514, 1}};
// Carries a second routine besides the table, and names no record field, unlike the picks above.
inline constexpr stg::PickThen kDispatchAndQueueContact{{0x8013366C, 1}, &st1a::MainGate_set_effect_variant_matrix};
// The two members are the handler for step zero and the one for other steps. A null member has no
// stage handler, so each value must stay with the shared routine its row below names; only the C
// value fills both.
inline constexpr stg::StepZero kZeroOrOther{nullptr, &st1a::Stg_actor_hit_hop_land};
inline constexpr stg::StepZero kZeroOrOtherC{&st1a::Stg_actor_chase_lead_in, &st1a::Stg_actor_chase_player};
inline constexpr stg::StepZero kZeroOrOtherB{&st1a::Stg_actor_idle_until_hit, nullptr};
inline constexpr stg::StepZero kZeroOrOtherD{&st1a::Stg_actor_charge_until_anim_end, nullptr};
inline constexpr stg::Table kActorSlotRun{0x80131E10, 1};
// Hooks the two local functions into the shared set-up: tail runs after the map grid and after
// runs last. Designated initialisers must follow the order in which the struct declares its
// fields, so a new one cannot simply be added at the end.
inline constexpr stg::AreaSetup kAreaSetup{.backgrounds = 0x8012DAFC, .exits = 0x8012E4CC, .spawns = 0x8012E0E0, .env_records = 0x8012E510, .env_index = 0x8012E810, .env_base = 0x8012E7B8, .automap = 0x8012CF28, .tail = &entry_tail, .after = &entry_after};
inline constexpr stg::AreaHandlers kAreaHandlers{.rows = 0x8012E8DC};

}  // namespace st1a

// Each row ties a name in this stage to a shared routine, with the constant that supplies the
// stage's data where one is needed. Ten rows use the same Stg_dispatch_state and differ only in
// their Pick, so a wrong constant still compiles but dispatches through the wrong table. The
// constants sit in the named part of st1a, as these rows stand outside the namespace.
PC_R4_OVL_VOID(st1a, Stg_install_object_tables, PLACEHOLDER, stg::Stg_install_object_tables, st1a::kKindTables)
PC_R4_OVL_REC(st1a, Stg_dispatch_state, PLACEHOLDER, stg::Stg_dispatch_state, st1a::kDispatchState)
PC_R4_OVL_REC(st1a, Stg_dispatch_state_b, PLACEHOLDER, stg::Stg_dispatch_state, st1a::kDispatchStateB)
PC_R4_OVL_REC(st1a, Stg_dispatch_subtype, PLACEHOLDER, stg::Stg_dispatch_state, st1a::kDispatchSubtype)
PC_R4_OVL_REC(st1a, Stg_dispatch_subtype_b, PLACEHOLDER, stg::Stg_dispatch_state, st1a::kDispatchSubtypeB)
PC_R4_OVL_REC(st1a, Stg_dispatch_subtype_c, PLACEHOLDER, stg::Stg_dispatch_state, st1a::kDispatchSubtypeC)
PC_R4_OVL_REC(st1a, Stg_dispatch_subtype_d, PLACEHOLDER, stg::Stg_dispatch_state, st1a::kDispatchSubtypeD)
PC_R4_OVL_REC(st1a, Stg_dispatch_f04, PLACEHOLDER, stg::Stg_dispatch_state, st1a::kDispatchF04)
PC_R4_OVL_REC(st1a, Stg_dispatch_f04_b, PLACEHOLDER, stg::Stg_dispatch_state, st1a::kDispatchF04B)
PC_R4_OVL_REC(st1a, Stg_dispatch_f04_c, PLACEHOLDER, stg::Stg_dispatch_state, st1a::kDispatchF04C)
PC_R4_OVL_REC(st1a, Stg_dispatch_f04_d, PLACEHOLDER, stg::Stg_dispatch_state, st1a::kDispatchF04D)
PC_R4_OVL_REC(st1a, Stg_dispatch_and_queue_contact, PLACEHOLDER, stg::Stg_dispatch_and_queue_contact, st1a::kDispatchAndQueueContact)
PC_R4_OVL_REC(st1a, Stg_dispatch_zero_or_other_state, PLACEHOLDER, stg::Stg_dispatch_zero_or_other_state_hop_in_place, st1a::kZeroOrOther)
PC_R4_OVL_REC(st1a, Stg_dispatch_zero_or_other_state_c, PLACEHOLDER, stg::Stg_dispatch_zero_or_other_state_call, st1a::kZeroOrOtherC)
PC_R4_OVL_REC(st1a, Stg_dispatch_zero_or_other_state_b, PLACEHOLDER, stg::Stg_dispatch_zero_or_other_state_idle_until_hit, st1a::kZeroOrOtherB)
PC_R4_OVL_REC(st1a, Stg_dispatch_zero_or_other_state_d, PLACEHOLDER, stg::Stg_dispatch_zero_or_other_state_charge, st1a::kZeroOrOtherD)
PC_R4_OVL_REC(st1a, Stg_actor_slot_run, PLACEHOLDER, stg::Stg_actor_slot_run, st1a::kActorSlotRun)
PC_R4_OVL_REC(st1a, Stg_take_top_classE0_slot_and_free, PLACEHOLDER, stg::Stg_take_top_classE0_slot_and_free)
PC_R4_OVL_REC(st1a, Stg_actor_release, PLACEHOLDER, stg::Stg_actor_release)
PC_R4_OVL_REC(st1a, Stg_area_start_transition_0_on_flag_7B0_1, PLACEHOLDER, stg::Stg_area_start_transition_0_on_flag_7B0)
PC_R4_OVL_REC(st1a, Stg_area_start_transition_0_on_flag_7B0_2, PLACEHOLDER, stg::Stg_area_start_transition_0_on_flag_7B0)
PC_R4_OVL_REC(st1a, Stg_clear_entry_word, PLACEHOLDER, stg::Stg_clear_entry_word)
PC_R4_OVL_REC(st1a, Stg_door_open_on_flag_7B1_at_tile, PLACEHOLDER, stg::Stg_door_open_on_flag_7B1_at_tile)
PC_R4_OVL_VOID(st1a, Stg_entry_setup, PLACEHOLDER, stg::Stg_entry_setup, st1a::kAreaSetup)
PC_R4_OVL_VOID(st1a, Stg_area_row_handler_run, PLACEHOLDER, stg::Stg_area_row_handler_run, st1a::kAreaHandlers)
