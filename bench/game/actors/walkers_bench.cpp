// The frame walkers over a full house: every pool full, every record live,
// stepped and drawn through kind and draw tables of trivial routines.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "tests/game/kit/actor_kit.h"

namespace {

std::atomic<u64> g_allocs{0};
u64 g_steps = 0;

void bench_step(Ps1Address) { ++g_steps; }
void bench_draw(Ps1Address, i32) { ++g_steps; }

constexpr u32 kStep = 0x80104000, kDraw = 0x80104010;
constexpr Ps1Address kFlat = 0x80150000, kLists = 0x80150400, kList = 0x80150800;

struct FullHouse {
  KitRows rows;
  u32 records = 0;
  FullHouse() {
    std::memset(ps1ram, 0, sizeof ps1ram);
    std::memset(g_scratch, 0, sizeof g_scratch);
    pc_r4_install(&pc_r4_main_table);
    pc_r4_install_overlays(&pc_r4_overlay_set);
    rows.add(kStep, bench_step, "bench_step");
    rows.add(kDraw, bench_draw, "bench_draw");
    rows.install();
    pc_cpu_time_enable(0);
    Pool_reset_actor_pools(1);
    for (u32 k = 0; k < 256; ++k) {
      ps1_w32(kMainKindTableAddr + 4 * k, kStep);  // the two main tables overlap: one kind set serves both
      ps1_w32(kFlat + 4 * k, kStep);
      ps1_w32(kLists + 4 * k, kList);
    }
    for (u32 s = 0; s < 4; ++s) ps1_w32(kList + 4 * s, kStep);
    for (u32 m = 0; m < 8; ++m) ps1_w32(kDrawRoutineTableAddr + 4 * m, kDraw);
    for (Ps1Address w : {kScratchKindTable60, kScratchKindTableEffects, kScratchKindTableC0, kScratchKindTableE0})
      ps1_w32(w, kFlat);
    ps1_w32(kScratchKindTable20, kLists);
    ps1_w32(kScratchKindTable40, kLists);
    for (const ObjectPool* p : {&kPool10, &kPool20, &kPool40, &kPool60, &kEffectBank0, &kEffectBank1, &kPoolC0, &kPoolE0})
      for (u32 s = 0; s < p->slots; ++s) {
        // Main kinds in the lower half of each pool, stage kinds above; slot bytes 0-3.
        const Ps1Address r = kit_place(*p, s, 0x03 | ((s & 7) << 2), s < p->slots / 2 ? 0x80 + s : s, 3);
        ps1_w8(r + 4, c_u8(s & 3));
        ++records;
      }
  }
};

void frame() {
  Actor_step_pool_C0();
  Actor_pools_update_distances();
  Actor_step_pool_40();
  Actor_step_pool_20();
  Actor_step_pool_60();
  Effect_step_stage_pool();
  Actor_step_pool_E0();
  Actor_step_pool_10();
  Effect_step_main_pool();
  Actor_draw_pools_10C();
  Actor_draw_pool_48();
  Actor_draw_pool_50();
  Pool_flush_pending_frees();
}

void BM_FullHouseFrame(benchmark::State& state) {
  FullHouse house;
  g_steps = 0;
  frame();
  const u64 calls_per_frame = g_steps;
  // Allocations of the frame itself, apart from the benchmark's own.
  const u64 allocs_before = g_allocs.load();
  for (int i = 0; i < 100; ++i) frame();
  const u64 frame_allocs = g_allocs.load() - allocs_before;
  for (auto _ : state) frame();
  state.counters["records"] = house.records;
  state.counters["calls/frame"] = static_cast<double>(calls_per_frame);
  state.counters["allocs/frame"] = static_cast<double>(frame_allocs) / 100.0;
  state.counters["ns/record"] = benchmark::Counter(static_cast<double>(state.iterations()) * house.records,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FullHouseFrame);

// One dispatch through a stage kind table against the bare load of its entry.
void BM_KindDispatch(benchmark::State& state) {
  FullHouse house;
  u32 k = 0;
  for (auto _ : state) {
    game_table_fn<KindRoutine>(kFlat, k & 0xFF, "bench")(0);
    ++k;
  }
}
BENCHMARK(BM_KindDispatch);

void BM_KindEntryLoad(benchmark::State& state) {
  FullHouse house;
  u32 k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ps1_r32(kFlat + 4 * (k & 0xFF)));
    ++k;
  }
}
BENCHMARK(BM_KindEntryLoad);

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
