// Stage overlay 0x10: the award containers, bound to this overlay's container block.
#include "game/stage/objects/containers.h"
#include "game/stages/st10/st10.h"

namespace st10 {
inline constexpr stg::Award kAward{0x8011494C};
}  // namespace st10

PC_R4_OVL_FAMILY(st10, containers, st10::kAward)
