/*
 * Keeps the hit points of the placed map tiles and spreads their breaking. A tile's attribute
 * holds a 4-bit damage shift above 12 bits of hit points, filled in from the part data by
 * Stage_idx_hed_init. Damage that empties a tile either breaks it at once or queues one of its
 * cells. Stage_idx_drain_break_cells then works the queue from its end, each step breaking a tile
 * or looking on to its neighbours. The queued route has to leave the hit points in place until the
 * drain, because a tile without any counts as already broken.
 */
#include "game/core/tile_index.h"

#include "game/actors/actors.h"
#include "game/render/render.h"
#include "game/stage/objects/objects.h"

namespace {

constexpr u32 kHpMask = 0xFFF;

// Part lists and part records are named by the low 24 bits of their words.
Ps1Address low24(u32 w) { return 0x80000000u | (w & 0x00FFFFFFu); }

// Only the low 16 bits name the tile, so a hit value with mask bits above them can be passed
// unchanged.
MapTile& tile16(i32 n) { return tile_at(static_cast<u32>(n) & 0xFFFF); }
// Bit 31 of this word makes an emptied tile break alone, without spreading. Two tiles are of the
// same kind when the upper 16 bits agree.
u32 kind_word(const MapTile& t) { return ps1_r32(low24(t.part_list)); }

// Spreading within a tile visits the eight cells round a cell, spreading to the
// next tile of the same kind the four beside it.
constexpr i8 kAround8[2][8] = {{-1, 0, 1, -1, 1, -1, 0, 1}, {-1, -1, -1, 0, 0, 1, 1, 1}};
constexpr i8 kBeside4[2][4] = {{0, -1, 1, 0}, {-1, 0, 0, 1}};

struct Grid {
  u32 width, depth;
  Ps1Address cells;
  // A negative coordinate becomes a huge unsigned number, so one comparison per axis rejects both
  // ends.
  bool inside(i32 x, i32 z) const { return static_cast<u32>(x) < width && static_cast<u32>(z) < depth; }
  i32 word(i32 x, i32 z) const { return static_cast<i16>(ps1_r16(cells + 2 * (static_cast<u32>(x) + static_cast<u32>(z) * width))); }
};
Grid grid() { return {ps1_r16(kScratchGridWidth), ps1_r16(kScratchGridDepth), ps1_r32(kScratchGridCells)}; }

// Cell value 0 and negative values name no breakable tile; 2047 is the last index of the table.
bool placed_tile(i32 d) { return d >= 1 && d <= 2047; }

// MENDED: the console did not check the queue's room. A tile index has at most
// 2,048 tiles; past 1,384 cells the queue runs into the second player record's
// local ordering tables, as it did on the console.
void push_cell(u32 word) {
  const u16 count = ps1_r16(kBreakCellCountAddr);
  if (count >= kBreakCellCapacity) ps1_fatal("break-cell queue is full (%u cells)", kBreakCellCapacity);
  ps1_w16(kBreakCellQueueAddr + 2 * count, static_cast<u16>(word));
  ps1_w16(kBreakCellCountAddr, static_cast<u16>(count + 1));
}

}  // namespace

i32 Stage_idx_record_hp(i32 n) {
  if ((n & 0x8000) != 0) return -1;
  return tile16(n).attribute & kHpMask;
}
PC_R4_FN(Stage_idx_record_hp, PLACEHOLDER)

i32 Stage_idx_hit_mask_hp(i32 hit) {
  if (hit <= 0 || (hit & 0x8000) != 0) return -1;
  const i32 hp = tile16(hit).attribute & kHpMask;
  if (hp == 0) return 0;
  // For a tile with 100 hit points, 0x10005 gives 100 and 0x00005 gives -1. An emptied tile gives
  // 0 for both.
  return (hit & 0xF0000) != 0 ? hp : -1;
}
PC_R4_FN(Stage_idx_hit_mask_hp, PLACEHOLDER)

void Stage_idx_clear_hp(i32 n) { tile16(n).attribute = 0; }
PC_R4_FN(Stage_idx_clear_hp, PLACEHOLDER)

void Stage_idx_damage(i32 hit, i32 damage) {
  const i32 n = hit & 0xFFFF;
  MapTile& t = tile_at(static_cast<u32>(n));
  const u32 shift = t.attribute >> 12;
  // Each count of the shift halves the damage. Attribute 0x2064 is shift 2 with 100 hit points, so
  // damage 40 takes off 10 and 0x205A is stored.
  const i32 left = c_sub(t.attribute & kHpMask, c_sra(damage, shift));
  if (left > 0) {
    t.attribute = static_cast<u16>((shift << 12) | (static_cast<u32>(left) & kHpMask));
    return;
  }
  if ((kind_word(t) & 0x80000000u) != 0)
    Stage_idx_break_record(n);
  else if (n < static_cast<i32>(kTileIndexTiles))
    Stage_idx_push_break_cell(n);
}
PC_R4_FN(Stage_idx_damage, PLACEHOLDER)

