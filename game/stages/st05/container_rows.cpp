// Stage overlay 0x05: the award containers, bound to this overlay's container block.
#include "game/stage/objects/containers.h"
#include "game/stages/st05/st05.h"

namespace st05 {
inline constexpr stg::Award kAward{0x80137690};
}  // namespace st05

PC_R4_OVL_FAMILY(st05, containers, st05::kAward)
