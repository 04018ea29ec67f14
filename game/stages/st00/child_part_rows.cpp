// Stage overlay 0x00: the arena foe's limb module, bound to this overlay's data
// block and work areas.
#include "game/stage/enemies/child_parts.h"
#include "game/stages/st00/st00.h"

namespace st00 {
inline constexpr stg::ChildPartDataBlock kChildParts{0x8011C860, 0x801224AC, 0x801224B4, 0x801224C4, 0x801224CC};
}  // namespace st00

PC_R4_OVL_FAMILY(st00, child_parts, st00::kChildParts)
