// Stage overlay 0x0c: the talk family's rows, bound to this overlay's
// stage data.
#include "game/stage/town/talk.h"
#include "game/stages/st0c/st0c.h"

namespace st0c {
inline constexpr stg::Talk kTalk{.probe = 0x8010D65C, .camera = 0x801129B0};
}  // namespace st0c

PC_R4_OVL_FAMILY(st0c, talk, st0c::kTalk,
                 skip(Stg_talk_npc_wait_select_b),
                 skip(Stg_talk_npc_wait_select_c),
                 skip(Stg_talk_npc_step_via_request),
                 skip(Stg_talk_object_step),
                 skip(Stg_actor_init_on_floor))
