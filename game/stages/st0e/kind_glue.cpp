// Stage overlay 0x0E: the thin kind routines that pick a routine of this
// overlay's tables by the mode (or state) byte, the release routines and the
// table entries that do nothing.
#include "game/actors/actors.h"
#include "game/stages/st0e/st0e.h"

namespace st0e {

// Routes actor records of this overlay to the routines that handle them. Each Pick pairs a
// selector byte in the record, mode or state, with the address of a routine table, and the rows at
// the end bind stg::Stg_dispatch_state to one Pick per dispatcher. The functions between are table
// entries themselves: they get the record address, at most pass it to one deferred-free call, and
// return 0. A record's size class decides which free call it needs, so an entry must not be
// swapped for one of another class.
inline constexpr u32 kObjectTable = 0x80110604;
inline constexpr stg::Pick kLeaperModes{kRecMode, {0x801103FC, 1}};
inline constexpr stg::Pick kWatchModes{kRecMode, {0x80110538, 1}};
inline constexpr stg::Pick kSpinningObjectModes{kRecMode, {0x801105D4, 1}};
// Entries are 4-byte addresses, so an object table index is scaled by 4: entry 8 lies at
// 0x80110604 + 0x20 = 0x80110624. The three Picks below that build on kObjectTable work the same
// way, and inserting or removing an entry would shift every later index.
inline constexpr stg::Pick kEntryObjectModes{kRecMode, {kObjectTable + 4 * 8, 1}};
inline constexpr stg::Pick kBurstObjectModes{kRecMode, {kObjectTable + 4 * 17, 1}};
inline constexpr stg::Pick kLightModes{kRecMode, {kObjectTable + 4 * 43, 1}};
inline constexpr stg::Pick kSwitchModes{kRecMode, {kObjectTable + 4 * 48, 1}};
inline constexpr stg::Pick kSparksModes{kRecMode, {0x80110C10, 1}};
inline constexpr stg::Pick kVramStripModes{kRecMode, {0x80110C58, 1}};
inline constexpr stg::Pick kPromptModes{kRecMode, {0x80110C60, 1}};
// Prompts are dispatched twice: kPromptModes goes by the mode byte and this one by the state byte.
// The tables are 12 bytes apart, which leaves room for three modes before the first state routine.
inline constexpr stg::Pick kPromptStates{kRecState, {0x80110C6C, 1}};

// The idle routines have equal bodies but stay separate, because each is registered at its own
// overlay address and a table entry finds its routine by that address.
i32 St0e_idle_object_kind_0(Ps1Address) { return 0; }
PC_R4_OVL(st0e, St0e_idle_object_kind_0, 0x80107C40)
i32 St0e_idle_object_kind_1(Ps1Address) { return 0; }
PC_R4_OVL(st0e, St0e_idle_object_kind_1, 0x80107C48)
i32 St0e_idle_object_kind_2(Ps1Address) { return 0; }
PC_R4_OVL(st0e, St0e_idle_object_kind_2, 0x80107C50)
i32 St0e_idle_object_kind_5(Ps1Address) { return 0; }
PC_R4_OVL(st0e, St0e_idle_object_kind_5, 0x8010859C)
i32 St0e_idle_object_kind_6(Ps1Address) { return 0; }
PC_R4_OVL(st0e, St0e_idle_object_kind_6, 0x801085A4)
i32 St0e_idle_object_kind_7(Ps1Address) { return 0; }
PC_R4_OVL(st0e, St0e_idle_object_kind_7, 0x801085AC)

i32 St0e_defer_record_3C0_free_7B94(Ps1Address r) {
  // Used for the largest record class here. Creatures from nests.cpp go through the same call, but
  // in their own release routine, which also lowers the live count; this plain one leaves that
  // count alone.
  func_80031824(r);
  return 0;
}
PC_R4_OVL(st0e, St0e_defer_record_3C0_free_7B94, 0x80107B94)
i32 St0e_defer_record_3C0_free_8084(Ps1Address r) {
  func_80031824(r);
  return 0;
}
PC_R4_OVL(st0e, St0e_defer_record_3C0_free_8084, 0x80108084)
i32 St0e_defer_record_10C_free_5B40(Ps1Address r) {
  func_800318D8(r);
  return 0;
}
PC_R4_OVL(st0e, St0e_defer_record_10C_free_5B40, 0x80105B40)
i32 St0e_defer_record_10C_free_6E34(Ps1Address r) {
  func_800318D8(r);
  return 0;
}
PC_R4_OVL(st0e, St0e_defer_record_10C_free_6E34, 0x80106E34)
i32 St0e_defer_record_10C_free_764C(Ps1Address r) {
  func_800318D8(r);
  return 0;
}
PC_R4_OVL(st0e, St0e_defer_record_10C_free_764C, 0x8010764C)
i32 St0e_defer_record_10C_free_8C94(Ps1Address r) {
  func_800318D8(r);
  return 0;
}
PC_R4_OVL(st0e, St0e_defer_record_10C_free_8C94, 0x80108C94)
i32 St0e_defer_record_10C_free_9038(Ps1Address r) {
  func_800318D8(r);
  return 0;
}
PC_R4_OVL(st0e, St0e_defer_record_10C_free_9038, 0x80109038)
i32 St0e_defer_record_48_free_D9D8(Ps1Address r) {
  func_80031988(r);
  return 0;
}
PC_R4_OVL(st0e, St0e_defer_record_48_free_D9D8, 0x8010D9D8)
i32 St0e_defer_record_48_free_E2B4(Ps1Address r) {
  func_80031988(r);
  return 0;
}
PC_R4_OVL(st0e, St0e_defer_record_48_free_E2B4, 0x8010E2B4)
i32 St0e_defer_classE0_free_857C(Ps1Address r) {
  // The class 0xE0 releases share one named pool call. The record address must not be used for new
  // work by the caller after this, since the record has been given up.
  Pool_defer_classE0_free(r);
  return 0;
}
PC_R4_OVL(st0e, St0e_defer_classE0_free_857C, 0x8010857C)
i32 St0e_defer_classE0_free_A284(Ps1Address r) {
  Pool_defer_classE0_free(r);
  return 0;
}
PC_R4_OVL(st0e, St0e_defer_classE0_free_A284, 0x8010A284)
i32 St0e_defer_classE0_free_AD84(Ps1Address r) {
  Pool_defer_classE0_free(r);
  return 0;
}
PC_R4_OVL(st0e, St0e_defer_classE0_free_AD84, 0x8010AD84)
i32 St0e_defer_classE0_free_B6A8(Ps1Address r) {
  Pool_defer_classE0_free(r);
  return 0;
}
PC_R4_OVL(st0e, St0e_defer_classE0_free_B6A8, 0x8010B6A8)
i32 St0e_defer_classE0_free_BE04(Ps1Address r) {
  Pool_defer_classE0_free(r);
  return 0;
}
PC_R4_OVL(st0e, St0e_defer_classE0_free_BE04, 0x8010BE04)
i32 St0e_defer_classE0_free_C694(Ps1Address r) {
  Pool_defer_classE0_free(r);
  return 0;
}
PC_R4_OVL(st0e, St0e_defer_classE0_free_C694, 0x8010C694)

}  // namespace st0e

