#include "game/stages/st1a/pending.h"

namespace st1a {
[[gnu::weak]] void MainGate_set_effect_variant_matrix(Ps1Address) { GAME_PENDING(); }
}  // namespace st1a
PC_R4_OVL(st1a, MainGate_set_effect_variant_matrix, 0x80127F3C)
namespace st1a {
[[gnu::weak]] void St1a_start_script_track_0_b(Ps1Address, i32) { GAME_PENDING(); }
}  // namespace st1a
PC_R4_OVL(st1a, St1a_start_script_track_0_b, 0x80117910)
namespace st1a {
[[gnu::weak]] void St1a_start_script_track_1_b(Ps1Address, i32) { GAME_PENDING(); }
}  // namespace st1a
PC_R4_OVL(st1a, St1a_start_script_track_1_b, 0x80117930)
namespace st1a {
[[gnu::weak]] void St1a_step_model_row_script_pair_rows_0D_0F(Ps1Address, Ps1Address) { GAME_PENDING(); }
}  // namespace st1a
PC_R4_OVL(st1a, St1a_step_model_row_script_pair_rows_0D_0F, 0x80119114)
