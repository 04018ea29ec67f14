// Stage overlay 0x00: the palette animation, bound to this overlay's palette block.
#include "game/stage/objects/palette_anim.h"
#include "game/stages/st00/st00.h"

namespace st00 {
inline constexpr stg::PaletteAnim kPaletteAnim{0x8011D10C};
}  // namespace st00

PC_R4_OVL_FAMILY(st00, palette_anim, st00::kPaletteAnim, skip(Stg_anim_run))

// The 16-colour form on an effect slot, with its own tables.
namespace st00 {
inline constexpr stg::Palette16Anim kPalette16Anim{};
}  // namespace st00

PC_R4_OVL_REC(st00, Stg_anim_start_b, PLACEHOLDER, stg::Stg_anim_start_b, st00::kPalette16Anim)
PC_R4_OVL_REC(st00, Stg_anim_update_b, PLACEHOLDER, stg::Stg_anim_update_b, st00::kPalette16Anim)
PC_R4_OVL_REC(st00, Stg_anim_advance_b, PLACEHOLDER, stg::Stg_anim_advance)
PC_R4_OVL_REC(st00, Stg_anim_palette16_step, PLACEHOLDER, stg::Stg_anim_palette16_step, st00::kPalette16Anim)
