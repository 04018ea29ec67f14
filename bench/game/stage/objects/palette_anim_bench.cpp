// One frame of a 256-colour palette blend (every channel of every colour
// divided), as a running palette animation steps it; time per frame and per
// colour. The colours change on every step so nothing settles.
#include <benchmark/benchmark.h>

#include <cstring>

#include "game/actors/actors.h"
#include "game/stages/st03/st03.h"

namespace {

constexpr Ps1Address kBlock = 0x8011C6EC;
constexpr u32 kColours = 256;

void BM_PaletteBlend256(benchmark::State& state) {
  std::memset(ps1ram, 0, sizeof ps1ram);
  pc_r4_install(&pc_r4_main_table);
  pc_r4_install_overlays(&pc_r4_overlay_set);
  pc_cpu_time_enable(0);
  Pool_reset_actor_pools(1);
  // Staging rows 0 and 1 blended into live row 0.
  for (u32 i = 0; i < 2 * kColours; ++i) ps1_w16(kClutStagingAddr + 2 * i, static_cast<u16>(i * 0x2A5B));
  ps1_w16(kBlock + 0x6C, 8192);
  ps1_w16(kBlock + 0x6C + 2, kColours);
  ps1_w16(kBlock + 0x6C + 4, 1);
  const Ps1Address r = Pool_take_classC0_object();
  auto& a = ps1_rec<PaletteAnimRecord>(r);
  a.palette_a = kClutStagingAddr;
  a.palette_b = kClutStagingAddr + 2 * kColours;
  a.duration = 100;
  i32 t = 0;
  for (auto _ : state) {
    a.counter = static_cast<i8>(t);
    t = t == 100 ? 0 : t + 1;
    st03::Stg_anim_palette_step(r);
    benchmark::DoNotOptimize(ps1_r16(kClutLiveAddr));
  }
  state.counters["ns_per_colour"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kColours,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PaletteBlend256)->Unit(benchmark::kMicrosecond);

}  // namespace
