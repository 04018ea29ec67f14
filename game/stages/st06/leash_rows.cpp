// Stage overlay 0x06: the flying creature's rows, bound to this overlay's
// mode and bob tables.
#include "game/stage/town/leash.h"
#include "game/stages/st06/st06.h"

namespace st06 {
inline constexpr stg::Leash kLeash{0x80125580};
}  // namespace st06

PC_R4_OVL_FAMILY(st06, leash, st06::kLeash)
