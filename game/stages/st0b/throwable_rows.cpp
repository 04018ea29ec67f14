// Stage overlay 0x0B: the throwable, bound to this overlay's frame and state tables.
#include "game/stage/objects/throwables.h"
#include "game/stages/st0b/st0b.h"

namespace st0b {
inline constexpr stg::Throwable kThrowable{0x8011B728};
}  // namespace st0b

PC_R4_OVL_FAMILY(st0b, throwable, st0b::kThrowable)
