// The flight scenes' glow chain and rising bursts on stage 02's overlay: the
// packets they link at entry 2 of the display buffer's table, the glow's
// set-up frame, the burst stepped through the stage effect table by its
// subtype and freed at the top of the screen.
#include <array>
#include <string>
#include <vector>

#include "console/gpu/gpu.h"
#include "console/gpu/libgpu.h"
#include "game/stages/st02/st02.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

constexpr Ps1Address kGlowTable = 0x8010A628, kBurstRows = 0x80107B14, kSubtypeTable = 0x80107B44;

class FlightFx : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    stage_effects(0x02, {{7, game_fn_addr(st02::Stg_dispatch_subtype)}});
    ps1_w32(kSubtypeTable + 4 * 3, game_fn_addr(st02::Stg_burst_step));
  }
  static void new_frame() {
    ClearOTagR(ps1_ptr<u32>(kKitDisplayBuffer + 0x70), 8);
    scratch<u32>(kScratchPrimNext) = kKitPrimArea;
  }
  // A packet at entry 2 as its corners, colour and texture words.
  struct Quad {
    i32 left, top, right, bottom;
    u32 colour, uv0_clut, uv1_page, uv2, uv3;
    bool operator==(const Quad&) const = default;
  };
  static std::vector<Quad> entry2() {
    std::vector<Quad> out;
    for (const KitPrim& p : kit_display_prims()) {
      EXPECT_EQ(p.slot, 2);
      EXPECT_EQ(p.words.size(), 9u);
      const auto& w = p.words;
      EXPECT_EQ(w[3], (w[1] & 0xFFFF0000u) | (w[3] & 0xFFFF)) << "top edge";
      EXPECT_EQ(w[5] & 0xFFFF, w[1] & 0xFFFF) << "left edge";
      out.push_back(
          {sx_of(w[1]), sy_of(w[1]), sx_of(w[7]), sy_of(w[7]), w[0], w[2], w[4], w[6] & 0xFFFF, w[8] & 0xFFFF});
    }
    return out;
  }
  static Ps1Address glow(u8 active, i16 x, i16 y) {
    const Ps1Address g = effect(1, 0x20, 0, x, y, 0, 0x1C);
    ps1_w8(g + 0x0D, active);
    return g;
  }
};

// The rows the glow's set-up writes: cell, k, half size, R, G, B.
struct Row {
  u32 cell;
  i32 k, half;
  u32 r, g, b;
};
constexpr Row kRows[8] = {{2, 80, 40, 64, 32, 32},   {1, 30, 8, 56, 40, 40},     {1, -20, 4, 16, 16, 16},
                          {2, -30, 8, 56, 56, 56},   {1, -50, 10, 64, 64, 64},   {2, -100, 18, 48, 32, 32},
                          {1, -130, 26, 16, 16, 16}, {2, -150, 36, 40, 40, 40}};

// The first active frame only writes the element table (rows 8 and 9
// inactive); from the next, the light at the centre draws the eight squares
// centred there, each with its row's size, colour and texture cell.
TEST_F(FlightFx, GlowSetsUpThenDrawsItsChainAtTheCentre) {
  for (u32 i = 0; i < 80; ++i) ps1_w8(kGlowTable + i, 0xEE);
  const Ps1Address g = glow(1, 160, 120);
  new_frame();
  st02::Stg_glow_update(g);
  EXPECT_EQ(ps1_r8(g + 8), 1);
  EXPECT_TRUE(kit_display_prims().empty());
  for (u32 i = 0; i < 10; ++i) {
    const auto& e = ps1_rec<GlowElement>(kGlowTable + 8 * i);
    if (i >= 8) {
      EXPECT_EQ(e.active, 0) << i;
      continue;
    }
    EXPECT_NE(e.active, 0) << i;
    EXPECT_EQ((std::array<i32, 6>{e.cell, e.k, e.half, e.rgb[0], e.rgb[1], e.rgb[2]}),
              (std::array<i32, 6>{static_cast<i32>(kRows[i].cell), kRows[i].k, kRows[i].half,
                                  static_cast<i32>(kRows[i].r), static_cast<i32>(kRows[i].g),
                                  static_cast<i32>(kRows[i].b)}))
        << i;
  }
  new_frame();
  st02::Stg_glow_update(g);
  EXPECT_EQ(ps1_r8(g + 8), 1);
  std::vector<Quad> want;
  for (const Row& r : kRows) {
    const u32 u = (r.cell * 64 + 64) & 0xFF;
    want.insert(want.begin(), Quad{160 - r.half, 120 - r.half, 160 + r.half, 120 + r.half,
                                   0x2E000000u | r.b << 16 | r.g << 8 | r.r, 0x7F48u << 16 | 192 << 8 | u,
                                   0x3Bu << 16 | 192 << 8 | (u + 63), 255 << 8 | u, 255 << 8 | (u + 63)});
  }
  EXPECT_EQ(entry2(), want) << "drawn last row first: each links in front";
  EXPECT_EQ(scratch<u32>(kScratchPrimNext), kKitPrimArea + 8 * 40);
}

