// Blob shadows: queued under records over a hand-built map, drawn as quads
// through the geometry unit into the world ordering table.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/kit/actor_kit.h"
#include "tests/game/kit/map_kit.h"
#include "tests/game/kit/render_kit.h"

namespace {

class ShadowQueue : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    KitMap map(4, 4);
    map.terrain(0, 0, 2);  // floor at y -257 over x and z 0-511
  }
  Ps1Address record(i16 x, i16 y, i16 z, i16 yaw) {
    const Ps1Address rec = kit_place(kPool20, 0, 3, 1);
    ps1_w8(rec + 1, 0x20);
    kit_words(rec + 0x14, {static_cast<u16>(x) | static_cast<u32>(static_cast<u16>(y)) << 16, static_cast<u16>(z)});
    ps1_w16(rec + 0x56, static_cast<u16>(yaw));
    return rec;
  }
};

TEST_F(ShadowQueue, UnderRecordsAndPoints) {
  // Above the floor: the ground; below it, the record's own y; carried, its y.
  const Ps1Address rec = record(100, -400, 200, 0x1234);
  func_8002C8CC(rec, 48, 512, 1);
  ps1_w16(rec + 0x16, static_cast<u16>(-100));
  func_8002C8CC(rec, 0x7FFF, 960, 3);
  Shadow_queue_actor_unclamped(rec, 12, 64, 2);
  ps1_w16(rec + 0x116, 0x300);
  ps1_w8(rec + 0x76, 1);
  Shadow_queue_actor_unclamped(rec, 12, 0, 0);
  EXPECT_EQ(kit_shadows(), "100,-257,200 48/512/1 143 100,-100,200 16383/960/3 0 100,-257,200 12/64/2 -157 "
                           "100,-100,200 12/0/0 0");
  auto turn = [](u32 i) { return ps1_r16(kShadowQueueAddr + 12 * i + 6) & 0xFFF; };
  EXPECT_EQ(turn(0), 0x234u) << "the yaw, kept to 12 bits";
  EXPECT_EQ(turn(3), 0x234u - 0x300u + 0x1000u) << "the yaw less the body turn";
  // A bare point: its shape kind from +6; the height above the ground comes back.
  kit_words(0x80170000, {static_cast<u16>(300) | static_cast<u32>(static_cast<u16>(-300)) << 16, 50 | 1u << 16});
  EXPECT_EQ(Shadow_queue_at_ground(0x80170000, 20, 128, 0x777), static_cast<i32>(c_u16(-257 + 300)));
  EXPECT_EQ(ps1_r32(kShadowCountAddr), 5u);
  const ShadowEntry& e = ps1_rec<ShadowEntry>(kShadowQueueAddr + 4 * 12);
  EXPECT_EQ(e.turn, 0x2777u);
  EXPECT_EQ(e.size, 20u | 1u << 14);
  // Full at 64: further shadows are dropped.
  ps1_w32(kShadowCountAddr, 64);
  func_8002C8CC(rec, 1, 1, 1);
  Shadow_queue_actor_unclamped(rec, 1, 1, 1);
  EXPECT_EQ(Shadow_queue_at_ground(0x80170000, 1, 1, 1), 0);
  EXPECT_EQ(ps1_r32(kShadowCountAddr), 64u);
  EXPECT_EQ(ps1_r32(kShadowQueueAddr + 12 * 64), 0u);
}

// The camera 1,536 above the ground looking straight down: a ground point
// (x, 0, z) lands at (160 + x / 4, 120 - z / 4) at screen depth 1,536.
class ShadowDraw : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    kit_sine_table();
    kit_view(0, -1536, 0, 0, -1024);
    scratch<u16>(kScratchFarLimit) = 4000;
  }
  // A diamond of half diagonal 256: turn 512 and spread 512 put its corners on the axes.
  void queue(i16 x, i16 z, i16 height, u32 shape = 0, i32 size = 256, i32 spread = 512) {
    const u32 n = ps1_r32(kShadowCountAddr);
    ShadowEntry& e = ps1_rec<ShadowEntry>(kShadowQueueAddr + 12 * n);
    e = ShadowEntry{x, 0, z, c_u16((spread / 64) << 12 | 512), c_u16(size | shape << 14), height};
    ps1_w32(kShadowCountAddr, n + 1);
  }
  static std::vector<u32> quad(u32 colour, i32 cx, i32 cy, u32 u0) {
    return {colour,         kit_xy(cx, cy - 64), 0x3EF4u << 16 | 224u << 8 | u0, kit_xy(cx + 64, cy),
            0x45u << 16 | 224u << 8 | (u0 + 31), kit_xy(cx - 64, cy), 255u << 8 | u0, kit_xy(cx, cy + 64),
            255u << 8 | (u0 + 31)};
  }
};

