// Fill rate by primitive kind, and whole frames: ordering tables of a few
// thousand primitives walked into video memory, on both rasteriser paths.
// "pixels" is the covered area per second (half the summed cross products for
// triangles, width x height for rectangles).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "console/gpu/gpu.h"
#include "console/gpu/gpu_internal.h"
#include "console/memory/memory.h"

namespace {

constexpr u32 kOtBase = 0x100000;  // table and primitives in the upper MiB of RAM

inline u32 xy(i32 x, i32 y) { return (static_cast<u32>(x) & 0xFFFF) | static_cast<u32>(y) << 16; }

// Texture pages: 4-bit at x 640, 8-bit at x 704, 15-bit at x 768, all at y 0;
// 4-bit CLUT at (0, 480), 8-bit CLUT at (0, 481).
inline u32 page_of(u32 depth) { return (10u + depth) | depth << 7; }
inline u32 clut_of(u32 depth) { return (480u + (depth == 1 ? 1 : 0)) << 6; }

// Appends primitives to the chain in console RAM.
struct Frame {
  u32 next = kOtBase + 16;
  u32 prev = 0xFFFFFF;
  double area = 0;
  u32 prims = 0;
  void add(const std::vector<u32>& words) {
    u32* p = reinterpret_cast<u32*>(ps1ram + next);
    p[0] = static_cast<u32>(words.size()) << 24 | prev;
    std::memcpy(p + 1, words.data(), words.size() * 4);
    prev = next;
    next += static_cast<u32>(words.size() + 1) * 4;
    ++prims;
  }
  void finish() { *reinterpret_cast<u32*>(ps1ram + kOtBase) = prev; }
};

struct Rng {
  std::mt19937 g{7};
  i32 operator()(u32 n) { return static_cast<i32>(g() % n); }
};

// A triangle of command `cmd` inside a size x size box at a random place.
void add_triangle(Frame& f, Rng& rnd, u32 cmd, u32 size, u32 depth) {
  const i32 s = static_cast<i32>(size);
  const i32 x = rnd(320 - s), y = rnd(240 - s);
  const i32 vx[3] = {x + rnd(size), x + rnd(size), x + rnd(size)};
  const i32 vy[3] = {y + rnd(size), y + rnd(size), y + rnd(size)};
  f.area += std::abs(static_cast<double>((vx[1] - vx[0]) * (vy[2] - vy[0]) - (vy[1] - vy[0]) * (vx[2] - vx[0]))) / 2;
  const bool textured = cmd & 4, gouraud = cmd & 0x10;
  std::vector<u32> w;
  for (int k = 0; k < 3; ++k) {
    const u32 colour = 0x404040u + static_cast<u32>(rnd(0x404040));
    if (k == 0) w.push_back(cmd << 24 | colour);
    else if (gouraud) w.push_back(colour);
    w.push_back(xy(vx[k], vy[k]));
    if (textured) {
      const u32 high = k == 0 ? clut_of(depth) : k == 1 ? page_of(depth) | (cmd & 2 ? 1u << 5 : 0) : 0;
      w.push_back(high << 16 | static_cast<u32>(rnd(64)) << 8 | static_cast<u32>(rnd(64)));
    }
  }
  f.add(w);
}

// A rectangle of command `cmd` (size bits 0 take a size x size size word).
void add_rect(Frame& f, Rng& rnd, u32 cmd, u32 size) {
  const u32 sz = (cmd >> 3) & 3;
  const i32 side = sz == 1 ? 1 : sz == 2 ? 8 : sz == 3 ? 16 : static_cast<i32>(size);
  std::vector<u32> w = {cmd << 24 | 0x808080u, xy(rnd(320 - side), rnd(240 - side))};
  if (cmd & 4) w.push_back(clut_of(0) << 16 | static_cast<u32>(rnd(32)) << 8 | static_cast<u32>(rnd(32)));
  if (sz == 0) w.push_back(xy(side, side));
  f.area += static_cast<double>(side) * side;
  f.add(w);
}

void gpu_prepare(int reference, u32 texpage) {
  gpu_soft_reset();
  gpu_soft_install();  // reads the environment's choice of path: set ours after it
  gpu_raster_use_reference(reference);
  const u32 e[] = {0xE3000000, 0xE4000000 | 239u << 10 | 319, 0xE5000000, 0xE1000000 | texpage};
  gpu_soft_gp0(e, 4);
  // Pseudo-random texels over the three pages, palettes with the mask bit on
  // some entries and one transparent entry each.
  for (u32 y = 0; y < 256; ++y)
    for (u32 x = 640; x < 1024; ++x) vram[y * 1024 + x] = static_cast<u16>((x * 7919u + y * 104729u) * 2654435761u >> 16);
  for (u32 i = 0; i < 256; ++i) {
    vram[480 * 1024 + i] = static_cast<u16>(i == 0 ? 0 : ((i & 3) == 0 ? 0x8000 : 0) | (i * 0x0421u & 0x7FFF));
    vram[481 * 1024 + i] = vram[480 * 1024 + i];
  }
}

void report(benchmark::State& state, const Frame& f) {
  state.counters["area"] = f.area;  // per walk, for instruction counts per pixel
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * f.prims);
  state.counters["pixels"] = benchmark::Counter(f.area * static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsRate);
  // Seconds per covered pixel (printed with an SI prefix: 2n is 2 ns).
  state.counters["per_pixel"] = benchmark::Counter(f.area * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  gpu_raster_use_reference(0);
}

void walk(benchmark::State& state, const Frame& f) {
  for (auto _ : state) benchmark::DoNotOptimize(gpu_walk_ot(reinterpret_cast<const u32*>(ps1ram + kOtBase)));
  report(state, f);
}

// Triangles of one kind; range(0) is the count, range(1) the box size.
void triangles(benchmark::State& state, u32 cmd, u32 depth, u32 texpage, int reference) {
  gpu_prepare(reference, texpage);
  Frame f;
  Rng rnd;
  for (i64 i = 0; i < state.range(0); ++i) add_triangle(f, rnd, cmd, static_cast<u32>(state.range(1)), depth);
  f.finish();
  walk(state, f);
}

void rects(benchmark::State& state, u32 cmd, int reference) {
  gpu_prepare(reference, page_of(0));
  Frame f;
  Rng rnd;
  for (i64 i = 0; i < state.range(0); ++i) add_rect(f, rnd, cmd, static_cast<u32>(state.range(1)));
  f.finish();
  walk(state, f);
}

constexpr u32 kDither = 0x200;  // texture-page bit 9

void BM_Flat(benchmark::State& s) { triangles(s, 0x20, 0, 0, 0); }
void BM_Gouraud(benchmark::State& s) { triangles(s, 0x30, 0, kDither, 0); }
void BM_GouraudReference(benchmark::State& s) { triangles(s, 0x30, 0, kDither, 1); }
void BM_GouraudSemi(benchmark::State& s) { triangles(s, 0x32, 0, kDither, 0); }
void BM_TexturedGouraud4bit(benchmark::State& s) { triangles(s, 0x34, 0, kDither, 0); }
void BM_TexturedGouraud4bitReference(benchmark::State& s) { triangles(s, 0x34, 0, kDither, 1); }
void BM_TexturedGouraud4bitNoDither(benchmark::State& s) { triangles(s, 0x34, 0, 0, 0); }
void BM_TexturedGouraud8bit(benchmark::State& s) { triangles(s, 0x34, 1, kDither, 0); }
void BM_TexturedGouraud15bit(benchmark::State& s) { triangles(s, 0x34, 2, kDither, 0); }
void BM_TexturedFlat4bit(benchmark::State& s) { triangles(s, 0x24, 0, 0, 0); }
void BM_TexturedRaw4bit(benchmark::State& s) { triangles(s, 0x25, 0, 0, 0); }
void BM_TexturedSemi4bit(benchmark::State& s) { triangles(s, 0x36, 0, kDither, 0); }
void BM_Sprite16(benchmark::State& s) { rects(s, 0x7C, 0); }
void BM_SpriteSized(benchmark::State& s) { rects(s, 0x64, 0); }
void BM_SpriteSizedReference(benchmark::State& s) { rects(s, 0x64, 1); }
void BM_SpriteSemi(benchmark::State& s) { rects(s, 0x66, 0); }
void BM_Tile(benchmark::State& s) { rects(s, 0x60, 0); }
void BM_TileSemi(benchmark::State& s) { rects(s, 0x62, 0); }

// A 320 x 240 frame as a game draws it: a clear, a world of textured gouraud
// triangles (4- and 8-bit pages, some semi-transparent), flat and gouraud
// faces, sprites, tiles and a few lines.
void frame(benchmark::State& state, int reference) {
  gpu_prepare(reference, kDither);
  Frame f;
  Rng rnd;
  f.add({0x02200000, xy(0, 0), xy(320, 240)});
  f.area += 320.0 * 240;
  for (int i = 0; i < 1200; ++i) add_triangle(f, rnd, 0x34, 28, i % 4 == 3 ? 1 : 0);
  for (int i = 0; i < 150; ++i) add_triangle(f, rnd, 0x36, 28, 0);
  for (int i = 0; i < 200; ++i) add_triangle(f, rnd, 0x30, 24, 0);
  for (int i = 0; i < 100; ++i) add_triangle(f, rnd, 0x20, 24, 0);
  for (int i = 0; i < 60; ++i) add_rect(f, rnd, 0x7C, 0);
  for (int i = 0; i < 20; ++i) add_rect(f, rnd, 0x66, 24);
  for (int i = 0; i < 10; ++i) add_rect(f, rnd, 0x62, 40);
  for (int i = 0; i < 20; ++i) {
    f.add({0x40FFFFFF, xy(rnd(320), rnd(240)), xy(rnd(320), rnd(240))});
    f.area += 100;
  }
  f.finish();
  walk(state, f);
}
void BM_Frame320x240(benchmark::State& s) { frame(s, 0); }

// The draw area's clear alone: GP0(02h) over 320 x 240.
void BM_Fill320x240(benchmark::State& state) {
  gpu_prepare(0, 0);
  Frame f;
  f.add({0x02204060, xy(0, 0), xy(320, 240)});
  f.area += 320.0 * 240;
  f.finish();
  walk(state, f);
}
void BM_Frame320x240Reference(benchmark::State& s) { frame(s, 1); }

}  // namespace

