// Stage overlay 0x02: the palette animation, bound to this overlay's palette block.
#include "game/stage/objects/palette_anim.h"
#include "game/stages/st02/st02.h"

namespace st02 {
inline constexpr stg::PaletteAnim kPaletteAnim{0x80107D0C};
}  // namespace st02

PC_R4_OVL_FAMILY(st02, palette_anim, st02::kPaletteAnim)
