// The rasteriser, run on both paths: edge rules, interpolation, dither,
// texture fetches, blending and the mask bit, with pixels worked out by hand.
#include <random>

#include "gpu_test_util.h"

namespace {

inline u32 tw(u32 u, u32 v, u32 high) { return high << 16 | v << 8 | u; }
// Texture-page bits of a polygon's second texture word.
inline u32 page_bits(u32 depth, u32 mode, u32 px, u32 py = 0) { return depth << 7 | mode << 5 | py << 4 | px; }

using Raster = BothPaths;
QOR_BOTH_PATHS(Raster);

TEST_P(Raster, DegenerateTrianglesDrawNothing) {
  gp0({0x20FFFFFF, xy(3, 3), xy(3, 3), xy(10, 8)});
  gp0({0x20FFFFFF, xy(0, 0), xy(4, 4), xy(8, 8)});
  EXPECT_EQ(coverage(0, 0, 12, 12, 0).find('#'), std::string::npos);
}

TEST_P(Raster, EdgeRules) {
  struct Case {
    i32 v[6];
    const char* want;
  } cases[] = {
      // Top and left edges drawn, the hypotenuse and the bottom vertex not.
      {{0, 0, 4, 0, 0, 4}, "####.\n###..\n##...\n#....\n.....\n"},
      {{0, 0, 0, 4, 4, 0}, "####.\n###..\n##...\n#....\n.....\n"},  // other winding
      // A horizontal bottom edge is not drawn, nor is this apex.
      {{2, 0, 0, 4, 4, 4}, ".....\n..#..\n.##..\n.###.\n.....\n"},
  };
  for (const Case& c : cases) {
    gpu_fresh();
    gp0({0x20FFFFFF, xy(c.v[0], c.v[1]), xy(c.v[2], c.v[3]), xy(c.v[4], c.v[5])});
    EXPECT_EQ(coverage(0, 0, 5, 5, 0), c.want);
  }
}

TEST_P(Raster, SharedEdgesCoverEachPixelOnce) {
  // Additive blending of red 1: a pixel drawn twice would show 2.
  const i32 quads[][8] = {{0, 0, 8, 0, 0, 8, 8, 8}, {1, 0, 13, 2, 3, 11, 15, 12}, {20, 5, 2, 1, 30, 17, 9, 14}};
  for (const auto& q : quads) {
    gpu_fresh();
    gp0({0xE1000020});  // mode 1
    gp0({0x2A000008, xy(q[0], q[1]), xy(q[2], q[3]), xy(q[4], q[5]), xy(q[6], q[7])});
    for (i32 y = 0; y < 24; ++y) {
      i32 first = -1, last = -1;
      for (i32 x = 0; x < 40; ++x) {
        const u16 p = pix(x, y);
        ASSERT_LE(p, 1) << x << "," << y;
        if (p) {
          if (first < 0) first = x;
          last = x;
        }
      }
      for (i32 x = first; first >= 0 && x <= last; ++x) EXPECT_EQ(pix(x, y), 1) << "hole at " << x << "," << y;
    }
  }
  // The axis-aligned quad covers exactly its 8 x 8 pixels.
  gpu_fresh();
  gp0({0x2800FFFF, xy(0, 0), xy(8, 0), xy(0, 8), xy(8, 8)});
  std::string want;
  for (int y = 0; y < 9; ++y) want += y < 8 ? "########.\n" : ".........\n";
  EXPECT_EQ(coverage(0, 0, 9, 9, 0), want);
}

// The ground of a stage as the terrain sends it: textured quads, each split
// along its diagonal (vertices 1 to 2), that meet their neighbours at shared
// corners and reach past the draw area. The console draws a shared edge once:
// every pixel of the strip is drawn exactly once, none left between two
// triangles of a quad or between two quads.
TEST_P(Raster, TexturedQuadsMeetingAtSharedCornersCoverEachPixelOnce) {
  gpu_fresh();
  // A 15-bit page at x 640 of red 1 with the semi-transparency bit, drawn raw
  // and additive: a pixel drawn twice would show 2.
  for (u32 y = 0; y < 32; ++y)
    for (u32 x = 640; x < 672; ++x) put(x, y, 0x8001);
  const u32 page = page_bits(2, 1, 10);
  // Near-right, near-left, far-right, far-left, as the cells project.
  const i32 quads[][8] = {{33, 184, -218, 184, 83, 148, -69, 148}, {286, 184, 33, 184, 236, 148, 83, 148},
                          {83, 148, -69, 148, 105, 132, -4, 132},   {236, 148, 83, 148, 214, 132, 105, 132}};
  for (const auto& q : quads)
    gp0({0x2F808080, xy(q[0], q[1]), tw(0, 0, 0), xy(q[2], q[3]), tw(31, 0, page), xy(q[4], q[5]), tw(0, 31, 0),
         xy(q[6], q[7]), tw(31, 31, 0)});
  for (i32 y = 132; y < 184; ++y) {
    i32 first = -1, last = -1;
    for (i32 x = 0; x < 320; ++x) {
      const u16 p = pix(x, y) & 0x7FFF;
      ASSERT_LE(p, 1) << "drawn twice at " << x << "," << y;
      if (p) {
        if (first < 0) first = x;
        last = x;
      }
    }
    ASSERT_EQ(first, 0) << "row " << y;
    for (i32 x = first; x <= last; ++x) EXPECT_EQ(pix(x, y) & 0x7FFF, 1) << "hole at " << x << "," << y;
  }
}

TEST_P(Raster, GouraudInterpolationAndDither) {
  // Red 0 -> 128 over 16 pixels in x is 8 per pixel: 5-bit red = x.
  // Green 0 -> 128 over 16 lines in y: 5-bit green = y.
  gp0({0x30000000, xy(0, 0), 0x00000080, xy(16, 0), 0x00008000, xy(0, 16)});
  for (i32 y = 0; y < 16; ++y)
    for (i32 x = 0; x + y < 16; ++x) ASSERT_EQ(pix(x, y), rgb5(x, y, 0)) << x << "," << y;
  // With dither (page bit 9) the matrix adds -4..3 before the cut to 5 bits.
  gpu_fresh();
  gp0({0xE1000200, 0x30000000, xy(0, 0), 0x00000080, xy(16, 0), 0x00000000, xy(0, 16)});
  const struct {
    i32 x, y;
    u16 r;
  } dithered[] = {
      {0, 0, 0},   // 0 - 4 clamps to 0
      {1, 0, 1},   // 8 + 0
      {2, 1, 2},   // 16 + 3
      {3, 1, 2},   // 24 - 1
      {5, 2, 5},   // 40 + 1
      {4, 3, 4},   // 32 + 3
      {7, 0, 7},   // 56 + 1
      {6, 0, 5},   // 48 - 3 -> 45
  };
  for (const auto& d : dithered) EXPECT_EQ(pix(d.x, d.y), d.r) << d.x << "," << d.y;
  // A flat untextured polygon is never dithered.
  gpu_fresh();
  gp0({0xE1000200, 0x20000006, xy(0, 0), xy(8, 0), xy(0, 8)});
  EXPECT_EQ(pix(0, 0), 0);
  EXPECT_EQ(pix(0, 1), 0);  // 6 + 2 would be 1
}

// A 16 x 16 15-bit texture at (640, 0) whose texel (u, v) is (u, v, 1) with bit 15 on odd u.
void direct_texture() {
  for (u32 v = 0; v < 16; ++v)
    for (u32 u = 0; u < 16; ++u) put(640 + u, v, static_cast<u16>(rgb5(u, v, 1) | ((u & 1) << 15)));
}

TEST_P(Raster, TextureCoordinatesFollowThePixels) {
  direct_texture();
  // u = x and v = y over the triangle; colour 128 leaves texels as they are.
  gp0({0x24808080, xy(100, 100), tw(0, 0, 0), xy(116, 100), tw(16, 0, page_bits(2, 0, 10)), xy(100, 116),
       tw(0, 16, 0)});
  for (i32 y = 0; y < 16; ++y)
    for (i32 x = 0; x + y < 16; ++x) ASSERT_EQ(pix(100 + x, 100 + y), pix(640 + x, y)) << x << "," << y;
  EXPECT_EQ(g_gpu.texpage & 0x1FF, page_bits(2, 0, 10));
}

// Colours and texture coordinates are planes whose steps keep 12 fractional
// bits (truncated), taken with +0.5 from the leftmost vertex.
TEST_P(Raster, AttributesArePlanesWithTwelveBitSteps) {
  // Red 0, 0, 127 at (0, 0), (2, 0), (0, 6): the y step is 127 / 6, kept as
  // 86698 / 4096. At (0, 3) the exact red is 63.5, but 2048 + 3 * 86698 =
  // 262142 is just short of 64 << 12: red 63, 5-bit 7 (64 would give 8).
  gp0({0x30000000, xy(0, 0), 0x00000000, xy(2, 0), 0x0000007F, xy(0, 6)});
  EXPECT_EQ(pix(0, 3), rgb5(7, 0, 0));
  EXPECT_EQ(pix(0, 5), rgb5(13, 0, 0));  // 2048 + 5 * 86698 >> 12 = 106
  // u 0 -> 1 over 79 pixels: the x step is 51 / 4096 (not 829 / 65536), so at
  // x 40 2048 + 40 * 51 = 4088 still reads texel 0, and x 41 texel 1.
  direct_texture();
  gp0({0x24808080, xy(0, 0), tw(0, 0, 0), xy(79, 0), tw(1, 0, page_bits(2, 0, 10)), xy(0, 2), tw(0, 0, 0)});
  EXPECT_EQ(pix(40, 0), pix(640, 0));
  EXPECT_EQ(pix(41, 0), pix(641, 0));
}

// The palette cache: loaded when a primitive needs a palette it does not
// hold, kept while video memory under it changes, dropped by GP0(01h).
TEST_P(Raster, PaletteCacheKeepsEntriesUntilReloaded) {
  // 4-bit page at x 640: texel u reads index u; 8-bit page at x 704: index u.
  const u16 four[] = {0x3210, 0x7654, 0xBA98, 0xFEDC};
  for (u32 i = 0; i < 4; ++i) put(640 + i, 0, four[i]);
  for (u32 i = 0; i < 8; ++i) put(704 + i, 0, static_cast<u16>((2 * i + 1) << 8 | 2 * i));
  for (u32 i = 0; i < 256; ++i) put(i, 500, rgb5(i & 31, 1, 0));
  const u32 clut = 500 << 6;
  auto upload = [](u32 x, u16 value) { gp0({0xA0000000, xy(static_cast<i32>(x), 500), xy(1, 1), value}); };
  auto sprite = [&](u32 depth, u32 u, i32 x, i32 y) {
    gp0({0xE1000000 | page_bits(depth, 0, depth ? 11 : 10)});
    gp0({0x65000000, xy(x, y), tw(u, 0, clut), xy(1, 1)});
  };
  sprite(0, 1, 0, 0);
  upload(1, rgb5(20, 20, 20));  // under the cached palette: the cache keeps entry 1
  sprite(0, 1, 1, 0);
  EXPECT_EQ(pix(0, 0), rgb5(1, 1, 0));
  EXPECT_EQ(pix(1, 0), rgb5(1, 1, 0));
  gp0({0x01000000});
  sprite(0, 1, 2, 0);
  EXPECT_EQ(pix(2, 0), rgb5(20, 20, 20));
  // An 8-bit page needs 256 entries, which a 16-entry load does not hold:
  // it loads again; a 4-bit page after it is served by that load.
  upload(1, rgb5(21, 21, 21));
  sprite(1, 1, 3, 0);
  EXPECT_EQ(pix(3, 0), rgb5(21, 21, 21));
  upload(1, rgb5(22, 22, 22));
  sprite(0, 1, 4, 0);
  EXPECT_EQ(pix(4, 0), rgb5(21, 21, 21));
  // A primitive drawing over its own palette reads the entries loaded at its
  // start: a row of 15 at (1, 500) from indices 1..15 would smear entry 1
  // along the row if each texel read video memory as it is being written.
  gp0({0x01000000, 0xE1000000 | page_bits(0, 0, 10)});
  for (u32 i = 0; i < 16; ++i) put(i, 500, rgb5(i, 2, 0));
  gp0({0x65000000, xy(1, 500), tw(1, 0, clut), xy(15, 1)});
  for (u32 i = 1; i < 16; ++i) EXPECT_EQ(pix(i, 500), rgb5(i, 2, 0)) << i;
}

TEST_P(Raster, TextureDisableTakesEffectOnlyWhenAllowed) {
  put(640, 0, rgb5(9, 9, 9));
  const u32 page = page_bits(2, 0, 10);
  auto draw = [&](i32 x, u32 page_word) {
    gp0({0x2C402010, xy(x, 0), tw(0, 0, 0), xy(x + 2, 0), tw(0, 0, page_word), xy(x, 2), tw(0, 0, 0),
         xy(x + 2, 2), tw(0, 0, 0)});
    gp0({0x64402010, xy(x, 4), tw(0, 0, 0), xy(2, 2)});
  };
  // Texel 9 under colour (16, 32, 64) gives (1, 2, 4); untextured, the colour is (2, 4, 8).
  const u16 textured = rgb5(1, 2, 4), plain = rgb5(2, 4, 8);
  // Without GP1(09h) bit 0, page bit 11 (from E1 or a polygon) is dropped.
  gp0({0xE1000800 | page});
  EXPECT_EQ(gpu_soft_status() >> 15 & 1, 0u);
  draw(0, page | 0x800);
  EXPECT_EQ(gpu_soft_status() >> 15 & 1, 0u);
  EXPECT_EQ(pix(0, 0), textured);
  EXPECT_EQ(pix(0, 4), textured);
  // Allowed: the bit reaches the status word and the primitives are drawn untextured.
  gpu_soft_gp1(0x09000001);
  gp0({0xE1000800 | page});
  EXPECT_EQ(gpu_soft_status() >> 15 & 1, 1u);
  draw(4, page | 0x800);
  EXPECT_EQ(gpu_soft_status() >> 15 & 1, 1u);
  EXPECT_EQ(pix(4, 0), plain);
  EXPECT_EQ(pix(4, 4), plain);
  draw(8, page);  // a polygon's page word without the bit turns texturing back on
  EXPECT_EQ(gpu_soft_status() >> 15 & 1, 0u);
  EXPECT_EQ(pix(8, 0), textured);
  EXPECT_EQ(pix(8, 4), textured);
  // GP1(00h) takes the permission away again.
  gpu_soft_gp1(0x00000000);
  gp0({0xE3000000, 0xE4000000 | 511u << 10 | 1023u, 0xE1000800 | page});
  EXPECT_EQ(gpu_soft_status() >> 15 & 1, 0u);
  draw(12, page | 0x800);
  EXPECT_EQ(pix(12, 0), textured);
}

TEST_P(Raster, PaletteLookups) {
  // 4-bit: u 0..15 in four halfwords, low nibble first; 8-bit: two a halfword.
  const u16 four[] = {0x3210, 0x7654, 0xBA98, 0xFEDC};
  for (u32 i = 0; i < 4; ++i) put(640 + i, 0, four[i]);
  for (u32 i = 0; i < 8; ++i) put(704 + i, 0, static_cast<u16>((14 - 2 * i) << 8 | (15 - 2 * i)));
  // CLUT at (32, 500): entry 0 transparent, 1 opaque black, the rest grey i.
  put(32, 500, 0);
  put(33, 500, 0x8000);
  for (u32 i = 2; i < 16; ++i) put(32 + i, 500, rgb5(i, i, i));
  const u32 clut = 32 >> 4 | 500 << 6;
  const u16 bg = rgb5(3, 4, 5);
  for (u32 x = 0; x < 40; ++x) put(x, 10, bg), put(x, 11, bg);
  gp0({0xE1000000 | page_bits(0, 0, 10)});
  gp0({0x64808080, xy(0, 10), tw(0, 0, clut), xy(16, 1)});
  EXPECT_EQ(pix(0, 10), bg);  // index 0: transparent
  EXPECT_EQ(pix(1, 10), 0x8000);
  for (u32 i = 2; i < 16; ++i) EXPECT_EQ(pix(i, 10), rgb5(i, i, i)) << i;
  gp0({0xE1000000 | page_bits(1, 0, 11)});
  gp0({0x64808080, xy(0, 11), tw(0, 0, clut), xy(16, 1)});
  // The 8-bit page holds index 15 - u at texel u.
  for (u32 u = 0; u < 16; ++u) {
    const u32 idx = 15 - u;
    const u16 want = idx == 0 ? bg : idx == 1 ? 0x8000 : rgb5(idx, idx, idx);
    EXPECT_EQ(pix(u, 11), want) << u;
  }
  // A CLUT index past the end of the row wraps in x: 1008 + 20 is column 4.
  put(4, 499, 0x4321);
  put(704, 1, 0x0014);
  gp0({0xE1000000 | page_bits(1, 0, 11)});
  gp0({0x65808080, xy(50, 20), tw(0, 1, 1008 >> 4 | 499 << 6), xy(1, 1)});
  EXPECT_EQ(pix(50, 20), 0x4321);
}

TEST_P(Raster, TextureWindowAndFlips) {
  direct_texture();
  for (u32 v = 0; v < 16; ++v)
    for (u32 u = 16; u < 64; ++u) put(640 + u, v, static_cast<u16>(rgb5(u & 31, v, 2)));
  // Window mask 28 (224 texels) with offset 4 (32 texels): u' = (u & 31) | 32.
  gp0({0xE1000000 | page_bits(2, 0, 10), 0xE2000000 | 4u << 10 | 28});
  gp0({0x65000000, xy(0, 0), tw(0, 0, 0), xy(16, 1)});
  for (u32 x = 0; x < 16; ++x) EXPECT_EQ(pix(x, 0), pix(640 + 32 + x, 0)) << x;
  // x-flip: u starts at the odd texel of u0's pair and runs down, so u0 14
  // and 15 both start at 15, and u0 0 reads texel 1 and then 0.
  gp0({0xE2000000, 0xE1000000 | page_bits(2, 0, 10) | 1u << 12});
  for (u32 u0 : {14u, 15u}) {
    gp0({0x65000000, xy(0, 1), tw(u0, 0, 0), xy(16, 1)});
    for (u32 x = 0; x < 16; ++x) EXPECT_EQ(pix(x, 1), pix(640 + 15 - x, 0)) << "u0 " << u0 << " x " << x;
  }
  gp0({0x65000000, xy(0, 2), tw(0, 0, 0), xy(2, 1)});
  EXPECT_EQ(pix(0, 2), pix(641, 0));
  EXPECT_EQ(pix(1, 2), pix(640, 0));
  // y-flip, and a clipped start keeps u and v counted from the unclipped corner.
  gp0({0xE1000000 | page_bits(2, 0, 10) | 1u << 13, 0xE3000000 | 3u << 10 | 2});
  gp0({0x65000000, xy(0, 0), tw(0, 15, 0), xy(8, 8)});
  for (u32 y = 3; y < 8; ++y)
    for (u32 x = 2; x < 8; ++x) EXPECT_EQ(pix(x, y), pix(640 + x, 15 - y)) << x << "," << y;
}

TEST_P(Raster, ModulationScalesByColourOver128) {
  const struct {
    u32 t, k, want;
  } cases[] = {{31, 128, 31}, {31, 64, 15}, {31, 255, 31}, {16, 200, 25}, {1, 0, 0}, {10, 130, 10}};
  for (const auto& c : cases) {
    gpu_fresh();
    put(640, 0, static_cast<u16>(c.t | c.t << 5 | c.t << 10));
    gp0({0xE1000000 | page_bits(2, 0, 10)});
    gp0({0x6C000000 | c.k << 16 | c.k << 8 | c.k, xy(0, 0), tw(0, 0, 0)});
    EXPECT_EQ(pix(0, 0), rgb5(c.want, c.want, c.want)) << c.t << " * " << c.k;
  }
}

TEST_P(Raster, SemiTransparencyModes) {
  // Background (20, 10, 31); foreground 8-bit (96, 200, 8) -> 5-bit (12, 25, 1).
  const struct {
    u32 mode;
    u16 want;
  } cases[] = {
      {0, rgb5(16, 17, 16)},
      {1, rgb5(31, 31, 31)},
      {2, rgb5(8, 0, 30)},  // green 25 > 10 gives 0, never a wrapped value
      {3, rgb5(23, 16, 31)},
  };
  for (const auto& c : cases) {
    for (int prim = 0; prim < 2; ++prim) {
      gpu_fresh();
      for (u32 x = 0; x < 8; ++x) put(x, 0, rgb5(20, 10, 31));
      gp0({0xE1000000 | c.mode << 5});
      if (prim)
        gp0({0x2200C860 | 0x08u << 16, xy(0, 0), xy(8, 0), xy(0, 8)});
      else
        gp0({0x6A00C860 | 0x08u << 16, xy(0, 0)});
      EXPECT_EQ(pix(0, 0), c.want) << "mode " << c.mode << (prim ? " triangle" : " tile");
    }
  }
}

TEST_P(Raster, TexelZeroIsTransparentAndBit15Blends) {
  const u16 bg = rgb5(10, 10, 10);
  put(640, 0, 0x0000);
  put(641, 0, 0x8000);
  put(642, 0, 0x7FFF);             // no bit 15: opaque even in a semi-transparent primitive
  put(643, 0, 0x8000 | rgb5(20, 20, 20));  // bit 15: blended
  for (u32 x = 0; x < 4; ++x) put(x, 0, bg);
  gp0({0xE1000000 | page_bits(2, 0, 10)});  // mode 0
  gp0({0x67000000, xy(0, 0), tw(0, 0, 0), xy(4, 1)});  // raw, semi-transparent
  EXPECT_EQ(pix(0, 0), bg);
  EXPECT_EQ(pix(1, 0), 0x8000 | rgb5(5, 5, 5));
  EXPECT_EQ(pix(2, 0), 0x7FFF);
  EXPECT_EQ(pix(3, 0), 0x8000 | rgb5(15, 15, 15));
  // Opaque: 0x8000 is black with the mask bit.
  gp0({0x65000000, xy(0, 1), tw(1, 0, 0), xy(1, 1)});
  EXPECT_EQ(pix(0, 1), 0x8000);
}

TEST_P(Raster, ModulatedBlendAndTheLonePixel) {
  // Texels (7, 7, 7) with bit 15 under colour 255 in mode 3 on a (10, 10, 10)
  // target: b + ((t >> 2) * k >> 7) = 11 per channel, but a lone last pixel of
  // a row keeps green and blue at their own bit positions and gets 13.
  for (u32 u = 0; u < 8; ++u) put(640 + u, 0, 0x8000 | rgb5(7, 7, 7));
  for (u32 y = 0; y < 5; ++y)
    for (u32 x = 0; x < 5; ++x) put(x, y, rgb5(10, 10, 10));
  gp0({0x26FFFFFF, xy(2, 0), tw(0, 0, 0), xy(0, 4), tw(0, 0, page_bits(2, 3, 10)), xy(4, 4), tw(0, 0, 0)});
  // Rows of this triangle: (2,1) alone; (1,2) (2,2); (1,3) (2,3) (3,3).
  const u16 normal = 0x8000 | rgb5(11, 11, 11), lone = 0x8000 | rgb5(11, 13, 13);
  EXPECT_EQ(pix(2, 1), lone);
  EXPECT_EQ(pix(1, 2), normal);
  EXPECT_EQ(pix(2, 2), normal);  // last, but an odd step from the span start
  EXPECT_EQ(pix(1, 3), normal);
  EXPECT_EQ(pix(2, 3), normal);
  EXPECT_EQ(pix(3, 3), lone);
  // With dither the blend works on 8-bit values: 80 + (56 * 255 >> 9) + dv.
  for (u32 y = 0; y < 5; ++y)
    for (u32 x = 0; x < 5; ++x) put(x, y, rgb5(10, 10, 10));
  gp0({0xE1000200});
  gp0({0x26FFFFFF, xy(2, 0), tw(0, 0, 0), xy(0, 4), tw(0, 0, page_bits(2, 3, 10)), xy(4, 4), tw(0, 0, 0)});
  EXPECT_EQ(pix(2, 1), 0x8000 | rgb5(13, 13, 13));  // dv 3: 110 >> 3
  EXPECT_EQ(pix(2, 2), 0x8000 | rgb5(12, 12, 12));  // dv -4: 103 >> 3
  EXPECT_EQ(pix(1, 3), 0x8000 | rgb5(13, 13, 13));  // dv -1: 106 >> 3
  EXPECT_EQ(pix(3, 3), 0x8000 | rgb5(13, 13, 13));  // the lone pixel is no different with dither
}

TEST_P(Raster, TexturedGouraudHoldsColourForTwoPixelsWithoutDither) {
  put(640, 0, rgb5(31, 0, 0));
  // Red 8 per pixel across the span; texel red 31.
  const u32 page = page_bits(2, 0, 10);
  gp0({0x34000000, xy(0, 0), tw(0, 0, 0), 0x00000080, xy(16, 0), tw(0, 0, page), 0x00000000, xy(0, 16), tw(0, 0, 0)});
  // k at s = 0, 0, 16, 16, 32, 32: (31 * 8 * k) >> 7 >> 3.
  const u16 held[] = {0, 0, 3, 3, 7, 7, 11, 11};
  for (int x = 0; x < 8; ++x) EXPECT_EQ(pix(x, 0), held[x]) << x;
  gp0({0xE1000200});
  gp0({0x34000000, xy(0, 0), tw(0, 0, 0), 0x00000080, xy(16, 0), tw(0, 0, page), 0x00000000, xy(0, 16), tw(0, 0, 0)});
  // Every pixel now: k = 8x, plus the dither of row 0 (-4 0 -3 1).
  const u16 each[] = {0, 1, 3, 5, 7, 9, 11, 13};
  for (int x = 0; x < 8; ++x) EXPECT_EQ(pix(x, 0), each[x]) << x;
}

TEST_P(Raster, CheckMaskProtectsAndSetMaskMarks) {
  for (u32 x = 0; x < 16; ++x)
    for (u32 y = 0; y < 16; ++y) put(x, y, (x + y) & 1 ? 0x8000 | 7 : 7);
  put(640, 0, rgb5(1, 2, 3));
  gp0({0xE6000002, 0xE1000000 | page_bits(2, 0, 10)});
  gp0({0x20FFFFFF, xy(0, 0), xy(16, 0), xy(0, 16)});
  gp0({0x6400FFFF, xy(4, 4), tw(0, 0, 0), xy(8, 8)});
  gp0({0x40FF0000, xy(0, 15), xy(15, 15)});
  gp0({0x3200FF00, xy(0, 0), 0xFF, xy(16, 16), 0xFF00, xy(16, 0)});
  int changed = 0;
  for (u32 x = 0; x < 16; ++x)
    for (u32 y = 0; y < 16; ++y) {
      if ((x + y) & 1) {
        ASSERT_EQ(pix(x, y), 0x8000 | 7) << x << "," << y;
      } else {
        changed += pix(x, y) != 7;
      }
    }
  EXPECT_GT(changed, 100);
  // Set-mask: every written pixel gets bit 15, whatever the primitive.
  gpu_fresh();
  gp0({0xE6000001, 0x20000008, xy(0, 0), xy(4, 0), xy(0, 4)});
  gp0({0x60000008, xy(8, 0), xy(2, 2), 0x40000008, xy(12, 0), xy(14, 0)});
  EXPECT_EQ(pix(0, 0), 0x8001);
  EXPECT_EQ(pix(9, 1), 0x8001);
  EXPECT_EQ(pix(13, 0), 0x8001);
}

TEST_P(Raster, OffsetWrapsVerticesToElevenBits) {
  // Offset 1000 moves x 100 to 1100, which wraps to -948: the triangle is off-screen.
  gp0({0xE5000000 | 1000});
  gp0({0x20FFFFFF, xy(100, 0), xy(110, 0), xy(100, 10)});
  EXPECT_EQ(coverage(0, 0, 16, 12, 0).find('#'), std::string::npos);
  for (u32 x = 1000; x < 1024; ++x) EXPECT_EQ(pix(x, 1), 0) << x;
  // Offset -8 brings x 10 back to 2.
  gp0({0xE5000000 | (static_cast<u32>(-8) & 0x7FF)});
  gp0({0x20FFFFFF, xy(10, 0), xy(14, 0), xy(10, 4)});
  EXPECT_EQ(coverage(0, 0, 7, 1, 0), "..####.\n");
}

// The offset moves a primitive whole, and then the positions of its pixels
// wrap to 11 bits: a ground quad and a line that the bottom buffer's offset
// takes past row 1023 (in part) stay below the buffer, drawing nothing; a triangle that
// x offset -1024 takes across -1024 shows only its part beyond, at the right.
TEST_P(Raster, OffsetMovesPrimitivesWholeBeforeTheirPixelsWrap) {
  const auto drawn = [] {
    u32 n = 0;
    for (u32 i = 0; i < 1024 * 512; ++i) n += vram[i] != 0;
    return n;
  };
  gp0({0xE5000000 | 256u << 11});
  gp0({0x28FFFFFF, xy(1023, 805), xy(100, 833), xy(653, 737), xy(-292, 765)});
  EXPECT_EQ(drawn(), 0u) << "quad";
  gp0({0x40FFFFFF, xy(10, 700), xy(10, 790)});
  EXPECT_EQ(drawn(), 0u) << "line";
  gp0({0xE5000000 | 0x400});
  gp0({0x20FFFFFF, xy(-10, 0), xy(10, 0), xy(-10, 20)});
  gp0({0x40FFFFFF, xy(-4, 30), xy(4, 30)});
  EXPECT_EQ(coverage(1008, 0, 16, 1, 0), "......##########\n");
  EXPECT_EQ(coverage(1016, 30, 8, 1, 0), "....####\n");
  EXPECT_EQ(coverage(0, 0, 16, 31, 0).find('#'), std::string::npos);
}

// The two paths against each other on random primitives of every kind.
// Large primitives over the screen's edges, and small slivers around a point.
// A colour of 128 takes the raw texels' loops on the span path.
class RasterPaths : public ::testing::TestWithParam<int> {};
INSTANTIATE_TEST_SUITE_P(Spread, RasterPaths, ::testing::Values(0, 1),
                         [](const auto& info) { return std::string(info.param == 1 ? "small" : "large"); });

TEST_P(RasterPaths, SpansEqualReferenceOnRandomPrimitives) {
  const bool small = GetParam() == 1;
  std::mt19937 rng(small ? 99 : 1234);
  auto rnd = [&](u32 n) { return static_cast<u32>(rng() % n); };
  // Now and then the colour that leaves a texture as it is.
  auto colour = [&] { return rnd(4) == 0 ? 0x808080u : rnd(1 << 24); };
  std::vector<std::vector<u32>> stream;
  for (int i = 0; i < (small ? 4000 : 600); ++i) {
    std::vector<u32> w;
    const u32 kind = rnd(6);
    const i32 cx = static_cast<i32>(rnd(300)), cy = static_cast<i32>(rnd(220));
    auto vert = [&] {
      if (small) return xy(cx + static_cast<i32>(rnd(13)) - 6, cy + static_cast<i32>(rnd(13)) - 6);
      return xy(static_cast<i32>(rnd(360)) - 40, static_cast<i32>(rnd(280)) - 20);
    };
    if (kind == 0) {
      w.push_back(0xE1000000 | rnd(0x4000));
      w.push_back(0xE2000000 | rnd(1 << 20));
      w.push_back(0xE6000000 | rnd(4));
    } else if (kind <= 3) {
      const u32 cmd = 0x20 | rnd(32);
      w.push_back(cmd << 24 | colour());
      const int n = (cmd & 8) ? 4 : 3;
      for (int k = 0; k < n; ++k) {
        if (k && (cmd & 0x10)) w.push_back(rnd(1 << 24));
        w.push_back(vert());
        if (cmd & 4) w.push_back(tw(rnd(256), rnd(256), k == 0 ? rnd(1 << 15) : k == 1 ? rnd(0x1000) : 0));
      }
    } else if (kind == 4) {
      const u32 cmd = 0x60 | rnd(32);
      w.push_back(cmd << 24 | colour());
      w.push_back(vert());
      if (cmd & 4) w.push_back(tw(rnd(256), rnd(256), rnd(1 << 15)));
      if ((cmd & 0x18) == 0) w.push_back(xy(static_cast<i32>(rnd(80)), static_cast<i32>(rnd(80))));
    } else {
      w.push_back(0xE3000000 | rnd(64) | rnd(64) << 10);
      w.push_back(0xE4000000 | (200 + rnd(824)) | (150 + rnd(362)) << 10);
      w.push_back(0xE5000000 | rnd(1 << 22));
    }
    stream.push_back(w);
  }
  std::vector<u16> noise(PC_VRAM_PIXELS);
  for (auto& p : noise) p = static_cast<u16>(rng());
  std::vector<u16> out[3];
  const int saved = gpu_raster_reference(), saved_wide = gpu_raster_wide();
  for (int path = 0; path < 3; ++path) {
    gpu_use_path(path);
    gpu_fresh();
    std::copy(noise.begin(), noise.end(), vram);
    for (const auto& w : stream) gpu_soft_gp0(w.data(), static_cast<u32>(w.size()));
    out[path].assign(vram, vram + PC_VRAM_PIXELS);
  }
  gpu_raster_use_reference(saved);
  gpu_raster_use_wide(saved_wide);
  for (int path : {0, 2}) {
    size_t diffs = 0, first = 0;
    for (size_t i = 0; i < PC_VRAM_PIXELS; ++i)
      if (out[path][i] != out[1][i] && diffs++ == 0) first = i;
    EXPECT_EQ(diffs, 0u) << "path " << path << " first at (" << first % 1024 << ", " << first / 1024 << "): spans "
                         << std::hex << out[path][first] << " reference " << out[1][first];
  }
  EXPECT_NE(out[0], noise);
}

// Pictures with transparent texels: a screen-sized textured quad (the right
// edge of its second triangle runs down in rows of one to three pixels) and
// small textured triangles, from a page and palettes where about a third of
// the texels are 0, over noise; at every depth, raw, unmodulated and
// modulated, flat and Gouraud, opaque and blended in each mode, on the three
// paths.
TEST(RasterPicture, TransparentTexelsKeepTheTargetOnEveryPath) {
  std::mt19937 rng(7);
  std::vector<u16> noise(PC_VRAM_PIXELS);
  for (auto& p : noise) p = static_cast<u16>(rng());
  // The page at (320, 256), 256 halfwords by 256 lines, and the palettes on
  // line 496: a third of each 0 (the palettes' entry 0 among them).
  std::vector<std::vector<u32>> stream;
  for (u32 cmd : {0x2Cu, 0x2Du, 0x2Eu, 0x3Cu, 0x3Eu})
    for (u32 depth = 0; depth < 3; ++depth)
      for (u32 k = 0; k < 8; ++k) {  // both colours in each blend mode
        const u32 colour = k & 1 ? 0x6090C0u : 0x808080u, mode = k >> 1;
        const u32 page = page_bits(depth, mode, 5, 1), clut = 496 << 6 | depth;
        std::vector<u32> w{0xE1000000 | page, cmd << 24 | colour, xy(32, 8), tw(0, 0, clut)};
        const i32 px[3][2] = {{287, 8}, {32, 168}, {287, 168}};
        const u32 uv[3][2] = {{255, 0}, {0, 160}, {255, 160}};
        for (int k = 0; k < 3; ++k) {
          if (cmd & 0x10) w.push_back(0x404040u + 0x202020u * static_cast<u32>(k));
          w.push_back(xy(px[k][0], px[k][1]));
          w.push_back(tw(uv[k][0], uv[k][1], k == 0 ? page : 0));
        }
        stream.push_back(w);
        // Small triangles over the same page.
        for (int t = 0; t < 40; ++t) {
          const i32 cx = static_cast<i32>(rng() % 300), cy = static_cast<i32>(rng() % 220);
          std::vector<u32> s{(cmd & ~8u) << 24 | colour};
          for (int k = 0; k < 3; ++k) {
            if (k && (cmd & 0x10)) s.push_back(rng() & 0xFFFFFF);
            s.push_back(xy(cx + static_cast<i32>(rng() % 9), cy + static_cast<i32>(rng() % 9)));
            s.push_back(tw(rng() % 256, rng() % 256, k == 0 ? clut : k == 1 ? page : 0));
          }
          stream.push_back(s);
        }
      }
  std::vector<u16> out[3], start;
  const int saved = gpu_raster_reference(), saved_wide = gpu_raster_wide();
  for (int path = 0; path < 3; ++path) {
    gpu_use_path(path);
    gpu_fresh();
    std::copy(noise.begin(), noise.end(), vram);
    std::mt19937 tex_rng(11);
    for (u32 y = 256; y < 512; ++y)
      for (u32 x = 320; x < 576; ++x) put(x, y, tex_rng() % 3 == 0 ? 0 : static_cast<u16>(tex_rng()));
    for (u32 x = 0; x < 272; ++x) put(x, 496, x % 3 == 0 ? 0 : static_cast<u16>(tex_rng()));
    start.assign(vram, vram + PC_VRAM_PIXELS);
    gp0({0xE4000000 | 239u << 10 | 319u});
    for (const auto& w : stream) gpu_soft_gp0(w.data(), static_cast<u32>(w.size()));
    out[path].assign(vram, vram + PC_VRAM_PIXELS);
  }
  gpu_raster_use_reference(saved);
  gpu_raster_use_wide(saved_wide);
  // Inside the quads, texels of 0 left pixels as they were.
  size_t kept = 0;
  for (u32 y = 16; y < 160; ++y)
    for (u32 x = 40; x < 280; ++x) kept += out[1][y * 1024 + x] == start[y * 1024 + x];
  EXPECT_GT(kept, 100u);
  for (int path : {0, 2}) {
    size_t diffs = 0, first = 0;
    for (size_t i = 0; i < PC_VRAM_PIXELS; ++i)
      if (out[path][i] != out[1][i] && diffs++ == 0) first = i;
    EXPECT_EQ(diffs, 0u) << "path " << path << " first at (" << first % 1024 << ", " << first / 1024 << "): "
                         << std::hex << out[path][first] << " reference " << out[1][first];
  }
}

TEST_P(Raster, TexelsReadWhatThePrimitiveHasJustDrawn) {
  // A sprite whose texture is its own row one pixel to the left: each pixel
  // copies the one drawn just before it, so the first texel runs along the row.
  for (u32 x = 0; x < 40; ++x) vram[x] = static_cast<u16>(0x100 + x);
  gp0({0xE1000000 | page_bits(2, 0, 0), 0x64808080, xy(1, 0), tw(0, 0, 0), xy(32, 1)});
  for (u32 x = 1; x <= 32; ++x) EXPECT_EQ(pix(x, 0), 0x100) << x;
  EXPECT_EQ(pix(33, 0), 0x100 + 33);
}

TEST_P(Raster, SpansReachTheLastPixelsOfVideoMemory) {
  // A sprite row ending at (1023, 511) (no triangle reaches the last column):
  // the eight-pixel loop must not step past the end of video memory, and
  // keeps the pixels it does not draw.
  for (u32 x = 980; x < 1024; ++x) vram[511 * 1024 + x] = static_cast<u16>(0x1234 + x);
  for (u32 v = 0; v < 8; ++v)
    for (u32 u = 0; u < 40; ++u) vram[v * 1024 + u] = static_cast<u16>(0x1000 | u | v << 5);
  gp0({0xE1000000 | page_bits(2, 0, 0), 0x64808080, xy(990, 505), tw(0, 0, 0), xy(34, 7)});
  for (u32 x = 990; x < 1024; ++x) EXPECT_EQ(pix(x, 511), 0x1000 | (x - 990) | 6 << 5) << x;
  EXPECT_EQ(pix(989, 511), 0x1234 + 989);
}

}  // namespace

