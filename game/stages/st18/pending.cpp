/*
 * Gives six stage 0x18 routines a weak fallback body that runs GAME_PENDING(), and binds each name
 * with a row. takeoff.cpp defines the same six functions without the weak mark, so when both are
 * linked the linker takes those bodies and these stand aside. Signatures must match for that
 * replacement to work.
 */
#include "game/stages/st18/pending.h"

namespace st18 {
[[gnu::weak]] i32 Stg_init_vertex_schedule_and_brightness(Ps1Address) { GAME_PENDING(); }
}  // namespace st18
PC_R4_OVL(st18, Stg_init_vertex_schedule_and_brightness, PLACEHOLDER)
namespace st18 {
[[gnu::weak]] i32 Stg_step_slot5_actor_and_brightness(Ps1Address) { GAME_PENDING(); }
}  // namespace st18
PC_R4_OVL(st18, Stg_step_slot5_actor_and_brightness, PLACEHOLDER)
namespace st18 {
[[gnu::weak]] i32 St18_step_phase_and_transform(Ps1Address) { GAME_PENDING(); }
}  // namespace st18
PC_R4_OVL(st18, St18_step_phase_and_transform, PLACEHOLDER)
namespace st18 {
[[gnu::weak]] i32 St18_init_type_0E_child_effect(Ps1Address) { GAME_PENDING(); }
}  // namespace st18
PC_R4_OVL(st18, St18_init_type_0E_child_effect, PLACEHOLDER)
namespace st18 {
[[gnu::weak]] i32 St18_step_type_0E_frame_pairs(Ps1Address) { GAME_PENDING(); }
}  // namespace st18
PC_R4_OVL(st18, St18_step_type_0E_frame_pairs, PLACEHOLDER)
namespace st18 {
[[gnu::weak]] i32 St18_emit_type_0E_child_every_5_ticks(Ps1Address) { GAME_PENDING(); }
}  // namespace st18
PC_R4_OVL(st18, St18_emit_type_0E_child_every_5_ticks, PLACEHOLDER)
