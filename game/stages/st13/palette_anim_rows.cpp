// Stage overlay 0x13: the palette animation, bound to this overlay's palette block.
#include "game/stage/objects/palette_anim.h"
#include "game/stages/st13/st13.h"

namespace st13 {
inline constexpr stg::PaletteAnim kPaletteAnim{0x801188C4};
}  // namespace st13

PC_R4_OVL_FAMILY(st13, palette_anim, st13::kPaletteAnim)