namespace {

TEST_P(Raster, TexelsReachTheLastPixelOfVideoMemory) {
  // Sprite rows of 16 texels from pages whose last column is 1023 on row 511:
  // the eight-pixel loop reads two halfwords a texel, and must not read past
  // the end of video memory for the last one.
  struct Case {
    u32 depth, page, u0;
  };
  for (const Case& c : {Case{2, 12, 240}, Case{0, 15, 240}, Case{1, 14, 240}}) {
    SCOPED_TRACE(c.depth);
    gpu_fresh();
    for (u32 x = 992; x < 1024; ++x) put(x, 511, static_cast<u16>(0x0100 * (x & 0xFF) + (x * 37 & 0xFF) + 1));
    put(1023, 511, 0xFF3E);
    for (u32 i = 0; i < 256; ++i) put(i, 300, static_cast<u16>(0x4000 | i * 3));
    gp0({0xE1000000 | page_bits(c.depth, 0, c.page, 1)});
    gp0({0x65808080, xy(0, 20), tw(c.u0, 255, 300 << 6), xy(16, 1)});
    for (u32 k = 0; k < 16; ++k) {
      const u32 u = c.u0 + k, px = c.page * 64;
      u16 want;
      if (c.depth == 2) want = pix(px + u, 511);
      else if (c.depth == 0) want = pix(0xF & pix(px + u / 4, 511) >> 4 * (u & 3), 300);
      else want = pix(0xFF & pix((px + u / 2) & 1023, 511) >> 8 * (u & 1), 300);
      EXPECT_EQ(pix(k, 20), want) << k;
    }
    // The last texel itself: 15-bit 0xFF3E, 4-bit index 15, 8-bit index 255.
    EXPECT_EQ(pix(15, 20), c.depth == 2 ? 0xFF3E : c.depth == 0 ? 0x4000 | 45 : 0x4000 | (255 * 3 & 0x3FFF)) << c.depth;
  }
}

}  // namespace

