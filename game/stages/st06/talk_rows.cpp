// Stage overlay 0x06: the talk family's rows, bound to this overlay's
// stage data.
#include "game/stage/town/talk.h"
#include "game/stages/st06/st06.h"

namespace st06 {
inline constexpr stg::Talk kTalk{.probe = 0x80125178, .camera = 0x8012BA10, .camera_b = 0x8012BA20, .camera_c = 0x8012BA60};
}  // namespace st06

PC_R4_OVL_FAMILY(st06, talk, st06::kTalk,
                 skip(Stg_talk_npc_step_via_request),
                 skip(Stg_talk_object_step),
                 skip(Stg_actor_init_on_floor))
