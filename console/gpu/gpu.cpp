// GP0 drawing and transfer commands, GP1 display control, GPUREAD and the
// status word, the ordering-table walk.
#include "console/gpu/gpu.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "console/gpu/gpu_internal.h"
#include "console/memory/fatal.h"
#include "console/memory/memory.h"

alignas(64) u16 vram[PC_VRAM_PIXELS];
PcGpuState g_gpu;

namespace {

PcGpuTap g_tap = nullptr;
void* g_tap_user = nullptr;

u32 g_default_prims = 0;
u32 g_default_words = 0;

void default_sink(const u32*, u32 count, void*) {
  ++g_default_prims;
  g_default_words += count;
}

PcGpuPrimSink g_sink = default_sink;
void* g_sink_user = nullptr;

inline void tap(u32 kind, const u32* words, u32 count) {
  if (g_tap) g_tap(kind, words, count, g_tap_user);
}

inline u16& px(u32 x, u32 y) { return vram[(y & 511) * PC_VRAM_WIDTH + (x & 1023)]; }

// Rows y.. (wrapping at the bottom) of `blocks` 16-pixel blocks from column
// x, the ones past the right edge wrapped to column 0: first the blocks up to
// the edge, then the rest. x is a multiple of 16.
template <class Store>
[[gnu::always_inline]] inline void fill_rows(u32 x, u32 y, u32 blocks, u32 height, Store store) {
  const u32 first = std::min(blocks, (PC_VRAM_WIDTH - x) / 16), rest = blocks - first;
  for (u32 j = 0; j < height; ++j) {
    u16* row = vram + ((y + j) & 511) * PC_VRAM_WIDTH;
    store(row + x, first);
    store(row, rest);
  }
}

#if defined(__x86_64__)
// A 32-byte store a block (rows and x are 32-byte aligned).
__attribute__((target("avx2"))) void fill_rows_wide(u32 x, u32 y, u32 blocks, u32 height, u16 colour) {
  const __m256i c = _mm256_set1_epi16(static_cast<i16>(colour));
  fill_rows(x, y, blocks, height, [c](u16* p, u32 n) __attribute__((target("avx2"))) {
    auto* q = reinterpret_cast<__m256i*>(p);
    if (n < 4) {
      for (u32 k = 0; k < n; ++k) _mm256_store_si256(q + k, c);
      return;
    }
    // Four at a turn, the last four ending at the run's end (they may
    // overlap the turn before).
    auto four = [c](__m256i* at) __attribute__((target("avx2"))) {
      _mm256_store_si256(at, c);
      _mm256_store_si256(at + 1, c);
      _mm256_store_si256(at + 2, c);
      _mm256_store_si256(at + 3, c);
    };
    for (__m256i* at = q; at < q + n - 4; at += 4) four(at);
    four(q + n - 4);
  });
}
#endif

inline i32 sext11(u32 v) { return static_cast<i32>(v << 21) >> 21; }

// Vertex words: x in bits 0-10, y in bits 16-26, each a signed 11-bit value.
inline i32 vx(u32 w) { return sext11(w & 0x7FF); }
inline i32 vy(u32 w) { return sext11((w >> 16) & 0x7FF); }

// Drawn positions wrap to the signed 11-bit range of the drawing counters.
inline i32 wrap11(i32 v) { return sext11(static_cast<u32>(v) & 0x7FF); }

// The texture-disable bit (texture page bit 11) takes effect only while
// GP1(09h) allows it; otherwise writes leave it 0.
inline u32 texpage_bits() { return g_gpu.allow_texture_disable ? 0x3FFFu : 0x37FFu; }
inline bool texture_disabled() { return (g_gpu.texpage >> 11) & 1; }

inline bool is_polyline_end(u32 w) { return (w & 0xF000F000u) == 0x50005000u; }

// Copy and transfer rectangles: a size of 0 means the whole width or height.
inline u32 xfer_w(u32 size_word) { return ((size_word - 1) & 0x3FF) + 1; }
inline u32 xfer_h(u32 size_word) { return (((size_word >> 16) - 1) & 0x1FF) + 1; }

// Command length in words; 0 when the buffer holds too little of it.
u32 command_length(const u32* w, u32 left) {
  const u32 cmd = w[0] >> 24;
  if (cmd < 0x20) return cmd == 0x02 ? 3 : 1;
  if (cmd < 0x40) {
    const u32 verts = (cmd & 0x08) ? 4 : 3;
    const u32 per = (cmd & 0x04) ? 2 : 1;
    return verts * per + ((cmd & 0x10) ? verts - 1 : 0) + 1;
  }
  if (cmd < 0x60) {
    const u32 base = (cmd & 0x10) ? 4 : 3;
    if (!(cmd & 0x08)) return base;
    const u32 step = (cmd & 0x10) ? 2 : 1;
    for (u32 i = base; i < left; i += step)
      if (is_polyline_end(w[i])) return i + 1;
    return 0;  // no terminator in this buffer
  }
  if (cmd < 0x80) return 2 + ((cmd & 0x04) ? 1 : 0) + ((cmd & 0x18) == 0 ? 1 : 0);
  if (cmd < 0xA0) return 4;
  if (cmd < 0xE0) return 3;
  return 1;
}

void cmd_fill(const u32* w) {
  const u32 c = w[0];
  const u16 colour = static_cast<u16>(((c & 0xFF) >> 3) | (((c >> 8) & 0xFF) >> 3) << 5 |
                                      (((c >> 16) & 0xFF) >> 3) << 10);
  const u32 x = w[1] & 0x3F0;
  const u32 y = w[1] >> 16;
  const u32 width = ((w[2] & 0x3FF) + 15) & ~15u;
  const u32 height = (w[2] >> 16) & 0x1FF;
  if (gpu_raster_reference()) {
    for (u32 j = 0; j < height; ++j)
      for (u32 i = 0; i < width; ++i) px(x + i, y + j) = colour;
    return;
  }
  // x and width are whole 16-pixel blocks: a row is at most two runs of
  // blocks, the one up to the right edge and the one wrapped to column 0.
#if defined(__x86_64__)
  if (gpu_raster_wide()) {  // the span path's choice: off, the plain stores are tested too
    fill_rows_wide(x, y, width / 16, height, colour);
    return;
  }
#endif
  fill_rows(x, y, width / 16, height, [colour](u16* p, u32 n) { std::fill_n(p, n * 16, colour); });
}

void cmd_copy(const u32* w) {
  const u32 sx = w[1] & 0x3FF, sy = (w[1] >> 16) & 0x1FF;
  const u32 dx = w[2] & 0x3FF, dy = (w[2] >> 16) & 0x1FF;
  const u32 width = xfer_w(w[3]), height = xfer_h(w[3]);
  const u16 set = g_gpu.set_mask ? 0x8000 : 0;
  const bool check = g_gpu.check_mask != 0;
  // Pixel by pixel, each read just before it is written, rows from the top.
  // A row runs right to left when the destination lies to the right of the
  // source, so a block moved sideways over itself shifts cleanly; moved down
  // over itself it repeats the rows it has just written, as the console's does.
  const bool backwards = dx > sx;
  for (u32 j = 0; j < height; ++j)
    for (u32 k = 0; k < width; ++k) {
      const u32 i = backwards ? width - 1 - k : k;
      const u16 v = px(sx + i, sy + j);
      u16& d = px(dx + i, dy + j);
      if (check && (d & 0x8000)) continue;
      d = v | set;
    }
}

void cmd_env(const u32 w) {
  switch (w >> 24) {
    case 0xE1: g_gpu.texpage = w & texpage_bits(); break;
    case 0xE2: g_gpu.texwindow = w & 0xFFFFF; break;
    case 0xE3:
      g_gpu.area_tl = w & 0xFFFFF;
      g_gpu.area_x1 = static_cast<i32>(w & 0x3FF);
      g_gpu.area_y1 = static_cast<i32>((w >> 10) & 0x3FF);
      break;
    case 0xE4:
      g_gpu.area_br = w & 0xFFFFF;
      g_gpu.area_x2 = static_cast<i32>(w & 0x3FF);
      g_gpu.area_y2 = static_cast<i32>((w >> 10) & 0x3FF);
      break;
    case 0xE5:
      g_gpu.offset = w & 0x3FFFFF;
      g_gpu.offset_x = sext11(w & 0x7FF);
      g_gpu.offset_y = sext11((w >> 11) & 0x7FF);
      break;
    case 0xE6:
      g_gpu.set_mask = w & 1;
      g_gpu.check_mask = (w >> 1) & 1;
      break;
  }
}

// One instantiation per vertex layout: the word reads and branches of a
// polygon's decoding are known at compile time.
template <bool quad, bool textured, bool gouraud>
void polygon(const u32* w) {
  const u32 cmd = w[0] >> 24;
  constexpr int n = quad ? 4 : 3;
  PcRasterVertex v[4];
  u32 tex[4] = {};
  u32 i = 1;
  u32 colour = w[0];
  for (int k = 0; k < n; ++k) {
    if (k > 0 && gouraud) colour = w[i++];
    const u32 pos = w[i++];
    if (textured) tex[k] = w[i++];
    v[k].x = vx(pos);
    v[k].y = vy(pos);
    const u32 c = (k == 0 || gouraud) ? colour : w[0];
    v[k].r = static_cast<i32>(c & 0xFF);
    v[k].g = static_cast<i32>((c >> 8) & 0xFF);
    v[k].b = static_cast<i32>((c >> 16) & 0xFF);
    v[k].u = static_cast<i32>(tex[k] & 0xFF);
    v[k].v = static_cast<i32>((tex[k] >> 8) & 0xFF);
  }
  ++g_gpu.stats.polygons;
  if (tri_too_big(v[0].x, v[0].y, v[1].x, v[1].y, v[2].x, v[2].y) ||
      (quad && tri_too_big(v[1].x, v[1].y, v[2].x, v[2].y, v[3].x, v[3].y))) {
    ++g_gpu.stats.dropped;
    return;
  }
  // The offset moves the polygon whole. Wrapping each corner on its own would
  // tear a polygon that reaches past 1023 into one across the whole screen.
  i32 lo_x = v[0].x, hi_x = v[0].x, lo_y = v[0].y, hi_y = v[0].y;
  for (int k = 0; k < n; ++k) {
    v[k].x += g_gpu.offset_x;
    v[k].y += g_gpu.offset_y;
    lo_x = std::min(lo_x, v[k].x);
    hi_x = std::max(hi_x, v[k].x);
    lo_y = std::min(lo_y, v[k].y);
    hi_y = std::max(hi_y, v[k].y);
  }
  PcShadeContext ctx{};
  ctx.gouraud = gouraud;
  ctx.semi = (cmd >> 1) & 1;
  ctx.attr_count = 3;
  if (textured) {
    ++g_gpu.stats.textured;
    const u32 page_bits = tex[1] >> 16;
    g_gpu.texpage = (g_gpu.texpage & ~0x9FFu) | (page_bits & 0x9FF & texpage_bits());
  }
  if (textured && !texture_disabled()) {
    const i32 raw = cmd & 1;
    tex_setup(&ctx, tex[0] >> 16, raw);
    ctx.dither = raw ? 0 : static_cast<i32>((g_gpu.texpage >> 9) & 1);
  } else {
    ctx.dither = gouraud ? static_cast<i32>((g_gpu.texpage >> 9) & 1) : 0;
  }
  // Most polygons lie within -1024..1023 and are drawn once, as they are.
  if (lo_x >= -1024 && hi_x <= 1023 && lo_y >= -1024 && hi_y <= 1023) {
    raster_tri(v[0], v[1], v[2], ctx);
    if (quad) raster_tri(v[1], v[2], v[3], ctx);
    return;
  }
  // Pixel positions wrap to 11 bits: the parts of the polygon past 1023 or
  // below -1024 are drawn 2048 away, where the drawing area may hold them.
  for (const i32 sy : {0, 2048, -2048}) {
    if ((sy > 0 && lo_y >= -1024) || (sy < 0 && hi_y <= 1023)) continue;
    for (const i32 sx : {0, 2048, -2048}) {
      if ((sx > 0 && lo_x >= -1024) || (sx < 0 && hi_x <= 1023)) continue;
      PcRasterVertex s[4];
      for (int k = 0; k < n; ++k) {
        s[k] = v[k];
        s[k].x += sx;
        s[k].y += sy;
      }
      raster_tri(s[0], s[1], s[2], ctx);
      if (quad) raster_tri(s[1], s[2], s[3], ctx);
    }
  }
}

void cmd_polygon(const u32* w) {
  switch ((w[0] >> 26) & 7) {  // textured, quad, gouraud
    case 0: return polygon<false, false, false>(w);
    case 1: return polygon<false, true, false>(w);
    case 2: return polygon<true, false, false>(w);
    case 3: return polygon<true, true, false>(w);
    case 4: return polygon<false, false, true>(w);
    case 5: return polygon<false, true, true>(w);
    case 6: return polygon<true, false, true>(w);
    default: return polygon<true, true, true>(w);
  }
}

// A line's minor-axis step in 32.32 fixed point, rounded away from zero (n > 0).
inline i64 line_step(i32 d, i32 n) {
  i64 v = static_cast<i64>(d) * (i64{1} << 32);
  if (v > 0) v += n - 1;
  if (v < 0) v -= n - 1;
  return v / n;
}

void draw_segment(i32 x0, i32 y0, u32 c0, i32 x1, i32 y1, u32 c1, const PcShadeContext& ctx) {
  if ((x0 > x1 ? x0 - x1 : x1 - x0) >= 1024 || (y0 > y1 ? y0 - y1 : y1 - y0) >= 512) {
    ++g_gpu.stats.dropped;
    return;
  }
  // The offset moves the line whole; its pixels' positions wrap below.
  x0 += g_gpu.offset_x;
  y0 += g_gpu.offset_y;
  x1 += g_gpu.offset_x;
  y1 += g_gpu.offset_y;
  // The walk starts at the lesser end: smaller x, then smaller y.
  if (x1 < x0 || (x1 == x0 && y1 < y0)) {
    std::swap(x0, x1);
    std::swap(y0, y1);
    std::swap(c0, c1);
  }
  const i32 dx = x1 - x0, dy = y1 - y0;
  const i32 n = std::max(dx, dy < 0 ? -dy : dy);
  // The position steps in 32.32 from the pixel's middle; a hair below it for
  // x, and for y when it falls, so that a value landing exactly on a pixel
  // boundary takes the lesser pixel.
  constexpr i64 kHalf = i64{1} << 31, kBias = 1024;
  i64 px = (static_cast<i64>(x0) << 32) + kHalf - kBias;
  i64 py = (static_cast<i64>(y0) << 32) + kHalf - (dy < 0 ? kBias : 0);
  const i64 sx = n ? line_step(dx, n) : 0, sy = n ? line_step(dy, n) : 0;
  // Gouraud colours step in 12-bit fractions, truncated, from +0.5.
  i32 col[3], step[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    const i32 a = static_cast<i32>((c0 >> (8 * i)) & 0xFF), z = static_cast<i32>((c1 >> (8 * i)) & 0xFF);
    col[i] = (a << 12) + 2048;
    if (ctx.gouraud && n) step[i] = (z - a) * 4096 / n;
  }
  for (i32 k = 0; k <= n; ++k) {
    const i32 attr[5] = {col[0] >> 12, col[1] >> 12, col[2] >> 12, 0, 0};
    shade_pixel(wrap11(static_cast<i32>(px >> 32)), wrap11(static_cast<i32>(py >> 32)), attr, ctx, 0);
    px += sx;
    py += sy;
    for (int i = 0; i < 3; ++i) col[i] += step[i];
  }
}

void cmd_line(const u32* w, u32 len) {
  const u32 cmd = w[0] >> 24;
  const bool gouraud = cmd & 0x10, poly = cmd & 0x08;
  ++g_gpu.stats.lines;
  PcShadeContext ctx{};
  ctx.gouraud = gouraud;
  ctx.semi = (cmd >> 1) & 1;
  ctx.dither = static_cast<i32>((g_gpu.texpage >> 9) & 1);
  ctx.attr_count = 3;
  u32 pc = w[0] & 0xFFFFFF;
  i32 px0 = vx(w[1]), py0 = vy(w[1]);
  u32 i = 2;
  // A plain line ends after one segment; a polyline at its terminator word,
  // which is the last word of the command.
  const u32 end = poly ? len - 1 : len;
  while (i < end) {
    u32 c = w[0] & 0xFFFFFF;
    if (gouraud) c = w[i++] & 0xFFFFFF;
    if (i >= end) break;
    const u32 pos = w[i++];
    const i32 x = vx(pos), y = vy(pos);
    draw_segment(px0, py0, pc, x, y, c, ctx);
    px0 = x;
    py0 = y;
    pc = c;
    if (!poly) break;
  }
}

void cmd_rect(const u32* w) {
  const u32 cmd = w[0] >> 24;
  const bool textured = cmd & 0x04;
  ++g_gpu.stats.rects;
  u32 i = 1;
  const u32 pos = w[i++];
  const u32 texw = textured ? w[i++] : 0;
  i32 width, height;
  switch ((cmd >> 3) & 3) {
    case 1: width = height = 1; break;
    case 2: width = height = 8; break;
    case 3: width = height = 16; break;
    default:
      width = static_cast<i32>(w[i] & 0x3FF);
      height = static_cast<i32>((w[i] >> 16) & 0x1FF);
      break;
  }
  if (textured) ++g_gpu.stats.textured;
  if (width == 0 || height == 0) return;
  const i32 left = vx(pos) + g_gpu.offset_x;
  const i32 top = vy(pos) + g_gpu.offset_y;
  i32 l = left, t = top, r = left + width - 1, b = top + height - 1;
  if (!clip_box(&l, &t, &r, &b)) return;
  PcShadeContext ctx{};
  ctx.semi = (cmd >> 1) & 1;
  ctx.attr_count = 3;
  if (textured && !texture_disabled()) tex_setup(&ctx, texw >> 16, cmd & 1);
  const u32 c = w[0];
  raster_rect(left, top, l, t, r, b, c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, texw & 0xFF,
              (texw >> 8) & 0xFF, (g_gpu.texpage >> 12) & 1, (g_gpu.texpage >> 13) & 1, ctx);
}

void execute(const u32* w, u32 len) {
  const u32 cmd = w[0] >> 24;
  if (cmd < 0x20) {
    if (cmd == 0x02) {
      ++g_gpu.stats.fills;
      cmd_fill(w);
    } else if (cmd == 0x1F) {
      ++g_gpu.stats.irq_requests;
      g_gpu.display.irq = 1;
    } else if (cmd == 0x03) {
      ++g_gpu.stats.unknown;
    } else {
      if (cmd == 0x01) clut_cache_invalidate();
      ++g_gpu.stats.nops;
    }
  } else if (cmd < 0x40) {
    cmd_polygon(w);
  } else if (cmd < 0x60) {
    cmd_line(w, len);
  } else if (cmd < 0x80) {
    cmd_rect(w);
  } else if (cmd < 0xA0) {
    ++g_gpu.stats.transfers;
    cmd_copy(w);
  } else if (cmd < 0xC0) {
    ++g_gpu.stats.transfers;
    g_gpu.up_x = w[1] & 0x3FF;
    g_gpu.up_y = (w[1] >> 16) & 0x1FF;
    g_gpu.up_w = xfer_w(w[2]);
    g_gpu.up_h = xfer_h(w[2]);
    g_gpu.up_index = 0;
    g_gpu.up_active = 1;
  } else if (cmd < 0xE0) {
    ++g_gpu.stats.transfers;
    g_gpu.down_x = w[1] & 0x3FF;
    g_gpu.down_y = (w[1] >> 16) & 0x1FF;
    g_gpu.down_w = xfer_w(w[2]);
    g_gpu.down_h = xfer_h(w[2]);
    g_gpu.down_index = 0;
    g_gpu.down_active = 1;
  } else if (cmd >= 0xE1 && cmd <= 0xE6) {
    ++g_gpu.stats.env_commands;
    cmd_env(w[0]);
  } else if (cmd >= 0xF0) {
    ++g_gpu.stats.unknown;
  } else {
    ++g_gpu.stats.nops;
  }
}

void upload_pixel(u16 value) {
  const u32 i = g_gpu.up_index++;
  u16& d = px(g_gpu.up_x + i % g_gpu.up_w, g_gpu.up_y + i / g_gpu.up_w);
  if (g_gpu.check_mask && (d & 0x8000)) return;
  d = value | (g_gpu.set_mask ? 0x8000 : 0);
}

// The reference: a pixel at a time. Returns the words consumed.
u32 upload_words_per_pixel(const u32* w, u32 left) {
  const u32 total = g_gpu.up_w * g_gpu.up_h;
  u32 used = 0;
  while (used < left && g_gpu.up_active) {
    const u32 word = w[used++];
    upload_pixel(static_cast<u16>(word));
    if (g_gpu.up_index < total) upload_pixel(static_cast<u16>(word >> 16));
    if (g_gpu.up_index >= total) g_gpu.up_active = 0;
  }
  return used;
}

// The words' bytes are the pixel stream, low half first.
static_assert(std::endian::native == std::endian::little);

// n pixels into one row, none past x 1023. No pixel of an upload lands on
// another's spot, so the order they are stored in does not matter.
template <bool check>
void upload_piece(u16* d, const u8* src, u32 n, u16 set) {
  if (!check && !set) {
    std::memcpy(d, src, 2 * std::size_t{n});
    return;
  }
  // Four pixels a step in a 64-bit word; with the check, the lanes whose
  // target has the mask bit keep the target.
  constexpr u64 kLanes = 0x0001000100010001u;
  const u64 set4 = set * kLanes;
  u32 i = 0;
  for (; i + 4 <= n; i += 4) {
    u64 v, old;
    std::memcpy(&v, src + 2 * i, 8);
    std::memcpy(&old, d + i, 8);
    u64 out = v | set4;
    if (check) {
      const u64 keep = ((old >> 15) & kLanes) * 0xFFFF;
      out = (old & keep) | (out & ~keep);
    }
    std::memcpy(d + i, &out, 8);
  }
  for (; i < n; ++i) {
    u16 v;
    std::memcpy(&v, src + 2 * i, 2);
    const u16 old = d[i];
    d[i] = check && (old & 0x8000) ? old : static_cast<u16>(v | set);
  }
}

// Stores upload data a row piece at a time; returns the words consumed.
u32 upload_words(const u32* w, u32 left) {
  if (gpu_raster_reference()) return upload_words_per_pixel(w, left);
  if (!g_gpu.up_active) return 0;
  const u32 width = g_gpu.up_w, total = width * g_gpu.up_h;
  u32 n = total - g_gpu.up_index;
  if (u64{left} * 2 < n) n = left * 2;
  const u32 used = (n + 1) / 2;  // a last odd pixel takes a word's low half
  const u16 set = g_gpu.set_mask ? 0x8000 : 0;
  const bool check = g_gpu.check_mask != 0;
  const u8* src = reinterpret_cast<const u8*>(w);
  u32 col = g_gpu.up_index % width, row = g_gpu.up_index / width;
  g_gpu.up_index += n;
  while (n) {
    u32 run = std::min(width - col, n);
    n -= run;
    u16* line = vram + ((g_gpu.up_y + row) & 511) * PC_VRAM_WIDTH;
    u32 x = (g_gpu.up_x + col) & 1023;
    col += run;
    if (col == width) {
      col = 0;
      ++row;
    }
    while (run) {  // a row that passes x 1023 goes on at x 0
      const u32 piece = std::min(run, PC_VRAM_WIDTH - x);
      if (check) upload_piece<true>(line + x, src, piece, set);
      else upload_piece<false>(line + x, src, piece, set);
      src += 2 * piece;
      run -= piece;
      x = 0;
    }
  }
  if (g_gpu.up_index >= total) g_gpu.up_active = 0;
  return used;
}

}  // namespace

