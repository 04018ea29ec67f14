// Stage overlay 0x0C: the rows of its hopper module, bound to this overlay's
// stage data.
#include "game/stage/enemies/hopper.h"
#include "game/stages/st0c/st0c.h"

namespace st0c {
inline constexpr stg::HopperCopy kHopper{.hopper = {0x8010CE80}, .hit = {0x8010CEB4}};
}  // namespace st0c

PC_R4_OVL_FAMILY(st0c, hopper, st0c::kHopper)