namespace {

TEST(RasterEdges, SmallTrianglesInTheLastRowsOfVideoMemoryMatchTheReference) {
  // Gouraud, textured and blended triangles with corners in the bottom-right
  // corner of video memory, over noise: blocks of their last rows would run
  // past its end, those a row higher into the last row.
  std::mt19937 rng(1023);
  auto rnd = [&](u32 n) { return static_cast<i32>(rng() % n); };
  auto colour = [&] { return static_cast<u32>(rng()) & 0xFFFFFF; };
  std::vector<u16> noise(PC_VRAM_PIXELS);
  for (auto& p : noise) p = static_cast<u16>(rng());
  std::vector<std::vector<u32>> stream;
  for (int t = 0; t < 200; ++t) {
    const u32 cmd = std::array<u32, 5>{0x30, 0x32, 0x34, 0x36, 0x3C}[static_cast<size_t>(t % 5)];
    const u32 page = page_bits(static_cast<u32>(t % 3), static_cast<u32>(t / 5 % 4), 5, 1) | (t / 20 % 2) << 9;
    std::vector<u32> w{0xE1000000 | page, cmd << 24 | colour()};
    const int verts = (cmd & 8) ? 4 : 3;
    for (int k = 0; k < verts; ++k) {
      if (k) w.push_back(colour());
      w.push_back(xy(1000 + rnd(24), 496 + rnd(16)));
      if (cmd & 4) w.push_back(tw(static_cast<u32>(rnd(256)), static_cast<u32>(rnd(256)), k == 0 ? 480u << 6 : k == 1 ? page : 0));
    }
    stream.push_back(w);
  }
  std::vector<u16> out[3];
  const int saved = gpu_raster_reference(), saved_wide = gpu_raster_wide();
  for (int path = 0; path < 3; ++path) {
    gpu_use_path(path);
    gpu_fresh();
    std::copy(noise.begin(), noise.end(), vram);
    for (const auto& w : stream) gpu_soft_gp0(w.data(), static_cast<u32>(w.size()));
    out[path].assign(vram, vram + PC_VRAM_PIXELS);
  }
  gpu_raster_use_reference(saved);
  gpu_raster_use_wide(saved_wide);
  EXPECT_NE(out[1], noise);
  for (int path : {0, 2}) {
    size_t diffs = 0, first = 0;
    for (size_t i = 0; i < PC_VRAM_PIXELS; ++i)
      if (out[path][i] != out[1][i] && diffs++ == 0) first = i;
    EXPECT_EQ(diffs, 0u) << "path " << path << " first at (" << first % 1024 << ", " << first / 1024 << ")";
  }
}

TEST(RasterEdges, TallestAndWidestTrianglesCoverWhatTheReferenceCovers) {
  // Triangles up to 1,023 wide and 511 high, the largest the GPU draws, with
  // edges from flat to steep: the span path steps its row bounds over every
  // row of them. Each is drawn alone on all three paths.
  std::mt19937 rng(511);
  auto rnd = [&](u32 n) { return static_cast<i32>(rng() % n); };
  const int saved = gpu_raster_reference(), saved_wide = gpu_raster_wide();
  for (int t = 0; t < 120; ++t) {
    const i32 x0 = rnd(300) - 150, y0 = rnd(100) - 50;
    i32 vx[3], vy[3];
    for (int k = 0; k < 3; ++k) {
      // Corners at the box's extremes half the time.
      vx[k] = x0 + (rnd(2) ? rnd(2) * 1023 : rnd(1024));
      vy[k] = y0 + (rnd(2) ? rnd(2) * 511 : rnd(512));
    }
    std::vector<u16> out[3];
    for (int path = 0; path < 3; ++path) {
      gpu_use_path(path);
      gpu_fresh();
      gp0({0x20123456, xy(vx[0], vy[0]), xy(vx[1], vy[1]), xy(vx[2], vy[2])});
      out[path].assign(vram, vram + PC_VRAM_PIXELS);
    }
    for (int path : {0, 2}) EXPECT_TRUE(out[path] == out[1]) << "triangle " << t << " path " << path;
  }
  gpu_raster_use_reference(saved);
  gpu_raster_use_wide(saved_wide);
}

}  // namespace