void Stage_idx_damage_hit_mask(i32 hit, i32 damage) {
  if (hit > 0 && (hit & 0xFFFF) < 0x8000 && (hit & 0xF0000) != 0) Stage_idx_damage(hit, damage);
}
PC_R4_FN(Stage_idx_damage_hit_mask, PLACEHOLDER)

void Stage_idx_break_record(i32 n) {
  MapTile& t = tile16(n);
  // Taken before the clear, because a nonzero shift (attribute above 4095) adds the first debris
  // group.
  const u16 before = t.attribute;
  t.attribute = 0;
  Stage_idx_debris(before > 4095 ? 4 : 0, 4, n);
}
PC_R4_FN(Stage_idx_break_record, PLACEHOLDER)

void Stage_idx_debris(i32 a, i32 b, i32 n) {
  const MapTile& t = tile16(n);
  const Ps1Address parts = low24(t.part_list);
  const i32 cx = c_add(t.x, ps1_r16(parts + 0x0C));
  const i32 cy = c_add(t.y, static_cast<i16>(ps1_r16(parts + 0x0E)) / 2);
  const i32 cz = c_add(t.z, ps1_r16(parts + 0x10));
  const u32 size = ps1_r32(parts + 0x14);
  ps1_w16(kLocalDebrisCentre + 0, c_u16(cx));
  ps1_w16(kLocalDebrisCentre + 2, c_u16(cy));
  ps1_w16(kLocalDebrisCentre + 4, c_u16(cz));
  Camera_set_shake_from_distance(30, 1000, 5000, kLocalDebrisCentre);

  struct Group {
    i32 count_log;
    u16 kind_word;
    u8 flags;
    u32 pos;
  };
  const Group groups[2] = {{a, 0x0280, 5, 0x38}, {b, 0x0283, 1, 0x1C}};
  for (const Group& g : groups) {
    if (g.count_log <= 0) continue;
    // A count_log of 4 gives 8 pieces; 1 gives a single piece, which gets radius 0 and stays at
    // the centre.
    const i32 m = c_sll(1, static_cast<u32>(g.count_log - 1));
    const i32 radius = m == 1 ? 0 : static_cast<i32>(size >> 17);
    for (i32 i = 0; i < m; ++i) {
      const Ps1Address slot = func_80031618();
      // Without a slot only this group ends; the next group still asks for one.
      if (slot == 0) break;
      const i32 r = psyq_rand();
      // A full turn is 4096, so eight pieces stand 512 apart, each turned back by a random 0 to
      // 31. Sine and cosine are scaled by 4096 too, hence the shifts by 12.
      const i32 angle = c_sub(c_mul(i, 4096 / m), r & 31);
      const i32 x = c_add(cx, c_sra(c_mul(radius, rcos(angle)), 12));
      const i32 z = c_add(cz, c_sra(c_mul(radius, rsin(angle)), 12));
      const i32 y = c_sub(cy, c_sra(c_mul(static_cast<i32>((size & 0xFFFF) >> 1), r & 0xFF), 8));
      auto& e = ps1_rec<EffectSlot>(slot);
      e.flags = g.flags;
      ps1_w16(slot + 0x02, g.kind_word);
      ps1_w16(slot + g.pos + 0, c_u16(x));
      ps1_w16(slot + g.pos + 2, c_u16(y));
      ps1_w16(slot + g.pos + 4, c_u16(z));
    }
  }
}
PC_R4_FN(Stage_idx_debris, PLACEHOLDER)

void Stage_idx_push_break_cell(i32 n) {
  if (n < 0 || n >= static_cast<i32>(kTileIndexTiles)) return;
  const MapTile& t = tile_at(static_cast<u32>(n));
  // A cell is 512 units wide. With x at 1024 and an origin of 60, the column is 2 - 60 + 64 = 6.
  const i32 x = c_add(c_sub(c_sra(t.x, 9), ps1_r8(kScratchGridOriginX)), 64);
  const i32 z = c_add(c_sub(c_sra(t.z, 9), ps1_r8(kScratchGridOriginZ)), 64);
  // MENDED: a tile outside the area's grid would queue a cell the drain reads
  // past the cell table.
  if (!grid().inside(x, z)) ps1_fatal("tile %d lies outside the map grid (cell %d, %d)", n, x, z);
  push_cell((static_cast<u32>(z) << 8) | static_cast<u32>(x));
}
PC_R4_FN(Stage_idx_push_break_cell, PLACEHOLDER)

