// Stage overlay 0x05: the rows of its hopper module, bound to this overlay's
// stage data.
#include "game/stage/enemies/hopper.h"
#include "game/stages/st05/st05.h"

namespace st05 {
inline constexpr stg::HopperCopy kHopper{.hopper = {0x80130AB8}, .hit = {0x80130AEC}};
inline constexpr stg::HopperHit kHopperHitB{0x80130B88};
inline constexpr stg::Table kScriptActorModes{0x80131974, 1};
inline constexpr stg::Table kHopperBKinds{0x80130B3C, 1};
}  // namespace st05

PC_R4_OVL_FAMILY(st05, hopper, st05::kHopper)
// The second instance of the module, over its own defeat-burst joints.
PC_R4_OVL_REC(st05, Stg_hopper_wait_hit_b, PLACEHOLDER, stg::Stg_hopper_wait_hit)
PC_R4_OVL_REC(st05, Stg_actor_shadow_take_hit_b, PLACEHOLDER, stg::Stg_actor_shadow_take_hit, st05::kHopperHitB)
// For the stage scripts' own actors.
PC_R4_OVL_FAMILY(st05, script_actor, st05::kScriptActorModes)
// The first form's frame step under the name its copy's rows give it, and
// the second form's kind routine over its own table.
PC_R4_OVL_REC(st05, St05_actor_shadow_step, 0x8010A9EC, stg::Stg_actor_shadow_step, st05::kHopper.hopper)
PC_R4_OVL_REC(st05, Stg_run_state_clear_f35C_b, 0x8010C1A8, stg::Stg_run_state_clear_f35C, st05::kHopperBKinds)
