// The rasteriser: triangle scan, rectangles, and the pixel shader every drawn
// pixel of the soft GPU goes through. Two paths give the same pixels: a plain
// one that tests and shades each pixel on its own (the reference), and the
// span path, where each row's inside run is solved from the edge equations and
// drawn by a loop instantiated once per combination of mode bits.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "console/gpu/gpu_internal.h"

namespace {

int reference_from_env() {
  const char* e = std::getenv("QOR_GPU_REFERENCE");
  return e && e[0] == '1' && e[1] == 0;
}
int g_reference = reference_from_env();

inline i32 clamp255(i32 v) { return v < 0 ? 0 : v > 255 ? 255 : v; }
inline i32 clamp31(i32 v) { return v < 0 ? 0 : v > 31 ? 31 : v; }
inline u32 blend_mode() { return (g_gpu.texpage >> 5) & 3; }

// Floor of a / d for d > 0.
inline i64 floor_div(i64 a, i64 d) {
  const i64 q = a / d;  // one division gives both
  return q - (a % d < 0 ? 1 : 0);
}

// One 5-bit channel of the plain semi-transparency blend (f over b).
inline i32 blend5(u32 mode, i32 b, i32 f) {
  switch (mode) {
    case 0: return (b + f) >> 1;
    case 1: return b + f > 31 ? 31 : b + f;
    case 2: return f < b ? b - f : 0;
    default: return b + (f >> 2) > 31 ? 31 : b + (f >> 2);
  }
}

inline u16 blend_pixel(u32 mode, u16 target, u16 colour) {
  u16 out = 0;
  for (int s = 0; s <= 10; s += 5)
    out |= static_cast<u16>(blend5(mode, (target >> s) & 31, (colour >> s) & 31) << s);
  return out;
}

// A span's lone last pixel computes its blend with the channel left at its
// own bit position (0, 5 or 10), which rounds differently.
inline int lone_pixel_shift(int lone, int shift) { return lone ? shift : 0; }

// Textured gouraud spans without dither take their colour from every second
// pixel: the colour of pixel x is the one at this x.
inline i64 held_colour_x(i64 x, i64 span_start) { return span_start + ((x - span_start) & ~i64{1}); }

// The modulated blend of a semi-transparent texel: t the texel channel, b the
// target channel (both 5-bit), k the colour. With dither it works on 8-bit
// values; without, a span's lone last pixel keeps the channel's own position
// while it computes, which rounds differently from the other pixels.
inline i32 modulated_blend(u32 mode, i32 t, i32 b, i32 k, int dither, i32 dv, int lone, int shift) {
  if (dither) {
    t <<= 3;
    b <<= 3;
    i32 r;
    switch (mode) {
      case 0: r = (b + (t * k >> 7)) >> 1; break;
      case 1: r = b + (t * k >> 7); break;
      case 2: r = b - (t * k >> 7); break;
      default: r = b + (t * k >> 9); break;
    }
    return clamp255(r + dv) >> 3;
  }
  const int s = lone_pixel_shift(lone, shift);
  t <<= s;
  b <<= s;
  i32 r;
  switch (mode) {
    case 0: r = (b + (t * k >> 7)) >> 1; break;
    case 1: r = b + (t * k >> 7); break;
    case 2: r = b - (t * k >> 7); break;
    default: r = b + ((t >> 2) * k >> 7); break;
  }
  return clamp31(r >> s);
}

// The palette cache. A textured primitive that reads a palette loads it here
// unless the cache already holds that palette with enough entries (an 8-bit
// page needs 256, so a 16-entry load does not serve it); the cache is not
// refreshed when video memory under it changes, only GP0(01h) and the reset
// drop it.
struct ClutCache {
  u16 entries[257];  // one more: an 8-bit gather reads the entry after its own
  u32 clut;     // the identifier of the loaded palette
  u32 count;    // 0 (nothing loaded), 16 or 256
};
ClutCache g_clut;

// The texel at windowed 8-bit coordinates, from its page row; palette
// indices go through the cache.
template <int Depth>
inline u16 texel_at(const u16* row, u32 page_x, u32 uu, const u16* clut) {
  if constexpr (Depth == 0) {
    return clut[(row[(page_x + (uu >> 2)) & 0x3FF] >> ((uu & 3) * 4)) & 0xF];
  } else if constexpr (Depth == 1) {
    return clut[(row[(page_x + (uu >> 1)) & 0x3FF] >> ((uu & 1) * 8)) & 0xFF];
  } else {
    return row[(page_x + uu) & 0x3FF];
  }
}

inline u16 fetch_texel(i32 u, i32 v, const PcShadeContext& c) {
  const u32 uu = static_cast<u32>((u & ~c.mask_x) | (c.off_x & c.mask_x)) & 0xFF;
  const u32 vv = static_cast<u32>((v & ~c.mask_y) | (c.off_y & c.mask_y)) & 0xFF;
  const u16* row = vram + ((vv + static_cast<u32>(c.page_y)) & 0x1FF) * PC_VRAM_WIDTH;
  const u32 px = static_cast<u32>(c.page_x);
  switch (c.depth) {
    case 0: return texel_at<0>(row, px, uu, g_clut.entries);
    case 1: return texel_at<1>(row, px, uu, g_clut.entries);
    default: return texel_at<2>(row, px, uu, nullptr);
  }
}

}  // namespace

void gpu_raster_use_reference(int on) { g_reference = on != 0; }
void gpu_raster_select_from_env() { g_reference = reference_from_env(); }
int gpu_raster_reference() { return g_reference; }


void tex_setup(PcShadeContext* ctx, u32 clut, i32 raw) {
  const u32 page = g_gpu.texpage, win = g_gpu.texwindow;
  ctx->attr_count = 5;
  ctx->textured = 1;
  ctx->raw = raw;
  const i32 depth = static_cast<i32>((page >> 7) & 3);
  ctx->depth = depth == 3 ? 2 : depth;
  ctx->page_x = static_cast<i32>(page & 0xF) * 64;
  ctx->page_y = (page & 0x10) ? 256 : 0;
  ctx->clut_x = static_cast<i32>(clut & 0x3F) * 16;
  ctx->clut_y = static_cast<i32>((clut >> 6) & 0x1FF);
  ctx->mask_x = static_cast<i32>(win & 0x1F) * 8;
  ctx->mask_y = static_cast<i32>((win >> 5) & 0x1F) * 8;
  ctx->off_x = static_cast<i32>((win >> 10) & 0x1F) * 8;
  ctx->off_y = static_cast<i32>((win >> 15) & 0x1F) * 8;
  if (ctx->depth == 2) return;
  const u32 need = ctx->depth == 0 ? 16 : 256;
  const u32 id = clut & 0x7FFF;
  if (g_clut.count >= need && g_clut.clut == id) return;
  const u16* src = vram + ctx->clut_y * PC_VRAM_WIDTH;
  for (u32 i = 0; i < need; ++i) g_clut.entries[i] = src[(static_cast<u32>(ctx->clut_x) + i) & 0x3FF];
  g_clut.clut = id;
  g_clut.count = need;
}

void clut_cache_invalidate() { g_clut.count = 0; }

u16* pixel_target(i32 x, i32 y) {
  if (x < g_gpu.area_x1 || x > g_gpu.area_x2 || y < g_gpu.area_y1 || y > g_gpu.area_y2) return nullptr;
  if (x < 0 || y < 0 || x >= 1024 || y >= 512) return nullptr;
  u16* p = &vram[y * PC_VRAM_WIDTH + x];
  if (g_gpu.check_mask && (*p & 0x8000)) return nullptr;
  return p;
}

void write_pixel(i32 x, i32 y, u16 colour, int semi) {
  u16* p = pixel_target(x, y);
  if (!p) return;
  u16 out = semi ? blend_pixel(blend_mode(), *p, colour) : static_cast<u16>(colour & 0x7FFF);
  if (g_gpu.set_mask || (colour & 0x8000)) out |= 0x8000;
  *p = out;
}

void shade_pixel(i32 x, i32 y, const i32 attr[5], const PcShadeContext& ctx, int lone) {
  const i32 dv = kDither[y & 3][x & 3];
  if (!ctx.textured) {
    u16 c = 0;
    for (int i = 0; i < 3; ++i) c |= static_cast<u16>((clamp255(attr[i] + (ctx.dither ? dv : 0)) >> 3) << (5 * i));
    write_pixel(x, y, c, ctx.semi);
    return;
  }
  const u16 texel = fetch_texel(attr[3], attr[4], ctx);
  if (texel == 0) return;  // transparent; 0x8000 is opaque black
  if (ctx.raw) {
    write_pixel(x, y, texel, ctx.semi && (texel & 0x8000));
    return;
  }
  if (ctx.semi && (texel & 0x8000)) {
    u16* p = pixel_target(x, y);
    if (!p) return;
    const u32 mode = blend_mode();
    u16 out = 0x8000;
    for (int i = 0; i < 3; ++i) {
      const int s = 5 * i;
      out |= static_cast<u16>(
          modulated_blend(mode, (texel >> s) & 31, (*p >> s) & 31, attr[i], ctx.dither, dv, lone, s) << s);
    }
    *p = out;
    return;
  }
  u16 c = texel & 0x8000;
  for (int i = 0; i < 3; ++i) {
    i32 ch = (((texel >> (5 * i)) & 31) * 8 * attr[i]) >> 7;
    if (ch > 255) ch = 255;
    if (ctx.dither) ch += dv;
    c |= static_cast<u16>((clamp255(ch) >> 3) << (5 * i));
  }
  write_pixel(x, y, c, 0);
}

