// Stage overlay 0x09: the thin kind routines that pick a mode routine of the
// shared families from this overlay's tables, the table entries that do
// nothing and the release routines.
#include "game/actors/actors.h"
#include "game/stages/st09/st09.h"

namespace st09 {
// Each Pick names the record byte that selects an entry and the overlay table it indexes; the
// dispatch rows at the end of the file hand one each to the shared dispatcher.
inline constexpr stg::Pick kEnemyShotModes{kRecMode, {0x8011E2BC, 1}};
// The same table address is bound as kLeaper in leaper_rows.cpp, so the two have to change
// together.
inline constexpr stg::Pick kLeaperModes{kRecMode, {0x8011E314, 1}};
inline constexpr stg::Pick kSpriteFxModes{kRecMode, {0x8011E398, 1}};
// MENDED: the rising tiles go by their phase byte +0x04, not +0x08 (tile 0's direction, which reruns the set-up).
inline constexpr stg::Pick kRisingTilePhases{kRecSlot, {0x8011E3BC, 1}};
inline constexpr stg::Pick kVramStripModes{kRecMode, {0x8011E41C, 1}};
inline constexpr stg::Pick kWatchModes{kRecMode, {0x8011E424, 1}};

// Being a strong definition, this one wins at link time over the weak function of the same name in
// pending.cpp.
i32 St09_idle_jumping_child_0(Ps1Address) { return 0; }
PC_R4_OVL(st09, St09_idle_jumping_child_0, 0x80114A10)
i32 St09_idle_shootable_object_0(Ps1Address) { return 0; }
PC_R4_OVL(st09, St09_idle_shootable_object_0, 0x80118DB8)

i32 St09_defer_classE0_free_8D98(Ps1Address r) {
  // The release is the last use of r, the order St09_obj_squash_run_E5CC in ruin_props.cpp also
  // keeps.
  Pool_defer_classE0_free(r);
  return 0;
}
// The suffix of a release routine is the low 16 bits of its bound address: 0x80118D98 gives 8D98.
// Routines with equal bodies stay separate so that each address has its own function.
PC_R4_OVL(st09, St09_defer_classE0_free_8D98, 0x80118D98)
i32 St09_defer_record_10C_free_49F0(Ps1Address r) {
  // The three 10C routines release through func_800318D8, the 3C0 ones below through
  // func_80031824; a body copied from one group to the other would call the wrong release.
  func_800318D8(r);
  return 0;
}
PC_R4_OVL(st09, St09_defer_record_10C_free_49F0, 0x801149F0)
i32 St09_defer_record_10C_free_5BD0(Ps1Address r) {
  func_800318D8(r);
  return 0;
}
PC_R4_OVL(st09, St09_defer_record_10C_free_5BD0, 0x80115BD0)
i32 St09_defer_record_10C_free_6BB8(Ps1Address r) {
  func_800318D8(r);
  return 0;
}
PC_R4_OVL(st09, St09_defer_record_10C_free_6BB8, 0x80116BB8)
i32 St09_defer_record_3C0_free_3A48(Ps1Address r) {
  func_80031824(r);
  return 0;
}
PC_R4_OVL(st09, St09_defer_record_3C0_free_3A48, 0x80103A48)
i32 St09_defer_record_3C0_free_8C70(Ps1Address r) {
  func_80031824(r);
  return 0;
}
PC_R4_OVL(st09, St09_defer_record_3C0_free_8C70, 0x80108C70)
i32 St09_defer_record_3C0_free_A9B0(Ps1Address r) {
  func_80031824(r);
  return 0;
}
PC_R4_OVL(st09, St09_defer_record_3C0_free_A9B0, 0x8010A9B0)
i32 St09_defer_record_3C0_free_B998(Ps1Address r) {
  func_80031824(r);
  return 0;
}
PC_R4_OVL(st09, St09_defer_record_3C0_free_B998, 0x8010B998)
i32 St09_defer_record_3C0_free_E460(Ps1Address r) {
  func_80031824(r);
  return 0;
}
PC_R4_OVL(st09, St09_defer_record_3C0_free_E460, 0x8010E460)
}  // namespace st09

// These rows differ only in address and Pick. The three-tile row goes by kRecSlot because its
// steps in ruin_props.cpp advance byte +0x04 and keep the tiles' directions from +0x08 on.
PC_R4_OVL_REC(st09, St09_dispatch_enemy_shot, 0x80113A00, stg::Stg_dispatch_state, st09::kEnemyShotModes)
PC_R4_OVL_REC(st09, St09_dispatch_leaper, 0x80115D78, stg::Stg_dispatch_state, st09::kLeaperModes)
PC_R4_OVL_REC(st09, St09_dispatch_sprite_fx, 0x80116BD8, stg::Stg_dispatch_state, st09::kSpriteFxModes)
PC_R4_OVL_REC(st09, St09_dispatch_three_tile_trigger_offsets, 0x8011720C, stg::Stg_dispatch_state,
              st09::kRisingTilePhases)
PC_R4_OVL_REC(st09, St09_dispatch_vram_strip_scroll, 0x80117488, stg::Stg_dispatch_state, st09::kVramStripModes)
PC_R4_OVL_REC(st09, St09_dispatch_watch, 0x80117878, stg::Stg_dispatch_state, st09::kWatchModes)
