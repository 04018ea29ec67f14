// Host time of one frame of the message windows with four windows open, each
// showing a whole 10 x 4 text of glyphs, colours and a choice: the parse pass,
// the draw pass's sprites, and (second benchmark) the soft GPU drawing them.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "console/gpu/gpu.h"
#include "console/gpu/libgpu.h"
#include "console/kernel/clock.h"
#include "tests/game/kit/text_kit.h"

namespace {

void lay_out() {
  std::memset(ps1ram, 0, sizeof ps1ram);
  std::memset(g_scratch, 0, sizeof g_scratch);
  pc_r4_install(&pc_r4_main_table);
  pc_cpu_time_enable(0);
  kit_text_tables();
  for (u32 n = 0; n < 4; ++n) {
    std::vector<u8> t = {0x8C, static_cast<u8>(8 + 80 * (n % 2)), 0, static_cast<u8>(16 + 100 * (n / 2)), 0, 10, 4,
                         0x8A, 0, 0};
    for (u32 line = 0; line < 4; ++line) {
      if (line) t.push_back(0x86);
      t.insert(t.end(), {0x89, static_cast<u8>(line)});
      if (line == 3) t.insert(t.end(), {0x96, 0x00, 0x00, 0xED});
      for (u32 i = 0; i < (line == 3 ? 8u : 10u); ++i) t.push_back(static_cast<u8>((7 * line + 3 * i + n) % 0x84));
    }
    // Waits on the next window, which stays open: the frame is parsed and drawn for ever.
    t.insert(t.end(), {0x8D, static_cast<u8>((n + 1) % 4)});
    const Ps1Address at = kit_text(t, kKitTextAddr + 0x200 * n);
    message_window(n).number = static_cast<i16>(n);
    func_8005382C(static_cast<i32>(n), at, 255);
  }
  kit_text_frame();
}

void BM_TextFrameFourWindows(benchmark::State& state) {
  lay_out();
  for (auto _ : state) kit_text_frame();
  state.counters["glyphs"] = static_cast<double>(kit_text_glyphs().size());
}
BENCHMARK(BM_TextFrameFourWindows);

void BM_TextFrameFourWindowsDrawn(benchmark::State& state) {
  lay_out();
  gpu_soft_reset();
  gpu_soft_install();
  kit_text_font();
  for (auto _ : state) {
    kit_text_frame();
    DrawOTag(static_cast<u32*>(ps1_to_host(kDisplayBuffersAddr + offsetof(DisplayBuffer, ot) + 4 * 7)));
  }
}
BENCHMARK(BM_TextFrameFourWindowsDrawn);

}  // namespace