namespace {

// One row's run of inside pixels with the values at its first pixel.
struct Span {
  i32 y, x0, x1;
  int lone_last;       // the last pixel is a lone one
  i64 c[3], dc[3];     // colour accumulators at x0 and their steps (16.16, rounding included)
  i64 t[2], dt[2];     // u, v likewise
};

// A span pixel by pixel through the one shader, for spans the fast loop
// cannot take (colours leaving 0..255).
void span_per_pixel(const Span& sp, const PcShadeContext& ctx) {
  const bool step2 = ctx.textured && ctx.gouraud && !ctx.dither;
  for (i32 x = sp.x0; x <= sp.x1; ++x) {
    const i64 k = x - sp.x0, kc = step2 ? held_colour_x(k, 0) : k;
    i32 attr[5];
    for (int i = 0; i < 3; ++i) attr[i] = static_cast<i32>((sp.c[i] + kc * sp.dc[i]) >> 16);
    for (int i = 0; i < 2; ++i) attr[3 + i] = static_cast<i32>((sp.t[i] + k * sp.dt[i]) >> 16);
    shade_pixel(x, sp.y, attr, ctx, sp.lone_last && x == sp.x1);
  }
}

// The fast span loop, for spans whose colours stay inside 0..255 from one
// end to the other (the colour is linear along a span, so its two ends
// decide). Texture coordinates step in 32 bits: only bits 16-23 of their
// accumulators are ever used, and those come out the same when the sums wrap.
// The modulation is a table: kMod[dither + 4][colour][texel channel] holds
// min(t * colour >> 4, 255) plus the dither value, clamped, >> 3; a row of
// 256 more per dither value does the same for untextured colours.
struct ModTables {
  u8 mod[8][256][32];
  u8 plain[8][256];
  ModTables() {
    for (int d = 0; d < 8; ++d)
      for (int k = 0; k < 256; ++k) {
        plain[d][k] = static_cast<u8>(clamp255(k + d - 4) >> 3);
        for (int t = 0; t < 32; ++t) {
          const i32 v8 = std::min((t * 8 * k) >> 7, 255);
          mod[d][k][t] = static_cast<u8>(clamp255(v8 + d - 4) >> 3);
        }
      }
  }
};
const ModTables g_mod;

// Byte offsets of the tables for each dither row (4: no dither) and x & 3.
struct DitherTables {
  u32 mod[5][4], plain[5][4];
  constexpr DitherTables() : mod{}, plain{} {
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 4; ++x) {
        const u32 d = static_cast<u32>(y < 4 ? kDither[y][x] + 4 : 4);
        mod[y][x] = d * 256 * 32;
        plain[y][x] = d * 256;
      }
  }
};
constexpr DitherTables kDitherTables;

// What the fast loop needs of one primitive, worked out once.
struct WideSteps;

struct FastCtx {
  const u16* tex;  // texture page: row 0, column page x (4-bit) or column 0
  u32 page_x;
  u32 and_u, or_u, and_v, or_v;  // the texture window, 8 bits
  u16 set;
  i32 last_at;  // the last pixel of video memory, from tex
  const WideSteps* wide;  // the eight-pixel loop's steps, when it runs
};

[[gnu::always_inline]] inline FastCtx fast_ctx(const PcShadeContext& c) {
  FastCtx f{};
  if (!c.textured) {
    f.set = g_gpu.set_mask ? 0x8000 : 0;
    return f;
  }
  const u32 py = static_cast<u32>(c.page_y) & 0x1FF;
  f.page_x = static_cast<u32>(c.page_x);
  // A 4-bit page never crosses the right edge of video memory (page x <=
  // 960 + 63); the others may wrap.
  f.tex = vram + py * PC_VRAM_WIDTH + (c.depth == 0 ? f.page_x : 0);
  f.and_u = static_cast<u32>(~c.mask_x) & 0xFF;
  f.or_u = static_cast<u32>(c.off_x & c.mask_x) & 0xFF;
  f.and_v = static_cast<u32>(~c.mask_y) & 0xFF;
  f.or_v = static_cast<u32>(c.off_y & c.mask_y) & 0xFF;
  f.set = g_gpu.set_mask ? 0x8000 : 0;
  f.last_at = static_cast<i32>(vram + PC_VRAM_PIXELS - 1 - f.tex);
  return f;
}

// The modulated blend of a semi-transparent texel, out of the fast loop.
[[gnu::noinline]] u16 modulated_semi(u32 mode, u16 texel, u16 d, i32 r, i32 g, i32 b, bool dither, i32 dv, int lone) {
  return static_cast<u16>(0x8000 | modulated_blend(mode, texel & 31, d & 31, r, dither, dv, lone, 0) |
                          modulated_blend(mode, (texel >> 5) & 31, (d >> 5) & 31, g, dither, dv, lone, 5) << 5 |
                          modulated_blend(mode, (texel >> 10) & 31, (d >> 10) & 31, b, dither, dv, lone, 10) << 10);
}

// Shade: 0 one colour for the span, 1 a colour per pixel, 2 a colour per
// pair of pixels (textured gouraud without dither). Window: the texture
// window masks coordinates (without one, u and v are their low 8 bits).
template <int Tex, bool Raw, bool Dither, int Shade, int Semi, bool Check, bool Window>
void fast_loop(const Span& sp, const FastCtx& f) {
  u16* const row = vram + sp.y * PC_VRAM_WIDTH;
  [[maybe_unused]] constexpr u32 mode = Semi > 0 ? Semi - 1 : 0;
  [[maybe_unused]] const i8* drow = kDither[sp.y & 3];
  // Red and green share one 64-bit accumulator, green in the high half: every
  // value the span uses is in 0..2^24, so the halves never carry into each other.
  u64 crg = static_cast<u64>(sp.c[1]) << 32 | static_cast<u32>(sp.c[0]);
  const u64 drg = (static_cast<u64>(sp.dc[1]) << 32) + static_cast<u64>(sp.dc[0]);
  u32 cb = static_cast<u32>(sp.c[2]);
  const u32 dcb = static_cast<u32>(sp.dc[2]);
  u32 tu = static_cast<u32>(sp.t[0]), tv = static_cast<u32>(sp.t[1]);
  const u32 dtu = static_cast<u32>(sp.dt[0]), dtv = static_cast<u32>(sp.dt[1]);
  // The tables of this row's four dither values, by x & 3 (all the 0 table without dither).
  [[maybe_unused]] const u32* const moff = kDitherTables.mod[Dither ? sp.y & 3 : 4];
  [[maybe_unused]] const u32* const poff = kDitherTables.plain[Dither ? sp.y & 3 : 4];
  [[maybe_unused]] const u8* const mbase = &g_mod.mod[0][0][0];
  [[maybe_unused]] const u8* const pbase = &g_mod.plain[0][0];
  const u16 set = f.set;
  [[maybe_unused]] const u16* const tex = f.tex;
  [[maybe_unused]] const u16* const clut = g_clut.entries;
  const i32 x1 = sp.x1;
  [[maybe_unused]] u32 odd = 0;
  for (i32 x = sp.x0; x <= x1; ++x) {
    // The colour of this pixel; for pairs, the one of the pair's first pixel.
    const u32 r = static_cast<u32>(crg) >> 16, g = static_cast<u32>(crg >> 48), b = cb >> 16;
    if constexpr (Shade == 1) {
      crg += drg;
      cb += dcb;
    } else if constexpr (Shade == 2) {
      if (odd) {
        crg += 2 * drg;
        cb += 2 * dcb;
      }
      odd ^= 1;
    }
    u16& d = row[x];
    if constexpr (Tex == 0) {
      if constexpr (Check) {
        if (d & 0x8000) continue;
      }
      const u8* p = pbase + poff[x & 3];
      const u16 col = static_cast<u16>(p[r] | p[g] << 5 | p[b] << 10);
      if constexpr (Semi) {
        d = blend_pixel(mode, d, col) | set;
      } else {
        d = col | set;
      }
    } else {
      u32 uu = (tu >> 16) & 0xFF, vv = (tv >> 16) & 0xFF;
      if constexpr (Window) {
        uu = (uu & f.and_u) | f.or_u;
        vv = (vv & f.and_v) | f.or_v;
      }
      tu += dtu;
      tv += dtv;
      const u16* trow = tex + (vv << 10);
      // A 4-bit page's row starts at its own x (it never crosses the right edge).
      const u16 texel = texel_at<Tex - 1>(trow, Tex == 1 ? 0 : f.page_x, uu, clut);
      if (texel == 0) continue;
      if constexpr (Check) {
        if (d & 0x8000) continue;
      }
      if constexpr (Raw) {
        if constexpr (Semi) {
          if (texel & 0x8000) {
            d = blend_pixel(mode, d, texel) | 0x8000;
            continue;
          }
        }
        d = texel | set;
      } else {
        if constexpr (Semi) {
          if (texel & 0x8000) {
            const int lone = !Dither && sp.lone_last && x == sp.x1;
            d = modulated_semi(mode, texel, d, static_cast<i32>(r), static_cast<i32>(g), static_cast<i32>(b), Dither,
                               drow[x & 3], lone);
            continue;
          }
        }
        const u8* m = mbase + moff[x & 3];
        d = static_cast<u16>(m[r * 32 + (texel & 31)] | m[g * 32 + ((texel >> 5) & 31)] << 5 |
                             m[b * 32 + ((texel >> 10) & 31)] << 10) |
            (texel & 0x8000) | set;
      }
    }
  }
}

using FastFn = void (*)(const Span&, const FastCtx&);

// Combinations that cannot differ share one instantiation: raw texels take no
// colour and no dither; untextured spans never hold colours for pairs.
template <u32 I>
constexpr FastFn fast_entry() {
  constexpr int tex = I & 3;
  constexpr bool raw = tex != 0 && ((I >> 2) & 1);
  constexpr bool dither = !raw && ((I >> 3) & 1);
  constexpr int shade0 = static_cast<int>((I >> 4) % 3);
  constexpr int shade = raw ? 0 : (tex == 0 && shade0 == 2) ? 1 : shade0;
  constexpr int semi = static_cast<int>((I / 48) % 5);
  constexpr bool check = ((I / 240) & 1) != 0;
  constexpr bool window = tex != 0 && I >= 480;
  return &fast_loop<tex, raw, dither, shade, semi, check, window>;
}
template <u32... I>
constexpr std::array<FastFn, sizeof...(I)> fast_table(std::integer_sequence<u32, I...>) {
  return {fast_entry<I>()...};
}
constinit const std::array<FastFn, 960> kFastLoops = fast_table(std::make_integer_sequence<u32, 960>{});

#if defined(__x86_64__) || defined(__i386__)
#define QOR_RASTER_SIMD 1
#endif

#ifdef QOR_RASTER_SIMD
// The same spans eight pixels at a time with AVX2: every value of a block in
// a 32-bit lane, texels and 8-bit palette entries fetched by gathers. A block
// always reads and writes eight pixels of the row and keeps those it does not
// draw.

#define QOR_SIMD __attribute__((target("avx2,bmi2")))

// Dither values of a row, eight pixels from a start column: [y & 3][x & 3][k].
struct DitherVectors {
  alignas(32) i32 v[4][4][8];
  constexpr DitherVectors() : v{} {
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x)
        for (int k = 0; k < 8; ++k) v[y][x][k] = kDither[y][(x + k) & 3];
  }
};
constexpr DitherVectors kDitherVectors;

// Set once a primitive: for r, g, b, u and v, the offsets from a block's first
// pixel to each of its eight and the step to the next block; a 4-bit palette
// as two halves of eight entries.
struct WideSteps {
  __m256i off[5], step[5];
  __m256i clut_lo, clut_hi;
  __m256i mod_lo, mod_hi;  // whole triangles of one colour: the palette modulated by it
  __m256i blend_lo, blend_hi;  // and, semi-transparent, each entry's blend addends (see premod_blend8)
  __m256i lone_lo, lone_hi;    // those of a span's lone last pixel
};

