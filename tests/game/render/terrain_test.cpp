#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "console/gpu/libgpu.h"
#include "tests/game/kit/render_kit.h"

namespace {

constexpr u32 kDouble = kTileFaceDoubleSided;
constexpr i32 kCell = 64;  // absolute cell 64: centre 256

// A flat quad over the whole cell (offsets -128..127 with shift 1 = +-256).
KitFace cell_quad(u32 word, std::array<u16, 4> uv = {0x0000, 0x001F, 0x1F00, 0x1F1F}) {
  return KitFace{word, {{{-128, 0, 127}, {127, 0, 127}, {-128, 0, -128}, {127, 0, -128}}}, uv};
}

class TerrainTest : public RenderTest {
 protected:
  KitStage stage;

  void SetUp() override {
    RenderTest::SetUp();
    stage = KitStage{};
    // The texture table entry 0: the kit palette, cell 9 (u 32, v 32).
    kit_words(kTileTextureTableAddr, {kKitPaletteField | 9, 0x04030201});
  }
  // The default tile-mesh set, its meshes coloured 1, 2 and 3.
  void default_set(std::vector<KitFace> faces = {}) {
    std::array<u32, 3> m{};
    for (u32 l = 0; l < 3; ++l) {
      std::vector<KitFace> f = faces;
      if (f.empty()) f.push_back(cell_quad(kDouble | 0x808000 | (l + 1), {0x0102, 0x0304, 0x0506, 0x0708}));
      m[l] = kit_tile_mesh(stage, kKitPaletteField | kKitTexPage, 1, f);
    }
    kit_words(kDefaultTileMeshSetAddr, {0, 0, 0, 0, 0, 0, m[0], m[1], m[2]});
  }
  // Straight-ahead view whose unscaled and scaled translations put cell
  // (64, 64)'s centre at view depth `depth`.
  void depth_of_cell(i32 depth) {
    i32* raw = &scratch<i32>(kScratchViewTransRaw);
    raw[0] = -256;
    raw[1] = 0;
    raw[2] = depth - 256;
    GteMatrix& v = scratch<GteMatrix>(kScratchViewMatrix);
    for (int i = 0; i < 3; ++i) v.t[i] = raw[i];
    gte_load_translation(raw);
  }
  u32 queued() { return ps1_r32(kTileDrawQueueCountAddr); }
};

// The distance bands: queued, near (the full word), middle and far.
TEST_F(TerrainTest, DrawByDepthBands) {
  struct Case {
    i32 depth;
    i32 mesh;  // colour of the mesh drawn, 0 when queued
  } cases[] = {{1024, 0}, {1025, 1}, {2800, 1}, {2801, 2}, {7200, 2}, {7201, 3}};
  for (const Case& c : cases) {
    SetUp();
    default_set();
    kit_bytes(kLiveEnvironmentAddr, std::array<u8, 32>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}.data(), 16);
    depth_of_cell(c.depth);
    const i32 word = static_cast<i16>(0x8000 | 2 << 8);  // terrain, step 2, entry 0, no rotation
    Tile_draw_by_depth(kCell, kCell, word);
    const auto prims = kit_world_prims();
    if (c.mesh == 0) {
      EXPECT_TRUE(prims.empty());
      ASSERT_EQ(queued(), 1u);
      EXPECT_EQ(ps1_r32(kTileDrawQueueAddr), 64u << 24 | 64u << 16 | 0x8200u);
      continue;
    }
    ASSERT_EQ(prims.size(), 1u) << c.depth;
    EXPECT_EQ(prims[0].words[0], 0x2C808000u | static_cast<u32>(c.mesh)) << c.depth;
    const u32 band = static_cast<u32>(c.depth >> 9) & 31;
    EXPECT_EQ(prims[0].words[2] & 0xFFFF0000u, kKitPaletteField | band << 16) << c.depth;
    // Near meshes take the face's UVs within the entry's cell, the others the whole cell.
    const u32 uv0 = c.mesh == 1 ? ((32 + 1) << 8 | (32 + 2)) : (32 << 8 | 32);
    EXPECT_EQ(prims[0].words[2] & 0xFFFF, uv0) << c.depth;
    EXPECT_EQ(prims[0].words[4] >> 16, kKitTexPage) << c.depth;
    EXPECT_EQ(scratch<i32>(kScratchViewTransRaw + 8), c.depth - 256);
  }
}

