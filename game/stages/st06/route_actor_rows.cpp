// Stage overlay 0x06: the route actor's and the facing talk objects' rows,
// bound to this overlay's stage data block.
#include "game/stage/town/route_actor.h"
#include "game/stages/st06/st06.h"

namespace st06 {
inline constexpr stg::RouteBlock kRoute{.modes = 0x8012B850};
}  // namespace st06

PC_R4_OVL_FAMILY(st06, route_actor, st06::kRoute)
