// Stage overlay 0x0C: the rows of its hopper module, bound to this overlay's
// stage data.
#include "game/stage/enemies/hopper.h"
#include "game/stages/st0c/st0c.h"

namespace st0c {
inline constexpr stg::Hopper kHopper{0x8010CE80};
inline constexpr stg::HopperHit kHopperHit{0x8010CEB4};
}  // namespace st0c

PC_R4_OVL_BIND_REC(st0c, Stg_hopper_init, stg::Stg_hopper_init, st0c::kHopper)
PC_R4_OVL_BIND_REC(st0c, Stg_actor_shadow_step, stg::Stg_actor_shadow_step, st0c::kHopper)
PC_R4_OVL_BIND_PLAIN(st0c, Stg_actor_shadow_release, stg::Stg_actor_shadow_release)
PC_R4_OVL_BIND_REC(st0c, Stg_actor_shadow_take_hit, stg::Stg_actor_shadow_take_hit, st0c::kHopperHit)
PC_R4_OVL_BIND_PLAIN(st0c, Stg_hopper_wait_hit, stg::Stg_hopper_wait_hit)
PC_R4_OVL_BIND_PLAIN(st0c, Stg_hopper_hop_short, stg::Stg_hopper_hop_short)
PC_R4_OVL_BIND_PLAIN(st0c, Stg_hopper_hop_back, stg::Stg_hopper_hop_back)
PC_R4_OVL_BIND_REC(st0c, Stg_hopper_bounce_drop, stg::Stg_hopper_bounce_drop, st0c::kHopper)
PC_R4_OVL_BIND_PLAIN(st0c, Stg_hopper_chase_player, stg::Stg_hopper_chase_player)
