// The map grid and its queries over small maps laid out as a stage's data.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/actors/actors.h"
#include "game/render/render.h"
#include "tests/game/kit/game_kit.h"
#include "tests/game/kit/map_kit.h"

namespace {

constexpr Ps1Address kPoint = 0x80050000;
constexpr Ps1Address kPrev = 0x80050008;
constexpr Ps1Address kBox = 0x80050010;
constexpr Ps1Address kResult = 0x80050020;
constexpr Ps1Address kRecord = 0x80060000;  // a class-0x20 actor's record view

class MapGrid : public GameTest {};

TEST_F(MapGrid, CellsOfPointsInsideAndOutsideTheGrid) {
  KitMap map(4, 3);
  map.terrain(0, 0, 2);
  map.cell(1, 2, 5);
  struct Case {
    i32 x, z, index, word, outside;
  } cases[] = {
      {0, 0, 0, static_cast<i16>(0x8200), 0}, {511, 0, 0, static_cast<i16>(0x8200), 0},
      {512, 0, 1, 0, 0},                       {700, 1100, 9, 5, 0},
      {2047, 1535, 11, 0, 0},                  {-1, 0, 0, 0, -1},
      {2048, 0, 0, 0, -1},                     {0, 1536, 0, 0, -1},
      {-32768, -32768, 0, 0, -1},
  };
  for (const Case& c : cases) {
    kit_point(kPoint, c.x, 0, c.z);
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.z));
    EXPECT_EQ(Map_cell_index(kPoint), c.index);
    EXPECT_EQ(Map_cell_tile(kPoint), c.word);
    EXPECT_EQ(Map_test_point_outside(kPoint), c.outside);
  }
}

TEST_F(MapGrid, CellsAroundAPointTakeTheNearerEdgesAndVisitATileOnce) {
  KitMap map(4, 4);
  for (u32 z = 0; z < 4; ++z)
    for (u32 x = 0; x < 4; ++x) map.terrain(x, z, 0);
  map.cell(2, 1, 0);
  map.cell(1, 2, 7);  // one tile over two cells
  map.cell(2, 2, 7);
  struct Case {
    i32 x, z, include_empty;
    std::vector<u16> cells;
  } cases[] = {
      {600, 600, 0, {5, 4, 1, 0}},
      {768, 769, 0, {5, 4, 9, 8}},     // 256 into a cell is the previous x, 257 the next z
      {1024, 600, 0, {5, 2, 1}},       // on the edge: the previous cell; its own cell is empty
      {1024, 600, 1, {6, 5, 2, 1}},
      {2047, 600, 0, {7}},             // the x neighbour is off the grid: the list ends
      {1100, 1100, 0, {10, 5}},        // tile 7 once; the empty cell left out
      {1100, 1100, 1, {10, 6, 5}},
      {-10, 600, 1, {}},
  };
  for (const Case& c : cases) {
    kit_point(kPoint, c.x, 0, c.z);
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.z) + " empty " + std::to_string(c.include_empty));
    const i32 n = Map_cells_around_point(kPoint, c.include_empty);
    std::vector<u16> got;
    for (i32 i = 0; i < n; ++i) got.push_back(ps1_r16(kScratchCellList + 2 * i));
    EXPECT_EQ(got, c.cells);
  }
}

TEST_F(MapGrid, TerrainFloorsAndCeilings) {
  KitMap map(4, 1);
  map.terrain(0, 0, 0);
  map.terrain(1, 0, 3);
  map.terrain(2, 0, 31, 3);
  struct Case {
    i32 x, ground, ceiling;
  } cases[] = {
      {100, -1, -0x7FFF},             // step 0: floor -1, no raise
      {600, -385, -0x7FFF},
      {1100, -3969, 1 - 384 * 3 - 128 * 31 + 80},  // the head offset of -80 taken off
      {1600, -1, -0x7FFF},            // empty cell
      {-600, -1, -0x7FFF},            // outside
  };
  kit_box(kBox, 0, 0, 0, 0, -80, 0);
  for (const Case& c : cases) {
    kit_point(kPoint, c.x, -2000, 100);
    SCOPED_TRACE(c.x);
    EXPECT_EQ(Map_ground_height(kPoint), c.ground);
    EXPECT_EQ(Map_probe_ceiling(kPoint, kBox, 0x20), c.ceiling);
  }
}

