// Stage overlay 0x05: the throwable, bound to this overlay's frame and state tables.
#include "game/stage/objects/throwables.h"
#include "game/stages/st05/st05.h"

namespace st05 {
inline constexpr stg::Throwable kThrowable{0x80132140};
}  // namespace st05

PC_R4_OVL_FAMILY(st05, throwable, st05::kThrowable)
