#include "game/stages/st0d/pending.h"

namespace st0d {
[[gnu::weak]] i32 Stg_step_stage_exit_when_bound(Ps1Address) { GAME_PENDING(); }
}  // namespace st0d
PC_R4_OVL(st0d, Stg_step_stage_exit_when_bound, PLACEHOLDER)
namespace st0d {
[[gnu::weak]] i32 Stg_draw_slot_pair_spiral(Ps1Address, i32, i32) { GAME_PENDING(); }
[[gnu::weak]] i32 Stg_draw_slot_pair_spread(Ps1Address, i32, i32) { GAME_PENDING(); }
[[gnu::weak]] i32 Stg_draw_slot_single(Ps1Address, i32, i32) { GAME_PENDING(); }
}  // namespace st0d
PC_R4_OVL(st0d, Stg_draw_slot_pair_spiral, PLACEHOLDER)
PC_R4_OVL(st0d, Stg_draw_slot_pair_spread, PLACEHOLDER)
PC_R4_OVL(st0d, Stg_draw_slot_single, PLACEHOLDER)