u32 gpu_soft_gp0(const u32* words, u32 count) {
  u32 executed = 0;
  u32 i = 0;
  while (i < count) {
    if (g_gpu.up_active) {
      const u32 used = upload_words(words + i, count - i);
      tap(PC_GPU_TAP_UPLOAD, words + i, used);
      i += used;
      continue;
    }
    const u32 len = command_length(words + i, count - i);
    if (len == 0 || len > count - i) {
      ++g_gpu.stats.cut_short;
      return executed;
    }
    tap(PC_GPU_TAP_GP0, words + i, len);
    ++g_gpu.stats.gp0_commands;
    ++executed;
    execute(words + i, len);
    i += len;
  }
  return executed;
}

void gp1_reset() {
  g_gpu.texpage = g_gpu.texwindow = g_gpu.area_tl = g_gpu.area_br = g_gpu.offset = 0;
  g_gpu.area_x1 = g_gpu.area_y1 = g_gpu.area_x2 = g_gpu.area_y2 = 0;
  g_gpu.offset_x = g_gpu.offset_y = 0;
  g_gpu.set_mask = g_gpu.check_mask = 0;
  g_gpu.allow_texture_disable = 0;
  g_gpu.display = PcGpuDisplay{};
  g_gpu.up_active = g_gpu.down_active = 0;
  g_gpu.display.display_off = 1;
  g_gpu.display.range_x1 = 0x200;
  g_gpu.display.range_x2 = 0xC00;
  g_gpu.display.range_y1 = 0x10;
  g_gpu.display.range_y2 = 0x100;
}

