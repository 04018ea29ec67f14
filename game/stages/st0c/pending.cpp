#include "game/stages/st0c/pending.h"

namespace st0c {
[[gnu::weak]] i32 Stg_turn_z_offset_slide_xplus_up(Ps1Address) { GAME_PENDING(); }
[[gnu::weak]] i32 Stg_turn_z_offset_slide_xminus_down(Ps1Address) { GAME_PENDING(); }
[[gnu::weak]] i32 Stg_turn_z_offset_return_xminus_down(Ps1Address) { GAME_PENDING(); }
[[gnu::weak]] i32 Stg_turn_z_offset_return_xplus_up(Ps1Address) { GAME_PENDING(); }
[[gnu::weak]] i32 Stg_turn_z_step(Ps1Address) { GAME_PENDING(); }
[[gnu::weak]] i32 Stg_turn_z_unless_mode_0(Ps1Address) { GAME_PENDING(); }
[[gnu::weak]] i32 Stg_turn_z_variant_update(Ps1Address) { GAME_PENDING(); }
}  // namespace st0c
PC_R4_OVL(st0c, Stg_turn_z_offset_slide_xplus_up, PLACEHOLDER)
PC_R4_OVL(st0c, Stg_turn_z_offset_slide_xminus_down, PLACEHOLDER)
PC_R4_OVL(st0c, Stg_turn_z_offset_return_xminus_down, PLACEHOLDER)
PC_R4_OVL(st0c, Stg_turn_z_offset_return_xplus_up, PLACEHOLDER)
PC_R4_OVL(st0c, Stg_turn_z_step, PLACEHOLDER)
PC_R4_OVL(st0c, Stg_turn_z_unless_mode_0, PLACEHOLDER)
PC_R4_OVL(st0c, Stg_turn_z_variant_update, PLACEHOLDER)
