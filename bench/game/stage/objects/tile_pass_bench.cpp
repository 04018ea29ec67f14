// A spawn pass as an area entry runs it: stage 09's pass over a full grid
// window (128 x 128 cells, every cell a tile) against a 16-node list, each
// prop's key looked up in a key table of 2,048 rows that holds the node keys
// in its last rows. Time per pass; the class-0xE0 pool is emptied between
// passes (its 32 records fill on every pass).
#include <benchmark/benchmark.h>

#include <cstring>

#include "game/stages/st09/st09.h"
#include "tests/game/kit/door_kit.h"

namespace {

constexpr u32 kSide = 128, kTiles = 1024, kNodes = 16;

void fresh() {
  std::memset(ps1ram, 0, sizeof ps1ram);
  std::memset(g_scratch, 0, sizeof g_scratch);
  pc_r4_install(&pc_r4_main_table);
  pc_r4_install_overlays(&pc_r4_overlay_set);
  pc_cpu_time_enable(0);
}

void free_props() {
  ps1_w32(kPoolE0.occupancy, 0);
  for (u32 i = 0; i < kPoolE0.slots; ++i) ps1_w8(kPoolE0.first + i * kPoolE0.size, 0);
  game_block().tile_prop_counter = 0;
}

void BM_SpawnPassFullWindow(benchmark::State& state) {
  fresh();
  KitDoorMap m(0x09, 0, kSide, kSide);
  // Tiles 1-1024 over the window, row by row (each tile in 16 cells); part id
  // 0x1000 + n; the nodes name the part ids of every 64th tile.
  for (u32 n = 1; n <= kTiles; ++n) m.tile((n - 1) % kSide, (n - 1) / kSide, n, 0x1000 + n);
  for (u32 c = kTiles; c < kSide * kSide; ++c) m.cell(c % kSide, c / kSide, static_cast<i16>(c % kTiles + 1));
  std::vector<TileNode> nodes;
  for (u32 i = 0; i < kNodes; ++i) nodes.push_back({0x90000 + i, 0x1000 + 64 * i + 1, 0, 0, 0, {0x10, 0x21}});
  m.tile_props(0x8011E7C4, m.nodes(nodes));
  for (u32 i = 0; i < kKeyTableRows; ++i) {
    const bool node_key = i + kNodes >= kKeyTableRows;
    kit_words(kKeyTableAddr + 8 * i, {node_key ? 0x90000 + (i + kNodes - kKeyTableRows) : 0x50000 + i, 0x80190000 + 16 * i});
  }
  for (u8 v : {0, 1, 2}) m.model_row(kKindTileProp, v, 0x80191000 + v);
  for (auto _ : state) {
    state.PauseTiming();
    free_props();
    state.ResumeTiming();
    st09::Stg_spawn_pass();
  }
  // 256 node matches (16 nodes, each tile in 16 cells); the pool's 32 props made.
  state.counters["props"] = static_cast<double>(kit_live_props().size());
}
BENCHMARK(BM_SpawnPassFullWindow)->Unit(benchmark::kMicrosecond);

}  // namespace
