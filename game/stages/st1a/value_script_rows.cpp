// Stage overlay 0x1A: the value scripts that flip model textures (their
// starters, steppers and the player's texture-cell script pairs), each a row
// bound to this overlay's tables and blocks.
#include "game/actors/actors.h"
#include "game/stage/objects/value_scripts.h"
#include "game/stages/st1a/st1a.h"

namespace st1a {
// The starters' script tables (first, second) by the letter that ends their names.
inline constexpr Ps1Address kStartTables[6][2]{
    {0x801320F0, 0x80132100},
    {0x8013258C, 0x801325DC},
    {0x801326B4, 0x801326C8},
    {0x801327F8, 0x8013282C},
    {0x80132A58, 0x80132A98},
    {0x80132D38, 0x80132D64}};
// Each block constant joins a fixed address, a layout and two script tables, and goes to both the
// selectors and the matching stepper row, so the two sides cannot disagree. The digits in the name
// are the low half of the address: 0x80139724 gives 9724. This is the one block laid out scripts
// first.
inline constexpr stg::PlayerCellBlock kPair9724{0x80139724, stg::kScriptsFirstLayout, 0x801314EC, 0x8013154C};
// Title sequence control sits at 0x80139710, between this block and the next, so whatever lives
// here has only 16 bytes before it would run into that byte.
inline constexpr stg::PlayerCellBlock kPair9700{0x80139700, stg::kValuesFirstLayout, 0x8012F74C, 0x8012F794};
// The title cues drive this block. They pass indices 0 to 6 for the first half and 0 to 4 for the
// second, so both tables must keep those entries.
inline constexpr stg::PlayerCellBlock kPair9714{0x80139714, stg::kValuesFirstLayout, 0x8012FF0C, 0x8012FF50};

// No suffix means row 0 of the start tables, and column 0 is the first script: 0x801320F0 here.
// The stg:: prefix is required, because the three-argument function of the same name in this
// namespace would otherwise hide the shared one.
i32 Stg_start_first_script_cursor(Ps1Address owner, Ps1Address cursor, u32 index) {
  return stg::Stg_start_first_script_cursor(owner, cursor, index, kStartTables[0][0]);
}
i32 Stg_start_second_script_cursor(Ps1Address owner, Ps1Address cursor, u32 index) {
  return stg::Stg_start_second_script_cursor(owner, cursor, index, kStartTables[0][1]);
}
// Suffix b picks row 1, and so on up to f at row 5. The index goes through unchecked and counts
// within this variant's own table, so it does not carry over to another letter.
i32 Stg_start_first_script_cursor_b(Ps1Address owner, Ps1Address cursor, u32 index) {
  return stg::Stg_start_first_script_cursor(owner, cursor, index, kStartTables[1][0]);
}
i32 Stg_start_second_script_cursor_b(Ps1Address owner, Ps1Address cursor, u32 index) {
  return stg::Stg_start_second_script_cursor(owner, cursor, index, kStartTables[1][1]);
}
i32 Stg_start_first_script_cursor_c(Ps1Address owner, Ps1Address cursor, u32 index) {
  return stg::Stg_start_first_script_cursor(owner, cursor, index, kStartTables[2][0]);
}
// Column 1 holds the second script's table. For this variant it starts only 20 bytes after the
// first, against 80 for b, so the tables are not of one size.
i32 Stg_start_second_script_cursor_c(Ps1Address owner, Ps1Address cursor, u32 index) {
  return stg::Stg_start_second_script_cursor(owner, cursor, index, kStartTables[2][1]);
}
i32 Stg_start_first_script_cursor_d(Ps1Address owner, Ps1Address cursor, u32 index) {
  return stg::Stg_start_first_script_cursor(owner, cursor, index, kStartTables[3][0]);
}
i32 Stg_start_second_script_cursor_d(Ps1Address owner, Ps1Address cursor, u32 index) {
  return stg::Stg_start_second_script_cursor(owner, cursor, index, kStartTables[3][1]);
}
i32 Stg_start_first_script_cursor_e(Ps1Address owner, Ps1Address cursor, u32 index) {
  return stg::Stg_start_first_script_cursor(owner, cursor, index, kStartTables[4][0]);
}
i32 Stg_start_second_script_cursor_e(Ps1Address owner, Ps1Address cursor, u32 index) {
  return stg::Stg_start_second_script_cursor(owner, cursor, index, kStartTables[4][1]);
}
// Row 5 is the last one; a further variant needs the array's bound of 6 raised as well.
i32 Stg_start_first_script_cursor_f(Ps1Address owner, Ps1Address cursor, u32 index) {
  return stg::Stg_start_first_script_cursor(owner, cursor, index, kStartTables[5][0]);
}
i32 Stg_start_second_script_cursor_f(Ps1Address owner, Ps1Address cursor, u32 index) {
  return stg::Stg_start_second_script_cursor(owner, cursor, index, kStartTables[5][1]);
}
// The steppers receive neither table nor index, only the cursor, so a starter must have set that
// cursor up beforehand. The pair constants come from the shared stg code rather than from this
// overlay.
i32 Stg_step_model_row_script_pair_2A_40(Ps1Address owner, Ps1Address cursor) {
  return stg::Stg_step_model_row_script_pair(owner, cursor, stg::kPair2A40);
}
i32 Stg_step_model_row_script_pair_3F(Ps1Address owner, Ps1Address cursor) {
  return stg::Stg_step_model_row_script_pair(owner, cursor, stg::kPair3F);
}
i32 Stg_step_model_row_script_pair_7E(Ps1Address owner, Ps1Address cursor) {
  return stg::Stg_step_model_row_script_pair(owner, cursor, stg::kPair7E);
}
i32 Stg_step_model_row_script_pair_rows_10_12(Ps1Address owner, Ps1Address cursor) {
  return stg::Stg_step_model_row_script_pair(owner, cursor, stg::kPairRows1012);
}
// The third argument names the half, 0 for first and 1 for second. There is no owner or cursor
// parameter: the state belongs to the block's fixed address, so callers selecting on the same
// block share it.
void Stg_sequence_pair_select_first(u32 index) { stg::Stg_select_script_half(index, kPair9724, 0, 0x00); }
void Stg_sequence_pair_select_second(u32 index) { stg::Stg_select_script_half(index, kPair9724, 1, 0x00); }
void Stg_sequence_pair_select_first_9700(u32 index) { stg::Stg_select_script_half(index, kPair9700, 0, 0x00); }
void Stg_sequence_pair_select_second_9700(u32 index) { stg::Stg_select_script_half(index, kPair9700, 1, 0x00); }
void Stg_sequence_pair_select_first_9714(u32 index) { stg::Stg_select_script_half(index, kPair9714, 0, 0x00); }
// The halves are chosen independently. Title cue 02 selects 1 for the first and 4 for the second
// at frame 0, then at frame 15 switches only the second to 1.
void Stg_sequence_pair_select_second_9714(u32 index) { stg::Stg_select_script_half(index, kPair9714, 1, 0x00); }
}  // namespace st1a