// The slope rule on a 512 square with U -100, L 0 unless a case says otherwise.
TEST_F(MapGrid, SlopeRuleOfEveryForm) {
  struct Case {
    u32 form;
    i32 x, z, U, L;
    bool box;
    i32 upper, lower, slope;
  } cases[] = {
      {0, 100, 100, -100, 0, false, -100, 0, 0},
      {20, 100, 100, -100, 0, false, -100, 0, 0},   // unlisted: flat
      {8, 0, 128, -100, 0, false, -25, 0, 0},
      {16, 0, 128, -100, 0, false, -100, -25, 0},   // the underside takes the slope
      {9, 0, 128, -100, 0, false, -75, 0, 0},
      {10, 300, 0, -100, 0, false, -42, 0, 0},
      {11, 300, 0, -100, 0, false, -59, 0, 0},
      {11, 600, 0, -100, 0, false, -100, 0, 0},     // not above the upper y
      {8, 0, 128, -600, 0, false, -150, 0, 1},      // steep
      {9, 0, 128, -600, 0, false, -450, 0, 2},
      {10, 100, 0, -600, 0, false, -483, 0, 3},
      {11, 100, 0, -600, 0, false, -118, 0, 4},
      // Box z extent 64 extends the ramp by 64 x 100 / 512 = 12; feet 10, head -50.
      {8, 0, 128, -100, 0, true, -38, 50, 0},
      {8, 0, 500, -100, 0, true, -110, 50, 0},
      {12, 0, 100, -100, 0, false, -40, 0, 1},
      {12, 0, 400, -100, 0, false, -44, 0, 2},
      {12, 0, 256, -100, 0, false, -100, 0, 2},     // the middle is beyond it
      {13, 256, 0, -100, 0, false, -100, 0, 4},     // for 13 it is not
      {13, 400, 0, -100, 0, false, -44, 0, 3},
      {14, 100, 256, -100, 0, false, -40, 0, 0},
      {14, 256, 100, -600, 0, false, -235, 0, 1},
      {14, 256, 400, -600, 0, false, -263, 0, 2},
      {14, 400, 256, -600, 0, false, -263, 0, 3},
      {14, 100, 256, -600, 0, false, -235, 0, 4},
      {24, 100, 400, -100, 0, false, -59, 0, 5},
      {36, 100, 400, -100, 0, false, -59, 0, 5},
      {24, 0, 600, -100, 0, false, -117, 0, 5},     // divisions truncate towards zero
      {25, 100, 400, -100, 0, false, 2, 0, 7},
      {26, 100, 400, -100, 0, false, -3, 0, 8},
      {27, 100, 400, -100, 0, false, 58, 0, 6},
      {37, 100, 400, -100, 0, false, -41, 0, 6},
      {53, 100, 400, -100, 0, false, -102, 0, 8},
      {69, 100, 400, -100, 0, false, -97, 0, 7},
      {85, 100, 400, -100, 0, false, -158, 0, 5},
  };
  MapWork& w = map_work();
  for (const Case& c : cases) {
    SCOPED_TRACE("form " + std::to_string(c.form) + " at " + std::to_string(c.x) + "," + std::to_string(c.z));
    w.point[0] = c_s16(c.x);
    w.point[2] = c_s16(c.z);
    w.slope = 0xEE;
    Map_set_probe_vector(c.box ? kit_box(kBox, 0, 0, -32, 32, -50, 10) : 0);
    auto& e = ps1_rec<MapExtent>(kLocalMapExtent);
    e = {0, 512, 0, 512, c_s16(c.U), c_s16(c.L)};
    Map_part_slope_height(kLocalMapExtent, 0x0300 | c.form);  // the trigger byte is not the form
    EXPECT_EQ(e.upper, c.upper);
    EXPECT_EQ(e.lower, c.lower);
    EXPECT_EQ(w.slope, c.slope);
  }
}

