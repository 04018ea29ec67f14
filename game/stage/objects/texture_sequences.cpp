#include "game/stage/objects/texture_sequences.h"

#include "game/actors/pools.h"
#include "game/core/game_states.h"
#include "game/core/stage_entry.h"
#include "game/stage/objects/table_rows.h"
#include "game/stage/objects/texture_anim.h"
#include "game/stage/objects/tile_props.h"

namespace {

// The texture row table of pair entry e of the record's model slot.
Ps1Address texture_rows(u32 model, u32 e) {
  Stage_node_pair_read(kLocalTileNodePair, model_slot_of(model), 0, e);
  return ps1_r32(kLocalTileNodePair + 8);
}

// Row 0 of pair entry e with the four corners' u bytes replaced; v bytes stay.
void write_u(u32 model, u32 e, const u8 (&u)[4]) {
  const Ps1Address rows = texture_rows(model, e);
  Table_copy_row8(kLocalTileRow, rows, 0);
  for (u32 c = 0; c < 4; ++c) ps1_w8(kLocalTileRow + 2 * c, u[c]);
  Table_set_row8(rows, 0, kLocalTileRow);
}

// One frame of a cell sequence: the cell of the (possibly new) step. The
// durations come from table `timing` of `steps` steps, the cells from table
// `cells`, two bytes {cell, duration} a step.
u8 sequence_cell(TextureSetRecord& r, Ps1Address timing, i32 steps, Ps1Address cells) {
  r.count = c_u8(r.count + 1);
  // QUIRK: a signed count against an unsigned duration: 0 comes round after
  // 256 frames, 128 or more never does and the step is held for good.
  const i32 duration = ps1_r8(static_cast<Ps1Address>(c_add(static_cast<i32>(timing), c_mul(2, r.step) + 1)));
  if (static_cast<i8>(r.count) == duration) {
    r.count = 0;
    r.step = c_s8(r.step + 1);
    if (r.step >= steps) r.step = 0;
  }
  return ps1_r8(static_cast<Ps1Address>(c_add(static_cast<i32>(cells), c_mul(2, r.step))));
}

i32 sequence_form(Ps1Address record, u32 e, Ps1Address timing, i32 steps, Ps1Address cells, u32 a, u32 b, u32 c,
                  u32 d) {
  TextureSetRecord& r = ps1_rec<TextureSetRecord>(record);
  const u32 at = 48u * sequence_cell(r, timing, steps, cells);
  write_u(r.model, e, {c_u8(at + a), c_u8(at + b), c_u8(at + c), c_u8(at + d)});
  return 0;
}

}  // namespace

