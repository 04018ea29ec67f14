#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/stage/objects/object_fixture.h"

namespace {

class DebrisTest : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    // Angle steps of a whole ring by count; class row r gives size class
    // r AND 1 (row 5: class 1); class 0 a size of 1024, class 1 of 4096.
    for (u32 n = 1; n <= 16; ++n) ps1_w16(kSprayAngleStepsAddr + 2 * n, c_u16(4096 / n));
    for (u32 r = 0; r < 6; ++r)
      for (u32 i = 0; i < 16; ++i) ps1_w8(kSprayClassRowsAddr + 16 * r + i, c_u8(r & 1));
    for (u32 k = 0; k < 2; ++k) {
      ps1_w16(kSpraySizesAddr + 2 * k, c_u16(1024 << (2 * k)));
      ps1_store<i16>(kSpraySpeedsAddr + 2 * k, c_s16(12 + 8 * k));
      ps1_w16(kSprayRisesAddr + 2 * k, c_u16(-30));
      ps1_w16(kSprayReachAddr + 2 * k, c_u16(30 + 10 * k));
      kit_box(kSprayProbeRowsAddr + 12 * k, -8, 8, -8, 8, -8, 0);
    }
    for (u32 v = 0; v < 2; ++v) model_row(0x86, v);
    // The second player-type record stands far off unless a test moves it.
    place(kPlayerRecord1Addr, 1800, -1, 1700);
  }
  static void place(Ps1Address record, i32 x, i32 y, i32 z) {
    ps1_store<i16>(record + 0x14, c_s16(x));
    ps1_store<i16>(record + 0x16, c_s16(y));
    ps1_store<i16>(record + 0x18, c_s16(z));
  }
  // The point the sprays start from.
  static constexpr Ps1Address kPoint = 0x80170F00;
  static void point(i16 x, i16 y, i16 z) { kit_words(kPoint, {c_u16(x) | u32{c_u16(y)} << 16, c_u16(z) | 0xABCDu << 16}); }
  static std::vector<Ps1Address> pieces() {
    std::vector<Ps1Address> out;
    for (u32 i = 0; i < kEffectSlots; ++i) {
      const Ps1Address e = (i < 32 ? kEffectBank0.first : kEffectBank1.first) + 72 * (i % 32);
      if ((ps1_r8(e) & 1) && ps1_r8(e + 2) == 0x86) out.push_back(e);
    }
    return out;
  }
};

