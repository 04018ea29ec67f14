// Stage overlay 0x0B: the palette animation, bound to this overlay's palette block.
#include "game/stage/objects/palette_anim.h"
#include "game/stages/st0b/st0b.h"

namespace st0b {
inline constexpr stg::PaletteAnim kPaletteAnim{0x8011C054};
}  // namespace st0b

PC_R4_OVL_FAMILY(st0b, palette_anim, st0b::kPaletteAnim)