void gpu_soft_gp1(u32 w) {
  tap(PC_GPU_TAP_GP1, &w, 1);
  PcGpuDisplay& d = g_gpu.display;
  const u32 cmd = (w >> 24) & 0x3F;
  switch (cmd) {
    case 0x00: gp1_reset(); return;
    case 0x01: g_gpu.up_active = g_gpu.down_active = 0; return;
    case 0x02: d.irq = 0; return;
    case 0x03: d.display_off = w & 1; return;
    case 0x04: d.dma_dir = w & 3; return;
    case 0x05:
      d.start_x = w & 0x3FF;
      d.start_y = (w >> 10) & 0x1FF;
      return;
    case 0x06:
      d.range_x1 = w & 0xFFF;
      d.range_x2 = (w >> 12) & 0xFFF;
      return;
    case 0x07:
      d.range_y1 = w & 0x3FF;
      d.range_y2 = (w >> 10) & 0x3FF;
      return;
    case 0x08: d.mode = w & 0x7F; return;
    case 0x09: g_gpu.allow_texture_disable = w & 1; return;
    default: break;
  }
  if (cmd >= 0x10 && cmd <= 0x1F) {
    switch (w & 0xF) {
      case 2: g_gpu.read_latch = g_gpu.texwindow; break;
      case 3: g_gpu.read_latch = g_gpu.area_tl; break;
      case 4: g_gpu.read_latch = g_gpu.area_br; break;
      case 5: g_gpu.read_latch = g_gpu.offset; break;
      case 7: g_gpu.read_latch = 2; break;  // GPU version
      case 8: g_gpu.read_latch = 0; break;
      default: break;
    }
    return;
  }
  ++g_gpu.stats.gp1_unknown;
}

