// Stage overlay 0x13: the throwable, bound to this overlay's frame and state tables.
#include "game/stage/objects/throwables.h"
#include "game/stages/st13/st13.h"

namespace st13 {
inline constexpr stg::Throwable kThrowable{0x8011754C};
}  // namespace st13

PC_R4_OVL_FAMILY(st13, throwable, st13::kThrowable)
