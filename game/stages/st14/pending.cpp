#include "game/stages/st14/pending.h"

namespace st14 {
[[gnu::weak]] i32 St14_step_walk_and_turn(Ps1Address) { GAME_PENDING(); }
}  // namespace st14
PC_R4_OVL(st14, St14_step_walk_and_turn, 0x8010CDB0)
namespace st14 {
[[gnu::weak]] i32 St14_init_growing_fading_effect(Ps1Address) { GAME_PENDING(); }
}  // namespace st14
PC_R4_OVL(st14, St14_init_growing_fading_effect, 0x801053F0)
namespace st14 {
[[gnu::weak]] i32 St14_step_growing_fading_effect(Ps1Address) { GAME_PENDING(); }
}  // namespace st14
PC_R4_OVL(st14, St14_step_growing_fading_effect, 0x80105578)
namespace st14 {
[[gnu::weak]] i32 St14_init_expanding_effect(Ps1Address) { GAME_PENDING(); }
}  // namespace st14
PC_R4_OVL(st14, St14_init_expanding_effect, 0x80111FF4)
namespace st14 {
[[gnu::weak]] i32 St14_step_expanding_fading_effect(Ps1Address) { GAME_PENDING(); }
}  // namespace st14
PC_R4_OVL(st14, St14_step_expanding_fading_effect, 0x801121D0)
namespace st14 {
[[gnu::weak]] i32 St14_append_near_object_and_clear_slots(Ps1Address) { GAME_PENDING(); }
}  // namespace st14
PC_R4_OVL(st14, St14_append_near_object_and_clear_slots, 0x801123AC)
