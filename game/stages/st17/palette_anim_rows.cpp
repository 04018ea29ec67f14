// Stage overlay 0x17: the palette animation, bound to this overlay's palette block.
#include "game/stage/objects/palette_anim.h"
#include "game/stages/st17/st17.h"

namespace st17 {
inline constexpr stg::PaletteAnim kPaletteAnim{0x8011C478};
}  // namespace st17

PC_R4_OVL_FAMILY(st17, palette_anim, st17::kPaletteAnim)