#define QOR_TRIS(fn) BENCHMARK(fn)->Args({3000, 24})->Args({100, 200})->Unit(benchmark::kMicrosecond)
QOR_TRIS(BM_Flat);
QOR_TRIS(BM_Gouraud);
QOR_TRIS(BM_GouraudReference);
QOR_TRIS(BM_GouraudSemi);
QOR_TRIS(BM_TexturedGouraud4bit);
QOR_TRIS(BM_TexturedGouraud4bitReference);
QOR_TRIS(BM_TexturedGouraud4bitNoDither);
QOR_TRIS(BM_TexturedGouraud8bit);
QOR_TRIS(BM_TexturedGouraud15bit);
QOR_TRIS(BM_TexturedFlat4bit);
QOR_TRIS(BM_TexturedRaw4bit);
QOR_TRIS(BM_TexturedSemi4bit);
#define QOR_RECTS(fn) BENCHMARK(fn)->Args({2000, 32})->Unit(benchmark::kMicrosecond)
QOR_RECTS(BM_Sprite16);
QOR_RECTS(BM_SpriteSized);
QOR_RECTS(BM_SpriteSizedReference);
QOR_RECTS(BM_SpriteSemi);
QOR_RECTS(BM_Tile);
QOR_RECTS(BM_TileSemi);
BENCHMARK(BM_Frame320x240)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame320x240Reference)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Fill320x240)->Unit(benchmark::kMicrosecond);
