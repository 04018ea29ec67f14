// Stage overlay 0x11: the rows of its hopper module, bound to this overlay's
// stage data.
#include "game/stage/enemies/hopper.h"
#include "game/stages/st11/st11.h"

namespace st11 {
inline constexpr stg::HopperCopy kHopper{.hopper = {0x80109C28}, .hit = {0x80109C5C}};
}  // namespace st11

PC_R4_OVL_FAMILY(st11, hopper, st11::kHopper)
