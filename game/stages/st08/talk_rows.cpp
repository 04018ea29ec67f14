// Stage overlay 0x08: the talk family's rows, bound to this overlay's
// stage data.
#include "game/stage/town/talk.h"
#include "game/stages/st08/st08.h"

namespace st08 {
inline constexpr stg::Talk kTalk{.probe = 0x80113AE8, .camera = 0x80118518};
}  // namespace st08

PC_R4_OVL_FAMILY(st08, talk, st08::kTalk,
                 skip(Stg_talk_npc_wait_select_b),
                 skip(Stg_talk_npc_wait_select_c),
                 skip(Stg_talk_npc_step_via_request),
                 skip(Stg_talk_object_step),
                 skip(Stg_actor_init_on_floor))
