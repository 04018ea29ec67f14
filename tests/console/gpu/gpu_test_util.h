// Helpers for the GPU tests: a clean GPU, GP0 streams and pixel views.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "console/gpu/gpu.h"
#include "console/gpu/gpu_internal.h"

inline u32 gp0(std::initializer_list<u32> w) { return gpu_soft_gp0(w.begin(), static_cast<u32>(w.size())); }
inline u16 pix(u32 x, u32 y) { return vram[(y & 511) * 1024 + (x & 1023)]; }
inline void put(u32 x, u32 y, u16 v) { vram[(y & 511) * 1024 + (x & 1023)] = v; }
inline u32 xy(i32 x, i32 y) { return (static_cast<u32>(x) & 0xFFFF) | static_cast<u32>(y) << 16; }
inline u16 rgb5(u32 r, u32 g, u32 b) { return static_cast<u16>(r | g << 5 | b << 10); }

// A GPU after reset with a full-VRAM draw area and no offset.
inline void gpu_fresh() {
  gpu_soft_set_tap(nullptr, nullptr);
  gpu_soft_reset();
  gp0({0xE3000000, 0xE4000000 | 511u << 10 | 1023u, 0xE5000000});
}

// The rows of a small region as text, one char per pixel: '.' untouched
// (equal to bg), '#' otherwise. Makes coverage failures readable.
inline std::string coverage(i32 x0, i32 y0, i32 w, i32 h, u16 bg) {
  std::string s;
  for (i32 y = y0; y < y0 + h; ++y) {
    for (i32 x = x0; x < x0 + w; ++x) s += pix(x, y) == bg ? '.' : '#';
    s += '\n';
  }
  return s;
}

// Rasteriser paths: 0 spans (eight-pixel loops where the processor has
// them), 1 the reference, 2 spans on the scalar loops only.
inline void gpu_use_path(int path) {
  gpu_raster_use_reference(path == 1);
  gpu_raster_use_wide(path == 0);
}

// Runs each test of a suite once per rasteriser path.
class BothPaths : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    saved_ = gpu_raster_reference();
    saved_wide_ = gpu_raster_wide();
    gpu_use_path(GetParam());
    gpu_fresh();
  }
  void TearDown() override {
    gpu_raster_use_reference(saved_);
    gpu_raster_use_wide(saved_wide_);
  }
  int saved_ = 0, saved_wide_ = 0;
};
inline std::string path_name(const ::testing::TestParamInfo<int>& p) {
  return p.param == 1 ? "reference" : p.param == 2 ? "scalar_spans" : "spans";
}
#define QOR_BOTH_PATHS(Suite) INSTANTIATE_TEST_SUITE_P(Paths, Suite, ::testing::Values(0, 1, 2), path_name)
