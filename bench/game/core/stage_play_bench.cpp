// The play frame of the written disc's stage 0 (area 1, the player standing
// on its ground with the stripe ahead), headless and in host time: frames
// per second, the multiple of the console's 30, and the share of each phase
// of a frame: game logic (the play step's pool, player, contact and camera
// work), geometry (its world and actor draws), rasteriser (the frame's
// ordering table through the soft GPU) and sound (a frame's samples).
// In-process and without the frame loop around the play step: the quick
// one. pc_game_stage_bench measures the frame as pc_game runs it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "console/gpu/libgpu.h"
#include "console/sound/spu.h"
#include "tests/game/core/stage_disc.h"
#include "tests/game/kit/render_kit.h"

namespace {

using Clock = std::chrono::steady_clock;

// The stage as its packs and the area change leave it: the tables and data
// in RAM, the ground's texture and the palettes in video memory, the kind
// tables installed, area 1 set up, the player reset and placed at the entry.
void enter_stage() {
  std::memset(ps1ram, 0, sizeof ps1ram);
  std::memset(g_scratch, 0, sizeof g_scratch);
  pc_r4_install(&pc_r4_main_table);
  pc_r4_install_overlays(&pc_r4_overlay_set);
  pc_cpu_time_enable(0);
  kit_render_setup();
  stage_disc::lay_stage();
  for (u32 y = 256; y < 512; ++y)
    for (u32 x = 832; x < 896; ++x) vram[y * PC_VRAM_WIDTH + x] = 0x1111;
  vram[stage_disc::kGroundRow * PC_VRAM_WIDTH + 1] = stage_disc::kGround;
  vram[stage_disc::kBodyRow * PC_VRAM_WIDTH + 1] = stage_disc::kBody;
  vram[stage_disc::kStripeRow * PC_VRAM_WIDTH + 1] = stage_disc::kStripe;
  Game_display_setup();
  ps1_w8(kGameStageArea, 0);
  ps1_w8(kGameStageArea + 1, 1);
  st00::Stg_install_kind_handlers();
  Player_stage_reset(0);
  StageChangeRequest& r = stage_change_request();
  r.x = stage_disc::kEnterX;
  r.y = -1;
  r.z = stage_disc::kEnterZ;
  r.heading = 0;
  Player_place_at_spawn(kPlayerRecordAddr, kStageChangeRequestAddr, 1);
  Camera_scene_reset();
  st00::Stg_entry_setup();
}

// The frame loop's turn of the buffers before the task slots run.
Ps1Address next_buffer() {
  const u8 index = static_cast<u8>(scratch<u8>(kScratchBufferIndex) ^ 1);
  scratch<u8>(kScratchBufferIndex) = index;
  const Ps1Address buf = kDisplayBuffersAddr + sizeof(DisplayBuffer) * index;
  ps1_w32(kCurrentDisplayBuffer, buf);
  const Ps1Address main_ot = kMainOts + 0x4000 * index;
  ps1_w32(kScratchMainOt, main_ot);
  ClearOTagR(ps1_ptr<u32>(buf + offsetof(DisplayBuffer, ot)), 8);
  ClearOTagR(ps1_ptr<u32>(main_ot), kMainOtEntries);
  ps1_w32(kScratchPrimArea, kKitPrimArea);
  return buf;
}

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// One frame as the loop below runs it, without the timing.
void frame() {
  const Ps1Address buf = next_buffer();
  Game_step_frame();
  DrawOTag(ps1_ptr<u32>(buf + kDisplayBufferOtHead));
}

void BM_StagePlayFrame(benchmark::State& state) {
  enter_stage();
  // The frame measured must be the stage's: its ground and the player drawn.
  for (int i = 0; i < 4; ++i) frame();
  auto drawn = [](u32 x, u32 y) { return (vram[y * PC_VRAM_WIDTH + x] | vram[(y + 256) * PC_VRAM_WIDTH + x]) & 0x7FFF; };
  if (!drawn(160, 160) || !drawn(40, 215)) {
    state.SkipWithError("the stage frame draws neither the player nor the ground");
    return;
  }
  static i16 samples[2 * 1470];
  double logic = 0, geometry = 0, raster = 0, sound = 0;
  for (auto _ : state) {
    const Ps1Address buf = next_buffer();
    const auto t0 = Clock::now();
    Game_step_frame();
    const auto t1 = Clock::now();
    // The draw half of the play step once more, timed on its own, into a
    // cleared table whose splice is kept.
    const Ps1Address main_ot = ps1_r32(kScratchMainOt);
    const u32 tail = ps1_r32(main_ot);
    ClearOTagR(ps1_ptr<u32>(main_ot), kMainOtEntries);
    ps1_w32(main_ot, tail);
    ps1_w32(kScratchPrimArea, kKitPrimArea);
    const auto g0 = Clock::now();
    Scene_draw_step();
    Backdrop_draw_layers();
    Actor_draw_all();
    Model_draw_jointed_pools();
    const auto g1 = Clock::now();
    DrawOTag(ps1_ptr<u32>(buf + kDisplayBufferOtHead));
    const auto t2 = Clock::now();
    pc_spu_render(samples, 1470);  // two vertical blanks of 44,100 Hz stereo
    const auto t3 = Clock::now();
    const double g = seconds(g0, g1);
    geometry += g;
    logic += seconds(t0, t1) - g;
    raster += seconds(g1, t2);
    sound += seconds(t2, t3);
  }
  const double frame = logic + geometry + raster + sound;
  const double fps = static_cast<double>(state.iterations()) / frame;
  state.counters["fps"] = fps;
  state.counters["x30"] = fps / 30;
  state.counters["logic_%"] = 100 * logic / frame;
  state.counters["geometry_%"] = 100 * geometry / frame;
  state.counters["raster_%"] = 100 * raster / frame;
  state.counters["sound_%"] = 100 * sound / frame;
}
BENCHMARK(BM_StagePlayFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
