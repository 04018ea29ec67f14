// Stage overlay 0x19: the route actor's and the facing talk objects' rows,
// bound to this overlay's stage data block.
#include "game/stage/town/route_actor.h"
#include "game/stages/st19/st19.h"

namespace st19 {
inline constexpr stg::RouteBlock kRoute{.modes = 0x8011816C};
}  // namespace st19

PC_R4_OVL_FAMILY(st19, route_actor, st19::kRoute)
