// Stage overlay 0x0A: the flying creature's rows, bound to this overlay's
// mode and bob tables.
#include "game/stage/town/leash.h"
#include "game/stages/st0a/st0a.h"

namespace st0a {
inline constexpr stg::Leash kLeash{0x801161D8};
}  // namespace st0a

PC_R4_OVL_FAMILY(st0a, leash, st0a::kLeash)
