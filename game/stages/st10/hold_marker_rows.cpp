// Stage overlay 0x10: the hold marker, bound to this overlay's item block.
#include "game/stage/objects/hold_marker.h"
#include "game/stages/st10/st10.h"

namespace st10 {
inline constexpr stg::HoldMarker kHoldMarker{0x801149A8};
}  // namespace st10

PC_R4_OVL_FAMILY(st10, hold_marker, st10::kHoldMarker)
