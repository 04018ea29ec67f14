// Stage overlay 0x0D: the slot emitters' sprites over this overlay's spiral sizes.
#include "game/stage/objects/overlay_draw.h"
#include "game/stages/st0d/st0d.h"

namespace st0d {
inline constexpr stg::SlotSizes kSlotSizes{.sizes = 0x801124B0};
}  // namespace st0d

PC_R4_OVL_FAMILY(st0d, slot_draw, st0d::kSlotSizes)