// The queue holds 128 tiles; the 129th of a frame is not drawn at all.
TEST_F(TerrainTest, QueueLimit) {
  default_set();
  depth_of_cell(500);
  for (i32 i = 0; i < 129; ++i) Tile_draw_by_depth(kCell, kCell, static_cast<i16>(0x8000 | i));
  EXPECT_EQ(queued(), 128u);
  EXPECT_EQ(ps1_r32(kTileDrawQueueAddr + 4 * 127) & 0xFFFF, 0x8000u | 127u);
  EXPECT_EQ(ps1_r32(kTileDrawQueueAddr + 4 * 128), 0u);
  EXPECT_TRUE(kit_world_prims().empty());
}

// Environment flag bit 0 puts ground-level tiles into the far background
// slot whatever their depth; a raised tile keeps its own.
TEST_F(TerrainTest, GroundTilesToFarSlot) {
  for (u32 step : {0u, 1u}) {
    SetUp();
    default_set();
    scratch<u8>(kScratchEnvFlags) = 1;
    depth_of_cell(1500);
    Tile_draw_by_depth(kCell, kCell, static_cast<i16>(0x8000 | step << 8));
    const auto prims = kit_world_prims();
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_EQ(prims[0].slot, step == 0 ? 2000 : (1500 + 256) >> 3) << "step " << step;
  }
}

// Cell numbers of the faces of a near mesh: the entry's own for the last four
// and for the ninth-last and earlier; bytes 3, 2, 1, 0 of its second word for
// the fifth- to eighth-last.
TEST_F(TerrainTest, NearMeshCellNumbers) {
  std::vector<KitFace> faces;
  for (u32 i = 0; i < 10; ++i) faces.push_back(cell_quad(kDouble | 0x808000 | i, {0x0000, 0x001F, 0x1F00, 0x1F1F}));
  default_set(faces);
  depth_of_cell(2000);
  Tile_draw_by_depth(kCell, kCell, static_cast<i16>(0x8000));
  const auto prims = kit_world_prims();
  ASSERT_EQ(prims.size(), 10u);
  std::vector<u32> cells(10);
  for (const auto& p : prims) {
    const u32 uv = p.words[2] & 0xFFFF;
    cells[p.words[0] & 0xFF] = ((uv >> 8) / 32) * 8 + (uv & 0xFF) / 32;
  }
  EXPECT_EQ(cells, (std::vector<u32>{9, 9, 1, 2, 3, 4, 9, 9, 9, 9}));
}

// The rotation bits turn the offsets about the tile centre; the y of every
// vertex is the tile's height.
TEST_F(TerrainTest, RotationBits) {
  const KitFace tri{kDouble | kTileFaceTriangle | 0x40, {{{10, 99, 20}, {60, 0, 30}, {20, 0, 70}, {0, 0, 0}}}};
  for (u32 rot = 0; rot < 4; ++rot) {
    SetUp();
    default_set({tri});
    kit_view(256, -600, -900, 0, -400);
    const i32 word = static_cast<i16>(0x8000 | 3 << 8 | rot);
    const Ps1Address mesh = ps1_r32(kDefaultTileMeshSetAddr + 28);
    i16* origin = &scratch<i16>(kScratchTileOrigin);
    origin[0] = 256;
    origin[1] = -384;
    origin[2] = 256;
    gte_load_view();
    Tile_draw(mesh + 8, kScratchTileOrigin, word & 0x7FFF);
    const auto prims = kit_world_prims();
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_EQ(prims[0].words[0] >> 24, 0x24u);
    for (int v = 0; v < 3; ++v) {
      i32 dx = tri.v[v][0] * 2, dz = tri.v[v][2] * 2;
      if (rot & 1) std::tie(dx, dz) = std::make_tuple(dz, -dx);
      if (rot & 2) dx = -dx, dz = -dz;
      gte_vec(0, 256 + dx, -384, 256 + dz);
      pc_gte_cmd(kGteRtps);
      EXPECT_EQ(prims[0].words[1 + 2 * v], pc_gte.data[GTE_SXY2]) << "rotation " << rot << " vertex " << v;
    }
  }
}

