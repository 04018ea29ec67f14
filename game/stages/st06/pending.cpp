#include "game/stages/st06/pending.h"

namespace st06 {
[[gnu::weak]] void St06_step_actor_scene_trigger(Ps1Address) { GAME_PENDING(); }
}  // namespace st06
PC_R4_OVL(st06, St06_step_actor_scene_trigger, PLACEHOLDER)
namespace st06 {
[[gnu::weak]] i32 Stg_step_track_actor_state_03_idle(Ps1Address) { GAME_PENDING(); }
[[gnu::weak]] i32 Stg_step_route_group_state_03_idle(Ps1Address) { GAME_PENDING(); }
}  // namespace st06
PC_R4_OVL(st06, Stg_step_track_actor_state_03_idle, PLACEHOLDER)
PC_R4_OVL(st06, Stg_step_route_group_state_03_idle, PLACEHOLDER)
namespace st06 {
[[gnu::weak]] i32 St06_defer_record_10C_free_E2D8(Ps1Address) { GAME_PENDING(); }
}  // namespace st06
PC_R4_OVL(st06, St06_defer_record_10C_free_E2D8, PLACEHOLDER)
