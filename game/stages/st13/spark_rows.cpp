// Stage overlay 0x13: the wandering spark's start, bound to this overlay's texel pairs.
#include "game/stage/objects/sparks.h"
#include "game/stages/st13/st13.h"

namespace st13 {
inline constexpr stg::WanderingSpark kWanderingSpark{.cells = 0x80117644};
}  // namespace st13

PC_R4_OVL_FAMILY(st13, wandering_spark, st13::kWanderingSpark)
