// Stage overlay 0x0E: the eighth-scale actor and its floater states.
#include "game/stage/objects/moving_props.h"
#include "game/stages/st0e/st0e.h"

namespace st0e {
inline constexpr stg::Floater kFloater{.modes = 0x801103CC, .states = 0x801103D8, .probe = 0x801103F0};
}  // namespace st0e

PC_R4_OVL_FAMILY(st0e, floater, st0e::kFloater)
