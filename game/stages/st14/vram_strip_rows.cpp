// Stage overlay 0x14: the strip scroll, bound to this overlay's strip descriptors.
#include "game/stage/objects/vram_scrolls.h"
#include "game/stages/st14/st14.h"

namespace st14 {
inline constexpr stg::StripScroll kStripScroll{.strips = 0x801161B0};
}  // namespace st14

PC_R4_OVL_FAMILY(st14, vram_strip, st14::kStripScroll)