u32 gpu_soft_gpuread() {
  if (g_gpu.down_active) {
    const u32 total = g_gpu.down_w * g_gpu.down_h;
    u32 word = 0;
    for (int half = 0; half < 2 && g_gpu.down_index < total; ++half) {
      const u32 i = g_gpu.down_index++;
      word |= static_cast<u32>(px(g_gpu.down_x + i % g_gpu.down_w, g_gpu.down_y + i / g_gpu.down_w))
              << (16 * half);
    }
    if (g_gpu.down_index >= total) g_gpu.down_active = 0;
    g_gpu.read_latch = word;
  }
  const u32 out = g_gpu.read_latch;
  tap(PC_GPU_TAP_GPUREAD, &out, 1);
  return out;
}

u32 gpu_soft_status() {
  const PcGpuDisplay& d = g_gpu.display;
  const u32 m = d.mode;
  u32 s = g_gpu.texpage & 0x7FF;
  s |= (g_gpu.set_mask & 1) << 11;
  s |= (g_gpu.check_mask & 1) << 12;
  s |= ((m >> 5) & 1) ? 0 : (1u << 13);
  s |= ((g_gpu.texpage >> 11) & 1) << 15;
  s |= ((m >> 6) & 1) << 16;
  s |= (m & 3) << 17;
  s |= ((m >> 2) & 0xF) << 19;
  s |= (d.display_off & 1u) << 23;
  s |= (d.irq & 1u) << 24;
  const u32 dma_req = d.dma_dir == 0 ? 0 : d.dma_dir == 3 ? (g_gpu.down_active & 1) : 1;
  s |= dma_req << 25;
  s |= 1u << 26;
  s |= (g_gpu.down_active & 1) << 27;
  s |= 1u << 28;
  s |= (d.dma_dir & 3u) << 29;
  return s;
}

