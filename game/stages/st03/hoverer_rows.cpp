// Stage overlay 0x03: the rows of its hoverer module, bound to this overlay's
// stage data.
#include "game/stage/enemies/hoverer.h"
#include "game/stages/st03/st03.h"

namespace st03 {
inline constexpr stg::Hoverer kHoverer{0x8011743C};
}  // namespace st03

PC_R4_OVL_FAMILY(st03, hoverer, st03::kHoverer)
