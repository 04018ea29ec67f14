// Stage overlay 0x0D: the palette animation, bound to this overlay's palette block.
#include "game/stage/objects/palette_anim.h"
#include "game/stages/st0d/st0d.h"

namespace st0d {
inline constexpr stg::PaletteAnim kPaletteAnim{0x8010E694};
}  // namespace st0d

PC_R4_OVL_FAMILY(st0d, palette_anim, st0d::kPaletteAnim)
