/*
 * Steps the actors of a scene: it starts and advances clips, applies small fixed motions, and runs
 * scripts that swap texture cells on a model's rows. A cell script begins when a trigger row
 * matches the scene's cue and sub-cue frame; its first cell is applied at once, and step calls
 * then count out each entry's duration. Cursors and counts live in console memory at addresses the
 * caller's binding gives, so trigger cursors must point at their lists before the trigger steps
 * run. Sequences and vertex pairs share the entry format but treat a backward jump differently.
 */
#include "game/stage/framework/scene_actors.h"

#include "game/actors/actors.h"
#include "game/render/render.h"
#include "game/stage/framework/framework.h"
#include "game/stage/objects/objects.h"

namespace stg {
namespace {

constexpr u32 kTriggerEnd = 0xFF;

// Cell n of the grid applied to a pair of the record's model sections.
void apply_cell(Ps1Address record, u32 sections, u32 cell, const CellGrid& g) {
  // With the default 42 x 51 grid of 6 columns, cell 8 is column 2 of row 1, an offset of (84,
  // 51).
  const u32 delta = Math_pack_divmod_scaled(cell, g.width, g.height, g.columns);
  Model_rows_copy_with_delta(ps1_r32(record + 0x88), sections, static_cast<i32>(delta));
}
u32 entry_cell(Ps1Address entry) { return ps1_r8(entry); }
i16 entry_duration(Ps1Address entry) { return ps1_load<i16>(entry + 2); }

// A trigger cursor's row fires when the cue halfword and the sub-cue's frame
// count are the row's; the cursor then moves on to the next row.
bool trigger_fires(Ps1Address trigger_cursor, u32& index) {
  // At most one row fires per call. The frame test is exact, so rows must stand in playing order:
  // a row whose frame passes without a call keeps the cursor, and the rows after it wait behind
  // it.
  const Ps1Address row = ps1_r32(trigger_cursor);
  if (ps1_r8(row) == kTriggerEnd) return false;
  const auto& r = ps1_rec<SceneTriggerRow>(row);
  if (r.cue != ps1_load<i16>(kSceneCuePair) || r.frame != ps1_r32(kSceneFramesInSubCue)) return false;
  index = r.index;
  ps1_w32(trigger_cursor, row + sizeof(SceneTriggerRow));
  return true;
}

// The index is signed and picks a word of the start table: index 3 reads the script address at
// table + 12. The first cell is applied here because the step routine applies a cell just when it
// moves on to an entry.
void start_sequence(Ps1Address record, i32 index, const Sequence& q, u32 sections, const CellGrid& grid) {
  const Ps1Address cursor = ps1_r32(q.table + static_cast<u32>(c_mul(4, c_s16(index))));
  ps1_w32(q.cursor, cursor);
  ps1_w16(q.count, 0);
  apply_cell(record, sections, entry_cell(cursor), grid);
}

// MENDED: a cursor of 0 (no script started yet) read the words at console
// address 0 as a script; it now steps nothing.
// QUIRK: an entry of duration 0 holds: the cursor stays and the count, set to
// 1 each frame, never meets the duration.
void step_sequence(Ps1Address record, const Sequence& q, u32 sections, const CellGrid& grid) {
  Ps1Address cursor = ps1_r32(q.cursor);
  if (cursor == 0) return;
  const i16 d = entry_duration(cursor);
  u16 count = ps1_r16(q.count);
  // A negative duration goes back that many entries with the count at 1, without applying the
  // target's cell. The jump entry's own cell, applied on arrival, therefore shows for the target's
  // time: durations 4, 4, -2 repeat every 8 calls.
  if (d <= 0) {
    cursor = c_add(cursor, c_mul(d, kCellEntryBytes));
    count = 1;
  } else {
    count = c_u16(count + 1);
  }
  // The duration is read again because the jump may have moved the cursor. A target of duration 1
  // is thus passed in the same call.
  if (count == static_cast<u16>(entry_duration(cursor))) {
    count = 0;
    cursor += kCellEntryBytes;
    apply_cell(record, sections, entry_cell(cursor), grid);
  }
  ps1_w32(q.cursor, cursor);
  ps1_w16(q.count, count);
}

// A vertex slot's pair: its cursor and count words, trigger cursor and table.
struct Pair {
  Ps1Address cursor, count, trigger, table;
  u32 sections;
};
// The block holds cursor and count of the first track at +0 and +4, of the second at +8 and +0x0C,
// then the trigger cursors at +0x10 and +0x14.
Pair pair(const VertexSlot& v, bool second) {
  const Ps1Address b = v.block;
  return second ? Pair{b + 8, b + 0x0C, b + 0x14, v.table_12, v.sections_b}
                : Pair{b, b + 4, b + 0x10, v.table_10, v.sections_a};
}
// Shows the entry the cursor is on and restarts its count. The cursor must already name an entry,
// so callers that move it store it first.
void apply_pair(Ps1Address record, const Pair& p, const CellGrid& g) {
  ps1_w16(p.count, 0);
  apply_cell(record, p.sections, entry_cell(ps1_r32(p.cursor)), g);
}
// As for the sequences, a pair whose script has not started steps nothing.
void step_pair(Ps1Address record, const Pair& p, const CellGrid& g) {
  const Ps1Address cursor = ps1_r32(p.cursor);
  if (cursor == 0) return;
  const i16 d = entry_duration(cursor);
  if (d == 0) return;
  // Unlike a sequence, a pair applies the target's cell at the jump and restarts its count at 0.
  // The jump entry so takes one call of its own: durations 4, 4, -2 repeat every 9 calls.
  if (d < 0) {
    ps1_w32(p.cursor, c_add(cursor, c_mul(d, kCellEntryBytes)));
    apply_pair(record, p, g);
    return;
  }
  const u16 count = c_u16(ps1_r16(p.count) + 1);
  ps1_w16(p.count, count);
  if (count != static_cast<u16>(d)) return;
  ps1_w32(p.cursor, cursor + kCellEntryBytes);
  apply_pair(record, p, g);
}

// A routine of the overlay's mode tables that takes the record, SceneWork and
// the record's script block.
using SceneModeRoutine = i32(Ps1Address record, Ps1Address scene, Ps1Address block);
// The table word is resolved to a native routine before the call. A word of 0 or one with no cell
// goes to call_miss, which must not return, since the next line uses the cell.
i32 call_scene_mode(Ps1Address table, u32 mode, Ps1Address record) {
  const u32 fn = ps1_r32(table + 4 * mode);
  const PcR4Cell* c = fn ? pc_ps1_cell_find(fn) : nullptr;
  if (!c) call_miss({table, 0}, mode, fn, "scene model mode table");
  return PcR4Callable<SceneModeRoutine>(*c)(record, kSceneWorkAddr, record + 0x4E0);
}

}  // namespace

void bind_and_scale(Ps1Address record) {
  func_8002F9C4(record, 0);
  for (u32 i = 0; i < 3; ++i) ps1_w16(record + 0x158 + 2 * i, 512);
  ps1_w16(record + 0x15E, 0x4210);
}

void set_trigger_cursors(const TriggerCursors& c) {
  ps1_w32(c.cursor_a, c.list_a);
  ps1_w32(c.cursor_b, c.list_b);
}

// Step is the once-only latch: later calls do nothing, even with another clip, until something
// sets step back to 0.
i32 Stg_start_animation(Ps1Address record, i32 clip) {
  auto& h = ps1_rec<ObjectHeader>(record);
  if (h.step != 0) return 0;
  func_800322A8(record, clip, 0);
  h.step = 1;
  return 0;
}

i32 Stg_scene_actor_run_states_round_pos(Ps1Address record, const Table& t) {
  call(t, ps1_rec<ObjectHeader>(record).step, record, "scene actor step table");
  // Comes after the step routine so that it works on the +0x1C position that routine has just
  // left.
  func_80030150(record + 0x1C, record + 0x14);
  return 0;
}

i32 Stg_scene_actor_slide_neg_z(Ps1Address record) {
  // Read as 16.16, this is about 12.59 units per call.
  ps1_store<i32>(record + 0x24, c_sub(ps1_load<i32>(record + 0x24), 825210));
  return 0;
}

i32 Stg_step_sine_height(Ps1Address record) {
  auto& h = ps1_rec<ObjectHeader>(record);
  // The first call just zeroes the counter; the height is first written on the second call.
  if (h.step == 0) {
    ps1_w8(record + 0x0C, 0);
    h.step = 1;
    return 0;
  }
  const u8 counter = c_u8(ps1_r8(record + 0x0C) + 1);
  ps1_w8(record + 0x0C, counter);
  // A turn of rsin is 4096, so the bob repeats every 64 calls. In 16.16 it swings 20 units about
  // -1000: counter 16 gives angle 1024, sine 4096, and a height of -980. The signed counter going
  // from 127 to -128 causes no jump, as both sides lie on whole-turn multiples of the same 64-unit
  // steps.
  ps1_store<i32>(record + 0x20, c_sub(c_mul(320, rsin(c_mul(64, c_s8(counter)))), 0x3E80000));
  return 0;
}

i32 Stg_step_scheduled_animation(Ps1Address record, const ScheduledAnimation& s) {
  call(s.states, ps1_rec<ObjectHeader>(record).state, record, "scheduled animation state table");
  // Tested after the state routine, so a change made there counts in this call. A nonzero byte
  // holds position and clip while the trigger step goes on.
  if (ps1_r8(record + 0x0D) == 0) {
    func_80030150(record + 0x1C, record + 0x14);
    func_80032488(record);
  }
  s.trigger(record);
  return 0;
}

i32 Stg_init_vertex_schedules(Ps1Address record, const TriggerCursors& c) {
  bind_and_scale(record);
  set_trigger_cursors(c);
  auto& h = ps1_rec<ObjectHeader>(record);
  // Leaving the set-up mode is this routine's own task, for callers such as
  // Stg_track_actor_frame_update that do not write the mode.
  h.mode = c_u8(h.mode + 1);
  return 0;
}

i32 Stg_init_and_run_object(Ps1Address record, const InitAndRun& r) {
  auto& h = ps1_rec<ObjectHeader>(record);
  if (h.mode == 0) {
    r.setup(record);
    // Written after the set-up, so whatever mode the set-up left is replaced by 1.
    h.mode = 1;
  }
  return r.step(record);
}

i32 Stg_track_actor_frame_update(Ps1Address record, const TrackActor& t) {
  // The set-up must move the mode off 0 itself, or it runs again on the next call.
  if (ps1_rec<ObjectHeader>(record).mode == 0) t.setup(record);
  t.step(record);
  // The state is read after the step, so a step that enters state 0 or 5 already skips the call
  // below.
  const u8 state = ps1_rec<ObjectHeader>(record).state;
  if (state != 0 && state != 5) func_8002C8CC(record, 50, 683, 0);
  return 0;
}

i32 Stg_step_scene_model_scripts_and_animation(Ps1Address record, const SceneModelScripts& s) {
  save_previous_pose(record);
  // The old clip number is saved before the mode routine and script step, either of which may
  // choose a new one. A changed number starts that clip at the frame held 2 bytes into the script
  // block; writing the same number again lets the clip run on.
  ps1_w8(record + 0xAD, ps1_r8(record + 0xAC));
  call_scene_mode(s.modes, ps1_rec<ObjectHeader>(record).mode, record);
  s.step_scripts(record, record + 0x4E0);
  const u8 clip = ps1_r8(record + 0xAC);
  if (clip != ps1_r8(record + 0xAD))
    func_800322A8(record, clip, ps1_load<i16>(record + 0x4E2));
  else
    func_80032488(record);
  return 0;
}

i32 Stg_init_script_pair_cursor(Ps1Address, Ps1Address cursor, u32 index, const ScriptPairTables& t) {
  auto& c = ps1_rec<HalfwordScriptPairCursor>(cursor);
  c.value_a = c.value_b = 0;
  c.previous_a = c.previous_b = -1;
  c.cursor_a = c.cursor_b = 0;
  c.script_a = ps1_r32(t.a + 4 * index);
  c.script_b = ps1_r32(t.b + 4 * index);
  return 0;
}

i32 Stg_select_halfword_script_pair(Ps1Address owner, Ps1Address cursor, u32 index, const ScriptPairTables& t) {
  // Passing the first table twice makes both scripts the same one; t.b is not read.
  return Stg_init_script_pair_cursor(owner, cursor, index, {t.a, t.a});
}

i32 Stg_start_sequence_a(Ps1Address record, i32 index, const Sequences& s) {
  start_sequence(record, index, s.a, kCellPair10, s.grid);
  return 0;
}

i32 Stg_start_sequence_b(Ps1Address record, i32 index, const Sequences& s) {
  start_sequence(record, index, s.b, kCellPair12, s.grid);
  return 0;
}

i32 Stg_step_sequences_ab(Ps1Address record, const Sequences& s) {
  step_sequence(record, s.a, kCellPair10, s.grid);
  step_sequence(record, s.b, kCellPair12, s.grid);
  return 0;
}

// A script started here is also stepped in this call, so a first entry of duration 1 gives way to
// the second at once. Each sequence has its own trigger cursor, and both can start in one call.
i32 Stg_step_sequence_triggers_ab(Ps1Address record, const Sequences& s) {
  u32 index = 0;
  if (trigger_fires(s.a.trigger, index)) Stg_start_sequence_a(record, static_cast<i32>(index), s);
  if (trigger_fires(s.b.trigger, index)) Stg_start_sequence_b(record, static_cast<i32>(index), s);
  return Stg_step_sequences_ab(record, s);
}

i32 Stg_trigger_vertex_scripts(Ps1Address record, const VertexSlot& v) {
  for (bool second : {false, true}) {
    const Pair p = pair(v, second);
    u32 index = 0;
    if (!trigger_fires(p.trigger, index)) continue;
    // The cursor is stored first because apply_pair reads the cell through it.
    ps1_w32(p.cursor, ps1_r32(p.table + 4 * index));
    apply_pair(record, p, v.grid);
  }
  return Stg_step_vertex_scripts(record, v);
}

i32 Stg_step_vertex_scripts(Ps1Address record, const VertexSlot& v) {
  step_pair(record, pair(v, false), v.grid);
  step_pair(record, pair(v, true), v.grid);
  return 0;
}

// Reapplies the current cell of the first track and restarts its time without moving the cursor.
i32 Stg_apply_vertex_pair_10(Ps1Address record, const VertexSlot& v) {
  apply_pair(record, pair(v, false), v.grid);
  return 0;
}

i32 Stg_apply_vertex_pair_12(Ps1Address record, const VertexSlot& v) {
  apply_pair(record, pair(v, true), v.grid);
  return 0;
}

}  // namespace stg