// A near tile with its own mesh texture is split; it ends at its first quad
// that faces away, even before faces that would face the eye.
TEST_F(TerrainTest, SubdividedTileStopsAtBackFace) {
  KitFace front = cell_quad(0x808010);
  KitFace back = cell_quad(0x808020);
  std::swap(back.v[0], back.v[1]), std::swap(back.v[2], back.v[3]);
  default_set({front, back, cell_quad(0x808030)});
  const u32 set_row = stage.words({0, kDefaultTileMeshSetAddr});
  kit_words(kTileMeshTableAddr + 8 * 5, {0, kDefaultTileMeshSetAddr});
  (void)set_row;
  kit_view(256, -600, -300, 0, -700);
  ps1_w32(kTileDrawQueueAddr, 64u << 24 | 64u << 16 | 0x8080u | 5u << 2);
  ps1_w32(kTileDrawQueueCountAddr, 1);
  Map_draw_queued_tiles();
  const auto prims = kit_world_prims();
  ASSERT_GE(prims.size(), 4u);
  for (const auto& p : prims) EXPECT_EQ(p.words[0] & 0xFF, 0x10u) << "only the first face, split";
  EXPECT_EQ(std::count_if(prims.begin(), prims.end(), [](const KitPrim& p) { return p.code() == 0x2C; }), 4);
  kit_draw_world();
  kit_expect_picture("terrain_split_tile", 0xbbe498e5u);
}

// Culling of one cell: the depth limit and the side margin; model tiles are
// marked in the near or far set by the split depth; tile indices past the
// sets are left out with one warning.
TEST_F(TerrainTest, CellCull) {
  default_set();
  const Ps1Address model = kit_tile_model(stage, {0, 0, 0});
  std::vector<KitTile> tiles(2100, KitTile{0, 0, 0, 0, model});
  kit_grid(stage, 60, 60, 8, 8, {}, tiles);
  scratch<i16>(kScratchDepthLimit) = 1000;  // depth 4000
  scratch<i16>(kScratchSplitDepth) = 1024;
  struct Case {
    i32 depth, side;
    i32 word;
    const char* expect;  // "draw", "cull", "near", "far"
  } cases[] = {
      {3999, 0, -0x8000, "draw"}, {4000, 0, -0x8000, "cull"},
      {2000, 400 + (500 * 106 >> 6), -0x8000, "draw"}, {2000, 401 + (500 * 106 >> 6), -0x8000, "cull"},
      {1023, 0, 7, "near"}, {1024, 0, 8, "far"}, {-50, 0, 9, "near"},
  };
  for (const Case& c : cases) {
    ClearOTagR(ps1_ptr<u32>(kKitWorldOt), static_cast<i32>(kWorldOtEntries));
    depth_of_cell(c.depth);
    scratch<i32>(kScratchViewTransRaw) = -256 + c.side;
    gte_load_translation(&scratch<i32>(kScratchViewTransRaw));
    for (u32 w = 0; w < 128; ++w) ps1_w32(kVisibilitySetsAddr + 4 * w, 0);
    Map_cell_cull(kCell, kCell, c.word, 400);
    const std::string e = c.expect;
    EXPECT_EQ(kit_world_prims().size(), e == "draw" ? 1u : 0u) << c.depth << " " << c.side;
    if (c.word > 0) {
      const u32 bit = 0x80000000u >> c.word;
      EXPECT_EQ(ps1_r32(kVisNearSetAddr), e == "near" ? bit : 0u) << c.depth;
      EXPECT_EQ(ps1_r32(kVisFarSetAddr), e == "far" ? bit : 0u) << c.depth;
    }
  }
  depth_of_cell(2000);
  for (u32 w = 0; w < 128; ++w) ps1_w32(kVisibilitySetsAddr + 4 * w, 0);
  testing::internal::CaptureStderr();
  Map_cell_cull(kCell, kCell, 2048, 400);
  Map_cell_cull(kCell, kCell, 2049, 400);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "pc_game: map tile 2048 is past the 2048 of the visibility sets; its model is not drawn\n");
  for (u32 w = 0; w < 128; ++w) ASSERT_EQ(ps1_r32(kVisibilitySetsAddr + 4 * w), 0u);
  EXPECT_EQ(ps1_r32(kVisibilitySetsAddr + 0x200), 0u);
}

