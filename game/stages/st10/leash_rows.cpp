// Stage overlay 0x10: the flying creature's rows, bound to this overlay's
// mode and bob tables.
#include "game/stage/town/leash.h"
#include "game/stages/st10/st10.h"

namespace st10 {
inline constexpr stg::Leash kLeash{0x801146E8};
}  // namespace st10

PC_R4_OVL_FAMILY(st10, leash, st10::kLeash)
