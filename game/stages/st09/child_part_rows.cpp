// Stage overlay 0x09: the arena foe's limb module, bound to this overlay's data
// block and work areas.
#include "game/stage/enemies/child_parts.h"
#include "game/stages/st09/st09.h"

namespace st09 {
inline constexpr stg::ChildPartDataBlock kChildParts{0x8011E2D8, 0x8011E988, 0x8011E990, 0x8011E9A0, 0x8011E9A8};
}  // namespace st09

PC_R4_OVL_FAMILY(st09, child_parts, st09::kChildParts)
