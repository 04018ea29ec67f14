// Scene-actor steps: one-shot clip starters, frame routines that run a state
// table and advance the clip, timed texture-cell scripts of a model's rows
// started by trigger rows on a scene cue and frame, a sine bob, a constant
// slide, and the initialisers of the model-row script cursors.
#pragma once
#include "game/stage/framework/binding.h"

namespace stg {

// Stg_init_script_pair_cursor's two script tables (one table for both
// scripts in Stg_select_halfword_script_pair).
struct ScriptPairTables {
  Ps1Address a, b;
};

i32 Stg_init_script_pair_cursor(Ps1Address owner, Ps1Address cursor, u32 index, const ScriptPairTables& t);
i32 Stg_select_halfword_script_pair(Ps1Address owner, Ps1Address cursor, u32 index, const ScriptPairTables& t);

}  // namespace stg
