// Stage overlay 0x07: the palette animation, bound to this overlay's palette block.
#include "game/stage/objects/palette_anim.h"
#include "game/stages/st07/st07.h"

namespace st07 {
inline constexpr stg::PaletteAnim kPaletteAnim{0x80106DF4};
}  // namespace st07

PC_R4_OVL_FAMILY(st07, palette_anim, st07::kPaletteAnim)