// A span's steps per pixel (their low 32 bits): r, g, b, u, v.
inline std::array<u32, 5> span_steps(const Span& sp) {
  return {static_cast<u32>(sp.dc[0]), static_cast<u32>(sp.dc[1]), static_cast<u32>(sp.dc[2]), static_cast<u32>(sp.dt[0]),
          static_cast<u32>(sp.dt[1])};
}

QOR_SIMD inline void clut4_lanes(WideSteps* w) {
  w->clut_lo = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(g_clut.entries)));
  w->clut_hi = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(g_clut.entries + 8)));
}

// shade: 0 one colour, 1 a colour per pixel, 2 one per pair of pixels.
QOR_SIMD void wide_steps(WideSteps* w, const u32 gx[5], int shade, int clut4) {
  const __m256i k = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), pairs = _mm256_setr_epi32(0, 0, 2, 2, 4, 4, 6, 6);
  for (int i = 0; i < 5; ++i) {
    const u32 step = i < 3 && shade == 0 ? 0 : gx[i];
    const __m256i d = _mm256_set1_epi32(static_cast<i32>(step));
    w->off[i] = _mm256_mullo_epi32(d, i < 3 && shade == 2 ? pairs : k);
    w->step[i] = _mm256_slli_epi32(d, 3);
  }
  if (clut4) clut4_lanes(w);
}

// The integer part (bits 16..31) of an accumulator's eight values.
QOR_SIMD inline __m256i int_part(__m256i l) { return _mm256_srli_epi32(l, 16); }

QOR_SIMD inline __m256i splat(i32 v) { return _mm256_set1_epi32(v); }

// Constant lanes, read from memory: left to the compiler, they are built
// again in registers for every span.
template <i32 V>
struct LaneConst {
  alignas(32) static inline i32 v[8] = {V, V, V, V, V, V, V, V};
};
template <i32 V>
QOR_SIMD inline __m256i cst() {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(LaneConst<V>::v));
}
alignas(32) i32 g_lane_index[8] = {0, 1, 2, 3, 4, 5, 6, 7};
alignas(32) i32 g_lane_in_half[8] = {0, 1, 2, 3, 0, 1, 2, 3};
alignas(32) i32 g_pair_halves[8] = {0, 0, 0, 0, 4, 4, 4, 4};
// 0 in lanes 0-3, 4 in lanes 4-7: added to a lane number, picks it from each half.
QOR_SIMD inline __m256i cst_pair_halves() { return _mm256_load_si256(reinterpret_cast<const __m256i*>(g_pair_halves)); }

// Lane i of v in every lane (i from 0 to 4).
template <int I>
QOR_SIMD inline __m256i lane_of(__m256i v) {
  if constexpr (I == 4) return _mm256_broadcastd_epi32(_mm256_extracti128_si256(v, 1));
  else return _mm256_shuffle_epi32(_mm256_permute4x64_epi64(v, 0x44), I * 0x55);
}

// b in the lanes whose mask has its top bit, else a.
QOR_SIMD inline __m256i select32(__m256i a, __m256i b, __m256i mask) {
  return _mm256_castps_si256(
      _mm256_blendv_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), _mm256_castsi256_ps(mask)));
}

// One modulated or plain 5-bit channel: k the colour (0..255), t the texel
// channel (textured), as the scalar tables have it. With dither the clamp to
// 255 before the dither add changes nothing: values from 251 on give 31.
template <bool Textured, bool Dither>
QOR_SIMD inline __m256i channel5(__m256i k, __m256i t, __m256i dv) {
  __m256i v = k;
  if constexpr (Textured) {
    v = _mm256_srli_epi32(_mm256_mullo_epi16(t, k), 4);
    if constexpr (!Dither) v = _mm256_min_epi32(v, cst<255>());
  }
  if constexpr (Dither) v = _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(v, dv), _mm256_setzero_si256()), cst<255>());
  return _mm256_srli_epi32(v, 3);
}

// Entries nib (0..15) of a 16-entry palette held as two halves of eight.
QOR_SIMD inline __m256i clut16(__m256i lo, __m256i hi, __m256i nib) {
  return select32(_mm256_permutevar8x32_epi32(lo, nib), _mm256_permutevar8x32_epi32(hi, nib), _mm256_slli_epi32(nib, 28));
}

// The eight texels of a block: u and v are the windowed 8-bit coordinates.
// For 4-bit pages, nib_out (if given) receives the palette indices.
template <int Tex>
QOR_SIMD inline __m256i texels8(__m256i u, __m256i v, const FastCtx& f, const WideSteps& w,
                                __m256i* nib_out = nullptr) {
  // The halfword of the page row: u / 4, u / 2 or u (the wider ones wrap at
  // the right edge of video memory), then v * 1024 + that.
  __m256i col;
  if constexpr (Tex == 1) {
    col = _mm256_srli_epi32(u, 2);
  } else {
    col = _mm256_and_si256(_mm256_add_epi32(Tex == 2 ? _mm256_srli_epi32(u, 1) : u, splat(static_cast<i32>(f.page_x))),
                           cst<0x3FF>());
  }
  const __m256i at = _mm256_add_epi32(_mm256_slli_epi32(v, 10), col);
  // Each gather reads two halfwords; the last one of video memory has no
  // second, so a lane reading it takes that pixel from a register instead.
  const __m256i last = _mm256_cmpeq_epi32(at, splat(f.last_at));
  const __m256i word = _mm256_mask_i32gather_epi32(splat(vram[PC_VRAM_PIXELS - 1]), reinterpret_cast<const int*>(f.tex),
                                                   at, _mm256_xor_si256(last, cst<-1>()), 2);
  if constexpr (Tex == 3) {
    return _mm256_and_si256(word, cst<0xFFFF>());
  } else if constexpr (Tex == 1) {
    // The nibble (u & 3) of the word, then the palette half by bit 3.
    const __m256i nib =
        _mm256_and_si256(_mm256_srlv_epi32(word, _mm256_slli_epi32(_mm256_and_si256(u, cst<3>()), 2)), cst<15>());
    if (nib_out) *nib_out = nib;
    return clut16(w.clut_lo, w.clut_hi, nib);
  } else {
    // The byte (u & 1) of the word, then the palette entry (each gather reads
    // the next entry too: past the last one the cache record goes on).
    const __m256i byte =
        _mm256_and_si256(_mm256_srlv_epi32(word, _mm256_slli_epi32(_mm256_and_si256(u, cst<1>()), 3)), cst<255>());
    return _mm256_and_si256(_mm256_i32gather_epi32(reinterpret_cast<const int*>(g_clut.entries), byte, 2), cst<0xFFFF>());
  }
}

// The plain blend of eight 5-bit channels, f over b (mode 0-3).
template <int Mode>
QOR_SIMD inline __m256i blend5x8(__m256i b, __m256i f) {
  if constexpr (Mode == 0) return _mm256_srli_epi32(_mm256_add_epi32(b, f), 1);
  else if constexpr (Mode == 1) return _mm256_min_epi32(_mm256_add_epi32(b, f), cst<31>());
  else if constexpr (Mode == 2) return _mm256_max_epi32(_mm256_sub_epi32(b, f), _mm256_setzero_si256());
  else return _mm256_min_epi32(_mm256_add_epi32(b, _mm256_srli_epi32(f, 2)), cst<31>());
}

// The same on whole pixels: the three channels of f over b.
template <int Mode>
QOR_SIMD inline __m256i blend_pixels8(__m256i b, __m256i f) {
  const __m256i m31 = cst<31>();
  __m256i out = blend5x8<Mode>(_mm256_and_si256(b, m31), _mm256_and_si256(f, m31));
  out = _mm256_or_si256(out, _mm256_slli_epi32(blend5x8<Mode>(_mm256_and_si256(_mm256_srli_epi32(b, 5), m31),
                                                              _mm256_and_si256(_mm256_srli_epi32(f, 5), m31)),
                                               5));
  return _mm256_or_si256(out, _mm256_slli_epi32(blend5x8<Mode>(_mm256_and_si256(_mm256_srli_epi32(b, 10), m31),
                                                               _mm256_and_si256(_mm256_srli_epi32(f, 10), m31)),
                                                10));
}

// The modulated blend of eight semi-transparent texel channels t over the
// target channels b (both 5-bit) with colours k, as modulated_blend has it
// for every pixel but a lone last one.
template <int Mode, bool Dither>
QOR_SIMD inline __m256i modulated_blend8(__m256i t, __m256i b, __m256i k, __m256i dv) {
  const __m256i tk = _mm256_mullo_epi16(t, k);
  const __m256i zero = _mm256_setzero_si256();
  if constexpr (Dither) {
    const __m256i b8 = _mm256_slli_epi32(b, 3);
    __m256i r;
    if constexpr (Mode == 0) r = _mm256_srai_epi32(_mm256_add_epi32(b8, _mm256_srli_epi32(tk, 4)), 1);
    else if constexpr (Mode == 1) r = _mm256_add_epi32(b8, _mm256_srli_epi32(tk, 4));
    else if constexpr (Mode == 2) r = _mm256_sub_epi32(b8, _mm256_srli_epi32(tk, 4));
    else r = _mm256_add_epi32(b8, _mm256_srli_epi32(tk, 6));
    r = _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(r, dv), zero), cst<255>());
    return _mm256_srli_epi32(r, 3);
  } else {
    __m256i r;
    if constexpr (Mode == 0) r = _mm256_srai_epi32(_mm256_add_epi32(b, _mm256_srli_epi32(tk, 7)), 1);
    else if constexpr (Mode == 1) r = _mm256_add_epi32(b, _mm256_srli_epi32(tk, 7));
    else if constexpr (Mode == 2) r = _mm256_sub_epi32(b, _mm256_srli_epi32(tk, 7));
    else r = _mm256_add_epi32(b, _mm256_srli_epi32(_mm256_mullo_epi16(_mm256_srli_epi32(t, 2), k), 7));
    return _mm256_min_epi32(_mm256_max_epi32(r, zero), cst<31>());
  }
}

// One row's run [x0, x1] with the accumulators at x0 (their low 32 bits).
struct SpanAt {
  i32 y, x0, x1;
  int lone_last;
  __m256i at[5];  // r, g, b, u, v, each in every lane
};

