// Stage overlay 0x19: the value scripts that flip model textures (their
// starters, steppers and the player's texture-cell script pairs), each a row
// bound to this overlay's tables and blocks.
#include "game/actors/actors.h"
#include "game/stage/objects/value_scripts.h"
#include "game/stages/st19/st19.h"

namespace st19 {
// The starters' script tables (first, second) by the letter that ends their names.
inline constexpr Ps1Address kStartTables[2][2]{{0x80119CCC, 0x80119D00}, {0x8011A378, 0x8011A308}};
// Stg_select_script_pair and the Stg_script_pair_advance_player row both take this block, so a
// change of address or layout must reach both or the advance would step other state than the
// select set up.
inline constexpr stg::PlayerCellBlock kSelectedPair{0x8011F4B8, stg::kValuesFirstLayout, 0x80118FCC, 0x80119034};
// Starts 0x14 bytes after kSelectedPair's block (0x8011F4B8 + 0x14 = 0x8011F4CC) and uses the
// other layout constant, so the two blocks can't be swapped between routines.
inline constexpr stg::PlayerCellBlock kCursorPair{0x8011F4CC, stg::kScriptsFirstLayout, 0x801196B0, 0x801197A8};

i32 Stg_start_first_script_cursor(Ps1Address owner, Ps1Address cursor, u32 index) {
  return stg::Stg_start_first_script_cursor(owner, cursor, index, kStartTables[0][0]);
}
i32 Stg_start_second_script_cursor(Ps1Address owner, Ps1Address cursor, u32 index) {
  return stg::Stg_start_second_script_cursor(owner, cursor, index, kStartTables[0][1]);
}
// Same shared starter as the version without the suffix; only the table row differs. Row 1 holds
// the addresses that scenes.h names kGroup0BScriptsA and kGroup0BScriptsB, so the two places must
// stay equal.
i32 Stg_start_first_script_cursor_b(Ps1Address owner, Ps1Address cursor, u32 index) {
  return stg::Stg_start_first_script_cursor(owner, cursor, index, kStartTables[1][0]);
}
// The second table, 0x8011A308, lies below the first, 0x8011A378, so address order doesn't tell
// which is which.
i32 Stg_start_second_script_cursor_b(Ps1Address owner, Ps1Address cursor, u32 index) {
  return stg::Stg_start_second_script_cursor(owner, cursor, index, kStartTables[1][1]);
}
// This and the next three steppers run one shared routine and differ only in the descriptor
// passed; its result goes back to the caller unchanged.
i32 Stg_step_model_row_script_pair_2A_40(Ps1Address owner, Ps1Address cursor) {
  return stg::Stg_step_model_row_script_pair(owner, cursor, stg::kPair2A40);
}
i32 Stg_step_model_row_script_pair_rows_10_12(Ps1Address owner, Ps1Address cursor) {
  return stg::Stg_step_model_row_script_pair(owner, cursor, stg::kPairRows1012);
}
i32 Stg_step_model_row_halfword_script_pair_2A_40(Ps1Address owner, Ps1Address cursor) {
  return stg::Stg_step_model_row_script_pair(owner, cursor, stg::kHalfword2A40);
}
i32 Stg_step_model_row_halfword_script_pair_rows_10_12(Ps1Address owner, Ps1Address cursor) {
  return stg::Stg_step_model_row_script_pair(owner, cursor, stg::kHalfwordRows1012);
}
// Takes no owner or cursor: the selection lives in one fixed block, so a new call acts on the same
// state as the last.
void Stg_select_script_pair(u32 index) { stg::Stg_select_script_pair(index, kSelectedPair); }
// Cursor 1 is half 0 of kCursorPair and cursor 2 is half 1, so each can be selected by its own
// index while Stg_script_cursors_advance is given the whole block.
void Stg_script_cursor1_select(u32 index) { stg::Stg_select_script_half(index, kCursorPair, 0, 0xFF); }
void Stg_script_cursor2_select(u32 index) { stg::Stg_select_script_half(index, kCursorPair, 1, 0xFF); }
}  // namespace st19

PC_R4_OVL(st19, Stg_start_first_script_cursor, PLACEHOLDER)
PC_R4_OVL(st19, Stg_start_second_script_cursor, PLACEHOLDER)
PC_R4_OVL(st19, Stg_start_first_script_cursor_b, PLACEHOLDER)
PC_R4_OVL(st19, Stg_start_second_script_cursor_b, PLACEHOLDER)
PC_R4_OVL(st19, Stg_step_model_row_script_pair_2A_40, PLACEHOLDER)
PC_R4_OVL(st19, Stg_step_model_row_script_pair_rows_10_12, PLACEHOLDER)
PC_R4_OVL(st19, Stg_step_model_row_halfword_script_pair_2A_40, PLACEHOLDER)
PC_R4_OVL(st19, Stg_step_model_row_halfword_script_pair_rows_10_12, PLACEHOLDER)
PC_R4_OVL(st19, Stg_select_script_pair, PLACEHOLDER)
PC_R4_OVL(st19, Stg_script_cursor1_select, PLACEHOLDER)
PC_R4_OVL(st19, Stg_script_cursor2_select, PLACEHOLDER)
PC_R4_OVL_REC(st19, Stg_script_pair_advance_player, PLACEHOLDER, stg::Stg_script_pair_advance_player, st19::kSelectedPair)
PC_R4_OVL_VOID(st19, Stg_script_cursors_advance, PLACEHOLDER, stg::Stg_step_player_cells, kPlayerRecordAddr, st19::kCursorPair)
