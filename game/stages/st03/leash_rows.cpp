// Stage overlay 0x03: the flying creature's rows, bound to this overlay's
// mode and bob tables.
#include "game/stage/town/leash.h"
#include "game/stages/st03/st03.h"

namespace st03 {
inline constexpr stg::Leash kLeash{0x80117178};
}  // namespace st03

PC_R4_OVL_FAMILY(st03, leash, st03::kLeash)
