// Stage overlay 0x12: the route actor's and the facing talk objects' rows,
// bound to this overlay's stage data block.
#include "game/stage/town/route_actor.h"
#include "game/stages/st12/st12.h"

namespace st12 {
inline constexpr stg::RouteBlock kRoute{.modes = 0x801093FC};
}  // namespace st12

PC_R4_OVL_FAMILY(st12, route_actor, st12::kRoute)
