// Stage overlay 0x0f: the talk family's rows, bound to this overlay's
// stage data.
#include "game/stage/town/talk.h"
#include "game/stages/st0f/st0f.h"

namespace st0f {
inline constexpr stg::Talk kTalk{.camera = 0x801061A0,
                                     .camera_b = 0x801061B0,
                                     .stage_setup = &St0f_init_talk_npc,
                                     .choose_message = &Stg_select_city_hall_dialogue,
                                     .request_camera = 0x801061B0};
}  // namespace st0f

PC_R4_OVL_FAMILY(st0f, talk, st0f::kTalk,
                 skip(Stg_talk_npc_setup),
                 skip(Stg_talk_npc_wait_select_c),
                 skip(Stg_talk_npc_step),
                 skip(Stg_talk_object_step),
                 skip(Stg_actor_init_on_floor))
