// Stage overlay 0x1A: the ground object's rows, bound to this overlay's family
// data block.
#include "game/stage/enemies/ground_object.h"
#include "game/stages/st1a/st1a.h"

namespace st1a {
inline constexpr stg::GroundObject kGroundObject{0x80131E8C};
}  // namespace st1a

PC_R4_OVL_FAMILY(st1a, ground_object, st1a::kGroundObject)