TEST_F(ShadowDraw, QuadCornersTextureAndSlot) {
  queue(0, 0, 10);
  queue(-200, -120, 10, 2);
  Shadow_draw_queue();
  EXPECT_EQ(ps1_r32(kShadowCountAddr), 0u);
  EXPECT_EQ(ps1_r16(kShadowQueueAddr + 12 + 6), 2u) << "the entry's turn word now holds the shape kind";
  const auto prims = kit_world_prims();
  ASSERT_EQ(prims.size(), 2u);
  EXPECT_EQ(prims[1].words, quad(0x2E808080u, 160, 120, 224));
  EXPECT_EQ(prims[0].words, quad(0x2E808080u, 110, 150, 192)) << "another shape kind takes the other half of the texture";
  EXPECT_EQ(prims[1].slot, (256 * 4 * 1536 >> 12) / 2);
  EXPECT_EQ(prims[1].at, kKitPrimArea);
  EXPECT_EQ(scratch<u32>(kScratchPrimNext), kKitPrimArea + 80);
}

TEST_F(ShadowDraw, FadeWithHeightAndTheDepthWindow) {
  struct Case {
    i16 height;
    bool drawn;
    u32 colour;
  } cases[] = {{-50, true, 0x2E808080}, {63, true, 0x2E808080}, {64, true, 0x2E808080}, {320, true, 0x2E404040},
               {576, true, 0x2E000000}, {577, false, 0}};
  for (const Case& c : cases) {
    SetUp();
    queue(0, 0, c.height);
    Shadow_draw_queue();
    const auto prims = kit_world_prims();
    ASSERT_EQ(prims.size(), c.drawn ? 1u : 0u) << c.height;
    if (c.drawn) EXPECT_EQ(prims[0].words[0], c.colour) << c.height;
    EXPECT_EQ(scratch<u32>(kScratchPrimNext), kKitPrimArea + 40) << c.height << ": the primitive is taken either way";
  }
  // Nearer than 48 or beyond the far limit: no primitive at all.
  for (i32 eye : {-191, -1536}) {
    SetUp();
    kit_view(0, eye, 0, 0, -1024);
    scratch<u16>(kScratchFarLimit) = 383;
    queue(0, 0, 0);
    Shadow_draw_queue();
    EXPECT_EQ(kit_world_prims().size(), 0u) << eye;
    EXPECT_EQ(scratch<u32>(kScratchPrimNext), kKitPrimArea) << eye;
  }
}

// The scale shift scales the corners and the view's own translation alike:
// the same picture, twice the depth for the ordering table.
TEST_F(ShadowDraw, ScaleShiftKeepsThePictureAndDeepensTheSlot) {
  kit_view(0, -1536, 0, 0, -1024, 1);
  queue(0, 0, 0);
  Shadow_draw_queue();
  const auto prims = kit_world_prims();
  ASSERT_EQ(prims.size(), 1u);
  EXPECT_EQ(prims[0].words, quad(0x2E808080u, 160, 120, 224));
  EXPECT_EQ(prims[0].slot, (256 * 4 * 3072 >> 12) / 2);
}

// MENDED: an ordering-table index past the table is dropped and counted as
// the renderers drop theirs, not written past the table.
TEST_F(ShadowDraw, SlotPastTheTableIsDroppedAndCounted) {
  kit_view(0, -9000, 0, 0, -1024, 2);
  queue(0, 0, 0);
  Shadow_draw_queue();
  EXPECT_EQ(kit_world_prims().size(), 0u);
  EXPECT_EQ(world_ot_dropped(), 1u);
}

}  // namespace
