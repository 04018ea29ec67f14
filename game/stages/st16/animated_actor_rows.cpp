// Stage overlay 0x16: the flight models A and B, one routine over two mode tables.
#include "game/stage/objects/model_anim.h"
#include "game/stages/st16/st16.h"

namespace st16 {
inline constexpr stg::Table kFlightModelAModes{0x80103BB8, 0};
inline constexpr stg::Table kFlightModelBModes{0x80103C64, 0};
}  // namespace st16

PC_R4_OVL_REC(st16, Stg_animated_actor_frame_update_a, PLACEHOLDER, stg::Stg_animated_actor_frame_update,
              st16::kFlightModelAModes)
PC_R4_OVL_REC(st16, Stg_animated_actor_frame_update_b, PLACEHOLDER, stg::Stg_animated_actor_frame_update,
              st16::kFlightModelBModes)
