#include "game/stages/st00/pending.h"

namespace st00 {
[[gnu::weak]] void St00_start_transition_from_event() { GAME_PENDING(); }
}  // namespace st00
PC_R4_OVL(st00, St00_start_transition_from_event, 0x80100598)
namespace st00 {
[[gnu::weak]] void St00_step_cd_scene_1_then_request_stage00_entry4(Ps1Address) { GAME_PENDING(); }
}  // namespace st00
PC_R4_OVL(st00, St00_step_cd_scene_1_then_request_stage00_entry4, 0x80102058)
