// A record's step through a dispatch trampoline (the overlay's row reached
// by its address, the table read from RAM, the selected routine resolved
// with its call form) against calling the selected routine directly.
#include <benchmark/benchmark.h>

#include <cstring>

#include "game/stages/st09/st09.h"
#include "tests/game/kit/game_kit.h"

namespace st09 {
i32 Stg_dispatch_state(Ps1Address);
}

namespace {

u64 g_steps = 0;
i32 bench_state(Ps1Address) {
  ++g_steps;
  return 0;
}

constexpr u32 kState = 0x80030050;
constexpr Ps1Address kRec = 0x8009F108;

struct Stage {
  KitRows rows;
  Stage() {
    std::memset(ps1ram, 0, sizeof ps1ram);
    pc_r4_install(&pc_r4_main_table);
    pc_r4_install_overlays(&pc_r4_overlay_set);
    pc_r4_install_twins(pc_fn_twins, pc_r4_twin_count);
    rows.add(kState, bench_state, "bench_state");
    rows.install();
    ps1_w32(PC_R4_STAGE_WINDOW, 0x13 + 0x09);
    for (u32 s = 0; s < 16; ++s) ps1_w32(0x8011E060 + 4 * s, kState);
  }
};

// What the walker does for a record whose frame routine is the trampoline.
void BM_TrampolineDispatch(benchmark::State& state) {
  Stage st;
  const u32 at = game_fn_addr(&st09::Stg_dispatch_state);
  u8 step = 0;
  for (auto _ : state) {
    ps1_w8(kRec + 0x0A, step++ & 15);
    benchmark::DoNotOptimize(game_fn<StgRoutine>(at, "kind routine")(kRec));
  }
}
BENCHMARK(BM_TrampolineDispatch);

// The trampoline's host entry called directly (no lookup of the trampoline itself).
void BM_TrampolineEntryDirect(benchmark::State& state) {
  Stage st;
  u8 step = 0;
  for (auto _ : state) {
    ps1_w8(kRec + 0x0A, step++ & 15);
    benchmark::DoNotOptimize(st09::Stg_dispatch_state(kRec));
  }
}
BENCHMARK(BM_TrampolineEntryDirect);

// The selected routine called directly, as if no table stood between.
void BM_DirectCall(benchmark::State& state) {
  Stage st;
  StgRoutine* volatile fn = &bench_state;
  u8 step = 0;
  for (auto _ : state) {
    ps1_w8(kRec + 0x0A, step++ & 15);
    benchmark::DoNotOptimize(fn(kRec));
  }
}
BENCHMARK(BM_DirectCall);

}  // namespace
