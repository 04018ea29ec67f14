// Stage overlay 0x17: the value scripts that flip model textures (their
// starters, steppers and the player's texture-cell script pairs), each a row
// bound to this overlay's tables and blocks.
#include "game/actors/actors.h"
#include "game/stage/objects/value_scripts.h"
#include "game/stages/st17/st17.h"

namespace st17 {
// The starters' script tables (first, second) by the letter that ends their names.
inline constexpr Ps1Address kStartTables[6][2]{
    {0x8011B5A4, 0x8011B5B4},
    {0x8011B5F8, 0x8011B600},
    {0x8011B774, 0x8011B780},
    {0x8011B7F4, 0x8011B804},
    {0x8011B954, 0x8011B978},
    {0x8011BA68, 0x8011BA90}};
// Bound both to Stg_select_script_pair below and to the Stg_script_pair_advance_player row at the
// end, so that selector and stepper work on the same block. The address, the layout and the two
// tables describe one block together and have to change together.
inline constexpr stg::PlayerCellBlock kSelectedPair{0x80122B68, stg::kValuesFirstLayout, 0x801219B0, 0x801219BC};
// This block alone uses stg::kScriptsFirstLayout; the other two use stg::kValuesFirstLayout. Its
// half selectors and the St17_step_player_byte_script_pair row must share this constant, or one
// would write fields where the other does not read them. The names come from the low address
// digits: the three blocks start 16 bytes apart, at 2B68, 2B78 and 2B88.
inline constexpr stg::PlayerCellBlock kPair2B78{0x80122B78, stg::kScriptsFirstLayout, 0x80121FBC, 0x80121FCC};
// Set by the two _2B88 selectors below and stepped by the Stg_sequence_pair_step_player row, which
// also passes the player record's address.
inline constexpr stg::PlayerCellBlock kPair2B88{0x80122B88, stg::kValuesFirstLayout, 0x801226AC, 0x801226D0};

// The ending of a starter's name picks the row of kStartTables: no letter is row 0, b is row 1,
// and so on to f for row 5. The owner, cursor and index pass through untouched and the shared
// routine's result comes back as it is, so the caller must give an index that fits the chosen
// table.
i32 Stg_start_first_script_cursor(Ps1Address owner, Ps1Address cursor, u32 index) {
  return stg::Stg_start_first_script_cursor(owner, cursor, index, kStartTables[0][0]);
}
// A second starter differs from its partner in two ways: it calls the other shared routine and it
// takes column 1 of the same row. Both must stay in step.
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
i32 Stg_start_second_script_cursor_c(Ps1Address owner, Ps1Address cursor, u32 index) {
  return stg::Stg_start_second_script_cursor(owner, cursor, index, kStartTables[2][1]);
}
i32 Stg_start_first_script_cursor_d(Ps1Address owner, Ps1Address cursor, u32 index) {
  return stg::Stg_start_first_script_cursor(owner, cursor, index, kStartTables[3][0]);
}
// Worked example: d is row 3, so this one passes 0x8011B804 while its first partner passes
// 0x8011B7F4.
i32 Stg_start_second_script_cursor_d(Ps1Address owner, Ps1Address cursor, u32 index) {
  return stg::Stg_start_second_script_cursor(owner, cursor, index, kStartTables[3][1]);
}
i32 Stg_start_first_script_cursor_e(Ps1Address owner, Ps1Address cursor, u32 index) {
  return stg::Stg_start_first_script_cursor(owner, cursor, index, kStartTables[4][0]);
}
i32 Stg_start_second_script_cursor_e(Ps1Address owner, Ps1Address cursor, u32 index) {
  return stg::Stg_start_second_script_cursor(owner, cursor, index, kStartTables[4][1]);
}
// The last row, index 5. Another set of scripts needs a new row and a larger first bound on
// kStartTables before a starter can name it.
i32 Stg_start_first_script_cursor_f(Ps1Address owner, Ps1Address cursor, u32 index) {
  return stg::Stg_start_first_script_cursor(owner, cursor, index, kStartTables[5][0]);
}
i32 Stg_start_second_script_cursor_f(Ps1Address owner, Ps1Address cursor, u32 index) {
  return stg::Stg_start_second_script_cursor(owner, cursor, index, kStartTables[5][1]);
}
// The _a and _b steppers of each pair have the same body and the same descriptor; they stay
// separate because each name has its own row at the end of the file.
i32 Stg_step_model_row_script_pair_2A_40_a(Ps1Address owner, Ps1Address cursor) {
  return stg::Stg_step_model_row_script_pair(owner, cursor, stg::kPair2A40);
}
i32 Stg_step_model_row_script_pair_2A_40_b(Ps1Address owner, Ps1Address cursor) {
  return stg::Stg_step_model_row_script_pair(owner, cursor, stg::kPair2A40);
}
// Only the descriptor changes from the steppers above. It belongs to the shared stg namespace, so
// an edit to it reaches its other users too.
i32 Stg_step_model_row_script_pair_33_37_a(Ps1Address owner, Ps1Address cursor) {
  return stg::Stg_step_model_row_script_pair(owner, cursor, stg::kPair3337);
}
i32 Stg_step_model_row_script_pair_33_37_b(Ps1Address owner, Ps1Address cursor) {
  return stg::Stg_step_model_row_script_pair(owner, cursor, stg::kPair3337);
}
i32 Stg_step_model_row_script_pair_rows_10_12_a(Ps1Address owner, Ps1Address cursor) {
  return stg::Stg_step_model_row_script_pair(owner, cursor, stg::kPairRows1012);
}
i32 Stg_step_model_row_script_pair_rows_10_12_b(Ps1Address owner, Ps1Address cursor) {
  return stg::Stg_step_model_row_script_pair(owner, cursor, stg::kPairRows1012);
}
// Uses the same shared stepper as the six above; whatever sets the halfword case apart comes from
// stg::kHalfword2A40, not from this wrapper.
i32 Stg_step_model_row_halfword_script_pair_2A_40(Ps1Address owner, Ps1Address cursor) {
  return stg::Stg_step_model_row_script_pair(owner, cursor, stg::kHalfword2A40);
}
// One index selects for the whole pair here, while the four selectors below each set a single
// half.
void Stg_select_script_pair(u32 index) { stg::Stg_select_script_pair(index, kSelectedPair); }
// The argument after the block is the half: 0 for first, 1 for second. The last argument is 0x00
// in all four selectors.
void Stg_sequence_pair_select_first_2B78(u32 index) { stg::Stg_select_script_half(index, kPair2B78, 0, 0x00); }
void Stg_sequence_pair_select_second_2B78(u32 index) { stg::Stg_select_script_half(index, kPair2B78, 1, 0x00); }
void Stg_sequence_pair_select_first_2B88(u32 index) { stg::Stg_select_script_half(index, kPair2B88, 0, 0x00); }
void Stg_sequence_pair_select_second_2B88(u32 index) { stg::Stg_select_script_half(index, kPair2B88, 1, 0x00); }
}  // namespace st17

