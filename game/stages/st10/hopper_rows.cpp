// Stage overlay 0x10: the rows of its hopper module, bound to this overlay's
// stage data.
#include "game/stage/enemies/hopper.h"
#include "game/stages/st10/st10.h"

namespace st10 {
inline constexpr stg::HopperCopy kHopper{.hopper = {0x80113E90}, .hit = {0x80113EC4}};
}  // namespace st10

PC_R4_OVL_FAMILY(st10, hopper, st10::kHopper)
