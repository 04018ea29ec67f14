// Stage overlay 0x06: the rows of its hopper module, bound to this overlay's
// stage data.
#include "game/stage/enemies/hopper.h"
#include "game/stages/st06/st06.h"

namespace st06 {
inline constexpr stg::Hopper kHopper{0x80124964};
inline constexpr stg::HopperHit kHopperHit{0x80124998};
inline constexpr stg::Table kScriptActorModes{0x8012556C, 1};
}  // namespace st06

PC_R4_OVL_BIND_REC(st06, Stg_hopper_init, stg::Stg_hopper_init, st06::kHopper)
PC_R4_OVL_BIND_REC(st06, Stg_actor_shadow_step, stg::Stg_actor_shadow_step, st06::kHopper)
PC_R4_OVL_BIND_PLAIN(st06, Stg_actor_shadow_release, stg::Stg_actor_shadow_release)
PC_R4_OVL_BIND_REC(st06, Stg_actor_shadow_take_hit, stg::Stg_actor_shadow_take_hit, st06::kHopperHit)
PC_R4_OVL_BIND_PLAIN(st06, Stg_hopper_wait_hit, stg::Stg_hopper_wait_hit)
PC_R4_OVL_BIND_PLAIN(st06, Stg_hopper_hop_short, stg::Stg_hopper_hop_short)
PC_R4_OVL_BIND_PLAIN(st06, Stg_hopper_hop_back, stg::Stg_hopper_hop_back)
PC_R4_OVL_BIND_REC(st06, Stg_hopper_bounce_drop, stg::Stg_hopper_bounce_drop, st06::kHopper)
PC_R4_OVL_BIND_PLAIN(st06, Stg_hopper_chase_player, stg::Stg_hopper_chase_player)
// For the stage scripts' own actors.
PC_R4_OVL_BIND_PLAIN(st06, Stg_actor_faces_player, stg::Stg_actor_faces_player)
PC_R4_OVL_BIND_PLAIN(st06, Stg_actor_init_with_anim_f0E, stg::Stg_actor_init_with_anim_f0E)
PC_R4_OVL_BIND_REC(st06, Stg_actor_step_shadow_and_hit, stg::Stg_actor_step_shadow_and_hit, st06::kScriptActorModes)