// The eight pixels of a block shaded: dest the target pixels, l the r, g, b,
// u and v accumulators of each lane, dv the dither values, set the mask bit
// drawn pixels take (f.set in every lane: the caller keeps it in a register,
// since the stores to video memory could change f for all the compiler knows). Adds the lanes
// whose texel is transparent to keep and returns the pixels to store there
// (before a semi-transparent span's lone last pixel is redone), texel the
// texels.
// The semi-transparent blend of a texel over dest (mode 0-3) a byte a
// channel: r, g and b of the target in bytes 0-2, add the texel's addends
// beside them (at most 62, see premod_blend8); bit 15 set.
template <int Mode>
[[gnu::always_inline]] QOR_SIMD inline __m256i premod_blended(__m256i dest, __m256i add) {
  const __m256i m31 = cst<31>();
  const __m256i t8 = _mm256_or_si256(
      _mm256_or_si256(_mm256_and_si256(dest, m31), _mm256_slli_epi32(_mm256_and_si256(dest, cst<0x3E0>()), 3)),
      _mm256_slli_epi32(_mm256_and_si256(dest, cst<0x7C00>()), 6));
  __m256i b8;
  if constexpr (Mode == 2) {
    b8 = _mm256_subs_epu8(t8, add);
  } else {
    b8 = _mm256_add_epi8(t8, add);
    if constexpr (Mode == 0) b8 = _mm256_and_si256(_mm256_srli_epi32(b8, 1), cst<0x7F7F7F>());
    b8 = _mm256_min_epu8(b8, cst<0x1F1F1F>());
  }
  return _mm256_or_si256(
      _mm256_or_si256(_mm256_and_si256(b8, m31), _mm256_and_si256(_mm256_srli_epi32(b8, 3), cst<0x3E0>())),
      _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(b8, 6), cst<0x7C00>()), cst<0x8000>()));
}

// Premod: a 4-bit texture under one colour without dither, whose modulated
// palette w.mod_lo/hi holds (see premod8); lone_lane, when not -1, is the
// lane of a semi-transparent span's lone last pixel.
template <int Tex, bool Raw, bool Dither, int Semi, bool Window, bool Premod = false>
[[gnu::always_inline]] QOR_SIMD inline __m256i shade8(const FastCtx& f, const WideSteps& w, __m256i dest,
                                                      const __m256i l[5], __m256i dv, __m256i set, __m256i& keep,
                                                      __m256i& texel, [[maybe_unused]] i32 lone_lane = -1) {
  [[maybe_unused]] constexpr int kMode = Semi > 0 ? Semi - 1 : 0;
  constexpr bool kTex = Tex != 0;
  const __m256i m255 = cst<255>(), m31 = cst<31>(), bit15 = cst<0x8000>();
  [[maybe_unused]] __m256i modulated{};
  if constexpr (kTex) {
    __m256i u = _mm256_and_si256(int_part(l[3]), m255), v = _mm256_and_si256(int_part(l[4]), m255);
    if constexpr (Window) {
      u = _mm256_or_si256(_mm256_and_si256(u, splat(static_cast<i32>(f.and_u))), splat(static_cast<i32>(f.or_u)));
      v = _mm256_or_si256(_mm256_and_si256(v, splat(static_cast<i32>(f.and_v))), splat(static_cast<i32>(f.or_v)));
    }
    [[maybe_unused]] __m256i nib;
    texel = texels8<Tex>(u, v, f, w, Premod ? &nib : nullptr);
    keep = _mm256_or_si256(keep, _mm256_cmpeq_epi32(texel, _mm256_setzero_si256()));
    if constexpr (Premod && Semi == 0) return _mm256_or_si256(clut16(w.mod_lo, w.mod_hi, nib), set);
    if constexpr (Premod) {
      const __m256i blend15 = _mm256_slli_epi32(texel, 16);
      __m256i px = select32(_mm256_or_si256(clut16(w.mod_lo, w.mod_hi, nib), set),
                            premod_blended<kMode>(dest, clut16(w.blend_lo, w.blend_hi, nib)), blend15);
      if (lone_lane >= 0) {
        const __m256i at = _mm256_cmpeq_epi32(_mm256_load_si256(reinterpret_cast<const __m256i*>(g_lane_index)),
                                              splat(lone_lane));
        px = select32(px, premod_blended<kMode>(dest, clut16(w.lone_lo, w.lone_hi, nib)), _mm256_and_si256(blend15, at));
      }
      return px;
    }
  }
  __m256i out;
  if constexpr (Raw) {
    out = _mm256_or_si256(texel, set);
    if constexpr (Semi != 0)
      out = select32(out, _mm256_or_si256(blend_pixels8<kMode>(dest, texel), bit15), _mm256_slli_epi32(texel, 16));
  } else {
    const __m256i kr = int_part(l[0]), kg = int_part(l[1]), kb = int_part(l[2]);
    [[maybe_unused]] const __m256i tr = _mm256_and_si256(texel, m31),
                                   tg = _mm256_and_si256(_mm256_srli_epi32(texel, 5), m31),
                                   tb = _mm256_and_si256(_mm256_srli_epi32(texel, 10), m31);
    if constexpr (Premod) {
      out = modulated;
    } else {
      const __m256i r = channel5<kTex, Dither>(kr, tr, dv);
      const __m256i g = channel5<kTex, Dither>(kg, tg, dv);
      const __m256i b = channel5<kTex, Dither>(kb, tb, dv);
      out = _mm256_or_si256(_mm256_or_si256(r, _mm256_slli_epi32(g, 5)), _mm256_slli_epi32(b, 10));
      if constexpr (Semi != 0 && !kTex) {
        out = blend_pixels8<kMode>(dest, out);
      } else if constexpr (kTex) {
        out = _mm256_or_si256(out, _mm256_and_si256(texel, bit15));
      }
    }
    out = _mm256_or_si256(out, set);
    if constexpr (Semi != 0 && kTex) {
      // Texels with bit 15 blend with the target; the others are drawn as they are.
      const __m256i dr = _mm256_and_si256(dest, m31), dg = _mm256_and_si256(_mm256_srli_epi32(dest, 5), m31),
                    db = _mm256_and_si256(_mm256_srli_epi32(dest, 10), m31);
      const __m256i blended = _mm256_or_si256(
          _mm256_or_si256(modulated_blend8<kMode, Dither>(tr, dr, kr, dv),
                          _mm256_slli_epi32(modulated_blend8<kMode, Dither>(tg, dg, kg, dv), 5)),
          _mm256_or_si256(_mm256_slli_epi32(modulated_blend8<kMode, Dither>(tb, db, kb, dv), 10), bit15));
      out = select32(out, blended, _mm256_slli_epi32(texel, 16));
    }
  }
  return out;
}

// Eight lanes back to eight halfwords: out where keep is clear, else dest
// (every lane holds 0..0xFFFF).
QOR_SIMD inline __m128i merged8(__m256i out, __m256i dest, __m256i keep) {
  const __m256i merged = _mm256_blendv_epi8(out, dest, keep);
  return _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi32(merged, merged), 0x08));
}

// EndCheck: the span may end in the last eight pixels of video memory, whose
// block is worked on in a copy.
template <int Tex, bool Raw, bool Dither, int Shade, int Semi, bool Check, bool Window, bool EndCheck = true,
          bool Premod = false>
[[gnu::always_inline]] QOR_SIMD inline void simd_span(const SpanAt& sp, const FastCtx& f, const WideSteps& w) {
  [[maybe_unused]] constexpr int kMode = Semi > 0 ? Semi - 1 : 0;
  constexpr bool kTex = Tex != 0;
  constexpr bool kColours = !Raw;
  u16* const row = vram + sp.y * PC_VRAM_WIDTH;
  __m256i l[5] = {};
  if constexpr (kColours) {
    l[0] = _mm256_add_epi32(sp.at[0], w.off[0]);
    l[1] = _mm256_add_epi32(sp.at[1], w.off[1]);
    l[2] = _mm256_add_epi32(sp.at[2], w.off[2]);
  }
  if constexpr (kTex) {
    l[3] = _mm256_add_epi32(sp.at[3], w.off[3]);
    l[4] = _mm256_add_epi32(sp.at[4], w.off[4]);
  }
  const __m256i lane = _mm256_load_si256(reinterpret_cast<const __m256i*>(g_lane_index));
  const __m256i set = splat(f.set);
  // Blocks start eight pixels apart: each starts at the same dither column.
  [[maybe_unused]] const __m256i dv =
      Dither ? _mm256_load_si256(reinterpret_cast<const __m256i*>(kDitherVectors.v[sp.y & 3][sp.x0 & 3]))
             : _mm256_setzero_si256();
  // Pixels left in the span from each lane of the block on, less one.
  __m256i left = _mm256_sub_epi32(splat(sp.x1 - sp.x0), lane);
  for (i32 x = sp.x0; x <= sp.x1; x += 8) {
    [[maybe_unused]] const i32 n = std::min(8, sp.x1 - x + 1);
    // The last row's last pixels: work on a copy so the block stays inside video memory.
    alignas(16) u16 tail[8];
    const bool at_end = EndCheck && row + x + 8 > vram + PC_VRAM_PIXELS;
    if (at_end) [[unlikely]] {
      std::memset(tail, 0, sizeof tail);
      std::memcpy(tail, row + x, static_cast<size_t>(n) * 2);
    }
    u16* const d = at_end ? tail : row + x;
    const __m256i dest = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d)));
    // Lanes to keep: past the span's end, transparent texels, masked targets.
    __m256i keep = _mm256_cmpgt_epi32(_mm256_setzero_si256(), left);
    left = _mm256_sub_epi32(left, cst<8>());
    if constexpr (Check) keep = _mm256_or_si256(keep, _mm256_cmpgt_epi32(dest, cst<0x7FFF>()));
    [[maybe_unused]] __m256i texel{};
    [[maybe_unused]] const bool lone_here = sp.lone_last && x + n - 1 == sp.x1;
    __m256i out = shade8<Tex, Raw, Dither, Semi, Window, Premod>(f, w, dest, l, dv, set, keep, texel,
                                                                 Premod && lone_here ? n - 1 : -1);
    if constexpr (Semi != 0 && kTex && !Raw && !Dither && !Premod) {
      // A span's lone last pixel rounds its blend differently: redone on its own.
      if (lone_here) [[unlikely]] {
        alignas(32) u32 kr8[8], kg8[8], kb8[8], t8[8], d8[8], o8[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(kr8), int_part(l[0]));
        _mm256_store_si256(reinterpret_cast<__m256i*>(kg8), int_part(l[1]));
        _mm256_store_si256(reinterpret_cast<__m256i*>(kb8), int_part(l[2]));
        _mm256_store_si256(reinterpret_cast<__m256i*>(t8), texel);
        _mm256_store_si256(reinterpret_cast<__m256i*>(d8), dest);
        _mm256_store_si256(reinterpret_cast<__m256i*>(o8), out);
        const int k = n - 1;
        if (t8[k] & 0x8000)
          o8[k] = modulated_semi(kMode, static_cast<u16>(t8[k]), static_cast<u16>(d8[k]), static_cast<i32>(kr8[k]),
                                 static_cast<i32>(kg8[k]), static_cast<i32>(kb8[k]), false, 0, 1);
        out = _mm256_load_si256(reinterpret_cast<const __m256i*>(o8));
      }
    }
    if constexpr (kTex) {
      l[3] = _mm256_add_epi32(l[3], w.step[3]);
      l[4] = _mm256_add_epi32(l[4], w.step[4]);
    }
    if constexpr (kColours && Shade != 0) {
      l[0] = _mm256_add_epi32(l[0], w.step[0]);
      l[1] = _mm256_add_epi32(l[1], w.step[1]);
      l[2] = _mm256_add_epi32(l[2], w.step[2]);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), merged8(out, dest, keep));
    if (at_end) [[unlikely]]
      std::memcpy(row + x, tail, static_cast<size_t>(n) * 2);
  }
}

