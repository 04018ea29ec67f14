// Stage overlay 0x11, the entry field of the woods: the area steps that
// spawn each area's lists once, the woods entry spawn of the records story
// flags still call for, and the stage's dispatch and release routines.
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/stages/st11/st11.h"

namespace st11 {
namespace {

i32 list_once(Ps1Address w, Ps1Address list) {
  if (ps1_r8(w + 4) != 0) return 0;
  Scene_spawn_list(list);
  ps1_w8(w + 4, c_u8(ps1_r8(w + 4) + 1));
  return 0;
}

}  // namespace

i32 St11_spawn_list_9B8C_once(Ps1Address w) { return list_once(w, 0x80109B8C); }
i32 St11_spawn_list_9B94_once(Ps1Address w) { return list_once(w, 0x80109B94); }
i32 St11_spawn_list_9B9C_once(Ps1Address w) { return list_once(w, 0x80109B9C); }
i32 St11_spawn_list_9BA4_once(Ps1Address w) { return list_once(w, 0x80109BA4); }
i32 St11_spawn_list_9BAC_once(Ps1Address w) { return list_once(w, 0x80109BAC); }

i32 Stg_setup_brishen_entry_and_release_pair(Ps1Address w) {
  if (ps1_r8(w + 4) != 0) return 0;
  Scene_spawn_list(0x80109B94);
  Scene_release_spawned_actor(0);
  Scene_release_spawned_actor(1);
  ps1_w8(w + 4, 1);
  return 0;
}

// The records the woods still hold: both only on the area's first run, flag
// 511 set every time.
i32 Stg_spawn_brishen_entry_flag_records(Ps1Address) {
  if (ps1_r8(kAreaOneShotWord) == 0) {
    if (Sce_flag_test(539) && !Sce_flag_test(555)) Scene_spawn_preserving_slot(0x8010E1B8);
    if (!Sce_flag_test(572)) Scene_spawn_preserving_slot(0x8010E1CC);
  }
  func_8001DA8C(kFlagAreaSetUp);
  return 0;
}
i32 func_80100578_stg(Ps1Address w) { return Stg_spawn_brishen_entry_flag_records(w); }

i32 St11_dispatch_sprite_fx(Ps1Address r) {
  return stg::call({0x8010E138, 1}, ps1_r8(r + kRecMode), r, "sprite effect modes");
}
i32 St11_dispatch_vram_strip_scroll(Ps1Address r) {
  return stg::call({0x8010E26C, 1}, ps1_r8(r + kRecMode), r, "strip scroll modes");
}

i32 St11_defer_record_3C0_free_0A50(Ps1Address r) { return func_80031824(r), 0; }
i32 St11_defer_record_3C0_free_5214(Ps1Address r) { return func_80031824(r), 0; }
i32 St11_defer_record_3C0_free_67A0(Ps1Address r) { return func_80031824(r), 0; }

}  // namespace st11

PC_R4_OVL(st11, St11_spawn_list_9B8C_once, PLACEHOLDER)
PC_R4_OVL(st11, St11_spawn_list_9B94_once, PLACEHOLDER)
PC_R4_OVL(st11, St11_spawn_list_9B9C_once, PLACEHOLDER)
PC_R4_OVL(st11, St11_spawn_list_9BA4_once, PLACEHOLDER)
PC_R4_OVL(st11, St11_spawn_list_9BAC_once, PLACEHOLDER)
PC_R4_OVL(st11, Stg_setup_brishen_entry_and_release_pair, PLACEHOLDER)
PC_R4_OVL(st11, Stg_spawn_brishen_entry_flag_records, PLACEHOLDER)
PC_R4_OVL(st11, func_80100578_stg, PLACEHOLDER)
PC_R4_OVL_TWIN(st11, Stg_spawn_brishen_entry_flag_records, 1, func_80100578_stg)
PC_R4_OVL(st11, St11_dispatch_sprite_fx, PLACEHOLDER)
PC_R4_OVL(st11, St11_dispatch_vram_strip_scroll, PLACEHOLDER)
PC_R4_OVL(st11, St11_defer_record_3C0_free_0A50, PLACEHOLDER)
PC_R4_OVL(st11, St11_defer_record_3C0_free_5214, PLACEHOLDER)
PC_R4_OVL(st11, St11_defer_record_3C0_free_67A0, PLACEHOLDER)
