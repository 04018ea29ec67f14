// Stage overlay 0x14: the palette animation, bound to this overlay's palette block.
#include "game/stage/objects/palette_anim.h"
#include "game/stages/st14/st14.h"

namespace st14 {
inline constexpr stg::PaletteAnim kPaletteAnim{0x80116098};
}  // namespace st14

PC_R4_OVL_FAMILY(st14, palette_anim, st14::kPaletteAnim)
