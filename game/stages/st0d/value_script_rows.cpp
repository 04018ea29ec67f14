// Stage overlay 0x0D: the value scripts that flip model textures (their
// starters and steppers), each a row bound to this overlay's tables and blocks.
#include "game/actors/actors.h"
#include "game/stage/objects/value_scripts.h"
#include "game/stages/st0d/st0d.h"

namespace st0d {
// The starters' script tables (first, second) by the letter that ends their names.
inline constexpr Ps1Address kStartTables[3][2]{
    {0x8010D570, 0x8010D5A8},
    {0x8010D714, 0x8010D748},
    {0x8010D7B8, 0}};

i32 Stg_start_first_script_cursor(Ps1Address owner, Ps1Address cursor, u32 index) {
  return stg::Stg_start_first_script_cursor(owner, cursor, index, kStartTables[0][0]);
}
i32 Stg_start_second_script_cursor(Ps1Address owner, Ps1Address cursor, u32 index) {
  return stg::Stg_start_second_script_cursor(owner, cursor, index, kStartTables[0][1]);
}
i32 Stg_start_first_script_cursor_b(Ps1Address owner, Ps1Address cursor, u32 index) {
  return stg::Stg_start_first_script_cursor(owner, cursor, index, kStartTables[1][0]);
}
i32 Stg_start_second_script_cursor_b(Ps1Address owner, Ps1Address cursor, u32 index) {
  return stg::Stg_start_second_script_cursor(owner, cursor, index, kStartTables[1][1]);
}
i32 Stg_start_first_script_cursor_c(Ps1Address owner, Ps1Address cursor, u32 index) {
  return stg::Stg_start_first_script_cursor(owner, cursor, index, kStartTables[2][0]);
}
i32 Stg_step_model_row_script_pair_3F(Ps1Address owner, Ps1Address cursor) {
  return stg::Stg_step_model_row_script_pair(owner, cursor, stg::kPair3F);
}
i32 Stg_step_model_row_script_pair_7E(Ps1Address owner, Ps1Address cursor) {
  return stg::Stg_step_model_row_script_pair(owner, cursor, stg::kPair7E);
}
}  // namespace st0d

PC_R4_OVL(st0d, Stg_start_first_script_cursor, PLACEHOLDER)
PC_R4_OVL(st0d, Stg_start_second_script_cursor, PLACEHOLDER)
PC_R4_OVL(st0d, Stg_start_first_script_cursor_b, PLACEHOLDER)
PC_R4_OVL(st0d, Stg_start_second_script_cursor_b, PLACEHOLDER)
PC_R4_OVL(st0d, Stg_start_first_script_cursor_c, PLACEHOLDER)
PC_R4_OVL(st0d, Stg_step_model_row_script_pair_3F, PLACEHOLDER)
PC_R4_OVL(st0d, Stg_step_model_row_script_pair_7E, PLACEHOLDER)
