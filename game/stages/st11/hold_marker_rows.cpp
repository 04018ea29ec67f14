// Stage overlay 0x11: the hold marker, bound to this overlay's item block.
#include "game/stage/objects/hold_marker.h"
#include "game/stages/st11/st11.h"

namespace st11 {
inline constexpr stg::HoldMarker kHoldMarker{0x8010E178};
}  // namespace st11

PC_R4_OVL_FAMILY(st11, hold_marker, st11::kHoldMarker)
