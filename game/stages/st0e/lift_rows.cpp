// Stage overlay 0x0E: the entry object's states and the burst object, bound to
// this overlay's tables.
#include "game/stage/objects/lifts.h"
#include "game/stages/st0e/st0e.h"

namespace st0e {
inline constexpr stg::BurstObject kBurstObject{0x80110654};
}  // namespace st0e

PC_R4_OVL_FAMILY(st0e, lift_states, st0e::kBurstObject)
