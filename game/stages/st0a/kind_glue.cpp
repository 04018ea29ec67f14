// Stage overlay 0x0A: the kind routines that pick a mode routine from this
// overlay's tables (homing orb, enemy shot, sprite effect) and the release
// routines that only free their record.
#include "game/actors/actors.h"
#include "game/stages/st0a/st0a.h"

namespace st0a {
inline constexpr stg::Pick kHomingOrbModes{kRecMode, {0x80116410, 1}};
inline constexpr stg::Pick kEnemyShotModes{kRecMode, {0x80116544, 1}};
inline constexpr stg::Pick kSpriteFxModes{kRecMode, {0x80116580, 1}};

i32 St0a_defer_record_3C0_free_9958(Ps1Address r) {
  func_80031824(r);
  return 0;
}
PC_R4_OVL(st0a, St0a_defer_record_3C0_free_9958, 0x80109958)
i32 St0a_defer_record_3C0_free_AEE4(Ps1Address r) {
  func_80031824(r);
  return 0;
}
PC_R4_OVL(st0a, St0a_defer_record_3C0_free_AEE4, 0x8010AEE4)
i32 St0a_defer_record_48_free_3A48(Ps1Address r) {
  func_80031988(r);
  return 0;
}
PC_R4_OVL(st0a, St0a_defer_record_48_free_3A48, 0x80113A48)

}  // namespace st0a

PC_R4_OVL_REC(st0a, St0a_dispatch_homing_orb, 0x8011025C, stg::Stg_dispatch_state, st0a::kHomingOrbModes)
PC_R4_OVL_REC(st0a, St0a_dispatch_enemy_shot, 0x801127C0, stg::Stg_dispatch_state, st0a::kEnemyShotModes)
PC_R4_OVL_REC(st0a, St0a_dispatch_sprite_fx, 0x80113D54, stg::Stg_dispatch_state, st0a::kSpriteFxModes)
