// CPU-to-video-memory uploads (GP0 A0 and its data words): a 256 x 16 palette
// block and a 64 x 256 texture, on the row path and on the per-pixel
// reference, plain, setting the mask bit, and checking it over a target
// whose every other pixel has it; and LoadImage of the palette
// block from console RAM, the call a stage makes twice a frame. "per_pixel"
// is the time per uploaded pixel.
#include <benchmark/benchmark.h>

#include <vector>

#include "console/gpu/gpu.h"
#include "console/gpu/gpu_internal.h"
#include "console/gpu/libgpu.h"
#include "console/memory/memory.h"

namespace {

constexpr u32 kDataAddr = 0x80100000;  // LoadImage's source in console RAM

inline u32 xy(u32 x, u32 y) { return x | y << 16; }

void prepare(int reference, u32 mask_bits) {
  gpu_soft_reset();
  gpu_raster_use_reference(reference);
  g_gpu.set_mask = mask_bits & 1;  // as E6 sets them, outside the calls counted
  g_gpu.check_mask = (mask_bits >> 1) & 1;
  // The data has no mask bits, so a checked target stays as it is.
  for (u32 i = 0; i < PC_VRAM_PIXELS; ++i) vram[i] = static_cast<u16>(i & 1 ? 0x8000 : 0);
}

std::vector<u32> pixels(u32 w, u32 h) {
  std::vector<u32> d((w * h + 1) / 2);
  for (u32 i = 0; i < d.size(); ++i) d[i] = (i * 2654435761u) & 0x7FFF7FFFu;
  return d;
}

void report(benchmark::State& state, u32 w, u32 h) {
  gpu_raster_use_reference(0);
  const double n = static_cast<double>(w) * h * static_cast<double>(state.iterations());
  state.counters["pixels"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
  state.counters["per_pixel"] = benchmark::Counter(n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// range(0) x range(1) at (768, 256): the set-up command and its data in one buffer.
void upload(benchmark::State& state, int reference, u32 mask_bits) {
  const u32 w = static_cast<u32>(state.range(0)), h = static_cast<u32>(state.range(1));
  prepare(reference, mask_bits);
  std::vector<u32> words = {0xA0000000u, xy(768, 256), xy(w, h)};
  const std::vector<u32> data = pixels(w, h);
  words.insert(words.end(), data.begin(), data.end());
  for (auto _ : state) {
    gpu_soft_gp0(words.data(), static_cast<u32>(words.size()));
    benchmark::ClobberMemory();
  }
  report(state, w, h);
}

void BM_Upload(benchmark::State& s) { upload(s, 0, 0); }
void BM_UploadReference(benchmark::State& s) { upload(s, 1, 0); }
void BM_UploadSetMask(benchmark::State& s) { upload(s, 0, 1); }
void BM_UploadSetMaskReference(benchmark::State& s) { upload(s, 1, 1); }
void BM_UploadCheckMask(benchmark::State& s) { upload(s, 0, 2); }
void BM_UploadCheckMaskReference(benchmark::State& s) { upload(s, 1, 2); }

// LoadImage of range(0) x range(1) from console RAM at (0, 480).
void load_image(benchmark::State& state, int reference) {
  const u32 w = static_cast<u32>(state.range(0)), h = static_cast<u32>(state.range(1));
  prepare(reference, 0);
  const std::vector<u32> data = pixels(w, h);
  u32* src = ps1_ptr<u32>(kDataAddr);
  for (u32 i = 0; i < data.size(); ++i) src[i] = data[i];
  const VramRect r{0, 480, static_cast<i16>(w), static_cast<i16>(h)};
  for (auto _ : state) {
    benchmark::DoNotOptimize(LoadImage(&r, src));
    benchmark::ClobberMemory();
  }
  report(state, w, h);
}

void BM_LoadImage(benchmark::State& s) { load_image(s, 0); }
void BM_LoadImageReference(benchmark::State& s) { load_image(s, 1); }

}  // namespace

#define QOR_UPLOAD(fn) BENCHMARK(fn)->Args({256, 16})->Args({64, 256})->Unit(benchmark::kMicrosecond)
QOR_UPLOAD(BM_Upload);
QOR_UPLOAD(BM_UploadReference);
QOR_UPLOAD(BM_UploadSetMask);
QOR_UPLOAD(BM_UploadSetMaskReference);
QOR_UPLOAD(BM_UploadCheckMask);
QOR_UPLOAD(BM_UploadCheckMaskReference);
BENCHMARK(BM_LoadImage)->Args({256, 16})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadImageReference)->Args({256, 16})->Unit(benchmark::kMicrosecond);