// The spray: the count capped at 16, the class row at 5, one random draw for
// the start angle and three for each piece it takes a slot for; the type by
// the weights' thresholds (type 4 is model variant 1), the colour block by
// the type; pieces spaced round the ring by the count's angle step.
TEST_F(DebrisTest, SprayCountsTypesAndDraws) {
  struct Case {
    i32 count;
    u32 weights;
    i32 row;
    u32 free_slots;  // 64: the pool empty
    u32 pieces, draws, size;
    const char* types;  // "0-3": any of the four, else the one type
  } cases[] = {
      {0, 0x40404040, 1, 64, 0, 1, 0, ""},     {3, 0x40404040, 1, 64, 3, 10, 4096, "0-3"},
      {20, 0x40404040, 0, 64, 16, 49, 1024, "0-3"}, {4, 0, 0, 64, 4, 13, 1024, "4"},
      {2, 0xFF000000, 9, 64, 2, 7, 4096, "0"}, {2, 0x000000FF, 2, 64, 2, 7, 1024, "3"},
      {3, 0x40404040, 1, 1, 1, 4, 4096, "0-3"},
  };
  for (const Case& c : cases) {
    SetUp();
    for (u32 k = 0; k < 2; ++k) ps1_store<i16>(kSpraySpeedsAddr + 2 * k, 400);  // for the ring's angles
    point(600, -300, 700);
    if (c.free_slots < 64) fill_effect_pool(c.free_slots);
    const u32 before = psyq_rand_calls();
    EXPECT_EQ(StgFx_spray(kPoint, c.count, c.weights, c.row), std::min(c.count, 16));
    const std::string what = "count " + std::to_string(c.count) + " weights " + std::to_string(c.weights);
    EXPECT_EQ(psyq_rand_calls() - before, c.draws) << what;
    const std::vector<Ps1Address> got = pieces();
    ASSERT_EQ(got.size(), c.pieces) << what;
    for (Ps1Address p : got) {
      const auto& e = ps1_rec<EffectModelSlot>(p);
      EXPECT_EQ(e.flags, 0x05) << what;
      EXPECT_EQ(e.size, static_cast<i16>(c.size)) << what;
      EXPECT_EQ(e.pos[0], 600);
      EXPECT_EQ(e.pos[1], -300);
      EXPECT_EQ(e.pos[2], 700);
      if (std::string(c.types) == "0-3")
        EXPECT_LT(e.state, 4) << what;
      else
        EXPECT_EQ(e.state, std::stoi(c.types)) << what;
      EXPECT_EQ(e.subtype, e.state == 4 ? 1 : 0) << what;
      EXPECT_EQ(e.data, kSprayColourBlocksAddr + 48u * e.state) << what;
      EXPECT_TRUE(e.colour == 0x00606060 || e.colour == 0x00008080 || e.colour == 0x00000020 ||
                  e.colour == 0x00200000)
          << what;
      EXPECT_EQ(e.accel[0], 0);
      EXPECT_EQ(e.accel[1], 5);
      EXPECT_EQ(e.accel[2], 0);
      EXPECT_GE(e.vel[1], -30);
      EXPECT_LE(e.vel[1], -27);
    }
    // Consecutive pieces lie a step apart round the ring.
    for (std::size_t i = 1; i < got.size() && c.free_slots == 64; ++i) {
      const auto& a = ps1_rec<EffectModelSlot>(got[i - 1]);
      const auto& b = ps1_rec<EffectModelSlot>(got[i]);
      const i32 turn = c_angle(c_sub(ratan2(b.vel[2], b.vel[0]), ratan2(a.vel[2], a.vel[0])));
      const i32 step = 4096 / static_cast<i32>(got.size());
      EXPECT_LE(std::abs(turn - step), 8) << what << " piece " << i;
    }
  }
}

// A piece's flight: it halves its size at every floor contact and settles
// once it meets the floor with a vertical speed below 4, lies through the
// rest modes and is freed; drawn or not by its first draw, it plays its
// start sound either way.
TEST_F(DebrisTest, PieceBouncesHalvesSettlesAndIsFreed) {
  point(600, -200, 700);
  StgFx_spray(kPoint, 1, 0x40404040, 1);
  const Ps1Address p = pieces().at(0);
  const auto& e = ps1_rec<EffectModelSlot>(p);
  frame();
  EXPECT_EQ(e.mode, 1);
  EXPECT_EQ(e.model, model_of(0x86, 0));
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kSoundSprayStart});
  std::string sizes;
  int frames = 1;
  i16 last = e.size;
  while (e.mode == 1 && frames < 300) {
    frame();
    ++frames;
    if (e.size != last) sizes += " " + std::to_string(e.size);
    last = e.size;
    EXPECT_GE(e.pos[1], -1 - 300) << frames;
  }
  EXPECT_EQ(sizes, " 2048 1024 512 256");  // four floor contacts: the last settles
  EXPECT_EQ(e.mode, 2);
  EXPECT_EQ(e.vel[1], 0);
  EXPECT_EQ(e.pos[1], -1);
  EXPECT_EQ(e.matrix[4], 256);  // settled upright at its halved size
  frame();
  EXPECT_EQ(e.mode, 3);
  for (int f = 0; f < 256; ++f) frame();
  EXPECT_EQ(e.mode, 4);
  frame();
  EXPECT_FALSE(live(p));
  EXPECT_TRUE(kit_take_sounds().empty());

  // A piece that never meets a floor flies on with no time limit.
  SetUp();
  point(600, -600, 700);
  StgFx_spray(kPoint, 1, 0x40404040, 1);
  const Ps1Address r = pieces().at(0);
  auto& g = ps1_rec<EffectModelSlot>(r);
  frame();
  g.vel[0] = g.vel[1] = g.vel[2] = 0;
  g.accel[1] = 0;
  for (int i = 0; i < 2000; ++i) frame();
  EXPECT_EQ(g.mode, 1);
  EXPECT_TRUE(live(r));
}

