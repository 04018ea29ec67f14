// The title's drawing services: the scrolling menu backdrop through the soft
// GPU and the scroll wrap of background layers.
#include <cstdint>

#include "console/gpu/gpu.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "tests/game/kit/render_kit.h"

namespace {

// A 4-bit texel of the backdrop's 64 x 64 cell at (0xC0, 0x88) of page 13:
// index (u + 3v) mod 16, so that every row and column of the cell differs.
u32 backdrop_index(u32 u, u32 v) { return (u + 3 * v) % 16; }
u16 backdrop_colour(u32 index) { return static_cast<u16>(0x8000 | (index * 2 + 1) | (31 - index) << 10); }

void lay_backdrop_texture() {
  const u32 page_x = 13 * 64, tex_x = page_x + 0xC0 / 4, tex_y = 0x88;
  for (u32 v = 0; v < 64; ++v)
    for (u32 w = 0; w < 16; ++w) {
      u16 half = 0;
      for (u32 k = 0; k < 4; ++k) half = static_cast<u16>(half | backdrop_index(4 * w + k, v) << (4 * k));
      vram[(tex_y + v) * PC_VRAM_WIDTH + tex_x + w] = half;
    }
  // CLUT word 0x3E77: x = 0x37 * 16, y = 0x3E77 >> 6.
  const u32 clut_x = (0x3E77 & 0x3F) * 16, clut_y = 0x3E77 >> 6;
  for (u32 i = 0; i < 16; ++i) vram[clut_y * PC_VRAM_WIDTH + clut_x + i] = backdrop_colour(i);
}

using TitleDraw = RenderTest;

// The pattern is one 64 x 64 cell repeated over the screen, moving one
// pixel right and down each frame and wrapping every 64 frames.
TEST_F(TitleDraw, MenuBackdropTilesTheScreenAndScrollsDiagonally) {
  lay_backdrop_texture();
  for (u16 frame : {0, 5, 63, 64 + 21}) {
    ClearOTagR(ps1_ptr<u32>(kKitDisplayBuffer + 0x70), 8);
    scratch<u32>(kScratchPrimNext) = kKitPrimArea;
    ps1_w16(kScratchFrameCounter, frame);
    Menu_draw_backdrop();
    const std::vector<KitPrim> prims = kit_display_prims();
    ASSERT_EQ(prims.size(), 36u);
    EXPECT_EQ(prims[0].words[0] >> 24, 0xE1u);
    EXPECT_EQ(prims[0].words[0] & 0x1FF, 13u);
    for (std::size_t i = 1; i < prims.size(); ++i) EXPECT_EQ(prims[i].code(), 0x64u);
    kit_draw_display();
    const u32 s = frame & 63;
    for (u32 y = 0; y < 240; y += 7)
      for (u32 x = 0; x < 320; x += 5) {
        const u32 u = (x + 64 - s) % 64, v = (y + 64 - s) % 64;
        ASSERT_EQ(kit_pixel(static_cast<i32>(x), static_cast<i32>(y)), backdrop_colour(backdrop_index(u, v)))
            << "frame " << frame << " at " << x << "," << y;
      }
  }
}

// Offsets are 16.16 pixels; a cell is 32 pixels.
constexpr i32 kCell = 32 << 16;

using TitleScroll = GameTest;

TEST_F(TitleScroll, WrapBringsOffsetsIntoTheLayerAndLeavesBadSizesAlone) {
  struct Case {
    const char* what;
    u8 kind;
    i16 width, height;
    i32 x, y;
    i32 want_x, want_y;
  } cases[] = {
      {"inside", 1, 4, 2, 5 << 16, 7 << 16, 5 << 16, 7 << 16},
      {"past the right and bottom edges", 1, 4, 2, 4 * kCell + 0x1234, 2 * kCell + (3 << 16), 0x1234, 3 << 16},
      {"left of the first column, above the first row", 1, 4, 2, -1, -(1 << 16), 4 * kCell - 1,
       2 * kCell - (1 << 16)},
      {"many spans away", 1, 3, 1, 7 * 3 * kCell + 9, -5 * kCell - 2, 9, kCell - 2},
      {"a parallax layer keeps its x", 0, 4, 2, 9 * kCell, 3 * kCell, 9 * kCell, kCell},
      {"width and height 0 stay unwrapped", 1, 0, 0, -7 * kCell, 9 * kCell, -7 * kCell, 9 * kCell},
      // Sizes that never ended or overflowed on the console.
      {"negative sizes stay unwrapped", 1, -4, -1, 5 * kCell, -3 * kCell, 5 * kCell, -3 * kCell},
      {"1,024 cells and more are bounded to 1,023", 1, 1024, 0x7FFF, INT32_MIN, -1, 2143289344, 1023 * kCell - 1},
  };
  for (const Case& c : cases) {
    std::fill(std::begin(ps1ram), std::end(ps1ram), 0);
    BackdropLayer& l = ps1_rec<BackdropLayer>(kBackdropLayersAddr);
    l.kind = c.kind;
    l.width = c.width;
    l.height = c.height;
    l.scroll_x = c.x;
    l.scroll_y = c.y;
    Title_wrap_background_scroll(kBackdropLayersAddr);
    EXPECT_EQ(l.scroll_x, c.want_x) << c.what;
    EXPECT_EQ(l.scroll_y, c.want_y) << c.what;
    // The integer parts, y high and x low, in the word at +12.
    EXPECT_EQ(ps1_r32(kBackdropLayersAddr + 12),
              static_cast<u32>(c.want_y) >> 16 << 16 | static_cast<u32>(c.want_x) >> 16)
        << c.what;
  }
}

}  // namespace
