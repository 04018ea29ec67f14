// Stage overlay 0x05: the rows of its hoverer module, bound to this overlay's
// stage data.
#include "game/stage/enemies/hoverer.h"
#include "game/stages/st05/st05.h"

namespace st05 {
inline constexpr stg::Hoverer kHoverer{0x8013227C};
}  // namespace st05

PC_R4_OVL_FAMILY(st05, hoverer, st05::kHoverer)
