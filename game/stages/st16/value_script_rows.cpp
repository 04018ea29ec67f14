// Stage overlay 0x16: the value scripts that flip model textures (their
// starters and steppers), each a row bound to this overlay's tables and blocks.
#include "game/actors/actors.h"
#include "game/stage/objects/value_scripts.h"
#include "game/stages/st16/st16.h"

namespace st16 {
// The starters' script tables (first, second) by the letter that ends their names.
inline constexpr Ps1Address kStartTables[3][2]{
    {0x80103B8C, 0x80103B9C},
    {0x80103C3C, 0x80103C4C},
    {0x80103C44, 0x80103C54}};

// Binds the shared starter to row 0, column 0 of kStartTables. Owner, cursor, index and the result
// pass through untouched, so no range check on index happens at this level.
i32 Stg_start_first_script_cursor(Ps1Address owner, Ps1Address cursor, u32 index) {
  // The stg:: qualifier matters: unqualified, the name would find this three-argument wrapper,
  // which cannot take the fourth argument.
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
// Rows 1 and 2 interleave: this table starts at 0x80103C44, 8 bytes after the _b one at 0x80103C3C
// and 8 before the _b second table at 0x80103C4C.
i32 Stg_start_first_script_cursor_c(Ps1Address owner, Ps1Address cursor, u32 index) {
  return stg::Stg_start_first_script_cursor(owner, cursor, index, kStartTables[2][0]);
}
i32 Stg_start_second_script_cursor_c(Ps1Address owner, Ps1Address cursor, u32 index) {
  return stg::Stg_start_second_script_cursor(owner, cursor, index, kStartTables[2][1]);
}
// Takes no index or table, only the pair constant; st16.h declares it for callers in other
// folders.
i32 Stg_step_model_row_script_pair_33_37_a(Ps1Address owner, Ps1Address cursor) {
  return stg::Stg_step_model_row_script_pair(owner, cursor, stg::kPair3337);
}
// Same body as the _a stepper, but registered under its own name, so a change to one does not
// reach the other.
i32 Stg_step_model_row_script_pair_33_37_b(Ps1Address owner, Ps1Address cursor) {
  return stg::Stg_step_model_row_script_pair(owner, cursor, stg::kPair3337);
}
}  // namespace st16

PC_R4_OVL(st16, Stg_start_first_script_cursor, PLACEHOLDER)
PC_R4_OVL(st16, Stg_start_second_script_cursor, PLACEHOLDER)
PC_R4_OVL(st16, Stg_start_first_script_cursor_b, PLACEHOLDER)
PC_R4_OVL(st16, Stg_start_second_script_cursor_b, PLACEHOLDER)
PC_R4_OVL(st16, Stg_start_first_script_cursor_c, PLACEHOLDER)
PC_R4_OVL(st16, Stg_start_second_script_cursor_c, PLACEHOLDER)
PC_R4_OVL(st16, Stg_step_model_row_script_pair_33_37_a, PLACEHOLDER)
PC_R4_OVL(st16, Stg_step_model_row_script_pair_33_37_b, PLACEHOLDER)
