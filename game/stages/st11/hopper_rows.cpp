// Stage overlay 0x11: the rows of its hopper module, bound to this overlay's
// stage data.
#include "game/stage/enemies/hopper.h"
#include "game/stages/st11/st11.h"

namespace st11 {
inline constexpr stg::Hopper kHopper{0x80109C28};
inline constexpr stg::HopperHit kHopperHit{0x80109C5C};
}  // namespace st11

PC_R4_OVL_BIND_REC(st11, Stg_hopper_init, stg::Stg_hopper_init, st11::kHopper)
PC_R4_OVL_BIND_REC(st11, Stg_actor_shadow_step, stg::Stg_actor_shadow_step, st11::kHopper)
PC_R4_OVL_BIND_PLAIN(st11, Stg_actor_shadow_release, stg::Stg_actor_shadow_release)
PC_R4_OVL_BIND_REC(st11, Stg_actor_shadow_take_hit, stg::Stg_actor_shadow_take_hit, st11::kHopperHit)
PC_R4_OVL_BIND_PLAIN(st11, Stg_hopper_wait_hit, stg::Stg_hopper_wait_hit)
PC_R4_OVL_BIND_PLAIN(st11, Stg_hopper_hop_short, stg::Stg_hopper_hop_short)
PC_R4_OVL_BIND_PLAIN(st11, Stg_hopper_hop_back, stg::Stg_hopper_hop_back)
PC_R4_OVL_BIND_REC(st11, Stg_hopper_bounce_drop, stg::Stg_hopper_bounce_drop, st11::kHopper)
PC_R4_OVL_BIND_PLAIN(st11, Stg_hopper_chase_player, stg::Stg_hopper_chase_player)
