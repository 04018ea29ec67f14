// Stage overlay 0x14: the rows of its hoverer module, bound to this overlay's
// stage data.
#include "game/stage/enemies/hoverer.h"
#include "game/stages/st14/st14.h"

namespace st14 {
inline constexpr stg::Hoverer kHoverer{0x80115E90};
}  // namespace st14

PC_R4_OVL_FAMILY(st14, hoverer, st14::kHoverer)
