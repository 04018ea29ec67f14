// The ending's credits through the soft GPU: the scroll list run by its
// effect kind's mode table from its init, and the rows of one frame drawn
// in their columns with the gap an empty line leaves.
#include <gtest/gtest.h>

#include <vector>

#include "console/gpu/gpu.h"
#include "console/gpu/libgpu.h"
#include "game/stage/objects/vram_scrolls.h"
#include "game/stages/st1e/st1e.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

constexpr Ps1Address kListRows = 0x8010563C, kListModes = 0x801058DC, kSprites = 0x80105330;
constexpr u16 kRed = 0x001F, kGreen = 0x03E0, kBlue = 0x7C00;

class Credits : public ObjectTest {};

// Sprites 1-3 are 64 x 16 texels of one CLUT index each (red, green, blue) in
// the 4-bit page at (320, 256). Rows: sprite 1 and 2 in columns 0 and 2 with
// one empty line after them, sprite 3 across column 1, then sprite 1 in all
// three columns. On the list's 80th frame the rows stand at lines 179, 215
// and 233: 36 lines from the first to the second for its empty line.
TEST_F(Credits, OneFrameOfTheListDrawsItsRowsInTheirColumns) {
  kit_stage(0x1E, 0);
  kit_words(kListModes, {game_fn_addr(st1e::Stg_init_sprite_scroll), game_fn_addr(st1e::Stg_scroll_sprite_list),
                         game_fn_addr(st1e::Stg_finish_sprite_scroll)});
  for (u8 n = 1; n <= 3; ++n)
    kit_bytes(kSprites + 4 * n, std::vector<u8>{0, c_u8(16 * (n - 1)), 64, 0x15}.data(), 4);
  kit_bytes(kListRows, std::vector<u8>{1, 0, 2, 1, 0, 3, 0, 0, 1, 1, 1, 0}.data(), 12);
  ps1_w32(kCurrentDisplayBuffer, kDisplayBuffersAddr);
  const Ps1Address list = func_80031618();
  ps1_w8(list, 1);
  ps1_w8(list + 2, 0x22);
  auto& ot = ps1_rec<DisplayBuffer>(kDisplayBuffersAddr).ot;
  st1e::St1e_dispatch_sprite_scroll(list);  // the init
  EXPECT_EQ(ps1_rec<SpriteListRecord>(list).mode, 1u);
  for (u32 f = 1; f <= 80; ++f) {
    ClearOTagR(ot, 8);
    ps1_w32(kScratchPrimArea, 0x80180000);
    st1e::St1e_dispatch_sprite_scroll(list);
  }
  kit_soft_gpu();
  u16* vram = gpu_soft_vram();
  for (u32 v = 0; v < 48; ++v)
    for (u32 x = 320; x <= 336; ++x) vram[(256 + v) * 1024 + x] = static_cast<u16>(0x1111 * (1 + v / 16));
  vram[496 * 1024 + 1] = kRed;
  vram[496 * 1024 + 2] = kGreen;
  vram[496 * 1024 + 3] = kBlue;
  const u32 env[] = {0xE3000000, 0xE4000000 | 511u << 10 | 1023u, 0xE5000000};
  gpu_soft_gp0(env, 3);
  DrawOTag(static_cast<u32*>(ps1_to_host(kDisplayBuffersAddr + kDisplayBufferOtHead)));
  struct Px {
    u32 x, y;
    u16 want;
  } const px[] = {
      {100, 178, 0},      // above the first row
      {80, 179, kRed},    {143, 194, kRed},  // column 0 ends at x 144, 64 wide
      {79, 186, 0},       {144, 186, 0},    {150, 186, 0},
      {176, 186, kGreen}, {302, 186, kGreen}, {303, 186, 0},  // column 2: 176 to 303
      {100, 195, 0},      {100, 214, 0},     // the row's empty line and spacing
      {32, 215, kBlue},   {286, 230, kBlue}, {31, 220, 0}, {287, 220, 0},  // column 1: 32 to 287
      {100, 231, 0},      {100, 233, kRed},  {200, 236, kRed}, {250, 239, kRed},
  };
  for (const Px& p : px) EXPECT_EQ(kit_vram_at(p.x, p.y), p.want) << p.x << "," << p.y;
}

}  // namespace