namespace stg {

i32 Stg_texture_update(Ps1Address record, const TextureSet& k) {
  TextureSetRecord& r = ps1_rec<TextureSetRecord>(record);
  if (r.animator == 0) return Stg_texture_spawn_set(record, k);
  // MENDED: an animator whose key was missing would rewrite whatever its null
  // model slot names; it frees itself on its first frame instead, as the tile
  // script and the two-track animation do.
  if (r.model == 0) {
    func_800319F4(record);
    return 0;
  }
  return call({k.forms, 1}, r.form, record, "texture set form table");
}

i32 Stg_texture_spawn_set(Ps1Address record, const TextureSet& k) {
  const u32 first = game_block().stage == kTextureSetOwnStage ? 0 : kTextureSetAnimators;
  const u8 kept = ps1_rec<TextureSetRecord>(record).enable & 0x20;
  for (u32 i = 0; i < kTextureSetAnimators; ++i) {
    const Ps1Address a = Pool_take_classC0_object();
    if (a == 0) continue;
    TextureSetRecord& n = ps1_rec<TextureSetRecord>(a);
    n.flags = 1;
    n.kind = kKindTextureSet;
    n.form = c_u8(i);
    n.count = 0;
    n.step = 0;
    n.animator = 1;
    n.model = func_8003AC24(ps1_r32(k.keys + 4 * (first + i)));
    n.enable = c_u8((n.enable & ~0x20u) | kept);
  }
  func_800319F4(record);
  return 0;
}

i32 Stg_texture_cycle_pair4(Ps1Address record) {
  TextureSetRecord& r = ps1_rec<TextureSetRecord>(record);
  r.count = c_u8(r.count + 1);
  const u32 a = ((r.count >> 3) & 3u) * 64;
  write_u(r.model, kTextureSetFormEntry, {c_u8(a + 6), c_u8(a + 1), c_u8(a + 61), c_u8(a + 63)});
  return 0;
}

i32 Stg_texture_sequence_pair4(Ps1Address record, const TextureSet& k) {
  return sequence_form(record, kTextureSetFormEntry, k.seq[0], 14, k.seq[0], 1, 46, 1, 46);
}
i32 Stg_texture_sequence_pair5(Ps1Address record, const TextureSet& k) {
  return sequence_form(record, kTextureSetFormEntry + 1, k.seq[1], 5, k.seq[0], 46, 46, 1, 1);
}
i32 Stg_texture_sequence_pair6(Ps1Address record, const TextureSet& k) {
  return sequence_form(record, kTextureSetFormEntry + 2, k.seq[2], 9, k.seq[0], 0, 47, 0, 47);
}

i32 Stg_texture_sequence_pair7(Ps1Address record, const TextureSet& k) {
  TextureSetRecord& r = ps1_rec<TextureSetRecord>(record);
  const u32 n = sequence_cell(r, k.seq[3], 12, k.seq[3]);
  const u32 du = kTextureAtlasCell * (n % kTextureAtlasColumns), dv = kTextureAtlasCell * (n / kTextureAtlasColumns);
  const Ps1Address rows = texture_rows(r.model, kTextureSetFormEntry + 3);
  for (u32 row = 0; row < 2; ++row) {
    // QUIRK: the offset is added byte by byte; a sum past 255 wraps within its byte.
    for (u32 b = 0; b < 8; ++b) ps1_w8(kLocalTileRow + b, c_u8(kTextureAtlasRows[row][b] + ((b & 1) ? dv : du)));
    Table_set_row8(rows, static_cast<i32>(row), kLocalTileRow);
  }
  return 0;
}

i32 Stg_two_tile_anim_init(Ps1Address record, const TwoTrack& k) {
  TwoTrackRecord& r = ps1_rec<TwoTrackRecord>(record);
  r.model = func_8003AC24(kTwoTrackKey);
  if (r.model == 0) {
    func_800319F4(record);
    return 0;
  }
  for (u32 t = 0; t < 2; ++t) {
    r.entry[t] = 0;
    r.left[t] = ps1_r8(k.tracks + kTwoTrackBytes * t + 1);
  }
  r.mode = c_u8(r.mode + 1);
  return 0;
}

i32 Stg_tile_anim_step(Ps1Address record, const TwoTrack& k) {
  TwoTrackRecord& r = ps1_rec<TwoTrackRecord>(record);
  for (u32 t = 0; t < 2; ++t) {
    // A duration of 0 counts down through 255 first: 256 frames.
    r.left[t] = c_u8(r.left[t] - 1);
    if (r.left[t] != 0) continue;
    // QUIRK: a track without its end code runs on through the stage data (a byte index).
    const Ps1Address track = k.tracks + kTwoTrackBytes * t;
    r.entry[t] = c_u8(r.entry[t] + 1);
    if (ps1_r8(track + 2 * r.entry[t]) == kTwoTrackEnd) r.entry[t] = 0;
    const u32 n = ps1_r8(track + 2 * r.entry[t]);
    r.left[t] = ps1_r8(track + 2 * r.entry[t] + 1);
    const u8 du = c_u8(64 * n), dv = c_u8(48 * (n >> 2));
    const Ps1Address rows = texture_rows(r.model, kTwoTrackPairEntry);
    Table_copy_row8(kLocalTileRow, rows, static_cast<i32>(t));
    for (u32 c = 0; c < 4; ++c) {
      ps1_w8(kLocalTileRow + 2 * c, c_u8(ps1_r8(k.u_bases + 4 * t + c) + du));
      ps1_w8(kLocalTileRow + 2 * c + 1, c_u8(ps1_r8(k.v_bases + 4 * t + c) + dv));
    }
    Table_set_row8(rows, static_cast<i32>(t), kLocalTileRow);
  }
  return 0;
}

}  // namespace stg
