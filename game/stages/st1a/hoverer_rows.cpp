// Stage overlay 0x1A: the rows of its hoverer module, bound to this overlay's
// stage data.
#include "game/stage/enemies/hoverer.h"
#include "game/stages/st1a/st1a.h"

namespace st1a {
inline constexpr stg::Hoverer kHoverer{0x801330AC};
}  // namespace st1a

PC_R4_OVL_FAMILY(st1a, hoverer, st1a::kHoverer)
