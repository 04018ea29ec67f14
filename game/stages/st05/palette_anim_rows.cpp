// Stage overlay 0x05: the palette animation, bound to this overlay's palette block.
#include "game/stage/objects/palette_anim.h"
#include "game/stages/st05/st05.h"

namespace st05 {
inline constexpr stg::PaletteAnim kPaletteAnim{0x80137C88};
}  // namespace st05

PC_R4_OVL_FAMILY(st05, palette_anim, st05::kPaletteAnim)
