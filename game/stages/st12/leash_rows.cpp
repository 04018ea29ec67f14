// Stage overlay 0x12: the flying creature's rows, bound to this overlay's
// mode and bob tables.
#include "game/stage/town/leash.h"
#include "game/stages/st12/st12.h"

namespace st12 {
inline constexpr stg::Leash kLeash{0x80109394};
}  // namespace st12

PC_R4_OVL_FAMILY(st12, leash, st12::kLeash)
