// Stage overlay 0x1b: the talk family's rows, bound to this overlay's
// stage data.
#include "game/stage/town/talk.h"
#include "game/stages/st1b/st1b.h"

namespace st1b {
inline constexpr stg::Talk kTalk{.probe = 0x8010E710, .camera = 0x80113E64, .camera_b = 0x80113E74, .reach = 0x8010E7B4};
}  // namespace st1b

PC_R4_OVL_FAMILY(st1b, talk, st1b::kTalk,
                 skip(Stg_talk_npc_wait_select_c),
                 skip(Stg_talk_npc_step_via_request))