TEST_F(MapGrid, BoxTestNamesTheNearestFaceAndLeavesTheWidenedRectangle) {
  KitMap map(1, 1);
  Map_set_probe_vector(kit_box(kBox, -10, 10, -20, 20, 0, 0));
  MapWork& w = map_work();
  struct Case {
    i32 x, z, face;
  } cases[] = {{95, 200, 1}, {200, 315, 2}, {200, 85, 3}, {305, 200, 4}, {90, 200, 0}, {200, 320, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.z));
    w.point[0] = c_s16(c.x);
    w.point[2] = c_s16(c.z);
    w.ext_x0 = w.ext_z0 = w.ext_x1 = w.ext_z1 = 0;
    auto& e = ps1_rec<MapExtent>(kLocalMapExtent);
    e = {100, 300, 100, 300, 0, 0};
    EXPECT_EQ(map_shape_test(kLocalMapExtent, 0x02), c.face);
    EXPECT_EQ(std::vector<i32>({e.x0, e.x1, e.z0, e.z1}), std::vector<i32>({90, 310, 80, 320}));
    if (c.face != 0) {
      EXPECT_EQ(std::vector<i32>({w.ext_x0, w.ext_z0, w.ext_x1, w.ext_z1}), std::vector<i32>({90, 80, 310, 320}));
    } else {
      EXPECT_EQ(w.ext_x1, 0);  // a failing test leaves nothing
    }
  }
}

