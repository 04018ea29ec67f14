/*
 * Animates map model textures by rewriting their texture coordinates in place. The block pair's
 * init follows a model slot to two blocks, which its step then slides; the five-tile step counts
 * down each channel and rewrites one row when the count ends. Init has to come first, because the
 * steps follow the addresses it stored without checking them. When a model is not found, init
 * calls func_800319F4 and leaves the mode alone.
 */
#include "game/stage/objects/texture_anim.h"

#include "game/actors/pools.h"
#include "game/core/stage_entry.h"
#include "game/stage/objects/table_rows.h"
#include "game/stage/objects/tile_props.h"

namespace {

// Frame number and frames left of channel i.
u8& frame_of(Ps1Address r, const stg::FiveTile& k, u32 i) { return *ps1_ptr<u8>(r + k.frame_at + i); }
// With the default frame_at the frame numbers fill 0x0C to 0x10 and the countdowns 0x11 to 0x15.
u8& left_of(Ps1Address r, const stg::FiveTile& k, u32 i) { return *ps1_ptr<u8>(r + k.frame_at + kFiveTileChannels + i); }
Ps1Address pair_of(const stg::FiveTile& k, u32 i, u32 n) { return k.lists + kFiveTileListBytes * i + 2 * n; }

// Writes no row: the texture first changes when pair 0's duration has run out.
void start_channels(Ps1Address r, const stg::FiveTile& k) {
  for (u32 i = 0; i < kFiveTileChannels; ++i) {
    frame_of(r, k, i) = 0;
    left_of(r, k, i) = ps1_r8(pair_of(k, i, 0) + 1);
  }
  ps1_w8(r + kRecMode, 1);
}

}  // namespace

namespace stg {

i32 Stg_dispatch_block_pair_cycle(Ps1Address record, const BlockPair& k) {
  return call({k.modes, 1}, ps1_r8(record + kRecMode), record, "block pair cycle mode table");
}

i32 Stg_block_pair_cycle_init(Ps1Address record, const BlockPair& k) {
  const u32 v = func_8003AC24(kBlockPairSlotId);
  if (v == 0) {
    func_800319F4(record);
    return 0;
  }
  auto& b = ps1_rec<BlockPairRecord>(record);
  b.mode = 1;
  const Ps1Address slot = model_slot_of(v);
  const u32 first = ps1_r32(slot + 0x18), second = ps1_r32(slot + 0x1C);
  ps1_w32(k.lists, first);
  ps1_w32(k.lists + 4, second);
  b.blocks[0] = ps1_r32(first + 0x24);
  b.blocks[1] = ps1_r32(second + 0x24);
  return 0;
}

i32 Stg_block_pair_cycle_step(Ps1Address record) {
  for (u32 n = 0; n < 2; ++n) {
    const Ps1Address at = ps1_rec<BlockPairRecord>(record).blocks[n];
    u32 a = ps1_r32(at), b = ps1_r32(at + 4);
    // One texel a frame on both u bytes of each word; word a alone decides the reset.
    if (a + 0x10001u > kBlockPairLast) {
      // Word a climbs from 0xC080FE80 to 0xC0BFFEBF in 63 steps; the next sum, 0xC0C0FEC0, passes
      // the bound, so the cycle takes 64 frames.
      a = kBlockPairResetA;
      b = kBlockPairResetB;
    } else {
      a += 0x10001u;
      b += 0x10001u;
    }
    // Only the first a, b pair is read back next frame, so the block itself holds the cycle's
    // position.
    for (u32 w = 0; w < 8; w += 2) {
      ps1_w32(at + 4 * w, a);
      ps1_w32(at + 4 * w + 4, b);
    }
  }
  return 0;
}

// Modes 2 and 3 hold the blocks where they are.
i32 Stg_idle_block_pair_2(Ps1Address) { return 0; }
i32 Stg_idle_block_pair_3(Ps1Address) { return 0; }

i32 Stg_five_tile_anim_init(Ps1Address record, const FiveTile& k) {
  for (u32 s = 0; s < 2; ++s) {
    const u32 v = func_8003AC24(kFiveTileSlotIds[s]);
    if (v == 0) {
      func_800319F4(record);
      return 0;
    }
    ps1_w32(record + 0x1C + 4 * s, model_slot_of(v));
  }
  start_channels(record, k);
  return 0;
}

// Fills only +0x20, the address that a choice byte of 1 selects in the step.
i32 Stg_five_tile_anim_init_uptown(Ps1Address record, const FiveTile& k) {
  const u32 v = func_8003AC24(kUptownTileSlotId);
  if (v == 0) {
    func_800319F4(record);
    return 0;
  }
  ps1_w32(record + 0x20, model_slot_of(v));
  start_channels(record, k);
  return 0;
}

i32 Stg_five_tile_anim_step(Ps1Address record, const FiveTile& k) {
  for (u32 i = 0; i < kFiveTileChannels; ++i) {
    u8& left = left_of(record, k, i);
    // The count drops before the test, so a duration of 1 lasts one frame and 0 wraps to 255 and
    // lasts 256.
    left = c_u8(left - 1);
    if (left != 0) continue;
    u8& frame = frame_of(record, k, i);
    frame = c_u8(frame + 1);
    // QUIRK: the list has no bound past its end pair; the frame number is a byte.
    if (ps1_r8(pair_of(k, i, frame)) == kFiveTileListEnd) frame = 0;
    const u8 value = ps1_r8(pair_of(k, i, frame));
    left = ps1_r8(pair_of(k, i, frame) + 1);
    const Ps1Address slot = ps1_r32(record + 0x1C + 4 * ps1_r8(k.choice + i));
    Stage_node_pair_read(kLocalTileNodePair, slot, 0, 2);
    const Ps1Address table = ps1_r32(kLocalTileNodePair + 8);
    const u32 row = ps1_r8(k.rows + i);
    // The row is read first because only its even bytes, the u values, are replaced below.
    Table_copy_row8(kLocalTileRow, table, static_cast<i32>(row));
    const u8 e = c_u8(value * 64);
    for (u32 c = 0; c < 4; ++c) ps1_w8(kLocalTileRow + 2 * c, c_u8(ps1_r8(k.u_bases + 4 * i + c) + e));
    Table_set_row8(table, static_cast<i32>(row), kLocalTileRow);
  }
  return 0;
}

}  // namespace stg
