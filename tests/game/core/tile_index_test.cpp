// The tile index on a small synthetic stage: tiles with part lists and part
// records as the map pack lays them, a map grid in the scratchpad, damage,
// breaks that spread over cells and to touching tiles of the same kind.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "tests/game/core/stand_ins.h"
#include "tests/game/kit/game_kit.h"

namespace {

constexpr Ps1Address kCells = 0x80190000;
constexpr Ps1Address kPartLists = 0x80180000;
constexpr u32 kW = 8, kD = 6;
constexpr u8 kOriginX = 60, kOriginZ = 62;

class TileIndexTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    stand_ins_reset();
    kit_sine_table();
    ps1_w8(kScratchGridOriginX, kOriginX);
    ps1_w8(kScratchGridOriginZ, kOriginZ);
    ps1_w16(kScratchGridWidth, kW);
    ps1_w16(kScratchGridDepth, kD);
    ps1_w32(kScratchGridCells, kCells);
  }
  // Part list i: kind word, centre offsets, size word, part record.
  Ps1Address part_list(u32 i, u32 kind, u16 start_hp = 0, u32 size = 0x00400080) {
    const Ps1Address pl = kPartLists + 0x40 * i;
    const Ps1Address rec = pl + 0x30;
    kit_words(pl, {kind, 0, 0, 0x00000100, 0x00000100, size, rec});
    ps1_w16(pl + 0x0E, static_cast<u16>(-64));
    ps1_w16(rec + 2, start_hp);
    return pl;
  }
  // Tile n with its origin in cell (cx, cz), covering the listed cells.
  void tile(u32 n, i32 cx, i32 cz, u16 attr, Ps1Address pl, std::vector<std::pair<i32, i32>> cells) {
    MapTile& t = tile_at(n);
    t.x = c_s16((cx + kOriginX - 64) * 512);
    t.y = -200;
    t.z = c_s16((cz + kOriginZ - 64) * 512);
    t.attribute = attr;
    t.part_list = pl;
    for (auto [x, z] : cells) ps1_w16(kCells + 2 * (x + z * kW), static_cast<u16>(n));
  }
  u16 queued() { return ps1_r16(kBreakCellCountAddr); }
  u32 live_effects() { return __builtin_popcount(ps1_r32(kEffectBank0.occupancy)) + __builtin_popcount(ps1_r32(kEffectBank1.occupancy)); }
};