// Shape tests by table entry over a 400 square (entries 2-5 wall corners, 6
// the diamond, 7 the octagon, as the kit's table holds them).
TEST_F(MapGrid, DiamondOctagonAndWallCornerTestsLeaveTheExtentAtThePoint) {
  KitMap map(1, 1);
  MapWork& w = map_work();
  Map_set_probe_vector(0);
  struct Case {
    const char* what;
    u32 code;
    i32 x, z, qx, qz, result;
    std::vector<i32> extent;  // x min, z min, x max, z max
  } cases[] = {
      {"diamond inside", 0x60, 100, 150, 0, 0, 1, {50, 100, 350, 300}},
      {"diamond outside", 0x60, 50, 100, 0, 0, 0, {}},
      {"octagon corner cut", 0x70, 30, 60, 0, 0, 0, {}},
      {"octagon inside", 0x70, 60, 80, 0, 0, 1, {38, 58, 362, 342}},
      {"octagon edge middle", 0x70, 200, 10, 0, 0, 1, {108, 0, 292, 400}},
      {"right top", 0x21, 100, 300, 50, 350, 1, {0, 96, 304, 400}},
      {"right top from beyond", 0x21, 100, 300, 350, 50, 2, {0, 96, 304, 400}},
      {"right top within 4", 0x21, 200, 198, 0, 0, 1, {0, 196, 202, 400}},
      {"right top outside", 0x21, 300, 100, 0, 0, 0, {}},
      {"left top", 0x31, 300, 300, 0, 0, 2, {96, 96, 400, 400}},
      {"right bottom", 0x41, 100, 100, 0, 0, 1, {0, 0, 304, 304}},
      {"left bottom", 0x51, 300, 100, 50, 350, 2, {96, 0, 400, 304}},
      {"left bottom outside", 0x51, 100, 300, 0, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w.point[0] = c_s16(c.x);
    w.point[2] = c_s16(c.z);
    w.prev[0] = c_s16(c.qx);
    w.prev[2] = c_s16(c.qz);
    w.ext_x0 = w.ext_z0 = w.ext_x1 = w.ext_z1 = -1;
    ps1_rec<MapExtent>(kLocalMapExtent) = {0, 400, 0, 400, 0, 0};
    EXPECT_EQ(map_shape_test(kLocalMapExtent, c.code), c.result);
    if (c.result != 0) {
      EXPECT_EQ(std::vector<i32>({w.ext_x0, w.ext_z0, w.ext_x1, w.ext_z1}), c.extent);
    }
  }
}

TEST_F(MapGrid, WallCornersWidenTheMirroredWayForTheirOddCode) {
  KitMap map(1, 1);
  Map_set_probe_vector(kit_box(kBox, -10, 10, -20, 20, 0, 0));
  struct Case {
    u32 code;
    std::vector<i32> rect;  // x0, x1, z0, z1 after the widening
  } cases[] = {
      {33, {10, 410, -20, 380}}, {37, {-10, 390, 20, 420}},   // right top
      {49, {-10, 390, -20, 380}}, {53, {10, 410, 20, 420}},   // left top
      {65, {10, 410, 20, 420}}, {69, {-10, 390, -20, 380}},   // right bottom
      {81, {-10, 390, 20, 420}}, {85, {10, 410, -20, 380}},   // left bottom
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    auto& e = ps1_rec<MapExtent>(kLocalMapExtent);
    e = {0, 400, 0, 400, 0, 0};
    map_shape_test(kLocalMapExtent, c.code);
    EXPECT_EQ(std::vector<i32>({e.x0, e.x1, e.z0, e.z1}), c.rect);
  }
}

// A 3 x 3 map of step-1 terrain (floor -129) with tile 1 over the middle cell.
class MapBody : public MapGrid {
 protected:
  void SetUp() override {
    MapGrid::SetUp();
    map_.emplace(3, 3);
    for (u32 z = 0; z < 3; ++z)
      for (u32 x = 0; x < 3; ++x) map_->terrain(x, z, 1);
  }
  std::optional<KitMap> map_;
};

TEST_F(MapBody, GroundUnderABodyRepeatsUntilSettledAndSeesPlayerPartsOnlyForPlayers) {
  // B (upper -200, lower -40) before A (upper -50, lower 100); a player-only
  // slab at -300..-150. World x and z of the group: 612-912.
  map_->tile_cell(1, 1, 1, 0,
                 {{100, 400, 100, 400, {{-200, -40, 0x02, 0}, {-50, 100, 0x02, 0}, {-300, -150, 0x02, 0x8000}}}});
  kit_point(kPoint, 700, -30, 700);
  // Moving down: the higher of the ground so far and the point meets B's bottom
  // on the second pass; moving up only the point counts, so B is passed under.
  EXPECT_EQ(func_80048EA4(kPoint, 0, 0, 0x20), -200);
  EXPECT_EQ(func_80048EA4(kPoint, 0, -1, 0x20), -50);
  EXPECT_EQ(func_80048EA4(kPoint, 0, 0, 0x00), -300);  // the player sees the slab
  EXPECT_EQ(func_80048EA4(kPoint, 0, 0, 0x01), -300);
  // Feet 20 below the position: parts compare at upper - 20; the result adds it back.
  kit_box(kBox, -10, 10, -10, 10, -100, 20);
  EXPECT_EQ(func_80048EA4(kPoint, kBox, 0, 0x20), -200);
  EXPECT_EQ(ps1_rec<CollisionBox>(kScratchCollisionBox).y_max, 20);
  // Below every part of a tile cell there is no ground; a terrain cell gives its floor.
  kit_point(kPoint, 700, 150, 700);
  EXPECT_EQ(func_80048EA4(kPoint, 0, 0, 0x20), 0x7FFF);
  kit_point(kPoint, 700, 400, 700);  // the head too below every part
  EXPECT_EQ(func_80048EA4(kPoint, kBox, 0, 0x20), 0x7FFF + 20);
  kit_point(kPoint, 100, 0, 100);
  EXPECT_EQ(func_80048EA4(kPoint, kBox, 0, 0x20), -129);

  // The record form: its position, box, vertical move and id.
  auto& r = ps1_rec<ObjectRecord>(kRecord);
  r.id = 0x21;
  r.pos[0] = r.pos[2] = 700;
  r.pos[1] = -30;
  r.prev_pos[1] = -20;  // moving up
  EXPECT_EQ(func_80048E6C(kRecord), -50);
  r.prev_pos[1] = -40;
  EXPECT_EQ(func_80048E6C(kRecord), -200);
  r.id = 0;
  EXPECT_EQ(func_80048E6C(kRecord), -300);
  r.collision_vec = kBox;
  r.id = 0x21;
  EXPECT_EQ(func_80048E6C(kRecord), -200);
}

TEST_F(MapBody, GroundHeightOfAPointTakesTheTilesListByItsAttribute) {
  map_->tile_cell(1, 1, 1, -10, {{0, 512, 0, 512, {{-200, 0, 0x02, 0}, {-60, 50, 0x08, 0}}}});
  map_->tile_cell(2, 1, 2, 0, {{0, 512, 0, 512, {{-90, 0, 0x02, 0}}}}, 0x1005);
  map_->tile_cell(0, 1, 3, 0, {{0, 512, 0, 512, {{-90, 0, 0x02, 0}}}}, 0x5000);  // attribute bits 12-15 only
  struct Case {
    i32 x, y, z, ground;
  } cases[] = {
      {700, -300, 700, -210},  // the higher part, tile y -10 added
      {700, -100, 700, -210},
      {700, -5, 700, -70 + 512 * 0},  // inside the ramp's span only: its surface at z 700
      {1200, -100, 700, -90},
      {200, -100, 700, -90},  // bits 12-15 alone choose the +8 list
  };
  // The ramp (form 8) at z 700 of 512-1024: -70 + (1024 - 700) x 110 / 512 = -1.
  cases[2].ground = -70 + 324 * 110 / 512;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    kit_point(kPoint, c.x, c.y, c.z);
    EXPECT_EQ(Map_ground_height(kPoint), c.ground);
  }
  kit_point(kPoint, 1200, 0, 700);
  EXPECT_EQ(Map_cell_tile_attr(kPoint), 5u);
  kit_point(kPoint, 200, 0, 700);
  EXPECT_EQ(Map_cell_tile_attr(kPoint), 0u);
  kit_point(kPoint, 200, 0, 200);
  EXPECT_EQ(Map_cell_tile_attr(kPoint), 0u);  // terrain
}

