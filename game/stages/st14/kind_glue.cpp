// Stage overlay 0x14: the thin kind routines that pick a mode routine of the
// shared families from this overlay's tables, the table entries that do
// nothing, the release routines, the stepping stone's countdown and the row
// that stops the run.
#include "game/actors/actors.h"
#include "game/stage/objects/lifts.h"
#include "game/stages/st14/st14.h"

namespace st14 {
// Connects entry addresses of this overlay to small routines. Each Pick below couples the record's
// mode byte, at kRecMode, with the address of a mode table, and the closing rows hand a Pick to
// the shared Stg_dispatch_state, so one routine serves many kinds. The routines in between either
// return 0 and touch nothing, or pass the record to one release call and return 0. The last row
// alone binds a shared routine without a Pick.
inline constexpr stg::Pick kWatchModes{kRecMode, {0x80115414, 1}};
inline constexpr stg::Pick kSpinningObjectModes{kRecMode, {0x801154B0, 1}};
inline constexpr stg::Pick kEntryObjectModes{kRecMode, {0x80115500, 1}};
// Two rows below, at 0x80102DB4 and 0x801032A4, dispatch through this one table, so a new address
// here moves both burst objects.
inline constexpr stg::Pick kBurstObjectModes{kRecMode, {0x80115524, 1}};
inline constexpr stg::Pick kSpriteFxModes{kRecMode, {0x801159E0, 1}};
inline constexpr stg::Pick kGrowingFadingModes{kRecMode, {0x80115A58, 1}};
inline constexpr stg::Pick kSparksModes{kRecMode, {0x80115A74, 1}};
inline constexpr stg::Pick kEnemyShotModes{kRecMode, {0x80115E74, 1}};
inline constexpr stg::Pick kExpandingFadingModes{kRecMode, {0x80115ED8, 1}};
inline constexpr stg::Pick kVramStripModes{kRecMode, {0x801161EC, 1}};

// The parameter has no name because nothing is read from the record; the next two idle routines
// have the same body under addresses of their own.
i32 St14_idle_entry_and_switch_subtype_3(Ps1Address) { return 0; }
PC_R4_OVL(st14, St14_idle_entry_and_switch_subtype_3, 0x801032E0)
i32 St14_idle_player_contact_phase_2(Ps1Address) { return 0; }
PC_R4_OVL(st14, St14_idle_player_contact_phase_2, 0x801035DC)
i32 St14_idle_entry_and_switch_subtype_5(Ps1Address) { return 0; }
PC_R4_OVL(st14, St14_idle_entry_and_switch_subtype_5, 0x80103604)

i32 St14_defer_classE0_free_23C4(Ps1Address r) {
  // Three routines make this same call under separate addresses, so a change to one leaves the
  // other two as they were.
  Pool_defer_classE0_free(r);
  return 0;
}
PC_R4_OVL(st14, St14_defer_classE0_free_23C4, 0x801023C4)
i32 St14_defer_classE0_free_2EC4(Ps1Address r) {
  Pool_defer_classE0_free(r);
  return 0;
}
PC_R4_OVL(st14, St14_defer_classE0_free_2EC4, 0x80102EC4)
i32 St14_defer_classE0_free_37E8(Ps1Address r) {
  Pool_defer_classE0_free(r);
  return 0;
}
PC_R4_OVL(st14, St14_defer_classE0_free_37E8, 0x801037E8)
i32 St14_defer_record_3C0_free_6418(Ps1Address r) {
  // The bank creature in lake_group.cpp leaves by this same call once it has fallen into the
  // water.
  func_80031824(r);
  return 0;
}
PC_R4_OVL(st14, St14_defer_record_3C0_free_6418, 0x80106418)
i32 St14_defer_record_3C0_free_8B04(Ps1Address r) {
  func_80031824(r);
  return 0;
}
PC_R4_OVL(st14, St14_defer_record_3C0_free_8B04, 0x80108B04)
i32 St14_defer_record_3C0_free_9AEC(Ps1Address r) {
  func_80031824(r);
  return 0;
}
PC_R4_OVL(st14, St14_defer_record_3C0_free_9AEC, 0x80109AEC)
i32 St14_defer_record_48_free_583C(Ps1Address r) {
  // This release goes with slots taken through func_80031618: the splashes of lake_group.cpp end
  // with it.
  func_80031988(r);
  return 0;
}
PC_R4_OVL(st14, St14_defer_record_48_free_583C, 0x8010583C)
i32 St14_defer_record_48_free_5D08(Ps1Address r) {
  func_80031988(r);
  return 0;
}
PC_R4_OVL(st14, St14_defer_record_48_free_5D08, 0x80105D08)
i32 St14_defer_record_10C_free_1AE0(Ps1Address r) {
  // The waves of lake_group.cpp, taken through func_80031518, are given back with this call.
  func_800318D8(r);
  return 0;
}
PC_R4_OVL(st14, St14_defer_record_10C_free_1AE0, 0x80111AE0)

// The ruin gate's copy of the stepping stone bursts through this address;
// here it holds no burst routine, and its row stops the run for any caller.
i32 St14_stop_at_crossing_fx_tail(Ps1Address) { pc_hook_stale_tail("st14:func_8010D9F8"); }
// The address lies between the starts of St14_spawn_crossing_fx (0x8010D984) and
// St14_probe_player_and_turn_heading (0x8010DA30), both bound in lake_group.cpp.
PC_R4_OVL(st14, St14_stop_at_crossing_fx_tail, 0x8010D9F8)

}  // namespace st14

PC_R4_OVL_REC(st14, St14_dispatch_watch, 0x80101198, stg::Stg_dispatch_state, st14::kWatchModes)
PC_R4_OVL_REC(st14, St14_dispatch_spinning_object, 0x80101C28, stg::Stg_dispatch_state, st14::kSpinningObjectModes)
PC_R4_OVL_REC(st14, St14_dispatch_entry_object, 0x80101EF0, stg::Stg_dispatch_state, st14::kEntryObjectModes)
PC_R4_OVL_REC(st14, St14_dispatch_burst_object, 0x80102DB4, stg::Stg_dispatch_state, st14::kBurstObjectModes)
PC_R4_OVL_REC(st14, St14_dispatch_burst_object_b, 0x801032A4, stg::Stg_dispatch_state, st14::kBurstObjectModes)
PC_R4_OVL_REC(st14, St14_dispatch_sprite_fx, 0x80104EDC, stg::Stg_dispatch_state, st14::kSpriteFxModes)
PC_R4_OVL_REC(st14, St14_dispatch_growing_fading_effect, 0x801053B4, stg::Stg_dispatch_state, st14::kGrowingFadingModes)
PC_R4_OVL_REC(st14, St14_dispatch_sparks, 0x8010585C, stg::Stg_dispatch_state, st14::kSparksModes)
PC_R4_OVL_REC(st14, St14_dispatch_enemy_shot, 0x80110934, stg::Stg_dispatch_state, st14::kEnemyShotModes)
PC_R4_OVL_REC(st14, St14_dispatch_expanding_fading_effect, 0x80111FB8, stg::Stg_dispatch_state, st14::kExpandingFadingModes)
PC_R4_OVL_REC(st14, St14_dispatch_vram_strip_scroll, 0x80112810, stg::Stg_dispatch_state, st14::kVramStripModes)
PC_R4_OVL_REC(st14, St14_call_stale_tail_at_square_offsets, 0x80102F6C, stg::Stg_burst_object_count_down_and_give_way)
