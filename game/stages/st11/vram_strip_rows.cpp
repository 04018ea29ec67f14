// Stage overlay 0x11: the strip scroll, bound to this overlay's strip descriptors.
#include "game/stage/objects/vram_scrolls.h"
#include "game/stages/st11/st11.h"

namespace st11 {
inline constexpr stg::StripScroll kStripScroll{.strips = 0x8010E230};
}  // namespace st11

PC_R4_OVL_FAMILY(st11, vram_strip, st11::kStripScroll)