TEST_F(MapBody, CeilingIsTheLowestUndersideAboveTheBody) {
  map_->terrain(0, 0, 1, 1);  // ceiling 1 - 384 - 128 = -511
  map_->tile_cell(1, 1, 1, 0,
                 {{100, 400, 100, 400, {{-400, -300, 0x02, 0}, {-50, 0, 0x02, 0}, {-700, -250, 0x02, 0x8000}}}});
  kit_box(kBox, 0, 0, 0, 0, -80, 0);
  kit_point(kPoint, 700, -100, 700);
  EXPECT_EQ(Map_probe_ceiling(kPoint, kBox, 0x20), -300 + 80);
  EXPECT_EQ(Map_probe_ceiling(kPoint, kBox, 0x00), -250 + 80);  // the player's own slab is lower
  kit_point(kPoint, 100, -150, 100);
  EXPECT_EQ(Map_probe_ceiling(kPoint, kBox, 0x20), -511 + 80);
  kit_point(kPoint, 1200, -150, 1200);
  EXPECT_EQ(Map_probe_ceiling(kPoint, kBox, 0x20), -0x7FFF);

  auto& r = ps1_rec<ObjectRecord>(kRecord);
  r.id = 0x21;
  r.pos[0] = r.pos[2] = 700;
  r.pos[1] = -100;
  r.collision_vec = kBox;
  EXPECT_EQ(Map_probe_record_ceiling(kRecord), -220);
}

