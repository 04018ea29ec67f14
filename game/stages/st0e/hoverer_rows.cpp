// Stage overlay 0x0E: the rows of its hoverer module, bound to this overlay's
// stage data.
#include "game/stage/enemies/hoverer.h"
#include "game/stages/st0e/st0e.h"

namespace st0e {
inline constexpr stg::Hoverer kHoverer{0x80110480};
}  // namespace st0e

PC_R4_OVL_FAMILY(st0e, hoverer, st0e::kHoverer)
