// Stage overlay 0x05: the talk family's rows, bound to this overlay's
// stage data.
#include "game/stage/town/talk.h"
#include "game/stages/st05/st05.h"

namespace st05 {
inline constexpr stg::Talk kTalk{.probe = 0x80131374, .camera = 0x80137E80, .camera_b = 0x80137F68};
}  // namespace st05

PC_R4_OVL_FAMILY(st05, talk, st05::kTalk,
                 skip(Stg_talk_npc_wait_select_c),
                 skip(Stg_talk_npc_step_via_request),
                 skip(Stg_talk_object_step),
                 skip(Stg_actor_init_on_floor))
