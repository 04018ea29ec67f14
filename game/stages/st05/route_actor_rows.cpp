// Stage overlay 0x05: the route actor's and the facing talk objects' rows,
// bound to this overlay's stage data block.
#include "game/stage/town/route_actor.h"
#include "game/stages/st05/st05.h"

namespace st05 {
inline constexpr stg::RouteBlock kRoute{.modes = 0x801321BC};
}  // namespace st05

PC_R4_OVL_FAMILY(st05, route_actor, st05::kRoute)
