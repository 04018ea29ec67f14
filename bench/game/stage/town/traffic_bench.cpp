// A road group of 16 vehicles on a square of roads whose corners are stop
// lines that ask every strip to be clear: each frame every vehicle takes its
// ground heights and matrices, and the controller runs 240 separation tests
// and the way-clear strips of the vehicles that stand.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/game/stage/town/town_fixture.h"

namespace {

std::atomic<u64> g_allocs{0};

struct Crossing : TownTest {
  Crossing() {
    SetUp();
    pc_cpu_time_enable(0);
    traffic_overlay(kTrafficOverlays[0], 0, 1);
    const auto row = [](u8 x, u8 z, u8 point, u8 next) { return RoadCellRow{x, z, point, 0xFF, {next, next, next, next}}; };
    // Corners at (66, 66), (74, 66), (74, 74), (66, 74), each turning right.
    std::vector<RoadCellRow> cells = {row(66, 66, 0x30, 1), row(74, 66, 0x10, 2), row(74, 74, 0x30, 3),
                                      row(66, 74, 0x10, 0)};
    std::vector<RoadStartRow> starts;
    for (u8 i = 0; i < 4; ++i) {
      starts.push_back({66, c_u8(73 - i), 16, 0x00, 0, {0, 0, 0}});  // -z toward row 0
      starts.push_back({c_u8(67 + i), 66, 16, 0x30, 0, {1, 1, 1}});  // +x toward row 1
      starts.push_back({74, c_u8(67 + i), 16, 0x20, 0, {2, 2, 2}});  // +z toward row 2
      starts.push_back({c_u8(73 - i), 74, 16, 0x10, 0, {3, 3, 3}});  // -x toward row 3
    }
    road_group(1, cells, starts);
    road_controller();
    for (int i = 0; i < 300; ++i) road_frame();
  }
  ~Crossing() override { TearDown(); }
  void TestBody() override {}
};

void BM_RoadGroupOfSixteen(benchmark::State& state) {
  Crossing c;
  const u64 allocs_before = g_allocs.load();
  for (int i = 0; i < 100; ++i) Crossing::road_frame();
  const u64 frame_allocs = g_allocs.load() - allocs_before;
  for (auto _ : state) Crossing::road_frame();
  u32 driving = 0, standing = 0;
  for (u32 i = 0; i < 16; ++i) {
    const Ps1Address m = Crossing::member(i);
    driving += m != 0 && ps1_rec<ObjectRecord>(m).vel[0] != 0;
    standing += m != 0 && (vehicle_fields(m).drive & kRoadStopped) != 0;
  }
  state.counters["driving"] = driving;
  state.counters["standing"] = standing;
  state.counters["allocs/frame"] = static_cast<double>(frame_allocs) / 100.0;
  state.counters["ns/member"] = benchmark::Counter(static_cast<double>(state.iterations()) * 16,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RoadGroupOfSixteen);

}  // namespace

// Counting allocations: every new of the process goes through here.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  g_allocs.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