void gpu_soft_reset() {
  tap(PC_GPU_TAP_RESET, nullptr, 0);
  std::memset(vram, 0, sizeof vram);
  g_gpu = PcGpuState{};
  clut_cache_invalidate();
  gp1_reset();
}

void gpu_soft_install() {
  gpu_raster_select_from_env();
  g_sink = gpu_soft_sink;
  g_sink_user = nullptr;
}

PcGpuPrimSink gpu_set_prim_sink(PcGpuPrimSink fn, void* user) {
  PcGpuPrimSink prev = g_sink == default_sink ? nullptr : g_sink;
  g_sink = fn ? fn : default_sink;
  g_sink_user = fn ? user : nullptr;
  return prev;
}

void gpu_soft_sink(const u32* words, u32 count, void*) {
  tap(PC_GPU_TAP_OT_PRIM, nullptr, count);
  gpu_soft_gp0(words, count);
}

u32 gpu_walk_ot(const u32* first_tag) {
  const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(ps1ram);
  const std::uintptr_t p = reinterpret_cast<std::uintptr_t>(first_tag);
  if (p < base || p >= base + PS1_RAM_SIZE || (p & 3))
    ps1_fatal("gpu_walk_ot: ordering table %p is not a 4-aligned address inside the arena [%p, %p)",
              static_cast<const void*>(first_tag), static_cast<void*>(ps1ram),
              static_cast<void*>(ps1ram + PS1_RAM_SIZE));
  u32 off = static_cast<u32>(p - base);
  u32 prims = 0;
  u32 followed = 0;
  for (;;) {
    u32 tag;
    std::memcpy(&tag, ps1ram + off, 4);
    const u32 n = tag >> 24;
    if (n) {
      const u32 left = (PS1_RAM_SIZE - off - 4) / 4;
      if (n > left)
        ps1_fatal("gpu_walk_ot: primitive at arena offset 0x%x has %u words and ends outside the arena", off, n);
      ++prims;
      g_sink(reinterpret_cast<const u32*>(ps1ram + off + 4), n, g_sink_user);
    }
    const u32 link = tag & 0xFFFFFF;
    if (link == 0xFFFFFF) break;
    if (link > 0x1FFFFF || (link & 3))
      ps1_fatal("gpu_walk_ot: bad link 0x%x in the tag at arena offset 0x%x (arena size 0x%x, links are 4-aligned)",
                link, off, PS1_RAM_SIZE);
    if (++followed > PS1_RAM_SIZE / 4)
      ps1_fatal("gpu_walk_ot: chain longer than the arena has words (a cycle?), at arena offset 0x%x", off);
    off = link;
  }
  return prims;
}

