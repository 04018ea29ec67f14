// Stage overlay 0x0A: the rows of its hopper module, bound to this overlay's
// stage data.
#include "game/stage/enemies/hopper.h"
#include "game/stages/st0a/st0a.h"

namespace st0a {
inline constexpr stg::HopperCopy kHopper{.hopper = {0x80115900}, .hit = {0x80115934}};
}  // namespace st0a

PC_R4_OVL_FAMILY(st0a, hopper, st0a::kHopper)