// Off the centre the squares lie on the line through it: rows 0 and 1 on the
// light's side, the rest opposite and farther for larger |k|, each offset
// divided by 100 toward zero; an inactive glow neither sets up nor draws.
TEST_F(FlightFx, GlowChainFollowsTheLightAndAnInactiveGlowDoesNothing) {
  const Ps1Address g = glow(1, 233, 47);
  st02::Stg_glow_update(g);
  new_frame();
  st02::Stg_glow_draw(g);
  std::vector<std::array<i32, 2>> centres;
  for (const Quad& q : entry2()) centres.insert(centres.begin(), {(q.left + q.right) / 2, (q.top + q.bottom) / 2});
  // 73 k / 100 toward zero: 58, 21, -14, -21, -36, -73, -94, -109.
  EXPECT_EQ(centres, (std::vector<std::array<i32, 2>>{{218, 62},
                                                      {181, 99},
                                                      {146, 134},
                                                      {139, 141},
                                                      {124, 156},
                                                      {87, 193},
                                                      {66, 214},
                                                      {51, 229}}));

  for (u32 i = 0; i < 80; ++i) ps1_w8(kGlowTable + i, 0xEE);
  const Ps1Address off = glow(0, 160, 120);
  for (u32 f = 0; f < 5; ++f) {
    new_frame();
    st02::Stg_glow_update(off);
    st02::Stg_glow_draw(off);
  }
  EXPECT_EQ(ps1_r8(off + 8), 0);
  EXPECT_EQ(ps1_r8(kGlowTable), 0xEE);
  EXPECT_TRUE(kit_display_prims().empty());
}

// A burst spawned at y = 100: kind 7 subtype 3, stepped through the stage
// effect table, rises a line a frame drawing its four sprites around its
// point for 99 frames, and is freed without drawing when y reaches 0.
TEST_F(FlightFx, BurstRisesWithItsFourSpritesAndIsFreedAtTheTop) {
  const std::array<std::array<i16, 5>, 4> rows = {
      {{0, -20, 5, 16, 15}, {1, 12, -8, 9, 32}, {7, 0, 0, 32, 32}, {3, 4, 4, 8, 6}}};
  for (u32 i = 0; i < 4; ++i) {
    ps1_w8(kBurstRows + 12 * i, c_u8(rows[i][0]));
    for (u32 j = 0; j < 4; ++j) ps1_store<i16>(kBurstRows + 12 * i + 4 + 2 * j, rows[i][1 + j]);
  }
  st02::Stg_burst_spawn(150, 100, -7);
  Ps1Address b = 0;
  for (u32 i = 0; i < kEffectBank0.slots && b == 0; ++i)
    if (taken(kEffectBank0, kEffectBank0.first + 72 * i)) b = kEffectBank0.first + 72 * i;
  ASSERT_NE(b, 0u);
  EXPECT_EQ((std::array<u32, 5>{ps1_r8(b), ps1_r8(b + 2), ps1_r8(b + 3), ps1_r8(b + 0x0C), ps1_r16(b + 0x26)}),
            (std::array<u32, 5>{1, 7, 3, 7, 0xFFF9}));
  u32 drawn = 0;
  for (u32 f = 1; f <= 100; ++f) {
    new_frame();
    stage_frame();
    const std::vector<Quad> quads = entry2();
    if (quads.empty()) {
      EXPECT_EQ(f, 100u);
      break;
    }
    ++drawn;
    const i32 y = 100 - static_cast<i32>(f);
    ASSERT_EQ(ps1_load<i16>(b + 0x1E), y);
    if (f != 1 && f != 99) continue;
    std::vector<Quad> want;
    for (const auto& r : rows) {
      const i32 left = 150 + r[1] - (r[4] >> 1), top = y + r[2] - (r[3] >> 1);
      const u32 u = (static_cast<u32>(r[0]) * 32 + 32) & 0xFF;
      want.insert(want.begin(), Quad{left, top, left + r[4], top + r[3], 0x2E202020, 0x3C48u << 16 | u,
                                     0x2Eu << 16 | ((u + 31) & 0xFF), 31 << 8 | u, 31 << 8 | ((u + 31) & 0xFF)});
    }
    EXPECT_EQ(quads, want) << "frame " << f;
  }
  EXPECT_EQ(drawn, 99u);
  EXPECT_FALSE(taken(kEffectBank0, b));

  new_frame();
  st02::Stg_burst_spawn(10, 1, 0);
  stage_frame();
  EXPECT_TRUE(kit_display_prims().empty()) << "spawned at y 1: freed in its first step";
  EXPECT_FALSE(taken(kEffectBank0, b));

  fill_effect_pool(0);
  st02::Stg_burst_spawn(10, 50, 0);  // no slot: nothing happens
  for (u32 i = 0; i < kEffectBank0.slots; ++i) {
    EXPECT_NE(ps1_r8(kEffectBank0.first + 72 * i + 2), 7) << i;
    EXPECT_NE(ps1_r8(kEffectBank1.first + 72 * i + 2), 7) << i;
  }
}

}  // namespace
