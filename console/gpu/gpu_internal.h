// Shared between the command processor and the rasteriser: the GPU's state
// record (tests reach it here) and the rasteriser's entry points.
#pragma once
#include <algorithm>

#include "console/gpu/gpu.h"

struct PcGpuState {
  u32 texpage;    // low 14 bits of E1
  u32 texwindow;  // low 20 bits of E2
  u32 area_tl;    // low 20 bits of E3
  u32 area_br;    // low 20 bits of E4
  u32 offset;     // low 22 bits of E5
  i32 area_x1, area_y1, area_x2, area_y2;  // inclusive
  i32 offset_x, offset_y;
  u32 set_mask;
  u32 check_mask;
  PcGpuDisplay display;
  u32 read_latch;
  u32 up_active, up_x, up_y, up_w, up_h, up_index;
  u32 down_active, down_x, down_y, down_w, down_h, down_index;
  PcGpuStats stats;
  u32 allow_texture_disable;  // GP1(09h) bit 0: E1 bit 11 may disable texturing
};

extern PcGpuState g_gpu;

struct PcRasterVertex {
  i32 x, y;     // after the draw offset, -2048..2047; the drawing area clips
  i32 r, g, b;  // 0-255; 128 is full brightness when modulating a texture
  i32 u, v;     // 0-255
};

struct PcShadeContext {
  i32 gouraud;
  i32 semi;
  i32 dither;
  i32 attr_count;  // 3 (r, g, b) or 5 (r, g, b, u, v)
  i32 textured;
  i32 raw;
  i32 depth;  // 0 4-bit CLUT, 1 8-bit CLUT, 2 15-bit direct
  i32 page_x, page_y;  // halfwords, lines
  i32 clut_x, clut_y;
  i32 mask_x, mask_y, off_x, off_y;  // texture window, in texels
};
static_assert(sizeof(PcShadeContext) == 15 * 4);

// The console's ordered-dither matrix, by (y & 3) then (x & 3).
inline constexpr i8 kDither[4][4] = {
    {-4, 0, -3, 1},
    {2, -2, 3, -1},
    {-3, 1, -4, 0},
    {3, -1, 2, -2},
};

// Also loads the palette cache when the primitive's palette is not in it.
void tex_setup(PcShadeContext* ctx, u32 clut, i32 raw);
// GP0(01h) and the reset: the next palette read loads the cache again.
void clut_cache_invalidate();
// Whether any two corners lie 1,024 or more apart in x or 512 or more in y.
inline int tri_too_big(i32 x0, i32 y0, i32 x1, i32 y1, i32 x2, i32 y2) {
  const i32 w = std::max(x0, std::max(x1, x2)) - std::min(x0, std::min(x1, x2));
  const i32 h = std::max(y0, std::max(y1, y2)) - std::min(y0, std::min(y1, y2));
  return w >= 1024 || h >= 512;
}
// The box clipped to the draw area and video memory; false when nothing is left.
inline int clip_box(i32* left, i32* top, i32* right, i32* bottom) {
  *left = std::max({*left, g_gpu.area_x1, 0});
  *top = std::max({*top, g_gpu.area_y1, 0});
  *right = std::min({*right, g_gpu.area_x2, 1023});
  *bottom = std::min({*bottom, g_gpu.area_y2, 511});
  return *left <= *right && *top <= *bottom;
}
u16* pixel_target(i32 x, i32 y);
void raster_tri(const PcRasterVertex& a, const PcRasterVertex& b, const PcRasterVertex& c,
                const PcShadeContext& ctx);
void shade_pixel(i32 x, i32 y, const i32 attr[5], const PcShadeContext& ctx, int lone);
void write_pixel(i32 x, i32 y, u16 colour, int semi);

// A rectangle of pixels shaded alike (sprites and tiles): left, top is the
// unclipped corner, the box the clipped one.
void raster_rect(i32 left, i32 top, i32 box_l, i32 box_t, i32 box_r, i32 box_b, i32 r, i32 g, i32 b,
                 i32 u0, i32 v0, int flip_x, int flip_y, const PcShadeContext& ctx);

// The plain per-pixel path (QOR_GPU_REFERENCE=1 in the environment picks it
// at start and when the soft GPU is installed): every pixel of a triangle is
// edge-tested and shaded on its own, and uploads store a pixel at a time.
// Both paths must give the same pixels.
void gpu_raster_use_reference(int on);
void gpu_raster_select_from_env();
int gpu_raster_reference();
// The span path draws runs of eight pixels and more with AVX2 where the
// processor has it; off, every span takes the scalar loops (same pixels).
void gpu_raster_use_wide(int on);
int gpu_raster_wide();
