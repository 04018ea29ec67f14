// Stage overlay 0x19: its scene spawns and releases, zone watcher, scene
// rows, cues and scene actors, each a row bound to this overlay's data.
#include "game/actors/actors.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st19/st19.h"

namespace st19 {
inline constexpr stg::ScriptPairTables kScriptPairs{0x80119AE0, 0x80119B60};
inline constexpr stg::ScriptPairTables kHalfwordScripts{0x80119E68, 0};
i32 Stg_init_script_pair_cursor(Ps1Address owner, Ps1Address cursor, u32 index) { return stg::Stg_init_script_pair_cursor(owner, cursor, index, kScriptPairs); }
i32 Stg_select_halfword_script_pair(Ps1Address owner, Ps1Address cursor, u32 index) { return stg::Stg_select_halfword_script_pair(owner, cursor, index, kHalfwordScripts); }
}  // namespace st19

PC_R4_OVL_REC(st19, Stg_run_row_handler, PLACEHOLDER, stg::Stg_run_row_handler)
PC_R4_OVL(st19, Stg_init_script_pair_cursor, PLACEHOLDER)
PC_R4_OVL(st19, Stg_select_halfword_script_pair, PLACEHOLDER)
