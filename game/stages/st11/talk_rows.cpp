// Stage overlay 0x11: the talk family's rows, bound to this overlay's
// stage data.
#include "game/stage/town/talk.h"
#include "game/stages/st11/st11.h"

namespace st11 {
inline constexpr stg::Talk kTalk{.probe = 0x8010A404, .camera = 0x8010E274};
}  // namespace st11

PC_R4_OVL_FAMILY(st11, talk, st11::kTalk,
                 skip(Stg_talk_npc_wait_select_b),
                 skip(Stg_talk_npc_wait_select_c),
                 skip(Stg_talk_npc_step_via_request),
                 skip(Stg_talk_object_step),
                 skip(Stg_actor_init_on_floor))
