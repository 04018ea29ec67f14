// Stage overlay 0x02: the flight scene's animated actor, over its mode table.
#include "game/stage/objects/model_anim.h"
#include "game/stages/st02/st02.h"

namespace st02 {
inline constexpr stg::Table kFlightActorModes{0x80107520, 0};
}  // namespace st02

PC_R4_OVL_REC(st02, Stg_animated_actor_frame_update, PLACEHOLDER, stg::Stg_animated_actor_frame_update,
              st02::kFlightActorModes)
