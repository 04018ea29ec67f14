// Stage overlay 0x13: the heavy ruin foe's rows, bound to this overlay's data.
#include "game/stage/enemies/heavy_foe.h"
#include "game/stages/st13/st13.h"

namespace st13 {
inline constexpr stg::HeavyFoeDataBlock kHeavyFoe{0x801185D0, 0x80118D2C};
}  // namespace st13

PC_R4_OVL_FAMILY(st13, heavy_foe, st13::kHeavyFoe)
