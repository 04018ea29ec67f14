#include <gtest/gtest.h>

#include <vector>

#include "game/core/core.h"
#include "tests/game/kit/render_kit.h"

namespace {

constexpr u32 kTex = kKitPaletteField | kKitTexPage;

class EffectQueueTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    scratch<u16>(kScratchFarLimit) = 1000;
  }
  // A sprite as effect code fills it: world position, half size, flags.
  Ps1Address sprite(i16 x, i16 y, i16 z, i16 half, u8 flags = 0, u32 colour = 0x2C808080u) {
    const Ps1Address p = Effect_take_sprite_primitive();
    u32* w = prim_words(p);
    w[1] = colour;
    w[2] = kit_xy(x, y);
    w[3] = kTex & 0xFFFF0000u;
    w[4] = static_cast<u16>(z);
    w[5] = kKitTexPage << 16 | 0x1F;
    w[6] = static_cast<u16>(half);
    w[7] = 0x1F00;
    w[8] = flags;
    w[9] = 0x1F1F;
    return p;
  }
};

// The cap: 256 takes, then null without touching the primitive area.
TEST_F(EffectQueueTest, TheQueueHoldsTwoHundredFiftySixPrimitives) {
  for (u32 i = 0; i < 128; ++i) {
    EXPECT_EQ(Effect_take_sprite_primitive(), kKitPrimArea + 72 * i);
    EXPECT_EQ(Effect_take_line_primitive(), kKitPrimArea + 72 * i + 40);
  }
  EXPECT_EQ(ps1_r32(kEffectSpriteCountAddr), 256u);
  EXPECT_EQ(ps1_r32(kEffectSpriteQueueAddr + 4 * 255), kKitPrimArea + 72 * 127 + 40);
  EXPECT_EQ(Effect_take_sprite_primitive(), 0u);
  EXPECT_EQ(Effect_take_line_primitive(), 0u);
  EXPECT_EQ(scratch<u32>(kScratchPrimNext), kKitPrimArea + 72 * 128);
  Effect_draw_queued_sprites();
  EXPECT_EQ(ps1_r32(kEffectSpriteCountAddr), 0u);
  EXPECT_NE(Effect_take_sprite_primitive(), 0u);
}

// A sprite: a screen-aligned square around its projected centre at entry
// z >> 3, the depth cue OR'd into its palette word, the picture it makes.
TEST_F(EffectQueueTest, SpriteSquareSlotAndPicture) {
  ps1_w8(kDepthCueTableAddr + 3, 0x04);  // band of 1536
  const Ps1Address p = sprite(0, 0, 1536, 64);
  Effect_draw_queued_sprites();
  const auto prims = kit_world_prims();
  ASSERT_EQ(prims.size(), 1u);
  EXPECT_EQ(prims[0].at, p);
  EXPECT_EQ(prims[0].slot, 1536 >> 3);
  EXPECT_EQ(prims[0].words, (std::vector<u32>{0x2C808080u, kit_xy(144, 104), (kTex & 0xFFFF0000u) | 0x40000,
                                              kit_xy(176, 104), kKitTexPage << 16 | 0x1F, kit_xy(144, 136), 0x1F00,
                                              kit_xy(176, 136), 0x1F1F}));
  // The reference first: it clears the screen after itself.
  const u32 want = kit_reference_hash({{0x2C808080u, kit_xy(144, 104), (kTex & 0xFFFF0000u) | 0x40000,
                                        kit_xy(176, 104), kKitTexPage << 16 | 0x1F, kit_xy(144, 136), 0x1F00,
                                        kit_xy(176, 136), 0x1F1F}});
  kit_draw_world();
  kit_expect_picture("effect_sprite", want);
}

// The depth window 192 .. 4 x far limit, the screen window of the centre,
// and flag bit 3 (no depth cue): colour and palette word unchanged.
TEST_F(EffectQueueTest, SpriteWindowsAndNoDepthCue) {
  struct Case {
    i16 x, z;
    bool drawn;
  } cases[] = {{0, 191, false}, {0, 192, true}, {0, 4000, true}, {0, 4001, false},
               // x 673 on screen: 160 + 384 * x / 1536 = 673 for x 2052; 672 for x 2048
               {2048, 1536, true}, {2052, 1536, false}};
  for (const Case& c : cases) {
    SetUp();
    sprite(c.x, 0, c.z, 8);
    Effect_draw_queued_sprites();
    EXPECT_EQ(kit_world_prims().size(), c.drawn ? 1u : 0u) << c.x << " " << c.z;
    EXPECT_EQ(scratch<u32>(kScratchPrimNext), kKitPrimArea + 40) << "the memory stays used";
  }
  SetUp();
  ps1_w8(kDepthCueTableAddr + 3, 0x04);  // band of 1536
  SetFarColor(0, 0, 0);
  SetFogNear(100, 384);
  sprite(0, 0, 1536, 8, kSpriteNoDepthCue, 0x2C806040u);
  sprite(0, 0, 1536, 8, 0, 0x2C806040u);
  Effect_draw_queued_sprites();
  const auto prims = kit_world_prims();
  ASSERT_EQ(prims.size(), 2u);
  EXPECT_EQ(prims[1].words[0], 0x2C806040u);
  EXPECT_EQ(prims[1].words[2], kTex & 0xFFFF0000u);
  EXPECT_NE(prims[0].words[0], 0x2C806040u);
  EXPECT_EQ(prims[0].words[2], (kTex & 0xFFFF0000u) | 0x40000);
}

