// Stage overlay 0x0E: the strip scroll, bound to this overlay's strip descriptors.
#include "game/stage/objects/vram_scrolls.h"
#include "game/stages/st0e/st0e.h"

namespace st0e {
inline constexpr stg::StripScroll kStripScroll{.strips = 0x80110C1C};
}  // namespace st0e

PC_R4_OVL_FAMILY(st0e, vram_strip, st0e::kStripScroll)
