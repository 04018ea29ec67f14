// Stage overlay 0x19: the award containers, bound to this overlay's container block.
#include "game/stage/objects/containers.h"
#include "game/stages/st19/st19.h"

namespace st19 {
inline constexpr stg::Award kAward{0x80118290};
}  // namespace st19

PC_R4_OVL_FAMILY(st19, containers, st19::kAward)
