#include "game/stages/st00/pending.h"

namespace st00 {
[[gnu::weak]] i32 St00_step_pose_linked_actor_transition(Ps1Address) { GAME_PENDING(); }
}  // namespace st00
PC_R4_OVL(st00, St00_step_pose_linked_actor_transition, 0x8010CF60)
namespace st00 {
[[gnu::weak]] i32 St00_idle_child_actor_mode(Ps1Address) { GAME_PENDING(); }
}  // namespace st00
PC_R4_OVL(st00, St00_idle_child_actor_mode, 0x80110854)
namespace st00 {
[[gnu::weak]] i32 St00_defer_record_10C_free_0834(Ps1Address) { GAME_PENDING(); }
}  // namespace st00
PC_R4_OVL(st00, St00_defer_record_10C_free_0834, 0x80110834)
namespace st00 {
[[gnu::weak]] void St00_start_transition_from_event() { GAME_PENDING(); }
}  // namespace st00
PC_R4_OVL(st00, St00_start_transition_from_event, 0x80100598)
namespace st00 {
[[gnu::weak]] void St00_step_cd_scene_1_then_request_stage00_entry4(Ps1Address) { GAME_PENDING(); }
}  // namespace st00
PC_R4_OVL(st00, St00_step_cd_scene_1_then_request_stage00_entry4, 0x80102058)
namespace st00 {
[[gnu::weak]] i32 St00_dispatch_animation(Ps1Address) { GAME_PENDING(); }
}  // namespace st00
PC_R4_OVL(st00, St00_dispatch_animation, 0x80119800)
namespace st00 {
[[gnu::weak]] i32 St00_step_animation_script_switch(Ps1Address) { GAME_PENDING(); }
}  // namespace st00
PC_R4_OVL(st00, St00_step_animation_script_switch, 0x80119470)
namespace st00 {
[[gnu::weak]] i32 St00_dispatch_particle(Ps1Address) { GAME_PENDING(); }
}  // namespace st00
PC_R4_OVL(st00, St00_dispatch_particle, PLACEHOLDER)
namespace st00 {
[[gnu::weak]] i32 St00_defer_record_48_free_6B5C(Ps1Address) { GAME_PENDING(); }
}  // namespace st00
PC_R4_OVL(st00, St00_defer_record_48_free_6B5C, PLACEHOLDER)
namespace st00 {
[[gnu::weak]] i32 Stg_step_jittered_sprite(Ps1Address) { GAME_PENDING(); }
}  // namespace st00
PC_R4_OVL(st00, Stg_step_jittered_sprite, PLACEHOLDER)