// Each wrapper above is tied to a row by its exact name, so the two are renamed together. The last
// three rows have no wrapper: they name the shared routine and its bound data directly.
PC_R4_OVL(st17, Stg_start_first_script_cursor, PLACEHOLDER)
PC_R4_OVL(st17, Stg_start_second_script_cursor, PLACEHOLDER)
PC_R4_OVL(st17, Stg_start_first_script_cursor_b, PLACEHOLDER)
PC_R4_OVL(st17, Stg_start_second_script_cursor_b, PLACEHOLDER)
PC_R4_OVL(st17, Stg_start_first_script_cursor_c, PLACEHOLDER)
PC_R4_OVL(st17, Stg_start_second_script_cursor_c, PLACEHOLDER)
PC_R4_OVL(st17, Stg_start_first_script_cursor_d, PLACEHOLDER)
PC_R4_OVL(st17, Stg_start_second_script_cursor_d, PLACEHOLDER)
PC_R4_OVL(st17, Stg_start_first_script_cursor_e, PLACEHOLDER)
PC_R4_OVL(st17, Stg_start_second_script_cursor_e, PLACEHOLDER)
PC_R4_OVL(st17, Stg_start_first_script_cursor_f, PLACEHOLDER)
PC_R4_OVL(st17, Stg_start_second_script_cursor_f, PLACEHOLDER)
PC_R4_OVL(st17, Stg_step_model_row_script_pair_2A_40_a, PLACEHOLDER)
PC_R4_OVL(st17, Stg_step_model_row_script_pair_2A_40_b, PLACEHOLDER)
PC_R4_OVL(st17, Stg_step_model_row_script_pair_33_37_a, PLACEHOLDER)
PC_R4_OVL(st17, Stg_step_model_row_script_pair_33_37_b, PLACEHOLDER)
PC_R4_OVL(st17, Stg_step_model_row_script_pair_rows_10_12_a, PLACEHOLDER)
PC_R4_OVL(st17, Stg_step_model_row_script_pair_rows_10_12_b, PLACEHOLDER)
PC_R4_OVL(st17, Stg_step_model_row_halfword_script_pair_2A_40, PLACEHOLDER)
PC_R4_OVL(st17, Stg_select_script_pair, PLACEHOLDER)
PC_R4_OVL(st17, Stg_sequence_pair_select_first_2B78, PLACEHOLDER)
PC_R4_OVL(st17, Stg_sequence_pair_select_second_2B78, PLACEHOLDER)
PC_R4_OVL(st17, Stg_sequence_pair_select_first_2B88, PLACEHOLDER)
PC_R4_OVL(st17, Stg_sequence_pair_select_second_2B88, PLACEHOLDER)
PC_R4_OVL_REC(st17, Stg_script_pair_advance_player, PLACEHOLDER, stg::Stg_script_pair_advance_player, st17::kSelectedPair)
PC_R4_OVL_VOID(st17, Stg_sequence_pair_step_player, PLACEHOLDER, stg::Stg_step_player_cells, kPlayerRecordAddr, st17::kPair2B88)
PC_R4_OVL_VOID(st17, St17_step_player_byte_script_pair, 0x80118BB4, stg::Stg_step_player_cells, kPlayerRecordAddr, st17::kPair2B78)
