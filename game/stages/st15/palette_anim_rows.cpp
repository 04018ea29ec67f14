// Stage overlay 0x15: the palette animation, bound to this overlay's palette block.
#include "game/stage/objects/palette_anim.h"
#include "game/stages/st15/st15.h"

namespace st15 {
inline constexpr stg::PaletteAnim kPaletteAnim{0x8010307C};
}  // namespace st15

PC_R4_OVL_FAMILY(st15, palette_anim, st15::kPaletteAnim)
