// Stage overlay 0x16: the palette animation, bound to this overlay's palette block.
#include "game/stage/objects/palette_anim.h"
#include "game/stages/st16/st16.h"

namespace st16 {
inline constexpr stg::PaletteAnim kPaletteAnim{0x80103E78};
}  // namespace st16

PC_R4_OVL_FAMILY(st16, palette_anim, st16::kPaletteAnim)
