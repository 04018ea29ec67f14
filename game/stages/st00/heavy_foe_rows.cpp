// Stage overlay 0x00: the heavy ruin foe's rows, bound to this overlay's data.
#include "game/stage/enemies/heavy_foe.h"
#include "game/stages/st00/st00.h"

namespace st00 {
inline constexpr stg::HeavyFoeDataBlock kHeavyFoe{0x8011C178, 0x80122458};
}  // namespace st00

PC_R4_OVL_FAMILY(st00, heavy_foe, st00::kHeavyFoe)
