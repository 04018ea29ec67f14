// Stage overlay 0x14: the throwable, bound to this overlay's frame and state tables.
#include "game/stage/objects/throwables.h"
#include "game/stages/st14/st14.h"

namespace st14 {
inline constexpr stg::Throwable kThrowable{0x80115E30};
}  // namespace st14

PC_R4_OVL_FAMILY(st14, throwable, st14::kThrowable)
