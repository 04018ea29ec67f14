#include "game/stages/st0b/pending.h"

namespace st0b {
[[gnu::weak]] void St0b_init_oscillating_actor(Ps1Address, Ps1Address) { GAME_PENDING(); }
[[gnu::weak]] i32 Stg_step_stage_exit_when_bound(Ps1Address) { GAME_PENDING(); }
[[gnu::weak]] i32 Stg_turn_z_offset_slide_xplus_up(Ps1Address) { GAME_PENDING(); }
[[gnu::weak]] i32 Stg_turn_z_offset_slide_xminus_down(Ps1Address) { GAME_PENDING(); }
[[gnu::weak]] i32 Stg_turn_z_offset_return_xminus_down(Ps1Address) { GAME_PENDING(); }
[[gnu::weak]] i32 Stg_turn_z_offset_return_xplus_up(Ps1Address) { GAME_PENDING(); }
[[gnu::weak]] i32 Stg_turn_z_step(Ps1Address) { GAME_PENDING(); }
[[gnu::weak]] i32 Stg_turn_z_unless_mode_0(Ps1Address) { GAME_PENDING(); }
[[gnu::weak]] i32 Stg_turn_z_variant_update(Ps1Address) { GAME_PENDING(); }
}  // namespace st0b
PC_R4_OVL(st0b, Stg_step_stage_exit_when_bound, PLACEHOLDER)
PC_R4_OVL(st0b, St0b_init_oscillating_actor, PLACEHOLDER)
namespace st0b {
[[gnu::weak]] i32 Stg_follow_slot0_init(Ps1Address) { GAME_PENDING(); }
}  // namespace st0b
PC_R4_OVL(st0b, Stg_follow_slot0_init, PLACEHOLDER)
PC_R4_OVL(st0b, Stg_turn_z_offset_slide_xplus_up, PLACEHOLDER)
PC_R4_OVL(st0b, Stg_turn_z_offset_slide_xminus_down, PLACEHOLDER)
PC_R4_OVL(st0b, Stg_turn_z_offset_return_xminus_down, PLACEHOLDER)
PC_R4_OVL(st0b, Stg_turn_z_offset_return_xplus_up, PLACEHOLDER)
PC_R4_OVL(st0b, Stg_turn_z_step, PLACEHOLDER)
PC_R4_OVL(st0b, Stg_turn_z_unless_mode_0, PLACEHOLDER)
PC_R4_OVL(st0b, Stg_turn_z_variant_update, PLACEHOLDER)
