// Stage overlay 0x08: the palette animation, bound to this overlay's palette block.
#include "game/stage/objects/palette_anim.h"
#include "game/stages/st08/st08.h"

namespace st08 {
inline constexpr stg::PaletteAnim kPaletteAnim{0x8011822C};
}  // namespace st08

PC_R4_OVL_FAMILY(st08, palette_anim, st08::kPaletteAnim)
