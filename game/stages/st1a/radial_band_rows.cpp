// Stage overlay 0x1A: the radial bands over this overlay's band rows.
#include "game/stage/objects/overlay_draw.h"
#include "game/stages/st1a/st1a.h"

namespace st1a {
inline constexpr stg::RadialBands kRadialBands{.rows = 0x80132DFC};
i32 Stg_draw_radial_bands(Ps1Address record, i32 centre) {
  return stg::Stg_draw_radial_bands(record, centre, kRadialBands);
}
}  // namespace st1a

PC_R4_OVL(st1a, Stg_draw_radial_bands, 0x8011BDD8)
