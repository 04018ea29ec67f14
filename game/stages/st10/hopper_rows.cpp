// Stage overlay 0x10: the rows of its hopper module, bound to this overlay's
// stage data.
#include "game/stage/enemies/hopper.h"
#include "game/stages/st10/st10.h"

namespace st10 {
inline constexpr stg::Hopper kHopper{0x80113E90};
inline constexpr stg::HopperHit kHopperHit{0x80113EC4};
}  // namespace st10

PC_R4_OVL_BIND_REC(st10, Stg_hopper_init, stg::Stg_hopper_init, st10::kHopper)
PC_R4_OVL_BIND_REC(st10, Stg_actor_shadow_step, stg::Stg_actor_shadow_step, st10::kHopper)
PC_R4_OVL_BIND_PLAIN(st10, Stg_actor_shadow_release, stg::Stg_actor_shadow_release)
PC_R4_OVL_BIND_REC(st10, Stg_actor_shadow_take_hit, stg::Stg_actor_shadow_take_hit, st10::kHopperHit)
PC_R4_OVL_BIND_PLAIN(st10, Stg_hopper_wait_hit, stg::Stg_hopper_wait_hit)
PC_R4_OVL_BIND_PLAIN(st10, Stg_hopper_hop_short, stg::Stg_hopper_hop_short)
PC_R4_OVL_BIND_PLAIN(st10, Stg_hopper_hop_back, stg::Stg_hopper_hop_back)
PC_R4_OVL_BIND_REC(st10, Stg_hopper_bounce_drop, stg::Stg_hopper_bounce_drop, st10::kHopper)
PC_R4_OVL_BIND_PLAIN(st10, Stg_hopper_chase_player, stg::Stg_hopper_chase_player)
