// Stage overlay 0x1B: the flying creature's rows, bound to this overlay's
// mode and bob tables.
#include "game/stage/town/leash.h"
#include "game/stages/st1b/st1b.h"

namespace st1b {
inline constexpr stg::Leash kLeash{0x8010E7C0};
}  // namespace st1b

PC_R4_OVL_FAMILY(st1b, leash, st1b::kLeash)
