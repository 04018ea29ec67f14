// Stage overlay 0x06: the waypoint actor's rows, bound to this overlay's
// data block and work area.
#include "game/stage/town/waypoint.h"
#include "game/stages/st06/st06.h"

namespace st06 {
inline constexpr stg::Waypoint kWaypoint{0x8012B6D4, 0x8012BB60};
}  // namespace st06

PC_R4_OVL_FAMILY(st06, waypoint, st06::kWaypoint)
