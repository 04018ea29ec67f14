// Stage overlay 0x1D: the palette animation, bound to this overlay's palette block.
#include "game/stage/objects/palette_anim.h"
#include "game/stages/st1d/st1d.h"

namespace st1d {
inline constexpr stg::PaletteAnim kPaletteAnim{0x8011546C};
}  // namespace st1d

PC_R4_OVL_FAMILY(st1d, palette_anim, st1d::kPaletteAnim)
