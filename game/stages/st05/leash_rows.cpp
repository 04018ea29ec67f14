// Stage overlay 0x05: the flying creature's rows, bound to this overlay's
// mode and bob tables.
#include "game/stage/town/leash.h"
#include "game/stages/st05/st05.h"

namespace st05 {
inline constexpr stg::Leash kLeash{0x801317DC};
}  // namespace st05

PC_R4_OVL_FAMILY(st05, leash, st05::kLeash)
