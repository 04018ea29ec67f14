// Stage overlay 0x09: the ground object's rows, bound to this overlay's family
// data block.
#include "game/stage/enemies/ground_object.h"
#include "game/stages/st09/st09.h"

namespace st09 {
inline constexpr stg::GroundObject kGroundObject{0x8011E0E4};
}  // namespace st09

PC_R4_OVL_FAMILY(st09, ground_object, st09::kGroundObject)
