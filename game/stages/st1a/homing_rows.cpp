// Stage overlay 0x1A: the homing trail's step, bound to this overlay's
// acceleration and cap and its stage script's helpers.
#include "game/stage/objects/homing_shots.h"
#include "game/stages/st1a/st1a.h"

namespace st1a {
inline constexpr stg::HomingTrail kHomingTrail{.acceleration = 0x8013312C,
                                               .cap = 0x80133130,
                                               .set_matrix = &st1a::MainGate_set_matrix_from_velocity,
                                               .queue_near = &st1a::MainGate_queue_homing_trail_near_object};
}  // namespace st1a

PC_R4_OVL_REC(st1a, Stg_homing_trail_step, PLACEHOLDER, stg::Stg_homing_trail_step, st1a::kHomingTrail)
