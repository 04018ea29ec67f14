// Stage overlay 0x0c: the route actor's and the facing talk objects' rows,
// bound to this overlay's stage data block.
#include "game/stage/town/route_actor.h"
#include "game/stages/st0c/st0c.h"

namespace st0c {
inline constexpr stg::RouteBlock kRoute{.modes = 0x8010D704};
}  // namespace st0c

PC_R4_OVL_FAMILY(st0c, route_actor, st0c::kRoute)
