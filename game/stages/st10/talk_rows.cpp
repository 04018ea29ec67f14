// Stage overlay 0x10: the talk family's rows, bound to this overlay's
// stage data.
#include "game/stage/town/talk.h"
#include "game/stages/st10/st10.h"

namespace st10 {
inline constexpr stg::Talk kTalk{.probe = 0x8011468C, .camera = 0x80114A94};
}  // namespace st10

PC_R4_OVL_FAMILY(st10, talk, st10::kTalk,
                 skip(Stg_talk_npc_wait_select_b),
                 skip(Stg_talk_npc_wait_select_c),
                 skip(Stg_talk_npc_step_via_request),
                 skip(Stg_talk_object_step),
                 skip(Stg_actor_init_on_floor))
