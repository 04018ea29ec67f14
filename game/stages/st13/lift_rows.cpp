// Stage overlay 0x13: the entry object's states and the burst object, bound to
// this overlay's tables.
#include "game/stage/objects/lifts.h"
#include "game/stages/st13/st13.h"

namespace st13 {
inline constexpr stg::BurstObject kBurstObject{0x80117770};
}  // namespace st13

PC_R4_OVL_FAMILY(st13, lift_states, st13::kBurstObject)
