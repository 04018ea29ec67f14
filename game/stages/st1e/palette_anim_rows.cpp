// Stage overlay 0x1E: the palette animation, bound to this overlay's palette block.
#include "game/stage/objects/palette_anim.h"
#include "game/stages/st1e/st1e.h"

namespace st1e {
inline constexpr stg::PaletteAnim kPaletteAnim{0x80105AA0};
}  // namespace st1e

PC_R4_OVL_FAMILY(st1e, palette_anim, st1e::kPaletteAnim)
