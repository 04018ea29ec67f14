// Value scripts that flip model textures: byte and halfword cell scripts
// stepped in pairs (A and B) over two pairs of a model's sections, their
// starters, the restarts of the timed row tracks, and the pairs that drive the
// player's two texture cells. One step body serves every form; a binding
// names the codes, the block's layout, the atlas and the section pairs.
#pragma once
#include "game/stage/framework/scene_actors.h"
#include "game/stage/objects/script_cursors.h"

// Section pairs (base section high, shown section low).
inline constexpr u32 kCellPair0F = 0x10000F, kCellPair11 = 0x120011;

namespace stg {

// A kind of value script: the width of its entries and its codes (the code
// after the current entry holds the cursor; the loop code sends it to 0).
struct ValueScript {
  u32 width;
  i32 hold, loop;
};
inline constexpr ValueScript kByteScript{1, 0x7E, 0x7F};
inline constexpr ValueScript kByteScript3F{1, 0x3F, 0x7F};
inline constexpr ValueScript kHalfwordScript{2, 0x3FFF, 0x7FFF};

// Where a block keeps its two scripts and its halves (each half: value, last
// value, cursor, at the script's width).
struct ScriptPairLayout {
  u32 script_a, script_b, half_a, half_b;
};
inline constexpr ScriptPairLayout kPairCursorLayout{0x04, 0x08, 0x0C, 0x0F};  // ScriptPairCursor
inline constexpr ScriptPairLayout kScriptsFirstLayout{0x00, 0x04, 0x08, 0x0B};
inline constexpr ScriptPairLayout kValuesFirstLayout{0x08, 0x0C, 0x00, 0x03};  // PlayerCellScriptPair
inline constexpr ScriptPairLayout kHalfwordLayout{0x0C, 0x10, 0x00, 0x06};     // HalfwordScriptPairCursor

// The three atlases of the model scripts.
inline constexpr CellGrid kAtlas42x64{42, 64, 6}, kAtlas51x55{51, 55, 5}, kAtlas42x51{42, 51, 6};

// A model-row stepper: its scripts, its block and the cells' atlas and pairs.
struct ModelScriptPair {
  ValueScript script;
  ScriptPairLayout layout;
  CellGrid grid;
  u32 pair_a, pair_b;
};
inline constexpr ModelScriptPair kPair2A40{kByteScript, kPairCursorLayout, kAtlas42x64, kCellPair10, kCellPair12};
inline constexpr ModelScriptPair kPair3337{kByteScript, kPairCursorLayout, kAtlas51x55, kCellPair10, kCellPair12};
inline constexpr ModelScriptPair kPair3F{kByteScript3F, kPairCursorLayout, kAtlas51x55, kCellPair10, kCellPair12};
inline constexpr ModelScriptPair kPair7E{kByteScript, kPairCursorLayout, kAtlas42x51, kCellPair10, kCellPair12};
inline constexpr ModelScriptPair kPairRows1012{kByteScript, kPairCursorLayout, kAtlas51x55, kCellPair0F, kCellPair11};
inline constexpr ModelScriptPair kStage07Block{kByteScript, kScriptsFirstLayout, kAtlas42x64, kCellPair10, kCellPair12};
inline constexpr ModelScriptPair kHalfword2A40{kHalfwordScript, kHalfwordLayout, kAtlas42x64, kCellPair10, kCellPair12};
inline constexpr ModelScriptPair kHalfwordRows1012{kHalfwordScript, kHalfwordLayout, kAtlas51x55, kCellPair0F,
                                                   kCellPair11};
inline constexpr ModelScriptPair kSequencePair{kHalfwordScript, kHalfwordLayout, kAtlas42x51, kCellPair10, kCellPair12};

// A track restart: the track record, its atlas and its pair.
struct TrackRestart {
  Ps1Address track;
  CellGrid grid;
  u32 pair;
};

// The player's cells: a block, its layout, the selectors' script tables and
// the kind of its scripts (a halfword pair writes the low bytes).
struct PlayerCellBlock {
  Ps1Address block;
  ScriptPairLayout layout;
  Ps1Address table_a, table_b;
  ValueScript script = kByteScript;
};

// One step of both halves of the owner's cursor over its model (the owner's
// +0x88): a half whose cell changed copies its pair with the cell's offset.
i32 Stg_step_model_row_script_pair(Ps1Address owner, Ps1Address cursor, const ModelScriptPair& s);
// The same step of half A alone, for a block with a single script.
i32 Stg_step_model_row_script(Ps1Address owner, Ps1Address cursor, const ModelScriptPair& s);
// Starters of a ScriptPairCursor's half A or B from entry `index` of `table`.
i32 Stg_start_first_script_cursor(Ps1Address owner, Ps1Address cursor, u32 index, Ps1Address table);
i32 Stg_start_second_script_cursor(Ps1Address owner, Ps1Address cursor, u32 index, Ps1Address table);
// Frame count 0 and the track's current cell copied, changed or not.
i32 Stg_restart_track(Ps1Address owner, const TrackRestart& t);

// Both halves of a player-cell block from entry `index` of its tables, every
// field 0.
void Stg_select_script_pair(u32 index, const PlayerCellBlock& b);
// One half (0 A, 1 B) from its table, with `last` as its last value.
void Stg_select_script_half(u32 index, const PlayerCellBlock& b, u32 half, u8 last);
// One step of both halves, then cells A and B written to the target's
// +0x168/+0x169, every call.
void Stg_step_player_cells(Ps1Address target, const PlayerCellBlock& b);

}  // namespace stg

namespace stg {
// The player-cell stepper that writes the record it is given.
i32 Stg_script_pair_advance_player(Ps1Address record, const PlayerCellBlock& b);
}  // namespace stg