TEST_F(MapBody, BlockedTestCodes) {
  map_->terrain(0, 0, 1, 1);
  map_->cell(2, 2, 0);
  map_->tile_cell(1, 1, 1, 0, {{100, 400, 100, 400, {{-200, 0, 0x02, 0x0003}, {-400, -300, 0x02, 0x8005}}}});
  struct Case {
    const char* what;
    i32 x, y, z, qx, qz;
    u32 id, code;
  } cases[] = {
      {"across the x wrap", 0x4001, 0, 100, -5, 100, 0x20, 0x80000000u},
      {"across the z wrap", 100, 0, -0x4001, 100, 5, 0x20, 0x80000000u},
      {"at 0x4000 no wrap", 0x4000, 0, 100, -5, 100, 0x20, 0x40000000u},
      {"outside the grid", -100, 0, 100, -100, 100, 0x20, 0x40000000u},
      {"empty cell", 1200, 0, 1200, 1200, 1200, 0x20, 0x40000000u},
      {"below the floor", 600, -100, 100, 600, 100, 0x20, 0x8100u},
      {"on the floor", 600, -129, 100, 600, 100, 0x20, 0},
      {"above the ceiling", 100, -600, 100, 100, 100, 0x20, 0xA100u},
      {"under the ceiling", 100, -400, 100, 100, 100, 0x20, 0},
      {"inside a part", 700, -100, 700, 700, 700, 0x20, 0x30001u},
      {"on its top", 700, -200, 700, 700, 700, 0x20, 0},
      {"in the player's part", 700, -350, 700, 700, 700, 0x00, 0x50001u},
      {"others pass it", 700, -350, 700, 700, 700, 0x20, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit_point(kPoint, c.x, c.y, c.z);
    kit_point(kPrev, c.qx, c.y, c.qz);
    EXPECT_EQ(func_80049C54(kPoint, kPrev, 0, c.id), c.code);
  }
  // The feet offset lowers the floor test: the same point with feet 40 is below.
  kit_point(kPoint, 600, -100, 100);
  EXPECT_EQ(func_80049C54(kPoint, kPoint, kit_box(kBox, 0, 0, 0, 0, 0, -40), 0x20), 0u);
}

TEST_F(MapBody, TriggerPartProbeReportsASlopeWhileThePlayerIsGrounded) {
  map_->tile_cell(1, 1, 1, 0,
                 {{0, 256, 0, 512, {{-600, 0, 0x08, kPartReportsSlope}}},  // steep ramp: code 1
                  {256, 512, 0, 512, {{-600, 0, 0x08, 0}}}});
  kit_point(kPoint, 600, -100, 700);
  EXPECT_EQ(Map_probe_trigger_part(kPoint), 1);
  ps1_rec<PlayerRecord>(kPlayerRecordAddr).airborne = 1;
  EXPECT_EQ(Map_probe_trigger_part(kPoint), 0);
  ps1_rec<PlayerRecord>(kPlayerRecordAddr).airborne = 0;
  kit_point(kPoint, 900, -100, 700);  // the group whose part does not report
  EXPECT_EQ(Map_probe_trigger_part(kPoint), 0);
}

class MapTrigger : public MapBody {
 protected:
  void SetUp() override {
    MapBody::SetUp();
    kit_sine_table();
    map_->tile_cell(1, 1, 1, 0,
                   {{100, 300, 100, 300, {{-150, 150, 0x0002, 0}}},  // a solid group is no trigger
                    {100, 300, 100, 300, {{-200, 0, 0x0500, 0x0012}}},
                    {350, 450, 350, 450, {{-200, 0, 0x0702, 0x8034}}}});  // met 64 ahead
    r_.id = 0x21;
  }
  ObjectRecord& r_ = ps1_rec<ObjectRecord>(kRecord);
  std::vector<i32> result() const {
    std::vector<i32> v;
    for (u32 i = 0; i < 4; ++i) v.push_back(ps1_load<i16>(kResult + 2 * i));
    for (u32 i = 4; i < 6; ++i) v.push_back(ps1_load<u16>(kResult + 2 * i));
    return v;
  }
};

TEST_F(MapTrigger, LookupFillsTheTriggerOfThePartTheBodyStandsIn) {
  r_.pos[0] = 712;
  r_.pos[1] = -50;
  r_.pos[2] = 700;
  r_.angle[1] = 300;
  EXPECT_EQ(Map_trigger_lookup(kRecord, 0, kResult), 1);
  EXPECT_EQ(result(), std::vector<i32>({712, -100, 712, 300, 5, 0x12}));

  kit_words(kResult, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF});
  r_.pos[1] = -250;  // above the part
  EXPECT_EQ(Map_trigger_lookup(kRecord, 0, kResult), 0);
  EXPECT_EQ(result()[4], 0);
  EXPECT_EQ(result()[5], 0);
}

