// Stage overlay 0x08: the flying creature's rows, bound to this overlay's
// mode and bob tables.
#include "game/stage/town/leash.h"
#include "game/stages/st08/st08.h"

namespace st08 {
inline constexpr stg::Leash kLeash{0x80113AFC};
}  // namespace st08

PC_R4_OVL_FAMILY(st08, leash, st08::kLeash)
