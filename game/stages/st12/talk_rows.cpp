// Stage overlay 0x12: the talk family's rows, bound to this overlay's
// stage data.
#include "game/stage/town/talk.h"
#include "game/stages/st12/st12.h"

namespace st12 {
inline constexpr stg::Talk kTalk{.probe = 0x80109388, .camera = 0x8010E55C};
}  // namespace st12

PC_R4_OVL_FAMILY(st12, talk, st12::kTalk,
                 skip(Stg_talk_npc_wait_select_b),
                 skip(Stg_talk_npc_wait_select_c),
                 skip(Stg_talk_npc_step_via_request),
                 skip(Stg_talk_object_step),
                 skip(Stg_actor_init_on_floor))
