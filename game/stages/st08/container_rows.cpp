// Stage overlay 0x08: the award containers, bound to this overlay's container block.
#include "game/stage/objects/containers.h"
#include "game/stages/st08/st08.h"

namespace st08 {
inline constexpr stg::Award kAward{0x80114160};
}  // namespace st08

PC_R4_OVL_FAMILY(st08, containers, st08::kAward)
