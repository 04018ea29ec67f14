// Stage overlay 0x0c: the hold marker, bound to this overlay's item block.
#include "game/stage/objects/hold_marker.h"
#include "game/stages/st0c/st0c.h"

namespace st0c {
inline constexpr stg::HoldMarker kHoldMarker{0x8010D848};
}  // namespace st0c

PC_R4_OVL_FAMILY(st0c, hold_marker, st0c::kHoldMarker)
