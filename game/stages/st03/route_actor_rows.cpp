// Stage overlay 0x03: the route actor's and the facing talk objects' rows,
// bound to this overlay's stage data block.
#include "game/stage/town/route_actor.h"
#include "game/stages/st03/st03.h"

namespace st03 {
inline constexpr stg::RouteBlock kRoute{.modes = 0x80117354};
}  // namespace st03

PC_R4_OVL_FAMILY(st03, route_actor, st03::kRoute)