void gpu_soft_set_tap(PcGpuTap fn, void* user) {
  g_tap = fn;
  g_tap_user = fn ? user : nullptr;
}

void gpu_soft_env(u32 out[6]) {
  out[0] = 0xE1000000u | g_gpu.texpage;
  out[1] = 0xE2000000u | g_gpu.texwindow;
  out[2] = 0xE3000000u | g_gpu.area_tl;
  out[3] = 0xE4000000u | g_gpu.area_br;
  out[4] = 0xE5000000u | g_gpu.offset;
  out[5] = 0xE6000000u | (g_gpu.check_mask & 1) << 1 | (g_gpu.set_mask & 1);
}

void gpu_soft_display(PcGpuDisplay* out) { *out = g_gpu.display; }

u16* gpu_soft_vram() { return vram; }

int gpu_soft_xfer_pending() { return g_gpu.up_active ? 1 : 0; }

int gpu_soft_read_vram(u32 x, u32 y, u32 width, u32 height, u16* out) {
  if (width < 1 || width > 1024 || height < 1 || height > 512 || x >= 1024 || y >= 512) return 0;
  for (u32 j = 0; j < height; ++j)
    for (u32 i = 0; i < width; ++i) *out++ = px(x + i, y + j);
  return 1;
}

u32 gpu_soft_vram_hash() {
  u32 h = 0x811C9DC5u;
  for (u32 i = 0; i < PC_VRAM_PIXELS; ++i) {
    h = (h ^ (vram[i] & 0xFF)) * 16777619u;
    h = (h ^ (vram[i] >> 8)) * 16777619u;
  }
  return h;
}

