#include "game/stage/objects/value_scripts.h"

#include "game/actors/actors.h"
#include "game/render/render.h"

namespace stg {
namespace {

i32 load(Ps1Address at, u32 width) { return width == 1 ? c_s8(ps1_r8(at)) : c_s16(ps1_r16(at)); }
void store(Ps1Address at, u32 width, i32 v) {
  if (width == 1)
    ps1_w8(at, c_u8(v));
  else
    ps1_w16(at, c_u16(v));
}
i32 entry(Ps1Address script, i32 index, u32 width) {
  return load(static_cast<Ps1Address>(c_add(static_cast<i32>(script), c_mul(index, static_cast<i32>(width)))), width);
}

// One half's step: the entry after the cursor holds it, loops it to 0 or lets
// it advance; the half's value becomes the entry at the cursor, which is
// returned. The last value is the caller's.
// QUIRK: a byte script with no code in its first 127 entries wraps its s8
// cursor to -128 and reads the bytes before the script, as the console did.
i32 step_half(Ps1Address block, Ps1Address script_word, Ps1Address half, const ValueScript& f) {
  const Ps1Address script = ps1_r32(block + script_word);
  const Ps1Address at = block + half;
  const u32 w = f.width;
  i32 cursor = load(at + 2 * w, w);
  const i32 next = entry(script, cursor + 1, w);
  if (next == f.loop)
    cursor = 0;
  else if (next != f.hold)
    cursor = w == 1 ? c_s8(cursor + 1) : c_s16(cursor + 1);
  store(at + 2 * w, w, cursor);
  const i32 value = entry(script, cursor, w);
  store(at, w, value);
  return value;
}

// A cell outside the atlas keeps the packed sum the console made (it carries
// between the u and v bytes); the scripts on the disc stay inside.
void copy_cell(Ps1Address owner, u32 pair, i32 cell, const CellGrid& g) {
  const u32 delta = Math_pack_divmod_scaled(static_cast<u32>(cell), g.width, g.height, g.columns);
  Model_rows_copy_with_delta(ps1_r32(owner + 0x88), pair, static_cast<i32>(delta));
}

void step_model_half(Ps1Address owner, Ps1Address cursor, Ps1Address script_word, Ps1Address half, u32 pair,
                     const ModelScriptPair& s) {
  const u32 w = s.script.width;
  const i32 value = step_half(cursor, script_word, half, s.script);
  const u32 mask = w == 1 ? 0xFFu : 0xFFFFu;
  const Ps1Address last = cursor + half + w;
  if ((static_cast<u32>(value) & mask) != (static_cast<u32>(load(last, w)) & mask)) copy_cell(owner, pair, value, s.grid);
  store(last, w, value);
}

void start_half(Ps1Address cursor, u32 index, Ps1Address table, const ScriptPairLayout& l, u32 half) {
  const Ps1Address at = cursor + (half == 0 ? l.half_a : l.half_b);
  ps1_w32(cursor + (half == 0 ? l.script_a : l.script_b), ps1_r32(table + c_mul(4, static_cast<i32>(index))));
  ps1_w8(at, 0);
  ps1_w8(at + 1, 0xFF);
  ps1_w8(at + 2, 0);
}

}  // namespace

i32 Stg_step_model_row_script_pair(Ps1Address owner, Ps1Address cursor, const ModelScriptPair& s) {
  step_model_half(owner, cursor, s.layout.script_a, s.layout.half_a, s.pair_a, s);
  step_model_half(owner, cursor, s.layout.script_b, s.layout.half_b, s.pair_b, s);
  return 0;
}

i32 Stg_step_model_row_script(Ps1Address owner, Ps1Address cursor, const ModelScriptPair& s) {
  step_model_half(owner, cursor, s.layout.script_a, s.layout.half_a, s.pair_a, s);
  return 0;
}

i32 Stg_start_first_script_cursor(Ps1Address, Ps1Address cursor, u32 index, Ps1Address table) {
  start_half(cursor, index, table, kPairCursorLayout, 0);
  return 0;
}

i32 Stg_start_second_script_cursor(Ps1Address, Ps1Address cursor, u32 index, Ps1Address table) {
  start_half(cursor, index, table, kPairCursorLayout, 1);
  return 0;
}

i32 Stg_restart_track(Ps1Address owner, const TrackRestart& t) {
  auto& track = ps1_rec<TextureRowTrack>(t.track);
  track.frames = 0;
  copy_cell(owner, t.pair, ps1_r8(track.entry), t.grid);
  return 0;
}

void Stg_select_script_pair(u32 index, const PlayerCellBlock& b) {
  const i32 k = c_mul(4, static_cast<i32>(index));
  ps1_w32(b.block + b.layout.script_a, ps1_r32(b.table_a + k));
  ps1_w32(b.block + b.layout.script_b, ps1_r32(b.table_b + k));
  for (const u32 half : {b.layout.half_a, b.layout.half_b})
    for (u32 i = 0; i < 3 * b.script.width; ++i) ps1_w8(b.block + half + i, 0);
}

void Stg_select_script_half(u32 index, const PlayerCellBlock& b, u32 half, u8 last) {
  const Ps1Address at = b.block + (half == 0 ? b.layout.half_a : b.layout.half_b);
  ps1_w32(b.block + (half == 0 ? b.layout.script_a : b.layout.script_b),
          ps1_r32((half == 0 ? b.table_a : b.table_b) + c_mul(4, static_cast<i32>(index))));
  ps1_w8(at, 0);
  ps1_w8(at + 1, last);
  ps1_w8(at + 2, 0);
}

void Stg_step_player_cells(Ps1Address target, const PlayerCellBlock& b) {
  const ScriptPairLayout& l = b.layout;
  const u32 w = b.script.width;
  const i32 a = step_half(b.block, l.script_a, l.half_a, b.script);
  store(b.block + l.half_a + w, w, a);
  const i32 c = step_half(b.block, l.script_b, l.half_b, b.script);
  store(b.block + l.half_b + w, w, c);
  ps1_w8(target + 0x168, c_u8(a));
  ps1_w8(target + 0x169, c_u8(c));
}

}  // namespace stg

namespace stg {
i32 Stg_script_pair_advance_player(Ps1Address record, const PlayerCellBlock& b) {
  Stg_step_player_cells(record, b);
  return 0;
}
}  // namespace stg
