// Stage overlay 0x06: the throwable, bound to this overlay's frame and state tables.
#include "game/stage/objects/throwables.h"
#include "game/stages/st06/st06.h"

namespace st06 {
inline constexpr stg::Throwable kThrowable{0x8012B690};
}  // namespace st06

PC_R4_OVL_FAMILY(st06, throwable, st06::kThrowable)