void gpu_soft_stats(PcGpuStats* out) { *out = g_gpu.stats; }
void gpu_soft_stats_reset() { g_gpu.stats = PcGpuStats{}; }

void gpu_default_sink_stats(u32* prims, u32* words) {
  if (prims) *prims = g_default_prims;
  if (words) *words = g_default_words;
}
void gpu_default_sink_reset() { g_default_prims = g_default_words = 0; }

int image_rect_ok(const char* caller, const VramRect* rect) {
  if (!rect) ps1_fatal("%s: NULL rectangle", caller);
  ps1_check_span(caller, rect, sizeof *rect);
  VramRect r;
  std::memcpy(&r, rect, sizeof r);
  if (r.w <= 0 || r.h <= 0) return 0;
  if (r.w > 1024 || r.h > 512) ps1_fatal("%s: rectangle %dx%d is larger than VRAM", caller, r.w, r.h);
  return 1;
}

u32 ot_offset(const char* caller, const u32* table, i32 entries) {
  if (entries <= 0) ps1_fatal("%s: ordering table %p has %d entries", caller, static_cast<const void*>(table), entries);
  const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(ps1ram);
  const std::uintptr_t p = reinterpret_cast<std::uintptr_t>(table);
  if (p < base || (p & 3) || p - base > PS1_RAM_SIZE || static_cast<u64>(entries) * 4 > PS1_RAM_SIZE - (p - base))
    ps1_fatal("%s: ordering table %p with %d entries is not a 4-aligned range inside the arena [%p, %p)", caller,
              static_cast<const void*>(table), entries, static_cast<void*>(ps1ram),
              static_cast<void*>(ps1ram + PS1_RAM_SIZE));
  return static_cast<u32>(p - base);
}

u32 tex_window_word(i32 x, i32 y, i32 width, i32 height) {
  const i32 w = static_cast<i16>(width), h = static_cast<i16>(height);
  const u32 mx = static_cast<u32>((-w) >> 3) & 0x1F;
  const u32 my = static_cast<u32>((-h) >> 3) & 0x1F;
  return 0xE2000000u | ((static_cast<u32>(y) >> 3) & 0x1F) << 15 | ((static_cast<u32>(x) >> 3) & 0x1F) << 10 |
         my << 5 | mx;
}
