// Stage overlay 0x03: the palette animation, bound to this overlay's palette block.
#include "game/stage/objects/palette_anim.h"
#include "game/stages/st03/st03.h"

namespace st03 {
inline constexpr stg::PaletteAnim kPaletteAnim{0x8011C6EC};
}  // namespace st03

PC_R4_OVL_FAMILY(st03, palette_anim, st03::kPaletteAnim)
