// Stage overlay 0x00: the shootable container and the scaling prop's set-up,
// bound to this overlay's tables.
#include "game/stage/objects/shootables.h"
#include "game/stages/st00/st00.h"

namespace st00 {
inline constexpr stg::Shootable kShootable{0x8011CAE4, 0x8011CAF0, 0x8011CAF8, 0x8011CB00, 0x8011CB08};
inline constexpr stg::ScalingProp kScalingProp{0x8011C940};
}  // namespace st00

PC_R4_OVL_FAMILY(st00, shootable, st00::kShootable)
PC_R4_OVL_REC(st00, Stg_scaling_object_init, PLACEHOLDER, stg::Stg_scaling_object_init, st00::kScalingProp)
