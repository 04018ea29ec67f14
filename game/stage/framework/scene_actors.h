// Scene-actor steps: one-shot clip starters, frame routines that run a state
// table and advance the clip, timed texture-cell scripts of a model's rows
// started by trigger rows on a scene cue and frame, a sine bob, a constant
// slide, and the initialisers of the model-row script cursors.
#pragma once
#include "game/stage/framework/binding.h"

// The scene's cue and sub-cue as one halfword, and the frames of the sub-cue.
inline constexpr Ps1Address kSceneCuePair = 0x800C4C50;
inline constexpr Ps1Address kSceneFramesInSubCue = 0x800C4C64;

// A trigger row: on cue halfword `cue` and sub-cue frame `frame` it starts
// script `index`; a row whose first byte is 0xFF ends the list.
struct SceneTriggerRow {
  /* 0x00 */ i16 cue;
  /* 0x02 */ u16 frame;
  /* 0x04 */ u16 index;
};
QOR_AT(SceneTriggerRow, cue, 0x00);
QOR_AT(SceneTriggerRow, frame, 0x02);
QOR_AT(SceneTriggerRow, index, 0x04);
QOR_SIZE(SceneTriggerRow, 6);

// A cell script entry: texture cell, a byte, frames to hold (0 holds for
// good, below 0 jumps back that many entries).
inline constexpr u32 kCellEntryBytes = 4;
// The model sections a cell pair copies (destination low, source high).
inline constexpr u32 kCellPair10 = 0x110010, kCellPair12 = 0x130012;

namespace stg {

// Stg_init_script_pair_cursor's two script tables (one table for both
// scripts in Stg_select_halfword_script_pair).
struct ScriptPairTables {
  Ps1Address a, b;
};
// Stg_step_scheduled_animation: the state table and the stage's trigger step.
struct ScheduledAnimation {
  Table states;
  StgRoutine* trigger;
};
// Two trigger cursors and the lists they start at.
struct TriggerCursors {
  Ps1Address cursor_a, cursor_b, list_a, list_b;
};
// Stg_init_and_run_object: the mode-0 set-up and the step of every call.
struct InitAndRun {
  StgRoutine* setup;
  StgRoutine* step;
};
// Stg_track_actor_frame_update: the stage's set-up and its scheduled step.
struct TrackActor {
  StgRoutine* setup;
  StgRoutine* step;
};
// Stg_step_scene_model_scripts_and_animation: the mode table (called with the
// record, SceneWork and the script block) and the stage's script-block step.
struct SceneModelScripts {
  Ps1Address modes;
  i32 (*step_scripts)(Ps1Address record, Ps1Address block);
};
// A cell grid: cell n is (width x (n mod columns), height x (n div columns)).
struct CellGrid {
  i32 width, height;
  u32 columns;
};
// Sequences a and b: cursor, count (u16), trigger cursor and start table each,
// and the cell grid their values name.
struct Sequence {
  Ps1Address cursor, count, trigger, table;
};
struct Sequences {
  Sequence a, b;
  CellGrid grid{42, 51, 6};
};
// A vertex-script slot (a pair of vertex tracks): its state block (cursor and
// count of the first track and of the second, then their trigger cursors),
// the tracks' schedule tables, the grid and the model sections each track
// copies.
struct VertexSlot {
  Ps1Address block, table_10, table_12;
  CellGrid grid;
  u32 sections_a = kCellPair10, sections_b = kCellPair12;
};

// The clip starters (clip `clip` from frame 0, once, on step 0).
i32 Stg_start_animation(Ps1Address record, i32 clip);
i32 Stg_scene_actor_run_states_round_pos(Ps1Address record, const Table& t);
i32 Stg_scene_actor_slide_neg_z(Ps1Address record);
i32 Stg_step_sine_height(Ps1Address record);
i32 Stg_step_scheduled_animation(Ps1Address record, const ScheduledAnimation& s);
i32 Stg_init_vertex_schedules(Ps1Address record, const TriggerCursors& c);
i32 Stg_init_and_run_object(Ps1Address record, const InitAndRun& r);
i32 Stg_track_actor_frame_update(Ps1Address record, const TrackActor& t);
i32 Stg_step_scene_model_scripts_and_animation(Ps1Address record, const SceneModelScripts& s);
i32 Stg_init_script_pair_cursor(Ps1Address owner, Ps1Address cursor, u32 index, const ScriptPairTables& t);
i32 Stg_select_halfword_script_pair(Ps1Address owner, Ps1Address cursor, u32 index, const ScriptPairTables& t);

// Sequences a and b of stages 0x00 and 0x02.
i32 Stg_start_sequence_a(Ps1Address record, i32 index, const Sequences& s);
i32 Stg_start_sequence_b(Ps1Address record, i32 index, const Sequences& s);
i32 Stg_step_sequences_ab(Ps1Address record, const Sequences& s);
i32 Stg_step_sequence_triggers_ab(Ps1Address record, const Sequences& s);

// The slot-5 and slot-6 vertex scripts (Stg_trigger_slot5_vertex_scripts,
// Stg_step_slot5_vertex_scripts, Stg_apply_slot5_vertex_pair_10 and _12, and
// the slot-6 routines of the same names) over their slot's binding; the
// vertex tracks 1-2 and 3-4 of stages 7 and 0x15 are the same trigger and step.
i32 Stg_trigger_vertex_scripts(Ps1Address record, const VertexSlot& v);
i32 Stg_step_vertex_scripts(Ps1Address record, const VertexSlot& v);
i32 Stg_apply_vertex_pair_10(Ps1Address record, const VertexSlot& v);
i32 Stg_apply_vertex_pair_12(Ps1Address record, const VertexSlot& v);

// Set-up steps of the Stg_init_and_run_object copies: the model bound with
// no variant, scale 512 on each axis and the normal tint; and the trigger
// cursors set to their lists.
void bind_and_scale(Ps1Address record);
void set_trigger_cursors(const TriggerCursors& c);

}  // namespace stg
