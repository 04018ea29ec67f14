// The world renderers: time per projected vertex and per face of the tile
// models, the terrain tiles and the model-set sections, and a whole world
// draw over a large area with the caps filled (queue, sets, primitive bytes).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>

#include "console/gpu/libgpu.h"
#include "tests/game/kit/render_kit.h"

namespace {

// A bigger primitive area than the kit's: the stage overlay window up to the tile-mesh table.
constexpr Ps1Address kBenchPrimArea = 0x80100000;

void fresh() {
  std::memset(ps1ram, 0, sizeof ps1ram);
  std::memset(g_scratch, 0, sizeof g_scratch);
  pc_r4_install(&pc_r4_main_table);
  pc_r4_install_overlays(&pc_r4_overlay_set);
  pc_cpu_time_enable(0);
  kit_render_setup();
  kit_math_tables();
}

void reset_frame(Ps1Address area = kKitPrimArea) {
  scratch<u32>(kScratchPrimNext) = area;
  ClearOTagR(ps1_ptr<u32>(kKitWorldOt), static_cast<i32>(kWorldOtEntries));
}

// A grid of small quads facing the eye, `n` of them, one entry.
std::vector<KitFace> facing_quads(u32 n) {
  std::vector<KitFace> f;
  for (u32 i = 0; i < n; ++i) {
    const i32 x = -120 + static_cast<i32>(i % 16) * 15, y = static_cast<i32>(i / 16) * 15;
    f.push_back(KitFace{0x808080, {{{x, y + 12, 0}, {x + 12, y + 12, 0}, {x, y, 0}, {x + 12, y, 0}}}});
  }
  return f;
}

void BM_TileModelFaces(benchmark::State& state) {
  fresh();
  KitStage s;
  const u32 n = 128;
  const Ps1Address mesh = kit_model_mesh(s, {kKitPaletteField | kKitTexPage}, {{0, 0, facing_quads(n)}});
  scratch<i16>(kScratchModelOrigin + 2) = 100;
  scratch<i16>(kScratchModelOrigin + 4) = 1500;
  for (auto _ : state) {
    reset_frame();
    Model_draw_block_mode0(mesh, 1500);
  }
  state.counters["ns_per_face"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["ns_per_vertex"] = benchmark::Counter(4.0 * n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TileModelFaces);

void BM_TerrainTileFaces(benchmark::State& state) {
  fresh();
  KitStage s;
  std::vector<KitFace> faces;
  for (i32 i = 0; i < 16; ++i) {
    const i32 x = -128 + (i % 4) * 64, z = -128 + (i / 4) * 64;
    faces.push_back(KitFace{0x808080 | kTileFaceDoubleSided, {{{x, 0, z + 63}, {x + 63, 0, z + 63}, {x, 0, z}, {x + 63, 0, z}}}});
  }
  const Ps1Address mesh = kit_tile_mesh(s, kKitPaletteField | kKitTexPage, 1, faces);
  kit_view(256, -600, -600, 0, -500);
  i16* origin = &scratch<i16>(kScratchTileOrigin);
  origin[0] = 256, origin[1] = 0, origin[2] = 256;
  for (auto _ : state) {
    reset_frame();
    Tile_draw(mesh + 8, kScratchTileOrigin, 0x8000);
  }
  state.counters["ns_per_face"] = benchmark::Counter(16.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["ns_per_vertex"] = benchmark::Counter(64.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TerrainTileFaces);

void BM_SectionFaces(benchmark::State& state) {
  fresh();
  KitStage s;
  // A 9 x 9 vertex sheet facing the eye: 81 vertices, 64 quads and 64 triangles.
  std::vector<u16> v;
  for (i32 r = 0; r < 9; ++r)
    for (i32 c = 0; c < 9; ++c) {
      v.push_back(static_cast<u16>(-160 + 40 * c));
      v.push_back(static_cast<u16>(-160 + 40 * r));
      v.push_back(1500);
      v.push_back(0);
    }
  const Ps1Address verts = s.halves(v);
  std::vector<u8> tris, quads;
  for (u8 r = 0; r < 8; ++r)
    for (u8 c = 0; c < 8; ++c) {
      const u8 a = static_cast<u8>(9 * r + c), b = static_cast<u8>(a + 1), d = static_cast<u8>(a + 9), e = static_cast<u8>(a + 10);
      tris.insert(tris.end(), {0, 0, 31, 0, 0, 31, 0, 0, a, b, d, 0});
      quads.insert(quads.end(), {0, 0, 31, 0, 0, 31, 31, 31, a, b, d, e});
    }
  const Ps1Address section = s.words({64 | 64 << 8 | 81 << 16, s.bytes(tris), s.bytes(quads), kKitPaletteField | kKitTexPage, verts});
  scratch<u32>(kScratchSectionColor) = 0x808080;
  for (auto _ : state) {
    reset_frame();
    Model_draw_jointed_block(section);
  }
  state.counters["ns_per_face"] = benchmark::Counter(128.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["ns_per_vertex"] = benchmark::Counter(81.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SectionFaces);

// A whole world draw over a 96 x 96 area with tile models on every other
// cell of every other row. The low view visits the longest scan; the view
// straight down from depth 1000, in primitive mode 1 (every cell of the grid
// culled), puts every cell it keeps into the near queue (full at 128), each
// split into its nine-point grid.
void world_frame(benchmark::State& state, bool top_down) {
  fresh();
  KitStage s;
  std::vector<u32> tex(64, 0);
  for (u32 i = 0; i < 32; ++i) tex[2 * i] = kKitPaletteField | i;
  std::vector<u8> env(40, 0);
  env[36] = 0x88, env[37] = 0x13;  // fog near 5000
  env[38] = top_down ? 1 : 0;      // primitive mode 1: the whole grid window
  Scene_apply_environment(s.words(tex), s.bytes(env));
  Fog_first_setup();
  std::array<u32, 3> tm{};
  for (u32 l = 0; l < 3; ++l) {
    std::vector<KitFace> f;
    const u32 n = 4u >> l;  // 4, 2 and 1 faces
    for (u32 i = 0; i < n; ++i) {
      const i32 x0 = -128 + static_cast<i32>(i) * (256 / static_cast<i32>(n));
      const i32 x1 = x0 + 256 / static_cast<i32>(n) - 1;
      f.push_back(KitFace{0x808080 | kTileFaceDoubleSided, {{{x0, 0, 127}, {x1, 0, 127}, {x0, 0, -128}, {x1, 0, -128}}}});
    }
    tm[l] = kit_tile_mesh(s, kKitPaletteField | kKitTexPage, 1, f);
  }
  kit_words(kDefaultTileMeshSetAddr, {0, 0, 0, 0, 0, 0, tm[0], tm[1], tm[2]});
  kit_words(kTileMeshTableAddr, {0, kDefaultTileMeshSetAddr});
  std::vector<KitFace> box;
  for (i32 k = 0; k < 8; ++k)
    box.push_back(KitFace{0x808080 | kFaceDoubleSided,
                          {{{-60 + 15 * k, 100, 0}, {-48 + 15 * k, 100, 0}, {-60 + 15 * k, 0, 0}, {-48 + 15 * k, 0, 0}}}});
  const Ps1Address mesh = kit_model_mesh(s, {kKitPaletteField | kKitTexPage}, {{0, 0, box}});
  const Ps1Address model = kit_tile_model(s, {mesh, mesh, mesh});
  const u32 w = 96, origin = 16;
  std::vector<i16> cells(w * w);
  std::vector<KitTile> tiles{{0, 0, 0, 0, 0}};
  for (u32 r = 0; r < w; ++r)
    for (u32 c = 0; c < w; ++c) {
      if (!top_down && r % 2 == 0 && c % 2 == 0 && tiles.size() < 2048) {
        cells[r * w + c] = static_cast<i16>(tiles.size());
        tiles.push_back({static_cast<i16>(kit_cell_centre(static_cast<i32>(origin + c))), 0,
                         static_cast<i16>(kit_cell_centre(static_cast<i32>(origin + r))), 1, model});
      } else {
        cells[r * w + c] = static_cast<i16>(0x8000 | 0x80);  // own-texture tiles: split when near
      }
    }
  kit_grid(s, origin, origin, w, w, cells, tiles);
  if (top_down) {
    kit_view(256, -1000, kit_cell_centre(64), 0, -1024);
    ps1_rec<CameraRecord>(kCameraRecordAddr).look_at[2] = kit_cell_centre(64);
  } else {
    kit_view(256, -900, kit_cell_centre(40), 0, -200);
    ps1_rec<CameraRecord>(kCameraRecordAddr).look_at[2] = kit_cell_centre(44);
  }
  u32 bytes = 0, queue = 0;
  for (auto _ : state) {
    reset_frame(kBenchPrimArea);
    Scene_draw_step();
    bytes = scratch<u32>(kScratchPrimNext) - kBenchPrimArea;
    queue = ps1_r32(kTileDrawQueueCountAddr);
  }
  const auto prims = kit_world_prims();
  i32 max_slot = 0;
  for (const auto& p : prims) max_slot = std::max(max_slot, p.slot);
  state.counters["prims"] = static_cast<double>(prims.size());
  state.counters["prim_bytes"] = bytes;
  state.counters["queued"] = queue;
  state.counters["max_slot"] = max_slot;
  state.counters["dropped"] = world_ot_dropped();
}
void BM_WorldDrawLowView(benchmark::State& state) { world_frame(state, false); }
void BM_WorldDrawTopDown(benchmark::State& state) { world_frame(state, true); }
BENCHMARK(BM_WorldDrawLowView)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorldDrawTopDown)->Unit(benchmark::kMicrosecond);

}  // namespace