namespace {

TEST_P(Raster, PlainFillsCoverTheirRowsExactly) {
  // Opaque one-colour rows of every width from 1 to 40 and a few wider, on
  // tiles and on flat triangles: each row starts and stops at its own pixels.
  const u16 bg = 0x1234;
  for (u32 y = 0; y < 64; ++y)
    for (u32 x = 0; x < 140; ++x) put(x, y, bg);
  const i32 widths[] = {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 23, 24, 25, 31, 32, 33, 40, 63, 64, 65, 130};
  i32 y = 0;
  for (i32 w : widths) {
    gp0({0x60102030, xy(3, y), xy(w, 1)});
    // A right triangle whose row y + 1 runs from x = 3 to 3 + w - 1: rows of
    // every length below it.
    gp0({0x20405060, xy(3, y + 1), xy(3 + w, y + 1), xy(3, y + 2)});
    for (i32 r = y; r <= y + 1; ++r) {
      const u16 want = r == y ? rgb5(6, 4, 2) : rgb5(12, 10, 8);
      EXPECT_EQ(pix(2, r), bg) << w;
      for (i32 x = 3; x < 3 + w; ++x) ASSERT_EQ(pix(x, r), want) << w << " " << x;
      EXPECT_EQ(pix(3 + w, r), bg) << w;
    }
    y += 2;
  }
}

}  // namespace
