// Stage overlay 0x04: the award containers, bound to this overlay's container block.
#include "game/stage/objects/containers.h"
#include "game/stages/st04/st04.h"

namespace st04 {
inline constexpr stg::Award kAward{0x80111C84};
}  // namespace st04

PC_R4_OVL_FAMILY(st04, containers, st04::kAward)
