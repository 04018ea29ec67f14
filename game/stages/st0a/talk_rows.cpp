// Stage overlay 0x0a: the talk family's rows, bound to this overlay's
// stage data.
#include "game/stage/town/talk.h"
#include "game/stages/st0a/st0a.h"

namespace st0a {
inline constexpr stg::Talk kTalk{.probe = 0x80116138, .camera = 0x8011B608};
}  // namespace st0a

PC_R4_OVL_FAMILY(st0a, talk, st0a::kTalk,
                 skip(Stg_talk_npc_wait_select_b),
                 skip(Stg_talk_npc_wait_select_c),
                 skip(Stg_talk_npc_step_via_request),
                 skip(Stg_talk_object_step),
                 skip(Stg_actor_init_on_floor))