template <int Tex, bool Raw, bool Dither, int Shade, int Semi, bool Check, bool Window>
QOR_SIMD void simd_loop(const Span& sp, const FastCtx& f) {
  const SpanAt at{sp.y,
                  sp.x0,
                  sp.x1,
                  sp.lone_last,
                  {splat(static_cast<i32>(sp.c[0])), splat(static_cast<i32>(sp.c[1])), splat(static_cast<i32>(sp.c[2])),
                   splat(static_cast<i32>(sp.t[0])), splat(static_cast<i32>(sp.t[1]))}};
  simd_span<Tex, Raw, Dither, Shade, Semi, Check, Window>(at, f, *f.wide);
}

template <u32 I>
constexpr FastFn simd_entry() {
  constexpr int tex = I & 3;
  constexpr bool raw = tex != 0 && ((I >> 2) & 1);
  constexpr bool dither = !raw && ((I >> 3) & 1);
  constexpr int shade0 = static_cast<int>((I >> 4) % 3);
  constexpr int shade = raw ? 0 : (tex == 0 && shade0 == 2) ? 1 : shade0;
  constexpr int semi = static_cast<int>((I / 48) % 5);
  constexpr bool check = ((I / 240) & 1) != 0;
  constexpr bool window = tex != 0 && I >= 480;
  return &simd_loop<tex, raw, dither, shade, semi, check, window>;
}
template <u32... I>
constexpr std::array<FastFn, sizeof...(I)> simd_table(std::integer_sequence<u32, I...>) {
  return {simd_entry<I>()...};
}
constinit const std::array<FastFn, 960> kSimdLoops = simd_table(std::make_integer_sequence<u32, 960>{});

int simd_supported() { return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2") ? 1 : 0; }
#else
int simd_supported() { return 0; }
#endif

int g_simd = simd_supported();

// n pixels of one colour from p: eight at a time where the processor has
// 16-byte stores (the last store overlaps the one before), else one by one.
inline void fill_row(u16* p, i64 n, u16 colour) {
#ifdef __SSE2__
  if (n >= 8) {
    const __m128i c = _mm_set1_epi16(static_cast<i16>(colour));
    for (i64 i = 0; i < n - 8; i += 8) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), c);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + n - 8), c);
    return;
  }
  if (n >= 4) {
    const u64 c4 = colour * u64{0x0001000100010001};
    std::memcpy(p, &c4, 8);
    std::memcpy(p + n - 4, &c4, 8);
    return;
  }
#endif
  for (i64 i = 0; i < n; ++i) p[i] = colour;
}

// A primitive's drawn box, widened by the block overrun of the eight-pixel loop.
struct DrawBox {
  i32 l, t, r, b;
};

// Whether the texture page may be read from pixels of the box.
bool tex_reads_box(const PcShadeContext& c, const DrawBox& box) {
  if (box.b < c.page_y || box.t > c.page_y + 255) return false;
  const i32 p0 = c.page_x, p1 = p0 + (c.depth == 0 ? 64 : c.depth == 1 ? 128 : 256) - 1;
  const i32 l = box.l, r = box.r + 7;
  return (l <= p1 && r >= p0) || (l <= p1 - 1024 && r >= p0 - 1024);
}

// The loops for a primitive's spans: the eight-pixel one, where there is one,
// pays for its set-up only on spans of eight pixels and more.
inline constexpr i32 kCheapWideFrom = 3;
struct SpanLoops {
  FastFn scalar, wide;
  i32 wide_from;  // the shortest span (less one) the eight-pixel loop takes
  u32 index;      // the loops' combination
  void run(const Span& sp, const FastCtx& f) const { (wide && sp.x1 - sp.x0 >= wide_from ? wide : scalar)(sp, f); }
};

// shade: 0 flat, 1 per pixel, 2 per pair.
// A texture modulated by 128 in every channel, without dither or blending,
// is drawn as it is: the raw texels' loops do that with less work.
inline bool unmodulated(const PcShadeContext& c, i32 r, i32 g, i32 b) {
  return c.textured && !c.raw && !c.gouraud && !c.dither && !c.semi && r == 128 && g == 128 && b == 128;
}

// as_raw: the texels are drawn as they are whatever the mode says (see unmodulated).
[[gnu::always_inline]] inline SpanLoops pick_fast(const PcShadeContext& c, u32 shade, const DrawBox& box,
                                                  bool as_raw = false) {
  const u32 tex = c.textured ? static_cast<u32>(c.depth) + 1 : 0;
  const u32 raw = c.textured && (c.raw || as_raw);
  const u32 dither = c.dither ? 1 : 0;
  const u32 semi = c.semi ? blend_mode() + 1 : 0;
  const u32 check = g_gpu.check_mask ? 1 : 0;
  const u32 window = c.textured && (c.mask_x | c.mask_y) ? 1 : 0;
  const u32 i = tex + raw * 4 + dither * 8 + shade * 16 + semi * 48 + check * 240 + window * 480;
#ifdef QOR_RASTER_SIMD
  // Spans whose texels come from the rows and columns they draw must see
  // each pixel drawn before the next texel is read: those stay on the scalar loop.
  // Raw texels and flat untextured colours are cheap enough per pixel that
  // short spans dispatched one by one stay on the scalar loops (a whole
  // triangle takes the eight-pixel loop for all its rows).
  const bool cheap = raw || (!c.textured && shade == 0 && !semi);
  if (g_simd && kSimdLoops[i] && !(c.textured && tex_reads_box(c, box)))
    return {kFastLoops[i], kSimdLoops[i], cheap ? kCheapWideFrom : 0, i};
#else
  (void)box;
#endif
  return {kFastLoops[i], nullptr, 0, i};
}

// Whether every colour the span takes lies in 0..255; raw texels take none.
inline bool span_colours_in_range(const Span& sp, const PcShadeContext& c) {
  if (c.textured && c.raw) return true;
  const i64 steps = sp.x1 - sp.x0;
  for (int i = 0; i < 3; ++i) {
    const i64 a = sp.c[i], z = sp.c[i] + steps * sp.dc[i];
    if (a < 0 || z < 0 || a >= (i64{256} << 16) || z >= (i64{256} << 16)) return false;
  }
  return true;
}

struct Edge {
  i64 px, py, dx, dy;
  i64 thr;  // 0 on a top-left edge (value 0 is inside), else 1
};

// Each attribute is a plane over the triangle, as the console computes it:
// its steps per pixel in x and y are truncated to 12 fractional bits, and the
// plane starts at the leftmost vertex (the upper one of two) with +0.5, so a
// pixel's value is (base + gx * (x - ox) + gy * (y - oy)) >> 12.
inline constexpr int kPlaneBits = 12;

struct TriSetup {
  PcRasterVertex v[3];  // V0, V1, V2 in drawing orientation
  i32 box_l, box_t, box_r, box_b;
  Edge e[3];
  i32 ox, oy;               // the planes' origin
  i64 base[5], gx[5], gy[5];  // 12 fractional bits; only those in use are set
  bool colours, coords;     // which planes are in use
  bool small;               // less than 1,024 wide and 512 high, before clipping
};

inline i32 attr_of(const PcRasterVertex& p, int i) {
  switch (i) {
    case 0: return p.r;
    case 1: return p.g;
    case 2: return p.b;
    case 3: return p.u;
    default: return p.v;
  }
}

inline i64 plane_at(const TriSetup& s, int i, i64 x, i64 y) {
  return s.base[i] + s.gx[i] * (x - s.ox) + s.gy[i] * (y - s.oy);
}

bool tri_setup(const PcRasterVertex& a, const PcRasterVertex& b, const PcRasterVertex& c, const PcShadeContext& ctx,
               TriSetup* s) {
  const i64 cross = static_cast<i64>(b.x - a.x) * (c.y - a.y) - static_cast<i64>(b.y - a.y) * (c.x - a.x);
  if (cross == 0) return false;
  s->v[0] = a;
  s->v[1] = cross < 0 ? c : b;
  s->v[2] = cross < 0 ? b : c;
  const PcRasterVertex* V = s->v;
  s->box_l = std::min({V[0].x, V[1].x, V[2].x});
  s->box_r = std::max({V[0].x, V[1].x, V[2].x});
  s->box_t = std::min({V[0].y, V[1].y, V[2].y});
  s->box_b = std::max({V[0].y, V[1].y, V[2].y});
  s->small = s->box_r - s->box_l < 1024 && s->box_b - s->box_t < 512;
  if (!clip_box(&s->box_l, &s->box_t, &s->box_r, &s->box_b)) return false;
  const int from[3] = {1, 2, 0}, to[3] = {2, 0, 1};
#pragma GCC unroll 3
  for (int k = 0; k < 3; ++k) {
    Edge& e = s->e[k];
    e.px = V[from[k]].x;
    e.py = V[from[k]].y;
    e.dx = V[to[k]].x - e.px;
    e.dy = V[to[k]].y - e.py;
    e.thr = (e.dy < 0 || (e.dy == 0 && e.dx > 0)) ? 0 : 1;
  }
  s->colours = ctx.gouraud != 0;
  s->coords = ctx.attr_count == 5;
  if (!s->colours && !s->coords) return true;
  const PcRasterVertex* o = &V[0];
  for (int k = 1; k < 3; ++k)
    if (V[k].x < o->x || (V[k].x == o->x && V[k].y < o->y)) o = &V[k];
  s->ox = o->x;
  s->oy = o->y;
  // The exact gradients from the triangle's own orientation (cross > 0 after
  // the exchange), truncated towards zero.
  const i64 dx1 = V[1].x - V[0].x, dy1 = V[1].y - V[0].y, dx2 = V[2].x - V[0].x, dy2 = V[2].y - V[0].y;
  const i64 det = dx1 * dy2 - dx2 * dy1;
  const bool used[5] = {s->colours, s->colours, s->colours, s->coords, s->coords};
#pragma GCC unroll 5
  for (int i = 0; i < 5; ++i) {
    if (!used[i]) continue;
    const i64 a0 = attr_of(V[0], i), da1 = attr_of(V[1], i) - a0, da2 = attr_of(V[2], i) - a0;
    s->gx[i] = ((da1 * dy2 - da2 * dy1) << kPlaneBits) / det;
    s->gy[i] = ((dx1 * da2 - dx2 * da1) << kPlaneBits) / det;
    s->base[i] = (static_cast<i64>(attr_of(*o, i)) << kPlaneBits) + (1 << (kPlaneBits - 1));
  }
  return true;
}

