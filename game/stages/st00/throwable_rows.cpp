// Stage overlay 0x00: the throwable, bound to this overlay's frame and state tables.
#include "game/stage/objects/throwables.h"
#include "game/stages/st00/st00.h"

namespace st00 {
inline constexpr stg::Throwable kThrowable{0x8011C81C};
}  // namespace st00

PC_R4_OVL_FAMILY(st00, throwable, st00::kThrowable)
