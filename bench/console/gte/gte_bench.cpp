// The coprocessor's per-call cost: the perspective transform of three
// vertices and the lighting commands, on a scene-like register set.
#include <benchmark/benchmark.h>

#include "console/gte/gte.h"

namespace {

u32 pack(i32 lo, i32 hi) { return (static_cast<u32>(lo) & 0xFFFF) | static_cast<u32>(hi) << 16; }

void scene() {
  pc_gte_reset();
  // A turned view, a light from above-left, warm light colours.
  const u32 rot[5] = {pack(3547, -2048), pack(0, 2048), pack(3547, 0), pack(0, 0), 4096};
  for (u32 k = 0; k < 5; ++k) pc_gte_ctc2(GTE_R11R12 + k, rot[k]);
  pc_gte_ctc2(GTE_TRX, 120);
  pc_gte_ctc2(GTE_TRY, -80);
  pc_gte_ctc2(GTE_TRZ, 2400);
  const u32 light[5] = {pack(-2896, -2896), pack(0, 0), pack(0, 0), pack(0, 0), 0};
  for (u32 k = 0; k < 5; ++k) pc_gte_ctc2(GTE_L11L12 + k, light[k]);
  const u32 color[5] = {pack(4096, 0), pack(0, 3800), pack(0, 0), pack(0, 0), 3000};
  for (u32 k = 0; k < 5; ++k) pc_gte_ctc2(GTE_LR1LR2 + k, color[k]);
  pc_gte_ctc2(GTE_RBK, 0x400);
  pc_gte_ctc2(GTE_GBK, 0x400);
  pc_gte_ctc2(GTE_BBK, 0x500);
  pc_gte_ctc2(GTE_RFC, 0x300);
  pc_gte_ctc2(GTE_GFC, 0x300);
  pc_gte_ctc2(GTE_BFC, 0x400);
  pc_gte_ctc2(GTE_OFX, 160 << 16);
  pc_gte_ctc2(GTE_OFY, 120 << 16);
  pc_gte_ctc2(GTE_H, 384);
  pc_gte_ctc2(GTE_DQA, static_cast<u32>(-4194));
  pc_gte_ctc2(GTE_DQB, 0x1400000);
  pc_gte_mtc2(GTE_VXY0, pack(-300, 200));
  pc_gte_mtc2(GTE_VZ0, 150);
  pc_gte_mtc2(GTE_VXY1, pack(250, 180));
  pc_gte_mtc2(GTE_VZ1, -120);
  pc_gte_mtc2(GTE_VXY2, pack(10, -260));
  pc_gte_mtc2(GTE_VZ2, 40);
  pc_gte_mtc2(GTE_RGBC, 0x34808080);
  pc_gte_mtc2(GTE_IR0, 1200);
}

void run(benchmark::State& state, u32 word, bool reload_normals) {
  scene();
  for (auto _ : state) {
    if (reload_normals) {
      // Normals, as a renderer loads them before each lit face.
      pc_gte_mtc2(GTE_VXY0, pack(-1700, 3000));
      pc_gte_mtc2(GTE_VZ0, 1800);
    }
    pc_gte_cmd(word);
    benchmark::DoNotOptimize(pc_gte.data[GTE_SXY2]);
    benchmark::DoNotOptimize(pc_gte.data[GTE_RGB2]);
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

static void BM_rtpt(benchmark::State& s) { run(s, 0x0280030, false); }
static void BM_rtps(benchmark::State& s) { run(s, 0x0180001, false); }
static void BM_ncs(benchmark::State& s) { run(s, 0x0C8041E, true); }
static void BM_nct(benchmark::State& s) { run(s, 0x0D80420, false); }
static void BM_nccs(benchmark::State& s) { run(s, 0x108041B, true); }
static void BM_ncct(benchmark::State& s) { run(s, 0x118043F, false); }
static void BM_ncds(benchmark::State& s) { run(s, 0x0E80413, true); }
static void BM_ncdt(benchmark::State& s) { run(s, 0x0F80416, false); }
static void BM_cc(benchmark::State& s) { run(s, 0x138041C, false); }
static void BM_cdp(benchmark::State& s) { run(s, 0x1280414, false); }
static void BM_dpcs(benchmark::State& s) { run(s, 0x0780010, false); }
// Rotation times V0 plus the translation, as a renderer moves a point.
static void BM_mvmva(benchmark::State& s) { run(s, 0x0480012, false); }
BENCHMARK(BM_rtpt);
BENCHMARK(BM_rtps);
BENCHMARK(BM_ncs);
BENCHMARK(BM_nct);
BENCHMARK(BM_nccs);
BENCHMARK(BM_ncct);
BENCHMARK(BM_ncds);
BENCHMARK(BM_ncdt);
BENCHMARK(BM_cc);
BENCHMARK(BM_cdp);
BENCHMARK(BM_dpcs);
BENCHMARK(BM_mvmva);