void raster_tri_reference(const TriSetup& s, const PcShadeContext& ctx) {
  const bool step2 = ctx.textured && ctx.gouraud && !ctx.dither;
  auto inside = [&](i64 x, i64 y) {
    for (const Edge& e : s.e)
      if (e.dx * (y - e.py) - e.dy * (x - e.px) < e.thr) return false;
    return true;
  };
  for (i32 y = s.box_t; y <= s.box_b; ++y) {
    i32 start = -1;
    for (i32 x = s.box_l; x <= s.box_r; ++x) {
      if (!inside(x, y)) continue;
      if (start < 0) start = x;
      i32 attr[5] = {};
      for (int i = 0; i < 3; ++i) {
        const i64 sx = step2 ? held_colour_x(x, start) : x;
        attr[i] = s.colours ? static_cast<i32>(plane_at(s, i, sx, y) >> kPlaneBits) : attr_of(s.v[0], i);
      }
      if (s.coords)
        for (int i = 3; i < 5; ++i) attr[i] = static_cast<i32>(plane_at(s, i, x, y) >> kPlaneBits);
      const bool last = x == s.box_r || !inside(x + 1, y);
      shade_pixel(x, y, attr, ctx, last && ((x - start) & 1) == 0);
    }
  }
}

// floor((n0 + step * k) / d) for k = 0, 1, 2, ... without a division per
// step, as 32.32 fixed point: the value starts at its floor raised by kBias
// units and steps by the floor of step / d. After k <= kBias steps it is not
// below the exact quotient's floor and at most kBias units above the
// quotient, whose fraction is at most 1 - 1 / d: 1 / d is over eight million
// units for d < 512 (no triangle the GPU draws is that high, so neither are
// its edges nor its rows), so the integer part is the floor.
struct FloorStep {
  static constexpr i64 kOne = i64{1} << 32, kBias = 1024;
  i64 x, dx;
  void init(i64 n0, i64 step, i64 d) {
    x = floor_div(n0 * kOne, d) + kBias;
    dx = floor_div(step * kOne, d);
  }
  i64 q() const { return x >> 32; }
  void next() { x += dx; }
};

// The span loops step 16.16 accumulators: a plane value of 12 fractional
// bits moves up by 4 bits, which keeps every truncation as it was.
inline constexpr int kSpanShift = 16 - kPlaneBits;

// One side's bound over the rows, x >= -q on the left (rising edges) and
// x <= q on the right (falling ones). A side of two edges bounds each row by
// the one whose rows it is (the other's line lies outside there), both at the
// row of their shared corner, where the lower one takes over.
struct SideBound {
  FloorStep cur, next;
  i64 switch_y;  // the shared corner's row until it is passed, else kNoSwitch
};
inline constexpr i64 kNoSwitch = i64{1} << 40;

struct RowBounds {
  SideBound lo, hi;
  i32 y0, y1;  // rows the flat edges leave
};

inline i64 edge_top(const Edge& e) { return std::min(e.py, e.py + e.dy); }

// The edge's bound from row y on.
inline void edge_bound(FloorStep* f, const Edge& e, i64 y) {
  const i64 a = e.dx * (y - e.py) + e.dy * e.px - e.thr;
  if (e.dy < 0)
    f->init(a, e.dx, -e.dy);  // x >= -floor((a - thr) / -dy)
  else
    f->init(a, e.dx, e.dy);  // x <= floor((a - thr) / dy)
}

[[gnu::always_inline]] inline void side_bound(SideBound* b, const Edge* e[2], int n, i64 y0) {
  b->switch_y = kNoSwitch;
  if (n == 1) {
    edge_bound(&b->cur, *e[0], y0);
    return;
  }
  const Edge* upper = e[0];
  const Edge* lower = e[1];
  if (edge_top(*lower) < edge_top(*upper)) std::swap(upper, lower);
  const i64 corner = edge_top(*lower);
  if (y0 > corner) {
    edge_bound(&b->cur, *lower, y0);
    return;
  }
  edge_bound(&b->cur, *upper, y0);
  edge_bound(&b->next, *lower, corner);
  b->switch_y = corner;
}

// Sorts the edges into the sides they bound and narrows the rows to those a
// horizontal edge keeps: dx * (y - py) >= thr on such an edge, whatever x.
bool row_bounds(const TriSetup& s, RowBounds* b) {
  b->y0 = s.box_t;
  b->y1 = s.box_b;
#pragma GCC unroll 3
  for (const Edge& e : s.e) {
    if (e.dy != 0) continue;
    if (e.dx > 0)
      b->y0 = static_cast<i32>(std::max<i64>(b->y0, e.py + e.thr));
    else
      b->y1 = static_cast<i32>(std::min<i64>(b->y1, e.py - e.thr));
  }
  if (b->y0 > b->y1) return false;
  const Edge* lo[2] = {};
  const Edge* hi[2] = {};
  int n_lo = 0, n_hi = 0;
#pragma GCC unroll 3
  for (const Edge& e : s.e) {
    if (e.dy < 0) lo[n_lo++] = &e;
    if (e.dy > 0) hi[n_hi++] = &e;
  }
  side_bound(&b->lo, lo, n_lo, b->y0);
  side_bound(&b->hi, hi, n_hi, b->y0);
  return true;
}

// This row's q of the side, and the side moved on to the next row.
inline i64 side_step(SideBound& b, i64 y) {
  i64 q = b.cur.q();
  if (y == b.switch_y) [[unlikely]] {
    q = std::min(q, b.next.q());
    b.cur = b.next;
    b.switch_y = kNoSwitch;  // the rows below run without stopping here
  }
  b.cur.next();
  return q;
}

// A colour plane's values at the pixels of its triangle lie between its values
// at the three corners. At a corner the plane is off its exact value (the
// corner's colour + 0.5) by less than the truncation of two steps over the
// corner's distance from the origin, under 1,024 + 512 units of 1/4096 when
// the triangle is less than 1,024 wide and 512 high (the GPU draws no larger
// one): then every colour stays inside 0..255, and only a larger triangle
// needs its spans checked.
bool tri_colours_in_range(const TriSetup& s) { return s.small; }

#ifdef QOR_RASTER_SIMD
// A whole triangle through the eight-pixel loop, for the combinations
// without mask test or texture window: the row loop and
// the spans in one function. a, g and y: each accumulator's low 32 bits at
// (0, first row), its step per pixel and per row (r, g, b, u, v, then unused).
struct RowPlanes {
  alignas(32) u32 a[8], g[8], y[8];
};
using TriFn = void (*)(const TriSetup&, RowBounds&, const FastCtx&, RowPlanes&);

// A whole triangle of one colour on a 4-bit page without dither modulates
// its sixteen palette entries once instead of every texel.
template <int Tex, bool Raw, bool Dither, int Shade>
inline constexpr bool kPremod = Tex == 1 && !Raw && !Dither && Shade == 0;

// The palette modulated by colour k (r, g, b), as shade8 modulates a texel:
// each channel min(t * k >> 4, 255) >> 3, and the texel's bit 15.
QOR_SIMD inline __m256i premod8(__m256i texel, const u32 k[3]) {
  const __m256i m31 = cst<31>();
  __m256i out = _mm256_and_si256(texel, cst<0x8000>());
  for (int i = 0; i < 3; ++i) {
    const __m256i t = _mm256_and_si256(_mm256_srli_epi32(texel, 5 * i), m31);
    out = _mm256_or_si256(out, _mm256_slli_epi32(channel5<true, false>(splat(static_cast<i32>(k[i])), t, __m256i{}), 5 * i));
  }
  return out;
}

// Each palette entry's addends of the semi-transparent blend in mode `mode`
// under colour k, a byte a channel: t * k >> 7, or (t >> 2) * k >> 7 in mode
// 3, as modulated_blend8 has them (at most 61).
QOR_SIMD inline __m256i premod_blend8(__m256i texel, const u32 k[3], u32 mode) {
  const __m256i m31 = cst<31>();
  __m256i out = _mm256_setzero_si256();
  for (int i = 0; i < 3; ++i) {
    __m256i t = _mm256_and_si256(_mm256_srli_epi32(texel, 5 * i), m31);
    if (mode == 3) t = _mm256_srli_epi32(t, 2);
    out = _mm256_or_si256(out, _mm256_slli_epi32(_mm256_srli_epi32(_mm256_mullo_epi16(t, splat(static_cast<i32>(k[i]))), 7), 8 * i));
  }
  return out;
}

// The same for a span's lone last pixel, whose green and blue keep their bit
// position (s = 5, 10) while they blend: with f = (t << s) * k >> 7 (mode 3:
// ((t << s) >> 2) * k >> 7), (b << s) + f and (b << s) - f, shifted back by
// s, are b plus f >> s and b minus f >> s rounded up (mode 0 halves b plus
// f >> s).
[[gnu::always_inline]] QOR_SIMD inline __m256i premod_lone8(__m256i texel, const u32 k[3], u32 mode) {
  const __m256i m31 = cst<31>();
  __m256i out = _mm256_setzero_si256();
  for (int i = 0; i < 3; ++i) {
    const int sh = 5 * i;
    __m256i t = _mm256_slli_epi32(_mm256_and_si256(_mm256_srli_epi32(texel, sh), m31), sh);
    if (mode == 3) t = _mm256_srli_epi32(t, 2);
    __m256i f = _mm256_srli_epi32(_mm256_mullo_epi32(t, splat(static_cast<i32>(k[i]))), 7);
    if (mode == 2) f = _mm256_add_epi32(f, splat((1 << sh) - 1));
    f = _mm256_srli_epi32(f, sh);
    out = _mm256_or_si256(out, _mm256_slli_epi32(f, 8 * i));
  }
  return out;
}