// These rows need no function body of their own: the shared dispatcher receives the Pick as bound
// data. A new mode therefore needs a table entry, while a new table needs both a Pick and a row.
PC_R4_OVL_REC(st0e, St0e_dispatch_leaper, 0x80105FF4, stg::Stg_dispatch_state, st0e::kLeaperModes)
PC_R4_OVL_REC(st0e, St0e_dispatch_watch, 0x80109058, stg::Stg_dispatch_state, st0e::kWatchModes)
PC_R4_OVL_REC(st0e, St0e_dispatch_spinning_object, 0x80109AE8, stg::Stg_dispatch_state, st0e::kSpinningObjectModes)
PC_R4_OVL_REC(st0e, St0e_dispatch_entry_object, 0x80109DB0, stg::Stg_dispatch_state, st0e::kEntryObjectModes)
PC_R4_OVL_REC(st0e, St0e_dispatch_burst_object, 0x8010AC74, stg::Stg_dispatch_state, st0e::kBurstObjectModes)
PC_R4_OVL_REC(st0e, St0e_dispatch_burst_object_b, 0x8010B164, stg::Stg_dispatch_state, st0e::kBurstObjectModes)
PC_R4_OVL_REC(st0e, St0e_dispatch_eighth_scale_actor, 0x8010BCA0, stg::Stg_dispatch_state, st0e::kLightModes)
PC_R4_OVL_REC(st0e, St0e_dispatch_flagged_model_effect_state, 0x8010BF78, stg::Stg_dispatch_state, st0e::kSwitchModes)
PC_R4_OVL_REC(st0e, St0e_dispatch_sparks, 0x8010DE08, stg::Stg_dispatch_state, st0e::kSparksModes)
PC_R4_OVL_REC(st0e, St0e_dispatch_vram_strip_scroll, 0x8010E3CC, stg::Stg_dispatch_state, st0e::kVramStripModes)
PC_R4_OVL_REC(st0e, St0e_dispatch_zone_prompt, 0x8010E7BC, stg::Stg_dispatch_state, st0e::kPromptModes)
PC_R4_OVL_REC(st0e, St0e_dispatch_zone_prompt_phase, 0x8010E844, stg::Stg_dispatch_state, st0e::kPromptStates)
