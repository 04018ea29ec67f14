// Stage overlay 0x09: the strip scroll, bound to this overlay's strip descriptors.
#include "game/stage/objects/vram_scrolls.h"
#include "game/stages/st09/st09.h"

namespace st09 {
inline constexpr stg::StripScroll kStripScroll{.strips = 0x8011E3E0};
}  // namespace st09

PC_R4_OVL_FAMILY(st09, vram_strip, st09::kStripScroll)
