// Stage overlay 0x08: the route actor's and the facing talk objects' rows,
// bound to this overlay's stage data block.
#include "game/stage/town/route_actor.h"
#include "game/stages/st08/st08.h"

namespace st08 {
inline constexpr stg::RouteBlock kRoute{.modes = 0x80114000};
}  // namespace st08

PC_R4_OVL_FAMILY(st08, route_actor, st08::kRoute)