TEST_F(MapTrigger, PartsWithBit15AreMetAheadAlongTheHeading) {
  // Group 862-962; the record stands at x 1010, its heading a quarter turn:
  // 64 ahead is x 946.
  r_.pos[0] = 1010;
  r_.pos[1] = -50;
  r_.pos[2] = 900;
  r_.angle[1] = 1024;
  EXPECT_EQ(Map_trigger_lookup(kRecord, 0, kResult), 1);
  EXPECT_EQ(result(), std::vector<i32>({912, -100, 912, 1024, 7, 0x8034}));
  r_.angle[1] = 3072;  // 64 ahead is x 1074: outside
  EXPECT_EQ(Map_trigger_lookup(kRecord, 0, kResult), 0);
}

TEST_F(MapTrigger, BoxOffsetsComeOffTwice) {
  // QUIRK: with feet 10 the part's top tests at -200 - 10 - 10.
  kit_box(kBox, 0, 0, 0, 0, 0, 10);
  r_.pos[0] = 712;
  r_.pos[2] = 700;
  r_.pos[1] = -215;
  EXPECT_EQ(Map_trigger_lookup(kRecord, kBox, kResult), 1);
  r_.pos[1] = -221;
  EXPECT_EQ(Map_trigger_lookup(kRecord, kBox, kResult), 0);
}

TEST_F(MapBody, WallProbeFindsTheNearestFaceInEachDirection) {
  map_->tile_cell(1, 1, 1, 0, {{100, 200, 100, 400, {{-300, 0, 0x02, 0}}}});  // world x 612-712, z 612-912
  struct Case {
    i32 x, y, z;
    u32 d;
    bool box;
    i32 wall;
  } cases[] = {
      {900, -50, 700, 1, false, 712},     {900, -50, 700, 3, false, 0x7FFF},
      {500, -50, 700, 3, false, 612},     {500, -50, 700, 1, false, -0x7FFF},
      {650, -50, 1000, 0, false, 912},    {650, -50, 1000, 2, false, 0x7FFF},
      {650, -50, 550, 2, false, 612},     {900, -400, 700, 1, false, -0x7FFF},  // above the part
      {900, -50, 1000, 1, false, -0x7FFF},  // not across the group's z range
      {900, -50, 700, 1, true, 722},        // widened by the box
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.z) + " d" + std::to_string(c.d));
    kit_point(kPoint, c.x, c.y, c.z);
    EXPECT_EQ(Map_wall_probe(kPoint, c.box ? kit_box(kBox, -10, 10, -20, 20, 0, 0) : 0, c.d, 0x20), c.wall);
  }
  // The actor form turns its heading into a quadrant; the player's by its +0x116 offset too.
  auto& r = ps1_rec<ObjectRecord>(kRecord);
  r.id = 0x21;
  r.pos[0] = 900;
  r.pos[1] = -50;
  r.pos[2] = 700;
  r.angle[1] = 1024;
  EXPECT_EQ(Map_wall_probe_actor(kRecord), 712);
  r.angle[1] = 3072;
  EXPECT_EQ(Map_wall_probe_actor(kRecord), 0x7FFF);
  auto& pl = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
  pl.pos[0] = 900;
  pl.pos[1] = -50;
  pl.pos[2] = 700;
  pl.angle[1] = 2048;
  ps1_store<i16>(kPlayerRecordAddr + 0x116, 1024);
  EXPECT_EQ(Map_wall_probe_actor(kPlayerRecordAddr), 712);
  EXPECT_EQ(ps1_load<i16>(kScratchProbePoint), 900);
}

