// Stage overlay 0x03: the floater states and their runner.
#include "game/stage/objects/moving_props.h"
#include "game/stages/st03/st03.h"

namespace st03 {
// Stage 03's own initialiser runs the state runner over this table.
inline constexpr stg::Floater kFloater{.modes = 0, .states = 0x80117420, .probe = 0};
}  // namespace st03

PC_R4_OVL_FAMILY(st03, floater, st03::kFloater, skip(Stg_eighth_scale_actor_frame_update),
                 skip(Stg_eighth_scale_actor_init))
