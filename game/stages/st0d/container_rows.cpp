// Stage overlay 0x0D: the award containers, bound to this overlay's container block.
#include "game/stage/objects/containers.h"
#include "game/stages/st0d/st0d.h"

namespace st0d {
inline constexpr stg::Award kAward{0x8011244C};
}  // namespace st0d

PC_R4_OVL_FAMILY(st0d, containers, st0d::kAward)
