// Stage overlay 0x05: the rows of its hopper module, bound to this overlay's
// stage data.
#include "game/stage/enemies/hopper.h"
#include "game/stages/st05/st05.h"

namespace st05 {
inline constexpr stg::HopperCopy kHopper{.hopper = {0x80130AB8}, .hit = {0x80130AEC}};
inline constexpr stg::HopperHit kHopperHitB{0x80130B88};
inline constexpr stg::Table kScriptActorModes{0x80131974, 1};
}  // namespace st05

PC_R4_OVL_FAMILY(st05, hopper, st05::kHopper)
// The second instance of the module, over its own defeat-burst joints.
PC_R4_OVL_REC(st05, Stg_hopper_wait_hit_b, PLACEHOLDER, stg::Stg_hopper_wait_hit)
PC_R4_OVL_REC(st05, Stg_actor_shadow_take_hit_b, PLACEHOLDER, stg::Stg_actor_shadow_take_hit, st05::kHopperHitB)
// For the stage scripts' own actors.
PC_R4_OVL_FAMILY(st05, script_actor, st05::kScriptActorModes)
