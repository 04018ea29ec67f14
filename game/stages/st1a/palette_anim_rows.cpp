// Stage overlay 0x1A: the palette animation, bound to this overlay's palette block.
#include "game/stage/objects/palette_anim.h"
#include "game/stages/st1a/st1a.h"

namespace st1a {
inline constexpr stg::PaletteAnim kPaletteAnim{0x801395AC};
}  // namespace st1a

PC_R4_OVL_FAMILY(st1a, palette_anim, st1a::kPaletteAnim, skip(Stg_anim_run))