// A whole pass over an area seen from above: the scan wedge and the near
// window visit each cell at most once, the nearest are queued and drawn last,
// tile models are marked, and the picture.
TEST_F(TerrainTest, WholePass) {
  struct Case {
    i32 yaw;  // 0 looks along +z (scanned by rows), 1024 along +x (by columns)
    std::vector<i16> near_window;
    u32 hash;
  } cases[] = {{0, {57, 49, 73, 65}, 0xc03938c5u}, {1024, {49, 57, 65, 73}, 0x39b68bc5u}};
  for (const Case& c : cases) {
    SetUp();
    default_set();
    const Ps1Address model = kit_tile_model(stage, {0, 0, 0});
    std::vector<i16> cells(32 * 32, static_cast<i16>(0x8000));
    cells[(60 - 48) * 32 + (64 - 48)] = 1;  // a model tile
    cells[(64 - 48) * 32 + (60 - 48)] = 1;
    kit_grid(stage, 48, 48, 32, 32, cells, {{0, 0, 0, 0, 0}, {0, 0, 0, 1, model}});
    kit_words(kTileTextureTableAddr, {kKitPaletteField | 0, 0});
    CameraRecord& cam = ps1_rec<CameraRecord>(kCameraRecordAddr);
    if (c.yaw == 0) {
      kit_view(256, -1200, kit_cell_centre(52), 0, -300);
      cam.look_at[2] = kit_cell_centre(52) + 2000;
    } else {
      kit_view(kit_cell_centre(52), -1200, 256, 1024, -300);
      cam.look_at[0] = kit_cell_centre(52) + 2000;
    }
    Map_draw_tiles();
    EXPECT_EQ(scratch<i16>(kScratchDepthLimit), 3584);
    const i16* nw = &scratch<i16>(kScratchNearWindow);
    EXPECT_EQ(std::vector<i16>(nw, nw + 4), c.near_window) << "yaw " << c.yaw;
    const auto prims = kit_world_prims();
    ASSERT_GT(prims.size(), 100u);
    std::set<u32> corners;
    // Cells level with the eye or behind it clamp to the screen limits: only those ahead count.
    for (const auto& p : prims) {
      if (p.slot > 0) {
        EXPECT_TRUE(corners.insert(p.words[1]).second) << "a cell drawn twice, yaw " << c.yaw;
      }
    }
    EXPECT_NE(ps1_r32(kVisNearSetAddr) | ps1_r32(kVisFarSetAddr), 0u) << "the model tile is marked";
    EXPECT_GT(queued(), 0u);
    kit_draw_world();
    kit_expect_picture("terrain_whole_pass_" + std::to_string(c.yaw), c.hash);
  }
}

// Primitive mode 1's pass: every cell of the grid, with the wider margin of
// 800, under the depth limit a view preset left (it writes none of its own).
TEST_F(TerrainTest, WindowDrawVisitsTheWholeGrid) {
  default_set();
  kit_grid(stage, 61, 62, 7, 5, std::vector<i16>(35, static_cast<i16>(0x8000)), {});
  scratch<i16>(kScratchDepthLimit) = 1200;  // depth 4800
  kit_view(256, 0, kit_cell_centre(60), 0, 0);
  // Straight ahead from two cells in front of the grid: columns 61-67 at side
  // offsets -1536..1536, rows at depths 1024..3072. The side reach is
  // 800 + (depth / 4) x 106 / 64: the outer columns only from depth 1780 on.
  Map_window_draw();
  EXPECT_EQ(scratch<i16>(kScratchDepthLimit), 1200);
  const u32 drawn = static_cast<u32>(kit_world_prims().size());  // the queued row included
  u32 expect = 0;
  for (i32 row = 62; row < 67; ++row)
    for (i32 col = 61; col < 68; ++col) {
      const i32 z = kit_cell_centre(row) - kit_cell_centre(60), x = kit_cell_centre(col) - 256;
      if ((z >> 2) < 1200 && std::abs(x) <= 800 + ((std::max(z, 0) >> 2) * 106 >> 6)) ++expect;
    }
  EXPECT_EQ(drawn, expect);
  EXPECT_EQ(expect, 5u * 5 + 3u * 2);
  EXPECT_EQ(queued(), 5u) << "the first row, at depth 1024";
}

}  // namespace
