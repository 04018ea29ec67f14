// Stage overlay 0x06: the puffs.
#include "game/stage/objects/puffs.h"
#include "game/stages/st06/st06.h"

namespace st06 {
inline constexpr stg::Puff kPuff{0x8012B92C};
}  // namespace st06

PC_R4_OVL_FAMILY(st06, puff, st06::kPuff)
