// Stage overlay 0x0B: its two links of the full-screen colour wash and the
// slot emitters' sprites over this overlay's spiral sizes.
#include "game/stage/objects/overlay_draw.h"
#include "game/stages/st0b/st0b.h"

namespace st0b {
inline constexpr stg::SlotSizes kSlotSizes{.sizes = 0x8011BE38};
}  // namespace st0b

PC_R4_OVL_FAMILY(st0b, color_overlay, 0)  // no constant
PC_R4_OVL_FAMILY(st0b, slot_draw, st0b::kSlotSizes)
