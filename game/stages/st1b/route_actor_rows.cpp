// Stage overlay 0x1b: the route actor's and the facing talk objects' rows,
// bound to this overlay's stage data block.
#include "game/stage/town/route_actor.h"
#include "game/stages/st1b/st1b.h"

namespace st1b {
inline constexpr stg::RouteBlock kRoute{.modes = 0x8010EA64};
}  // namespace st1b

PC_R4_OVL_FAMILY(st1b, route_actor, st1b::kRoute)
