// Stage overlay 0x13: the value scripts that flip model textures (the player's
// texture-cell script pairs), each a row bound to this overlay's tables and
// blocks.
#include "game/actors/actors.h"
#include "game/stage/objects/value_scripts.h"
#include "game/stages/st13/st13.h"

namespace st13 {
inline constexpr stg::PlayerCellBlock kCursorPair{0x80118D38, stg::kScriptsFirstLayout, 0x801186E0, 0x801186F0};

void Stg_script_cursor1_select(u32 index) { stg::Stg_select_script_half(index, kCursorPair, 0, 0xFF); }
void Stg_script_cursor2_select(u32 index) { stg::Stg_select_script_half(index, kCursorPair, 1, 0xFF); }
}  // namespace st13

PC_R4_OVL(st13, Stg_script_cursor1_select, PLACEHOLDER)
PC_R4_OVL(st13, Stg_script_cursor2_select, PLACEHOLDER)
PC_R4_OVL_VOID(st13, Stg_script_cursors_advance, PLACEHOLDER, stg::Stg_step_player_cells, kPlayerRecordAddr, st13::kCursorPair)
