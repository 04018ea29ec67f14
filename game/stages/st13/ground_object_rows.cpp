// Stage overlay 0x13: the ground object's rows, bound to this overlay's family
// data block.
#include "game/stage/enemies/ground_object.h"
#include "game/stages/st13/st13.h"

namespace st13 {
inline constexpr stg::GroundObject kGroundObject{0x80118520};
}  // namespace st13

PC_R4_OVL_FAMILY(st13, ground_object, st13::kGroundObject)
