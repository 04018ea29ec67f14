// Stage overlay 0x04: the waypoint actor's rows, bound to this overlay's
// data block and work area.
#include "game/stage/town/waypoint.h"
#include "game/stages/st04/st04.h"

namespace st04 {
inline constexpr stg::Waypoint kWaypoint{0x8010CAAC, 0x80111D68};
}  // namespace st04

PC_R4_OVL_FAMILY(st04, waypoint, st04::kWaypoint)