// The last three rows bind the shared player stepper directly, with the player record and a block
// as arguments, so they have no wrapper above. Their suffixes differ from the selectors':
// step_player goes with the 9700 selectors and step_player_b with the 9714 ones. Pairing them
// wrongly would step a block nobody selected on.
PC_R4_OVL(st1a, Stg_start_first_script_cursor, PLACEHOLDER)
PC_R4_OVL(st1a, Stg_start_second_script_cursor, PLACEHOLDER)
PC_R4_OVL(st1a, Stg_start_first_script_cursor_b, PLACEHOLDER)
PC_R4_OVL(st1a, Stg_start_second_script_cursor_b, PLACEHOLDER)
PC_R4_OVL(st1a, Stg_start_first_script_cursor_c, PLACEHOLDER)
PC_R4_OVL(st1a, Stg_start_second_script_cursor_c, PLACEHOLDER)
PC_R4_OVL(st1a, Stg_start_first_script_cursor_d, PLACEHOLDER)
PC_R4_OVL(st1a, Stg_start_second_script_cursor_d, PLACEHOLDER)
PC_R4_OVL(st1a, Stg_start_first_script_cursor_e, PLACEHOLDER)
PC_R4_OVL(st1a, Stg_start_second_script_cursor_e, PLACEHOLDER)
PC_R4_OVL(st1a, Stg_start_first_script_cursor_f, PLACEHOLDER)
PC_R4_OVL(st1a, Stg_start_second_script_cursor_f, PLACEHOLDER)
PC_R4_OVL(st1a, Stg_step_model_row_script_pair_2A_40, PLACEHOLDER)
PC_R4_OVL(st1a, Stg_step_model_row_script_pair_3F, PLACEHOLDER)
PC_R4_OVL(st1a, Stg_step_model_row_script_pair_7E, PLACEHOLDER)
PC_R4_OVL(st1a, Stg_step_model_row_script_pair_rows_10_12, PLACEHOLDER)
PC_R4_OVL(st1a, Stg_sequence_pair_select_first, PLACEHOLDER)
PC_R4_OVL(st1a, Stg_sequence_pair_select_second, PLACEHOLDER)
PC_R4_OVL(st1a, Stg_sequence_pair_select_first_9700, PLACEHOLDER)
PC_R4_OVL(st1a, Stg_sequence_pair_select_second_9700, PLACEHOLDER)
PC_R4_OVL(st1a, Stg_sequence_pair_select_first_9714, 0x801039DC)
PC_R4_OVL(st1a, Stg_sequence_pair_select_second_9714, 0x80103A14)
PC_R4_OVL_VOID(st1a, Stg_sequence_pair_step, PLACEHOLDER, stg::Stg_step_player_cells, kPlayerRecordAddr, st1a::kPair9724)
PC_R4_OVL_VOID(st1a, Stg_sequence_pair_step_player, PLACEHOLDER, stg::Stg_step_player_cells, kPlayerRecordAddr, st1a::kPair9700)
PC_R4_OVL_VOID(st1a, Stg_sequence_pair_step_player_b, PLACEHOLDER, stg::Stg_step_player_cells, kPlayerRecordAddr, st1a::kPair9714)