TEST_F(TileIndexTest, HitPointQueriesReadTheAttribute) {
  tile(5, 1, 1, 0x3123, part_list(0, 0x00010000), {{1, 1}});
  EXPECT_EQ(Stage_idx_record_hp(5), 0x123);
  EXPECT_EQ(Stage_idx_record_hp(0x8005), -1);
  struct Case {
    i32 hit;
    i32 want;
  };
  const Case cases[] = {
      {0x00010005, 0x123}, {0x00080005, 0x123}, {0x00000005, -1},  // no hit-mask bits
      {0x00018005, -1},    {0, -1},             {-5, -1},          {0x00010006, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Stage_idx_hit_mask_hp(c.hit), c.want) << std::hex << c.hit;
  Stage_idx_clear_hp(5);
  EXPECT_EQ(tile_at(5).attribute, 0);
}

TEST_F(TileIndexTest, DamageKeepsTheShiftAndBreaksAtZero) {
  const Ps1Address pl = part_list(0, 0x00010000);
  struct Case {
    u16 attr;
    i32 damage;
    u16 after;
    u16 cells_queued;
  };
  const Case cases[] = {
      {0x0064, 99, 0x0001, 0},      // 1 left: standing
      {0x0064, 100, 0x0064, 1},     // exactly 0: breaks, its cell queued
      {0x2064, 399, 0x2001, 0},     // shift 2: 399 >> 2 = 99
      {0xF005, 32767, 0xF005, 0},   // shift 15: below 32,768 counts nothing
      {0xF005, 32768, 0xF004, 0},
      {0x0010, -32, 0x0030, 0},     // negative damage heals
  };
  for (const Case& c : cases) {
    ps1_w16(kBreakCellCountAddr, 0);
    tile(3, 2, 2, c.attr, pl, {{2, 2}});
    Stage_idx_damage_hit_mask(0x00010003, c.damage);
    EXPECT_EQ(tile_at(3).attribute, c.after) << std::hex << c.attr << " " << std::dec << c.damage;
    EXPECT_EQ(queued(), c.cells_queued);
  }
  ps1_w16(kBreakCellCountAddr, 0);
  tile(3, 2, 2, 0x0064, pl, {{2, 2}});
  Stage_idx_damage_hit_mask(0x00000003, 1000);  // no hit-mask bits
  Stage_idx_damage_hit_mask(0x00018003, 1000);
  EXPECT_EQ(tile_at(3).attribute, 0x0064);
  EXPECT_EQ(queued(), 0);
  Stage_idx_damage(3, 100);
  EXPECT_EQ(ps1_r16(kBreakCellQueueAddr), (2u << 8) | 2u);
}

TEST_F(TileIndexTest, ARecordTileBreaksAtOnceWithDebrisAndNoSpreading) {
  const Ps1Address pl = part_list(0, 0x80020000);
  tile(7, 3, 2, 0x1005, pl, {{3, 2}, {4, 2}});
  tile(8, 5, 2, 0x0005, pl, {{5, 2}});
  // The eye right at the debris centre: the shake is its full 30 x 5000 / 4000.
  const i32 cx = (3 + kOriginX - 64) * 512 + 0x100, cz = (2 + kOriginZ - 64) * 512 + 0x100;
  scratch<i16>(kScratchEye) = c_s16(cx);
  scratch<i16>(kScratchEye + 2) = -232;
  scratch<i16>(kScratchEye + 4) = c_s16(cz);
  Stage_idx_damage(7, 10);
  EXPECT_EQ(tile_at(7).attribute, 0);
  EXPECT_EQ(tile_at(8).attribute, 5);
  EXPECT_EQ(queued(), 0);
  EXPECT_EQ(live_effects(), 16u);  // 8 pieces of each kind: a damage shift was set
  EXPECT_EQ(ps1_rec<CameraRecord>(kCameraRecordAddr).shake, 37);

  // Without a damage shift only the second kind flies.
  tile(9, 1, 4, 0x0005, pl, {{1, 4}});
  Stage_idx_damage(9, 10);
  EXPECT_EQ(live_effects(), 24u);
}

TEST_F(TileIndexTest, DebrisPiecesLieRoundTheCentreAndAGroupOfOneAtIt) {
  const Ps1Address pl = part_list(0, 0x80020000, 0, (3u << 17) | 0x0200);  // radius 3, half height 256
  tile(4, 2, 2, 0, pl, {{2, 2}});
  const i32 cx = (2 + kOriginX - 64) * 512 + 0x100, cz = (2 + kOriginZ - 64) * 512 + 0x100, cy = -232;
  Stage_idx_debris(1, 3, 4);
  // The first kind: one piece, at the centre, at +0x38.
  const Ps1Address first = kEffectBank0.first;
  EXPECT_EQ(ps1_r8(first), 5);
  EXPECT_EQ(ps1_r16(first + 2), 0x0280);
  EXPECT_EQ(static_cast<i16>(ps1_r16(first + 0x38)), cx);
  EXPECT_EQ(static_cast<i16>(ps1_r16(first + 0x3C)), cz);
  const i16 y0 = static_cast<i16>(ps1_r16(first + 0x3A));
  EXPECT_LE(y0, cy);
  EXPECT_GT(y0, cy - 256);
  // The second kind: four pieces on a circle of radius 3 round the centre, at +0x1C.
  for (u32 i = 1; i <= 4; ++i) {
    const Ps1Address e = kEffectBank0.first + i * kEffectBank0.size;
    EXPECT_EQ(ps1_r8(e), 1);
    EXPECT_EQ(ps1_r16(e + 2), 0x0283);
    const i32 dx = static_cast<i16>(ps1_r16(e + 0x1C)) - cx, dz = static_cast<i16>(ps1_r16(e + 0x20)) - cz;
    EXPECT_GE(dx * dx + dz * dz, 4) << i;
    EXPECT_LE(dx * dx + dz * dz, 18) << i;  // both offsets rounded down
  }
  EXPECT_EQ(live_effects(), 5u);
}

TEST_F(TileIndexTest, ABreakSpreadsOverTheTilesCellsAndOnToTouchingTilesOfItsKind) {
  const Ps1Address wall = part_list(0, 0x00030100), other = part_list(1, 0x00040000);
  tile(1, 1, 1, 0x0010, wall, {{1, 1}, {2, 1}, {1, 2}, {2, 2}});  // four cells
  tile(2, 3, 1, 0x0008, wall, {{3, 1}});                          // touches tile 1: same kind
  tile(3, 4, 1, 0x0008, wall, {{4, 1}});                          // touches tile 2
  tile(4, 0, 1, 0x0008, other, {{0, 1}});                         // touches tile 1: other kind
  tile(5, 3, 3, 0x0008, wall, {{3, 3}});                          // only diagonal to tile 1
  tile(6, 1, 3, 0x0000, wall, {{1, 3}});                          // same kind, already broken

  Stage_idx_damage(0x00010001, 16);
  EXPECT_EQ(queued(), 1);
  EXPECT_EQ(ps1_r16(kBreakCellQueueAddr), (1u << 8) | 1u);  // the tile's origin cell
  Stage_idx_drain_break_cells();
  EXPECT_EQ(queued(), 0);
  for (u32 n : {1u, 2u, 3u}) EXPECT_EQ(tile_at(n).attribute, 0) << n;
  for (u32 n : {4u, 5u}) EXPECT_EQ(tile_at(n).attribute, 8) << n;
  EXPECT_EQ(live_effects(), 24u);  // each tile breaks once: 8 pieces each
}

TEST_F(TileIndexTest, AStepOnAStandingTileQueuesItsCellsAndKeepsItsOwn) {
  const Ps1Address wall = part_list(0, 0x00030000);
  tile(1, 1, 1, 0x0010, wall, {{1, 1}, {2, 1}, {1, 2}, {2, 2}});
  kit_words(kBreakCellQueueAddr, {(1u << 8) | 2u});
  ps1_w16(kBreakCellCountAddr, 1);
  Stage_idx_break_cell_step((1u << 8) | 2u);
  ASSERT_EQ(queued(), 4);
  std::vector<u16> cells;
  for (u32 i = 0; i < 4; ++i) cells.push_back(ps1_r16(kBreakCellQueueAddr + 2 * i));
  EXPECT_EQ(cells, (std::vector<u16>{0x0102, 0x0101, 0x0201, 0x0202}));
  EXPECT_EQ(tile_at(1).attribute, 0);
}

TEST_F(TileIndexTest, HeaderInitGivesListedTilesTheirStartingHitPoints) {
  const Ps1Address a = part_list(0, 0x00010000, 0x2050), b = part_list(1, 0x00010000, 77),
                   unlisted = part_list(2, 0x00010000, 99);
  tile(0, 0, 0, 0, b, {});
  tile(1, 1, 1, 0, 0x5F000000 | (a & 0xFFFFFF), {});  // matched on the low 24 bits
  tile(3, 2, 1, 0, unlisted, {});
  tile(2047, 3, 1, 0, b, {});
  kit_words(kStageIdTableAddr, {0x100, b, 0x200, a, 0x300, 0});
  // A pair past the table's end is not read.
  kit_words(kStageIdTableAddr + 8 * 3, {0x400, unlisted});
  Stage_idx_hed_init();
  EXPECT_EQ(ps1_r16(LightSettings::kDirections), 2364) << "the default lights are set before the bake";
  EXPECT_EQ(tile_at(0).attribute, 77);
  EXPECT_EQ(tile_at(1).attribute, 0x2050);
  EXPECT_EQ(tile_at(3).attribute, 0);
  EXPECT_EQ(tile_at(2047).attribute, 77);
}

TEST_F(TileIndexTest, NodeWordsAreSetAndSwapped) {
  Stage_idx_set_node(12, 0x80181234);
  EXPECT_EQ(tile_at(12).part_list, 0x80181234u);
  kit_words(kStageIdTableAddr, {0x30100, 0x80185000, 0x30200, 0x80186000, 0, 0});
  EXPECT_EQ(Stage_idx_swap_node(12, 0x30200), 0x80181234u);
  EXPECT_EQ(tile_at(12).part_list, 0x80186000u);
  EXPECT_DEATH(Stage_idx_swap_node(12, 0x30300), "Stage_idx_swap_node: id 0x30300 is not in the stage's id table \\(tile 12\\)");
  EXPECT_EQ(tile_at(12).part_list, 0x80186000u);
}

TEST_F(TileIndexTest, TheBreakQueueIsBoundedAndItsCellsLieInTheGrid) {
  ps1_w16(kBreakCellCountAddr, 2048);
  tile(3, 2, 2, 0x0001, part_list(0, 0x00010000), {{2, 2}});
  EXPECT_DEATH(Stage_idx_damage(3, 5), "break-cell queue is full \\(2048 cells\\)");
  ps1_w16(kBreakCellCountAddr, 0);
  tile(4, 9, 2, 0x0001, part_list(0, 0x00010000), {});
  EXPECT_DEATH(Stage_idx_damage(4, 5), "tile 4 lies outside the map grid \\(cell 9, 2\\)");
  EXPECT_DEATH(Stage_idx_break_cell_step(0x0608), "break cell \\(8, 6\\) lies outside the map grid");
}

}  // namespace