// A line: its draw-mode packet first, then the line, at entry (SZ1 + SZ2) >> 4.
TEST_F(EffectQueueTest, LineWithItsDrawModePacket) {
  const Ps1Address p = Effect_take_line_primitive();
  u32* w = prim_words(p);
  w[0] = kit_xy(64, 0);      // second point x, y
  w[1] = 0x52104080u;
  w[2] = kit_xy(-64, 0);     // first point
  w[3] = 0x010101u;
  w[4] = 1536u | 3072u << 16;
  w[6] = 0xE1000020u;
  w[7] = 0xFFFFFFFFu;
  Effect_draw_queued_sprites();
  const auto prims = kit_world_prims();
  ASSERT_EQ(prims.size(), 2u);
  EXPECT_EQ(prims[0].at, p + 20);
  EXPECT_EQ(prims[0].slot, (1536 + 3072) >> 4);
  EXPECT_EQ(prims[0].words, (std::vector<u32>{0xE1000020u, 0}));
  EXPECT_EQ(prims[1].at, p);
  EXPECT_EQ(prims[1].slot, (1536 + 3072) >> 4);
  EXPECT_EQ(prims[1].words, (std::vector<u32>{0x52104080u, kit_xy(144, 120), 0x010101u, kit_xy(168, 120)}));
}

// The squares form: every entry a sprite, no screen window, the corner pass
// under the matrix at 0x80097CD4.
TEST_F(EffectQueueTest, SquaresUseTheirOwnMatrixAndNoScreenWindow) {
  GteMatrix& m = ps1_rec<GteMatrix>(kSquaresMatrixAddr);
  m = GteMatrix{{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, 0, {100, 0, 0}};
  sprite(0, 0, 1536, 64);
  sprite(2052, 0, 1536, 8);
  Effect_draw_queued_squares();
  const auto prims = kit_world_prims();
  ASSERT_EQ(prims.size(), 2u);
  EXPECT_EQ(prims[1].words[1], kit_xy(144 + 25, 104));
}

// The lens ring: 11 rings of 16 quads from the display picture, entry 2 of
// the display buffer's table; quads with texels off the page stay unlinked.
TEST_F(EffectQueueTest, RadialMeshRingsAndGaps) {
  for (u32 i = 0; i < 16; ++i) {
    const i32 a = 256 * static_cast<i32>(i + 1);
    ps1_w16(kRingDirXAddr + 8 * i, static_cast<u16>(rcos(a)));
    ps1_w16(kRingDirYAddr + 8 * i, static_cast<u16>(rsin(a)));
  }
  Effect_draw_radial_mesh(160, 120, 0, 80);
  EXPECT_EQ(scratch<u32>(kScratchPrimNext), kKitPrimArea + 40 * 11 * 16);
  const auto prims = kit_display_prims();
  EXPECT_EQ(prims.size(), 11u * 16u);
  for (const auto& p : prims) {
    EXPECT_EQ(p.slot, 2);
    EXPECT_EQ(p.words[0], 0x2C808080u);
  }
  // The first quad of the first ring: centre and the first direction.
  const u32* q = prim_words(kKitPrimArea);
  EXPECT_EQ(q[2], kit_xy(160, 120));
  EXPECT_EQ(q[5] >> 16, 0x101u) << "right half of the picture: the page 64 texels on";
  EXPECT_EQ(q[3] & 0xFF, 96u);
  // A ring reaching past the page leaves gaps but takes its memory.
  SetUp();
  for (u32 i = 0; i < 16; ++i) {
    const i32 a = 256 * static_cast<i32>(i + 1);
    ps1_w16(kRingDirXAddr + 8 * i, static_cast<u16>(rcos(a)));
    ps1_w16(kRingDirYAddr + 8 * i, static_cast<u16>(rsin(a)));
  }
  Effect_draw_radial_mesh(160, 120, 0, 200);
  EXPECT_EQ(scratch<u32>(kScratchPrimNext), kKitPrimArea + 40 * 11 * 16);
  EXPECT_LT(kit_display_prims().size(), 11u * 16u);
}

// The 16th direction reads the halfwords after the coarse tables.
TEST_F(EffectQueueTest, RadialMeshLastDirectionReadsPastTheTables) {
  ps1_w16(kCoarseCosineAddr + 128, 0x1000);
  ps1_w16(kCoarseSineAddr + 128, 0x0800);
  EXPECT_EQ(kRingDirXAddr + 8 * 15, kCoarseCosineAddr + 128);
  EXPECT_EQ(kRingDirYAddr + 8 * 15, kCoarseSineAddr + 128);
  Effect_draw_radial_mesh(100, 100, 0, 64);
  const u32* last = prim_words(kKitPrimArea + 40 * 15);
  // Outer point of ring 0 along (4096, 2048) / 4096: radius 0 + (64 x rsin(0) >> 12) = 0.
  EXPECT_EQ(last[8], kit_xy(100, 100));
  const u32* ring1 = prim_words(kKitPrimArea + 40 * (16 + 15));
  const i32 r1 = (64 * rsin(32)) >> 12;
  EXPECT_EQ(ring1[8], kit_xy(100 + r1, 100 + (r1 * 2048 >> 12)));
}

}  // namespace
