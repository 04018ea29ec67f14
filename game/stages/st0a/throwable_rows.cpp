// Stage overlay 0x0A: the throwable, bound to this overlay's frame and state tables.
#include "game/stage/objects/throwables.h"
#include "game/stages/st0a/st0a.h"

namespace st0a {
inline constexpr stg::Throwable kThrowable{0x80116500};
}  // namespace st0a

PC_R4_OVL_FAMILY(st0a, throwable, st0a::kThrowable)