void Stage_idx_drain_break_cells() {
  // The count is read again after each step, since a step can add cells as well as remove one. The
  // loop ends because breaking clears a tile's hit points, and new cells are queued only for tiles
  // that still have some.
  for (u16 count = ps1_r16(kBreakCellCountAddr); count != 0; count = ps1_r16(kBreakCellCountAddr))
    Stage_idx_break_cell_step(ps1_r16(kBreakCellQueueAddr + 2 * (count - 1u)));
}
PC_R4_FN(Stage_idx_drain_break_cells, PLACEHOLDER)

void Stage_idx_break_cell_step(u32 cell) {
  const Grid g = grid();
  const i32 x = static_cast<i32>(cell & 0xFF);
  const i32 z = static_cast<i32>((cell >> 8) & 0xFF);
  if (!g.inside(x, z)) ps1_fatal("break cell (%d, %d) lies outside the map grid", x, z);
  const i32 d = g.word(x, z);
  // A tile queues its own cells only on this first visit, so the spread inside it reaches no
  // further than the eight cells round this one.
  if (placed_tile(d) && (tile_at(static_cast<u32>(d)).attribute & kHpMask) != 0) {
    for (u32 k = 0; k < 8; ++k) {
      const i32 nx = x + kAround8[0][k], nz = z + kAround8[1][k];
      if (g.inside(nx, nz) && g.word(nx, nz) == d) push_cell((static_cast<u32>(nz) << 8) | static_cast<u32>(nx));
    }
    Stage_idx_break_record(d);
    return;  // the cell stays queued: it is handled again with its tile broken
  }
  // The cell must leave before its neighbours are queued. It is the last entry now; lowering the
  // count afterwards would drop a new one instead.
  ps1_w16(kBreakCellCountAddr, static_cast<u16>(ps1_r16(kBreakCellCountAddr) - 1));
  if (!placed_tile(d)) return;
  const u32 kind = kind_word(tile_at(static_cast<u32>(d))) >> 16;
  for (u32 k = 0; k < 4; ++k) {
    const i32 nx = x + kBeside4[0][k], nz = z + kBeside4[1][k];
    if (!g.inside(nx, nz)) continue;
    const i32 f = g.word(nx, nz);
    if (!placed_tile(f) || f == d) continue;
    const MapTile& tf = tile_at(static_cast<u32>(f));
    // Several cells may queue the same neighbour tile. The first one handled breaks it, and the
    // others then only look round themselves.
    if ((kind_word(tf) >> 16) == kind && (tf.attribute & kHpMask) != 0)
      push_cell((static_cast<u32>(nz) << 8) | static_cast<u32>(nx));
  }
}
PC_R4_FN(Stage_idx_break_cell_step, PLACEHOLDER)

void Stage_idx_hed_init() {
  for (u32 n = 0; n < kTileIndexTiles; ++n) {
    pc_hook_cpu_idx_record();
    MapTile& t = tile_at(n);
    // Empty entries are passed over, not taken as the end of the index.
    if (t.part_list == 0) continue;
    for (u32 i = 0; i < kStageIdTablePairs; ++i) {
      pc_hook_cpu_idx_hed_step();
      const u32 addr = ps1_r32(kStageIdTableAddr + 8 * i + 4);
      // A zero address ends the id table early. A tile whose part list is not found keeps the
      // attribute it had.
      if (addr == 0) break;
      if (((addr ^ t.part_list) & 0x00FFFFFFu) == 0) {
        const Ps1Address part = low24(ps1_r32(low24(t.part_list) + 0x18));
        t.attribute = ps1_r16(part + 2);
        break;
      }
    }
  }
  Light_reset_defaults();
  Light_stage_models();
}
PC_R4_FN(Stage_idx_hed_init, PLACEHOLDER)

void Stage_idx_set_node(i32 n, u32 value) { tile16(n).part_list = value; }
PC_R4_FN(Stage_idx_set_node, PLACEHOLDER)

u32 Stage_idx_swap_node(i32 n, u32 id) {
  const u32 value = func_8003AC24(id);
  // MENDED: a missing id wrote part list 0, which ends the tile index at this tile.
  if (value == 0) ps1_fatal("Stage_idx_swap_node: id 0x%X is not in the stage's id table (tile %d)", id, n);
  MapTile& t = tile16(n);
  const u32 old = t.part_list;
  t.part_list = value;
  return old;
}
PC_R4_FN(Stage_idx_swap_node, PLACEHOLDER)