// One row of a whole triangle: at holds the accumulators at (lo, y).
template <int Tex, bool Raw, bool Dither, int Shade, int Semi>
[[gnu::always_inline]] QOR_SIMD inline void tri_row(i32 y, i32 lo, i32 hi, __m256i at, const FastCtx& f,
                                                    const WideSteps& w) {
  const SpanAt sp{y,
                  lo,
                  hi,
                  ((hi - lo) & 1) == 0,
                  {lane_of<0>(at), lane_of<1>(at), lane_of<2>(at), lane_of<3>(at), lane_of<4>(at)}};
  simd_span<Tex, Raw, Dither, Shade, Semi, false, false, false, kPremod<Tex, Raw, Dither, Shade>>(sp, f, w);
}

// Rows of at most four pixels are drawn two to a block, one in lanes 0-3,
// the other in lanes 4-7; but for semi-transparent texels modulated without
// dither, where a span's lone last pixel rounds on its own.
template <int Tex, bool Raw, int Semi, bool Dither>
inline constexpr bool kRowPairs = !(Semi != 0 && Tex != 0 && !Raw && !Dither);

// A short row of a whole triangle, waiting for another to share its block.
struct ShortRow {
  i32 y, lo, n;
  __m256i at;  // the accumulators at (lo, y)
};

// Rows a and b (of 1 to 4 pixels): off holds each lane's offset from its row's start.
template <int Tex, bool Raw, bool Dither, int Shade, int Semi>
[[gnu::always_inline]] QOR_SIMD inline void tri_row_pair(const ShortRow& a, const ShortRow& b, const __m256i off[5],
                                                         __m256i set, const FastCtx& f, const WideSteps& w) {
  // Lanes 0-3 of both rows' accumulators, then their lane 4; each attribute
  // of row a in lanes 0-3 and of row b in lanes 4-7.
  const __m256i low = _mm256_permute2x128_si256(a.at, b.at, 0x20), high = _mm256_permute2x128_si256(a.at, b.at, 0x31);
  __m256i l[5] = {};
#pragma GCC unroll 5
  for (int i = 0; i < 5; ++i) {
    if (i < 3 ? Raw : Tex == 0) continue;
    const __m256i pick = _mm256_add_epi32(splat(i < 4 ? i : 0), cst_pair_halves());
    l[i] = _mm256_add_epi32(_mm256_permutevar8x32_epi32(i < 4 ? low : high, pick), off[i]);
  }
  u16* const pa = vram + a.y * PC_VRAM_WIDTH + a.lo;
  u16* const pb = vram + b.y * PC_VRAM_WIDTH + b.lo;
  const __m256i dest = _mm256_cvtepu16_epi32(_mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pa)),
                                                                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pb))));
  const __m256i last = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_set1_epi32(a.n - 1)), _mm_set1_epi32(b.n - 1), 1);
  __m256i keep = _mm256_cmpgt_epi32(_mm256_load_si256(reinterpret_cast<const __m256i*>(g_lane_in_half)), last);
  __m256i dv = _mm256_setzero_si256();
  if constexpr (Dither)
    dv = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(kDitherVectors.v[a.y & 3][a.lo & 3]))),
        _mm_load_si128(reinterpret_cast<const __m128i*>(kDitherVectors.v[b.y & 3][b.lo & 3])), 1);
  [[maybe_unused]] __m256i texel{};
  // shade8 adds the transparent texels to keep: it runs before keep is read.
  const __m256i out =
      shade8<Tex, Raw, Dither, Semi, false, kPremod<Tex, Raw, Dither, Shade>>(f, w, dest, l, dv, set, keep, texel);
  const __m128i px = merged8(out, dest, keep);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(pa), px);
  _mm_storeh_pd(reinterpret_cast<double*>(pb), _mm_castsi128_pd(px));
}

// Only for triangles whose blocks stay inside video memory: eight pixels
// from the start of any block of their rows.
template <int Tex, bool Raw, bool Dither, int Shade, int Semi>
QOR_SIMD void simd_tri(const TriSetup& s, RowBounds& rb, const FastCtx& f, RowPlanes& planes) {
  // All five accumulators in one register, moved on a row and out to a span's start at once.
  __m256i row = _mm256_load_si256(reinterpret_cast<const __m256i*>(planes.a));
  const __m256i gx = _mm256_load_si256(reinterpret_cast<const __m256i*>(planes.g));
  const __m256i gy = _mm256_load_si256(reinterpret_cast<const __m256i*>(planes.y));
  // The block steps, as wide_steps has them, and the offsets of a pair of rows.
  WideSteps ws;
  __m256i pair_off[5];
  const __m256i k = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), pairs = _mm256_setr_epi32(0, 0, 2, 2, 4, 4, 6, 6);
  const __m256i k4 = _mm256_setr_epi32(0, 1, 2, 3, 0, 1, 2, 3), pairs4 = _mm256_setr_epi32(0, 0, 2, 2, 0, 0, 2, 2);
#pragma GCC unroll 5
  for (int i = 0; i < 5; ++i) {
    if (i < 3 ? Raw : Tex == 0) continue;  // not read
    const __m256i d = i < 3 && Shade == 0 ? _mm256_setzero_si256() : _mm256_permutevar8x32_epi32(gx, splat(i));
    ws.off[i] = _mm256_mullo_epi32(d, i < 3 && Shade == 2 ? pairs : k);
    ws.step[i] = _mm256_slli_epi32(d, 3);
    pair_off[i] = _mm256_mullo_epi32(d, i < 3 && Shade == 2 ? pairs4 : k4);
  }
  if constexpr (Tex == 1) clut4_lanes(&ws);
  if constexpr (kPremod<Tex, Raw, Dither, Shade>) {
    // One colour: the accumulators hold it in their integer parts.
    const u32 k[3] = {planes.a[0] >> 16, planes.a[1] >> 16, planes.a[2] >> 16};
    ws.mod_lo = premod8(ws.clut_lo, k);
    ws.mod_hi = premod8(ws.clut_hi, k);
    if constexpr (Semi != 0) {
      ws.blend_lo = premod_blend8(ws.clut_lo, k, Semi - 1);
      ws.blend_hi = premod_blend8(ws.clut_hi, k, Semi - 1);
      ws.lone_lo = premod_lone8(ws.clut_lo, k, Semi - 1);
      ws.lone_hi = premod_lone8(ws.clut_hi, k, Semi - 1);
    }
  }
  SideBound lo_side = rb.lo, hi_side = rb.hi;
  const i32 box_l = s.box_l, box_r = s.box_r, y1 = rb.y1;
  const __m256i set = splat(f.set);
  [[maybe_unused]] ShortRow held{};
  [[maybe_unused]] bool holding = false;
  auto put = [&](i32 y, i32 lo, i32 hi, __m256i at_row) QOR_SIMD __attribute__((always_inline)) {
    if (lo > hi) return;
    const __m256i at = _mm256_add_epi32(at_row, _mm256_mullo_epi32(splat(lo), gx));
    if constexpr (kRowPairs<Tex, Raw, Semi, Dither>) {
      if (hi - lo < 4) {
        const ShortRow r{y, lo, hi - lo + 1, at};
        if (holding)
          tri_row_pair<Tex, Raw, Dither, Shade, Semi>(held, r, pair_off, set, f, ws);
        else
          held = r;
        holding = !holding;
        return;
      }
    }
    tri_row<Tex, Raw, Dither, Shade, Semi>(y, lo, hi, at, f, ws);
  };
  for (i32 y = rb.y0; y <= y1;) {
    // The rows up to the next side's switch step both bounds by one add each.
    const i32 stop = static_cast<i32>(std::min({i64{y1} + 1, lo_side.switch_y, hi_side.switch_y}));
    i64 lx = lo_side.cur.x, hx = hi_side.cur.x;
    const i64 ldx = lo_side.cur.dx, hdx = hi_side.cur.dx;
    for (; y < stop; ++y) {
      put(y, std::max(box_l, static_cast<i32>(-(lx >> 32))), std::min(box_r, static_cast<i32>(hx >> 32)), row);
      lx += ldx;
      hx += hdx;
      row = _mm256_add_epi32(row, gy);
    }
    lo_side.cur.x = lx;
    hi_side.cur.x = hx;
    if (y > y1) break;
    put(y, std::max(box_l, static_cast<i32>(-side_step(lo_side, y))),
        std::min(box_r, static_cast<i32>(side_step(hi_side, y))), row);
    row = _mm256_add_epi32(row, gy);
    ++y;
  }
  if (holding) tri_row<Tex, Raw, Dither, Shade, Semi>(held.y, held.lo, held.lo + held.n - 1, held.at, f, ws);
}

inline constexpr u32 kSimdTriKinds = 240;  // the loop index without check or window
template <u32 I>
constexpr TriFn simd_tri_entry() {
  constexpr int tex = I & 3;
  constexpr bool raw = tex != 0 && ((I >> 2) & 1);
  constexpr bool dither = !raw && ((I >> 3) & 1);
  constexpr int shade0 = static_cast<int>((I >> 4) % 3);
  constexpr int shade = raw ? 0 : (tex == 0 && shade0 == 2) ? 1 : shade0;
  constexpr int semi = static_cast<int>(I / 48);
  return &simd_tri<tex, raw, dither, shade, semi>;
}
template <u32... I>
constexpr std::array<TriFn, sizeof...(I)> simd_tri_table(std::integer_sequence<u32, I...>) {
  return {simd_tri_entry<I>()...};
}
constinit const std::array<TriFn, kSimdTriKinds> kSimdTris =
    simd_tri_table(std::make_integer_sequence<u32, kSimdTriKinds>{});

// A whole rectangle through the eight-pixel loop (one colour, no dither, no
// mask test, no texture window): rows x0..x1 from y0 to y1, colours and the
// texture coordinates' accumulators at x0, v as raster_rect steps it.
struct RectRows {
  i32 y0, y1, x0, x1, top, v0;
  int flip_y;
  u32 c[3], t0;
};
using RectFn = void (*)(const RectRows&, const FastCtx&);

template <int Tex, bool Raw, int Semi>
QOR_SIMD void simd_rect(const RectRows& q, const FastCtx& f) {
  SpanAt sp{0,
            q.x0,
            q.x1,
            0,
            {splat(static_cast<i32>(q.c[0])), splat(static_cast<i32>(q.c[1])), splat(static_cast<i32>(q.c[2])),
             splat(static_cast<i32>(q.t0)), _mm256_setzero_si256()}};
  for (i32 y = q.y0; y <= q.y1; ++y) {
    const i32 dv = y - q.top;
    sp.y = y;
    sp.at[4] = splat(((q.flip_y ? q.v0 - dv : q.v0 + dv) & 0xFF) << 16);
    simd_span<Tex, Raw, false, 0, Semi, false, false>(sp, f, *f.wide);
  }
}

