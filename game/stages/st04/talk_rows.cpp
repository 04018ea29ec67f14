// Stage overlay 0x04: the talk family's rows, bound to this overlay's
// stage data.
#include "game/stage/town/talk.h"
#include "game/stages/st04/st04.h"

namespace st04 {
inline constexpr stg::Talk kTalk{.camera = 0x80111D50,
                                     .stage_setup = &St04_init_talk_npc,
                                     .choose_message = &St04_select_talk_message,
                                     .request_camera = 0x80111D50};
}  // namespace st04

PC_R4_OVL_FAMILY(st04, talk, st04::kTalk,
                 skip(Stg_talk_npc_setup),
                 skip(Stg_talk_npc_wait_select_b),
                 skip(Stg_talk_npc_wait_select_c),
                 skip(Stg_talk_npc_step),
                 skip(Stg_talk_object_step),
                 skip(Stg_actor_init_on_floor))