// The reach test: either player-type record within reach (x and z within
// r + 50, y from r above to r + 150 below) sweeps a piece away: a hop up,
// shrinking, then sound 207 and freed; a piece within reach of both goes once.
TEST_F(DebrisTest, PlayerTypeRecordsSweepPieces) {
  struct Case {
    i32 dx, dy;
    bool player, second;
    bool swept;
  } cases[] = {
      {80, 0, true, false, true},    {81, 0, true, false, false}, {0, -30, true, false, true},
      {0, -31, true, false, false},  {0, 180, true, false, true}, {0, 181, true, false, false},
      {-80, 0, false, true, true},   {0, 0, true, true, true},
  };
  for (const Case& c : cases) {
    SetUp();
    point(600, -600, 700);
    StgFx_spray(kPoint, 1, 0x40404040, 1);  // size class 1: reach 40
    const Ps1Address p = pieces().at(0);
    auto& e = ps1_rec<EffectModelSlot>(p);
    // Held still in the air, so the records are measured from one point.
    e.vel[0] = e.vel[1] = e.vel[2] = 0;
    e.accel[1] = 0;
    ps1_w16(kSprayReachAddr + 2, 30);
    if (c.player) player_at(600 + c.dx, -600 + c.dy, 700);
    if (c.second) place(kPlayerRecord1Addr, 600 + c.dx, -600 + c.dy, 700);
    frame();
    const std::string what = "dx " + std::to_string(c.dx) + " dy " + std::to_string(c.dy);
    EXPECT_EQ(e.mode, c.swept ? 5 : 1) << what;
    if (!c.swept) continue;
    std::string modes;
    for (int f = 0; f < 20 && live(p); ++f) {
      frame();
      modes += " " + std::to_string(live(p) ? e.mode : 0);
    }
    EXPECT_EQ(modes.substr(0, 4), " 6 6") << what;
    EXPECT_EQ(modes.substr(modes.size() - 4), " 7 0") << what;
    EXPECT_EQ(kit_take_sounds(), (std::vector<i32>{kSoundSprayStart, kSoundSprayGone})) << what;
  }
}

// The hop: up at -40 with gravity 5, the matrix half as wide as high, the
// size shrinking by an eighth of the class's size a frame until it stops rising.
TEST_F(DebrisTest, HopShrinksWhileItRises) {
  const Ps1Address s = effect(0x07, 0x86, 0, 600, -300, 700);
  auto& e = ps1_rec<EffectModelSlot>(s);
  e.step = 1;
  e.size = 4096;
  StgFx_spray_start_hop(s);
  EXPECT_EQ(e.vel[1], -40);
  EXPECT_EQ(e.mode, 6);
  StgFx_spray_hop(s);
  EXPECT_EQ(e.vel[1], -35);
  EXPECT_EQ(e.pos[1], -335);
  EXPECT_EQ(e.size, 4096 - 512);
  EXPECT_EQ(e.matrix[4], 4096);
  int frames = 1;
  while (e.mode == 6 && frames < 20) {
    StgFx_spray_hop(s);
    ++frames;
  }
  EXPECT_EQ(frames, 8);  // -35 ... -5, then 0
  EXPECT_EQ(e.mode, 7);
}

// The two countdowns: the sub-step counts down and, at 0, the mode moves on
// by 2 or by 1.
TEST_F(DebrisTest, Countdowns) {
  struct Case {
    void (*routine)(Ps1Address);
    u8 sub_step, mode_after, sub_after;
  } cases[] = {{StgFx_countdown_skip, 1, 4, 0}, {StgFx_countdown_skip, 3, 2, 2},
               {StgFx_countdown_next, 1, 3, 0}, {StgFx_countdown_next, 0, 2, 255}};
  for (const Case& c : cases) {
    const Ps1Address s = effect(0x05, 0x86, 0, 0, 0, 0);
    ps1_w8(s + 0x08, 2);
    ps1_w8(s + 0x0B, c.sub_step);
    c.routine(s);
    EXPECT_EQ(ps1_r8(s + 0x08), c.mode_after);
    EXPECT_EQ(ps1_r8(s + 0x0B), c.sub_after);
  }
}

}  // namespace
