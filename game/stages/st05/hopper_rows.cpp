// Stage overlay 0x05: the rows of its hopper module, bound to this overlay's
// stage data.
#include "game/stage/enemies/hopper.h"
#include "game/stages/st05/st05.h"

namespace st05 {
inline constexpr stg::Hopper kHopper{0x80130AB8};
inline constexpr stg::HopperHit kHopperHit{0x80130AEC};
inline constexpr stg::HopperHit kHopperHitB{0x80130B88};
inline constexpr stg::Table kScriptActorModes{0x80131974, 1};
}  // namespace st05

PC_R4_OVL_BIND_REC(st05, Stg_hopper_init, stg::Stg_hopper_init, st05::kHopper)
PC_R4_OVL_BIND_REC(st05, Stg_actor_shadow_step, stg::Stg_actor_shadow_step, st05::kHopper)
PC_R4_OVL_BIND_PLAIN(st05, Stg_actor_shadow_release, stg::Stg_actor_shadow_release)
PC_R4_OVL_BIND_REC(st05, Stg_actor_shadow_take_hit, stg::Stg_actor_shadow_take_hit, st05::kHopperHit)
PC_R4_OVL_BIND_PLAIN(st05, Stg_hopper_wait_hit, stg::Stg_hopper_wait_hit)
PC_R4_OVL_BIND_PLAIN(st05, Stg_hopper_hop_short, stg::Stg_hopper_hop_short)
PC_R4_OVL_BIND_PLAIN(st05, Stg_hopper_hop_back, stg::Stg_hopper_hop_back)
PC_R4_OVL_BIND_REC(st05, Stg_hopper_bounce_drop, stg::Stg_hopper_bounce_drop, st05::kHopper)
PC_R4_OVL_BIND_PLAIN(st05, Stg_hopper_chase_player, stg::Stg_hopper_chase_player)
// The second instance of the module, over its own defeat-burst joints.
PC_R4_OVL_BIND_PLAIN(st05, Stg_hopper_wait_hit_b, stg::Stg_hopper_wait_hit)
PC_R4_OVL_BIND_REC(st05, Stg_actor_shadow_take_hit_b, stg::Stg_actor_shadow_take_hit, st05::kHopperHitB)
// For the stage scripts' own actors.
PC_R4_OVL_BIND_PLAIN(st05, Stg_actor_faces_player, stg::Stg_actor_faces_player)
PC_R4_OVL_BIND_PLAIN(st05, Stg_actor_init_with_anim_f0E, stg::Stg_actor_init_with_anim_f0E)
PC_R4_OVL_BIND_REC(st05, Stg_actor_step_shadow_and_hit, stg::Stg_actor_step_shadow_and_hit, st05::kScriptActorModes)
