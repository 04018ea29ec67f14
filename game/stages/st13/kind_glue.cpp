// Stage overlay 0x13: the thin kind routines that pick a mode routine of the
// shared families from this overlay's tables, the release routines, the
// stepping stone's countdown and the guard entry that stops the run.
#include "game/stage/objects/lifts.h"
#include "game/stages/st13/dungeon.h"

namespace st13 {
// Binds this overlay's thin kind routines to their addresses. The dispatch rows at the end hand a
// record to the shared Stg_dispatch_state with one of these Picks, which reads kRecMode and names
// the mode table to choose from. The release routines instead pass the record to the deferred free
// that matches its pool and return 0. One further row stops the run when it is reached.
inline constexpr stg::Pick kSparkEmitterModes{kRecMode, {0x80117540, 1}};
inline constexpr stg::Pick kEnemyShotModes{kRecMode, {0x80117590, 1}};
inline constexpr stg::Pick kLeaperModes{kRecMode, {0x801175AC, 1}};
inline constexpr stg::Pick kSpriteFxModes{kRecMode, {0x80117630, 1}};
inline constexpr stg::Pick kWanderingSparkModes{kRecMode, {0x80117664, 1}};
inline constexpr stg::Pick kWatchModes{kRecMode, {0x80117670, 1}};
inline constexpr stg::Pick kEntryObjectModes{kRecMode, {0x80117740, 1}};
inline constexpr stg::Pick kBurstObjectModes{kRecMode, {0x80117764, 1}};
inline constexpr stg::Pick kFiveTileModes{kRecMode, {0x80118C34, 1}};
inline constexpr stg::Pick kLifeRefillModes{kRecMode, {0x80118C3C, 1}};

// The release routines have twin bodies because each stands at its own overlay address. The suffix
// is the last four hex digits of that address: 1D1C for 0x80101D1C. Merging two of them would
// still need both rows.
i32 St13_defer_class40_free_1D1C(Ps1Address r) {
  Pool_defer_class40_free(r);
  return 0;
}
PC_R4_OVL(st13, St13_defer_class40_free_1D1C, 0x80101D1C)
i32 St13_defer_class40_free_1E70(Ps1Address r) {
  Pool_defer_class40_free(r);
  return 0;
}
PC_R4_OVL(st13, St13_defer_class40_free_1E70, 0x80111E70)
i32 St13_defer_classE0_free_5EF4(Ps1Address r) {
  // The record must come from the class E0 pool. The class 40 routines above use a different free
  // call, so the two kinds cannot be exchanged.
  Pool_defer_classE0_free(r);
  return 0;
}
PC_R4_OVL(st13, St13_defer_classE0_free_5EF4, 0x80105EF4)
i32 St13_defer_classE0_free_69F4(Ps1Address r) {
  Pool_defer_classE0_free(r);
  return 0;
}
PC_R4_OVL(st13, St13_defer_classE0_free_69F4, 0x801069F4)
i32 St13_defer_classE0_free_7318(Ps1Address r) {
  Pool_defer_classE0_free(r);
  return 0;
}
PC_R4_OVL(st13, St13_defer_classE0_free_7318, 0x80107318)
i32 St13_defer_record_10C_free_45F8(Ps1Address r) {
  // This record goes through func_800318D8, while the two 3C0 routines below use func_80031824.
  // Keep each paired with its own record type.
  func_800318D8(r);
  return 0;
}
PC_R4_OVL(st13, St13_defer_record_10C_free_45F8, 0x801045F8)
i32 St13_defer_record_3C0_free_09F0(Ps1Address r) {
  func_80031824(r);
  return 0;
}
PC_R4_OVL(st13, St13_defer_record_3C0_free_09F0, 0x801109F0)
i32 St13_defer_record_3C0_free_C400(Ps1Address r) {
  func_80031824(r);
  return 0;
}
PC_R4_OVL(st13, St13_defer_record_3C0_free_C400, 0x8010C400)

// This overlay has no burst routine at the address the ruin gate's copy
// calls; its row stops the run for any caller.
i32 func_8010D9F8(Ps1Address) { pc_hook_stale_tail("st13:func_8010D9F8"); }
// The function returns i32 but has no return statement, so it relies on pc_hook_stale_tail not
// coming back.
PC_R4_OVL(st13, func_8010D9F8, 0x8010D9F8)

}  // namespace st13

// This address is also the emitter_routine of kSparkEmitter in spark_emitter_rows.cpp, so the two
// must agree. The two burst object rows share one Pick, so an edit to kBurstObjectModes changes
// both. The last row takes no Pick: it goes straight to the shared burst countdown.
PC_R4_OVL_REC(st13, St13_dispatch_spark_emitter, 0x80101D3C, stg::Stg_dispatch_state, st13::kSparkEmitterModes)
PC_R4_OVL_REC(st13, St13_dispatch_enemy_shot, 0x80102E04, stg::Stg_dispatch_state, st13::kEnemyShotModes)
PC_R4_OVL_REC(st13, St13_dispatch_leaper, 0x801037B8, stg::Stg_dispatch_state, st13::kLeaperModes)
PC_R4_OVL_REC(st13, St13_dispatch_sprite_fx, 0x80104618, stg::Stg_dispatch_state, st13::kSpriteFxModes)
PC_R4_OVL_REC(st13, St13_dispatch_wandering_spark, 0x80104B2C, stg::Stg_dispatch_state, st13::kWanderingSparkModes)
PC_R4_OVL_REC(st13, St13_dispatch_watch, 0x80104F54, stg::Stg_dispatch_state, st13::kWatchModes)
PC_R4_OVL_REC(st13, St13_dispatch_entry_object, 0x80105A20, stg::Stg_dispatch_state, st13::kEntryObjectModes)
PC_R4_OVL_REC(st13, St13_dispatch_burst_object, 0x801068E4, stg::Stg_dispatch_state, st13::kBurstObjectModes)
PC_R4_OVL_REC(st13, St13_dispatch_burst_object_b, 0x80106DD4, stg::Stg_dispatch_state, st13::kBurstObjectModes)
PC_R4_OVL_REC(st13, St13_dispatch_five_tile_animation, 0x80114620, stg::Stg_dispatch_state, st13::kFiveTileModes)
PC_R4_OVL_REC(st13, St13_dispatch_life_refill, 0x80114960, stg::Stg_dispatch_state, st13::kLifeRefillModes)
PC_R4_OVL_REC(st13, St13_call_stale_tail_at_square_offsets, 0x80106A9C, stg::Stg_burst_object_count_down_and_give_way)