TEST_F(MapGrid, TileOfAStageSubgridRow) {
  kit_words(kStageSubgridTableAddr + 8, {0x02024041, 0x80170000});  // row 1: cells (65, 64), 2 x 2
  kit_words(0x80170000, {0x00020001, 0x00040003});
  struct Case {
    i32 x, z, word;
  } cases[] = {{600, 100, 1}, {1000, 600, 3}, {1100, 600, 4}, {1600, 600, 0}, {100, 0, 0}, {600, 1100, 0}};
  for (const Case& c : cases) {
    kit_point(kPoint, c.x, 0, c.z);
    EXPECT_EQ(Map_tile_in_stage_rect(1, kPoint), c.word) << c.x << "," << c.z;
  }
}

TEST_F(MapGrid, IndexedAndVectorQueries) {
  KitMap map(4, 4);
  map.cell(3, 3, 9);
  EXPECT_EQ(Map_tile_by_index(15), 9);
  Map_set_probe_vector(kit_box(kBox, 1, 2, 3, 4, 5, 6));
  const auto& b = ps1_rec<CollisionBox>(kScratchCollisionBox);
  EXPECT_EQ(std::vector<i32>({b.x_min, b.x_max, b.z_min, b.z_max, b.y_min, b.y_max}),
            std::vector<i32>({1, 2, 3, 4, 5, 6}));
  Map_set_probe_vector(0);
  EXPECT_EQ(std::vector<i32>({b.x_min, b.x_max, b.z_min, b.z_max, b.y_min, b.y_max}), std::vector<i32>(6, 0));
}

using MapGridDeath = MapGrid;

TEST_F(MapGridDeath, DataPastItsBoundsIsAFatalErrorNamingTheValue) {
  KitMap map(4, 4);
  kit_point(kPoint, 100, 0, 100);
  map.cell(0, 0, 2048);
  EXPECT_DEATH(Map_cell_tile_attr(kPoint), "map cell word 2048 names a MapTile past the 2048 of the stage");
  EXPECT_DEATH(Map_tile_by_index(16), "Map_tile_by_index: cell index 16 outside the grid of 16 cells");
  EXPECT_DEATH(Map_tile_in_stage_rect(0x10000, kPoint), "sub-grid row 65536 lies past the stage overlay");
  map.tile_cell(0, 0, 1, 0, {{0, 512, 0, 512, {{-100, 0, 0x0082, 0}}}});
  EXPECT_DEATH(Map_ground_height(kPoint), "shape code 0x0082 selects shape test 8: the table holds 8 routines");
  map.tile_cell(0, 0, 1, 0, {{0, 512, 0, 512, {{-100, 0, 0x0002, 0}}}});
  const Ps1Address group = ps1_r32(0x80000000 | (ps1_rec<MapTile>(KitMap::kTiles + 12).part_list + 8));
  ps1_w32(group + 12, 0x40000);
  EXPECT_DEATH(Map_ground_height(kPoint), "map part group at 0x\\w+: 262144 parts from 0x\\w+ run past console RAM");
}

}  // namespace
