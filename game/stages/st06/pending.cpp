#include "game/stages/st06/pending.h"

namespace st06 {
[[gnu::weak]] void St06_step_actor_scene_trigger(Ps1Address) { GAME_PENDING(); }
}  // namespace st06
PC_R4_OVL(st06, St06_step_actor_scene_trigger, PLACEHOLDER)
