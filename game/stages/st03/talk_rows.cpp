// Stage overlay 0x03: the talk family's rows, bound to this overlay's
// stage data.
#include "game/stage/town/talk.h"
#include "game/stages/st03/st03.h"

namespace st03 {
inline constexpr stg::Talk kTalk{.probe = 0x801170D4, .camera = 0x8011CAA8, .camera_b = 0x8011CAE8, .reach = 0x8011716C};
}  // namespace st03

PC_R4_OVL_FAMILY(st03, talk, st03::kTalk,
                 skip(Stg_talk_npc_wait_select_c),
                 skip(Stg_talk_npc_step_via_request))
