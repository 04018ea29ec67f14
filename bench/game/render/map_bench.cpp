// The map queries over a synthetic stage: a 16 x 16 grid whose tiles carry a
// wall box, a ramp, a step and a diagonal wall, between terrain cells. Time
// per collision move of a walking record and per ground-height query.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <vector>

#include "game/actors/actors.h"
#include "tests/game/kit/map_kit.h"

namespace {

constexpr Ps1Address kRecord = 0x80060000;
constexpr Ps1Address kBox = 0x80050010;
constexpr Ps1Address kPoint = 0x80050000;
constexpr u32 kSide = 16;

void fresh() {
  std::memset(ps1ram, 0, sizeof ps1ram);
  std::memset(g_scratch, 0, sizeof g_scratch);
  pc_r4_install(&pc_r4_main_table);
  pc_r4_install_overlays(&pc_r4_overlay_set);
  pc_cpu_time_enable(0);
}

void build_stage() {
  KitMap map(kSide, kSide);
  u32 n = 1;
  for (u32 z = 0; z < kSide; ++z)
    for (u32 x = 0; x < kSide; ++x) {
      if ((x + z) % 3 == 0) {
        map.terrain(x, z, (x * z) % 3);
        continue;
      }
      map.tile_cell(x, z, n++, 0,
                    {{40, 140, 40, 460, {{-300, 0, 0x02, 0}}},              // a wall box
                     {180, 460, 40, 200, {{-60, 20, 0x0B, 0}}},             // a ramp
                     {180, 460, 240, 330, {{-7, 60, 0x01, 0}}},             // a step
                     {200, 460, 360, 470, {{-300, 0, 0x21, 0}}}});          // a diagonal wall
    }
}

void BM_CollisionMove(benchmark::State& state) {
  fresh();
  build_stage();
  kit_box(kBox, -24, 24, -24, 24, -120, 0);
  auto& r = ps1_rec<ObjectRecord>(kRecord);
  r.id = 0x21;
  r.collision_vec = kBox;
  // A walk across the stage in rows 97 apart, 24 units a step, wobbling in z.
  constexpr i32 kSpan = kSide * 512 - 200;
  std::vector<std::array<i32, 3>> path;
  for (i32 i = 0; i < 4096; ++i) {
    const i32 row = i * 24 / kSpan;
    path.push_back({100 + i * 24 % kSpan, -1, 100 + row * 97 % kSpan + i % 7 * 9});
  }
  std::size_t k = 0;
  for (auto _ : state) {
    const auto& a = path[k % path.size()];
    const auto& b = path[(k + 1) % path.size()];
    for (int i = 0; i < 3; ++i) {
      r.prev_pos[i] = c_s16(a[i]);
      r.pos[i] = c_s16(b[i]);
    }
    r.airborne = 0;
    benchmark::DoNotOptimize(func_8004B414(kRecord));
    ++k;
  }
  state.counters["ns_per_move"] =
      benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CollisionMove);

void BM_GroundHeight(benchmark::State& state) {
  fresh();
  build_stage();
  kit_box(kBox, -24, 24, -24, 24, -120, 0);
  u32 k = 0;
  for (auto _ : state) {
    const i32 x = static_cast<i32>((k * 37) % (kSide * 512)), z = static_cast<i32>((k * 53) % (kSide * 512));
    kit_point(kPoint, x, -40, z);
    benchmark::DoNotOptimize(func_80048EA4(kPoint, kBox, 1, 0x21));
    ++k;
  }
  state.counters["ns_per_query"] =
      benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GroundHeight);

}  // namespace
