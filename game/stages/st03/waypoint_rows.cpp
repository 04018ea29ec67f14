// Stage overlay 0x03: the waypoint actor's rows, bound to this overlay's
// data block and work area.
#include "game/stage/town/waypoint.h"
#include "game/stages/st03/st03.h"

namespace st03 {
inline constexpr stg::Waypoint kWaypoint{0x80117254, 0x8011CB08};
}  // namespace st03

PC_R4_OVL_FAMILY(st03, waypoint, st03::kWaypoint)
