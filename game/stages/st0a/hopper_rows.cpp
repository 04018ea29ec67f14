// Stage overlay 0x0A: the rows of its hopper module, bound to this overlay's
// stage data.
#include "game/stage/enemies/hopper.h"
#include "game/stages/st0a/st0a.h"

namespace st0a {
inline constexpr stg::Hopper kHopper{0x80115900};
inline constexpr stg::HopperHit kHopperHit{0x80115934};
}  // namespace st0a

PC_R4_OVL_BIND_REC(st0a, Stg_hopper_init, stg::Stg_hopper_init, st0a::kHopper)
PC_R4_OVL_BIND_REC(st0a, Stg_actor_shadow_step, stg::Stg_actor_shadow_step, st0a::kHopper)
PC_R4_OVL_BIND_PLAIN(st0a, Stg_actor_shadow_release, stg::Stg_actor_shadow_release)
PC_R4_OVL_BIND_REC(st0a, Stg_actor_shadow_take_hit, stg::Stg_actor_shadow_take_hit, st0a::kHopperHit)
PC_R4_OVL_BIND_PLAIN(st0a, Stg_hopper_wait_hit, stg::Stg_hopper_wait_hit)
PC_R4_OVL_BIND_PLAIN(st0a, Stg_hopper_hop_short, stg::Stg_hopper_hop_short)
PC_R4_OVL_BIND_PLAIN(st0a, Stg_hopper_hop_back, stg::Stg_hopper_hop_back)
PC_R4_OVL_BIND_REC(st0a, Stg_hopper_bounce_drop, stg::Stg_hopper_bounce_drop, st0a::kHopper)
PC_R4_OVL_BIND_PLAIN(st0a, Stg_hopper_chase_player, stg::Stg_hopper_chase_player)