// By texture depth + 1 (0 untextured), raw texels and blend mode + 1 (0 opaque).
inline constexpr u32 kSimdRectKinds = 40;
template <u32 I>
constexpr RectFn simd_rect_entry() {
  constexpr int tex = I & 3;
  constexpr bool raw = tex != 0 && ((I >> 2) & 1);
  return &simd_rect<tex, raw, static_cast<int>(I >> 3)>;
}
template <u32... I>
constexpr std::array<RectFn, sizeof...(I)> simd_rect_table(std::integer_sequence<u32, I...>) {
  return {simd_rect_entry<I>()...};
}
constinit const std::array<RectFn, kSimdRectKinds> kSimdRects =
    simd_rect_table(std::make_integer_sequence<u32, kSimdRectKinds>{});
#endif

// Colours and Coords: which planes the triangle uses.
// One opaque colour without dither or mask test: rows are plain fills.
inline bool plain_fill(const PcShadeContext& c) { return !c.textured && !c.gouraud && !c.semi && !c.dither && !g_gpu.check_mask; }
inline u16 plain_colour(const PcRasterVertex& v) {
  return static_cast<u16>((v.r >> 3) | (v.g >> 3) << 5 | (v.b >> 3) << 10 | (g_gpu.set_mask ? 0x8000 : 0));
}

template <bool Colours, bool Coords>
void raster_tri_spans(const TriSetup& s, const PcShadeContext& ctx) {
  RowBounds rb;
  if (!row_bounds(s, &rb)) return;
  if constexpr (!Colours && !Coords) {
    if (plain_fill(ctx)) {
      const u16 colour = plain_colour(s.v[0]);
      // Locals: the stores could alias anything in memory.
      SideBound lo_side = rb.lo, hi_side = rb.hi;
      const i64 box_l = s.box_l, box_r = s.box_r;
      const i32 y1 = rb.y1;
      for (i32 y = rb.y0; y <= y1; ++y) {
        const i64 lo = std::max(box_l, -side_step(lo_side, y));
        const i64 hi = std::min(box_r, side_step(hi_side, y));
        fill_row(vram + y * PC_VRAM_WIDTH + lo, hi - lo + 1, colour);
      }
      return;
    }
  }
  const bool step2 = ctx.textured && ctx.gouraud && !ctx.dither;
  const SpanLoops fast = pick_fast(ctx, ctx.gouraud ? (step2 ? 2 : 1) : 0, {s.box_l, rb.y0, s.box_r, rb.y1},
                                   !Colours && Coords && unmodulated(ctx, s.v[0].r, s.v[0].g, s.v[0].b));
  FastCtx fc = fast_ctx(ctx);
  const bool in_range = !s.colours || tri_colours_in_range(s);
#ifdef QOR_RASTER_SIMD
  const bool clear_of_end = i64{rb.y1} * PC_VRAM_WIDTH + s.box_r + 8 <= i64{PC_VRAM_PIXELS};
  if (fast.wide && in_range && fast.index < kSimdTriKinds && clear_of_end) {
    // Only the low 32 bits of the accumulators matter (see the span loops);
    // flat colours hold their value.
    // Wrapping 32-bit arithmetic gives those low bits exactly.
    RowPlanes p;
    const u32 ox = static_cast<u32>(s.ox), dy0 = static_cast<u32>(rb.y0 - s.oy);
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) {
      if (i < 5 && (i < 3 ? Colours : Coords)) {
        const u32 gx = static_cast<u32>(s.gx[i]), gy = static_cast<u32>(s.gy[i]);
        p.a[i] = (static_cast<u32>(s.base[i]) - gx * ox + gy * dy0) << kSpanShift;
        p.g[i] = gx << kSpanShift;
        p.y[i] = gy << kSpanShift;
      } else {
        p.a[i] = i < 3 ? static_cast<u32>(attr_of(s.v[0], i)) << 16 : 0;
        p.g[i] = 0;
        p.y[i] = 0;
      }
    }
    kSimdTris[fast.index](s, rb, fc, p);
    return;
  }
#endif
  Span sp{};
  for (int i = 0; i < 3; ++i) {
    sp.c[i] = static_cast<i64>(attr_of(s.v[0], i)) << 16;
    sp.dc[i] = Colours ? s.gx[i] << kSpanShift : 0;
  }
  for (int i = 0; i < 2; ++i) sp.dt[i] = Coords ? s.gx[3 + i] << kSpanShift : 0;
  // Each plane's value at (0, y), stepped a row at a time.
  constexpr int first = Colours ? 0 : 3, last = Coords ? 5 : 3;
  i64 row_at0[5] = {}, gx[5] = {}, gy[5] = {};
  for (int i = first; i < last; ++i) {
    gx[i] = s.gx[i];
    gy[i] = s.gy[i];
  }
  for (int i = first; i < last; ++i) row_at0[i] = plane_at(s, i, 0, rb.y0);
#ifdef QOR_RASTER_SIMD
  WideSteps ws;
  if (fast.wide) {
    wide_steps(&ws, span_steps(sp).data(), ctx.gouraud ? (step2 ? 2 : 1) : 0, ctx.textured && ctx.depth == 0);
    fc.wide = &ws;
  }
#endif
  for (i32 y = rb.y0; y <= rb.y1; ++y) {
    const i64 lo = std::max(i64{s.box_l}, -side_step(rb.lo, y));
    const i64 hi = std::min(i64{s.box_r}, side_step(rb.hi, y));
    if (lo <= hi) {
      sp.y = y;
      sp.x0 = static_cast<i32>(lo);
      sp.x1 = static_cast<i32>(hi);
      sp.lone_last = ((hi - lo) & 1) == 0;
      if constexpr (Colours) {
        sp.c[0] = (row_at0[0] + gx[0] * lo) << kSpanShift;
        sp.c[1] = (row_at0[1] + gx[1] * lo) << kSpanShift;
        sp.c[2] = (row_at0[2] + gx[2] * lo) << kSpanShift;
      }
      if constexpr (Coords) {
        sp.t[0] = (row_at0[3] + gx[3] * lo) << kSpanShift;
        sp.t[1] = (row_at0[4] + gx[4] * lo) << kSpanShift;
      }
      if (in_range || span_colours_in_range(sp, ctx)) [[likely]]
        fast.run(sp, fc);
      else
        span_per_pixel(sp, ctx);
    }
#pragma GCC unroll 5
    for (int i = first; i < last; ++i) row_at0[i] += gy[i];
  }
}
}  // namespace

void gpu_raster_use_wide(int on) { g_simd = on && simd_supported(); }
int gpu_raster_wide() { return g_simd; }

void raster_tri(const PcRasterVertex& a, const PcRasterVertex& b, const PcRasterVertex& c, const PcShadeContext& ctx) {
  TriSetup s;
  if (!tri_setup(a, b, c, ctx, &s)) return;
  if (g_reference) {
    raster_tri_reference(s, ctx);
  } else if (s.colours)
    s.coords ? raster_tri_spans<true, true>(s, ctx) : raster_tri_spans<true, false>(s, ctx);
  else
    s.coords ? raster_tri_spans<false, true>(s, ctx) : raster_tri_spans<false, false>(s, ctx);
}

void raster_rect(i32 left, i32 top, i32 box_l, i32 box_t, i32 box_r, i32 box_b, i32 r, i32 g, i32 b, i32 u0,
                 i32 v0, int flip_x, int flip_y, const PcShadeContext& ctx) {
  // With the x-flip the console starts at the odd texel of u0's pair and
  // counts down: u0 = 0 reads texel 1 first.
  if (flip_x) u0 |= 1;
  if (g_reference) {
    for (i32 y = box_t; y <= box_b; ++y)
      for (i32 x = box_l; x <= box_r; ++x) {
        const i32 du = x - left, dv = y - top;
        const i32 attr[5] = {r, g, b, (flip_x ? u0 - du : u0 + du) & 0xFF, (flip_y ? v0 - dv : v0 + dv) & 0xFF};
        shade_pixel(x, y, attr, ctx, 0);
      }
    return;
  }
  PcShadeContext c = ctx;
  c.gouraud = 0;
  c.dither = 0;
  if (unmodulated(c, r, g, b)) c.raw = 1;
  if (plain_fill(c)) {
    PcRasterVertex v{};
    v.r = r;
    v.g = g;
    v.b = b;
    const u16 colour = plain_colour(v);
    for (i32 y = box_t; y <= box_b; ++y) fill_row(vram + y * PC_VRAM_WIDTH + box_l, box_r - box_l + 1, colour);
    return;
  }
  const SpanLoops fast = pick_fast(c, 0, {box_l, box_t, box_r, box_b});
  FastCtx fc = fast_ctx(c);
  Span sp{};
  sp.x0 = box_l;
  sp.x1 = box_r;
  sp.c[0] = static_cast<i64>(r) << 16;
  sp.c[1] = static_cast<i64>(g) << 16;
  sp.c[2] = static_cast<i64>(b) << 16;
  const i32 du = box_l - left;
  sp.t[0] = static_cast<i64>((flip_x ? u0 - du : u0 + du) & 0xFF) << 16;
  sp.dt[0] = flip_x ? -65536 : 65536;
#ifdef QOR_RASTER_SIMD
  WideSteps ws;
  if (fast.wide) {
    wide_steps(&ws, span_steps(sp).data(), 0, c.textured && c.depth == 0);
    fc.wide = &ws;
    if (box_r - box_l >= fast.wide_from && !g_gpu.check_mask && !(c.textured && (c.mask_x | c.mask_y))) {
      const RectRows q{box_t,
                       box_b,
                       box_l,
                       box_r,
                       top,
                       v0,
                       flip_y,
                       {static_cast<u32>(sp.c[0]), static_cast<u32>(sp.c[1]), static_cast<u32>(sp.c[2])},
                       static_cast<u32>(sp.t[0])};
      const u32 tex = c.textured ? static_cast<u32>(c.depth) + 1 : 0;
      const u32 raw = c.textured && c.raw ? 1 : 0;
      const u32 semi = c.semi ? blend_mode() + 1 : 0;
      kSimdRects[tex + raw * 4 + semi * 8](q, fc);
      return;
    }
  }
#endif
  for (i32 y = box_t; y <= box_b; ++y) {
    const i32 dv = y - top;
    sp.y = y;
    sp.t[1] = static_cast<i64>((flip_y ? v0 - dv : v0 + dv) & 0xFF) << 16;
    fast.run(sp, fc);
  }
}
