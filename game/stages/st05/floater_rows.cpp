// Stage overlay 0x05: the eighth-scale actor and its floater states.
#include "game/stage/objects/moving_props.h"
#include "game/stages/st05/st05.h"

namespace st05 {
inline constexpr stg::Floater kFloater{.modes = 0x80132184, .states = 0x80132190, .probe = 0x801321A8};
}  // namespace st05

PC_R4_OVL_FAMILY(st05, floater, st05::kFloater)
