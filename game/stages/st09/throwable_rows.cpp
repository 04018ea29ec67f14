// Stage overlay 0x09: the throwable, bound to this overlay's frame and state tables.
#include "game/stage/objects/throwables.h"
#include "game/stages/st09/st09.h"

namespace st09 {
inline constexpr stg::Throwable kThrowable{0x8011E278};
}  // namespace st09

PC_R4_OVL_FAMILY(st09, throwable, st09::kThrowable)
