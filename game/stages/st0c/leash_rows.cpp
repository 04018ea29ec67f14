// Stage overlay 0x0C: the flying creature's rows, bound to this overlay's
// mode and bob tables.
#include "game/stage/town/leash.h"
#include "game/stages/st0c/st0c.h"

namespace st0c {
inline constexpr stg::Leash kLeash{0x8010D6B8};
}  // namespace st0c

PC_R4_OVL_FAMILY(st0c, leash, st0c::kLeash)
