// The lake ruin's water effects on stage 0x14, over the stage kit's area map
// (open ground over x, z 0-2047, a wall cell at x 1536-2047, z 0-511): the
// splash column that rises, leaves a ring and fades, the ring that widens and
// fades, and the wave that widens along the water until its age runs out or
// it meets the map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/stages/st14/lake_group.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

using namespace st14;

class LakeSplash : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    kit_stage(0x14, 0);
    kit_area_map(0);
    model_row(kSplashKind, 0);
    model_row(kSplashKind, 1);
    model_row(kWaveKind, 0, 0x60);
    // Growth by subtype (odd variants the entry after), its step, the rise and its step; the rings' timers.
    kit_halves(kSplashGrowth, {10, 14, 30});
    kit_halves(kSplashGrowthStep, {2, -4});
    kit_halves(kSplashRiseSpeed, {40, 0});
    kit_halves(kSplashRiseAccel, {-8, 0});
    ps1_w8(kSplashTimers, 0);
    ps1_w8(kSplashTimers + 1, 20);
    const CollisionBox probe{-10, 10, -10, 10, -10, 10};
    std::memcpy(ps1_to_host(kWaveProbeRow), &probe, sizeof probe);
  }
  static void kit_halves(Ps1Address at, const std::vector<i16>& v) {
    for (size_t i = 0; i < v.size(); ++i) ps1_store<i16>(at + 2 * static_cast<u32>(i), v[i]);
  }
  static Ps1Address splash(u8 subtype, u8 v) {
    const Ps1Address s = effect(5, kSplashKind, subtype, -1024, -129, 300);
    ps1_w8(s + kSplashVariant, v);
    St14_init_growing_fading_effect(s);
    return s;
  }
  static bool live(Ps1Address s) { return (ps1_r8(s) & 1) != 0; }
  static i16 m(Ps1Address s, u32 at, u32 row, u32 col) { return ps1_load<i16>(s + at + 6 * row + 2 * col); }
  // The largest entry of a matrix row: a row's scale whatever the quarter turn did with it.
  static i32 row_scale(Ps1Address s, u32 at, u32 row) {
    i32 best = 0;
    for (u32 c = 0; c < 3; ++c) best = std::max(best, std::abs(static_cast<i32>(m(s, at, row, c))));
    return best;
  }
  // The live effect slots other than `self`.
  static std::vector<Ps1Address> others(Ps1Address self) {
    std::vector<Ps1Address> out;
    for (u32 i = 0; i < kEffectSlots; ++i) {
      const Ps1Address e = (i < 32 ? kEffectBank0.first : kEffectBank1.first) + 72 * (i % 32);
      if (e != self && live(e)) out.push_back(e);
    }
    return out;
  }
  static Ps1Address wave(i16 x, i16 y, i16 z, i16 yaw) {
    const Ps1Address r = func_80031518();
    EXPECT_NE(r, 0u);
    auto& o = ps1_rec<ObjectRecord>(r);
    o.flags = 1;
    o.kind = kWaveKind;
    o.pos[0] = x, o.pos[1] = y, o.pos[2] = z;
    for (u32 a = 0; a < 3; ++a) o.pos_fx[a] = c_sll(o.pos[a], 16);
    ps1_store<i16>(r + kWaveTilt, 0);
    ps1_store<i16>(r + kWaveYaw, yaw);
    St14_init_expanding_effect(r);
    return r;
  }
};

// A column rises while its rise lasts (40, then 8 less a frame), spawns its
// ring at the top with its width 3/4 of the height for an odd variant (1/2
// for an even one), then fades by 16, sinks by 50 and widens by 20 a frame
// until its height is below 0.
TEST_F(LakeSplash, AColumnRisesLeavesARingAtItsTopThenSinksAndFades) {
  struct Case {
    u8 v;
    i32 width;  // at the top, height 80
  };
  for (const Case c : {Case{1, 60}, Case{2, 40}}) {
    SCOPED_TRACE(c.v);
    SetUp();
    const Ps1Address s = splash(0, c.v);
    EXPECT_EQ(ps1_r8(s + 8), 1);
    EXPECT_EQ(ps1_r32(s + kSplashColour), kWaterFxColour);
    std::vector<i32> heights;
    Ps1Address ring = 0;
    int ring_frame = 0, frames = 0;
    while (live(s) && frames < 20) {
      St14_step_growing_fading_effect(s);
      ++frames;
      if (!live(s)) break;
      heights.push_back(ps1_load<i16>(s + kSplashHeight));
      if (ring == 0 && !others(s).empty()) {
        ring = others(s)[0];
        ring_frame = frames;
        EXPECT_EQ(m(s, kSplashMatrix, 1, 1), c.width) << "the width on the y row";
        EXPECT_EQ(row_scale(s, kSplashMatrix, 0), 160) << "twice the height, turned onto the x row";
      }
    }
    EXPECT_EQ(heights, (std::vector<i32>{32, 56, 72, 80, 80, 30}));
    EXPECT_EQ(frames, 7) << "freed once the height is below 0";
    ASSERT_NE(ring, 0u);
    EXPECT_EQ(ring_frame, 5);
    EXPECT_EQ(ps1_r8(ring), 5);
    EXPECT_EQ(ps1_r16(ring + 2), kSplashRingWord);
    EXPECT_EQ(ps1_r8(ring + kSplashVariant), c.v);
    EXPECT_EQ(ps1_load<i16>(ring + kSplashPos), -1024);
    EXPECT_EQ(ps1_load<i16>(ring + kSplashPos + 4), 300);
  }
}

// The column's last frame before it goes: faded by 16 and widened by 20.
TEST_F(LakeSplash, TheSinkingColumnFadesAndWidens) {
  const Ps1Address s = splash(0, 1);
  for (int f = 0; f < 6; ++f) St14_step_growing_fading_effect(s);
  EXPECT_EQ(ps1_r8(s + kSplashFade), 0x80 - 16);
  EXPECT_EQ(ps1_r32(s + kSplashColour), 0x02707070u);
  EXPECT_EQ(m(s, kSplashMatrix, 1, 1), 60 + 20);
  EXPECT_EQ(row_scale(s, kSplashMatrix, 0), 60) << "twice the sunk height of 30";
}

// A ring widens by its growth (the entry after its subtype's for an odd
// variant) less 4 a frame, fades by 4 grey levels a frame from its timer,
// and is freed the frame its growth turns negative.
TEST_F(LakeSplash, ARingWidensFadesAndEndsWhenItsGrowthTurnsNegative) {
  struct Case {
    u8 v;
    std::vector<i32> sizes;
  };
  const Case cases[] = {
      {0, {10, 16, 18}},
      {1, {26, 48, 66, 80, 90, 96, 98}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    SetUp();
    const Ps1Address s = splash(1, c.v);
    std::vector<i32> sizes;
    int frames = 0;
    while (live(s) && frames < 20) {
      St14_step_growing_fading_effect(s);
      ++frames;
      if (frames == 1) EXPECT_EQ(ps1_r32(s + kSplashColour), 0x024C4C4Cu) << "grey 4 x 19";
      if (!live(s)) break;
      sizes.push_back(m(s, kSplashMatrix, 1, 1));
    }
    EXPECT_EQ(sizes, c.sizes);
    EXPECT_EQ(frames, static_cast<int>(c.sizes.size()) + 1);
    EXPECT_TRUE(others(s).empty()) << "a ring leaves nothing";
  }
}

// The wave starts at about 50 units a frame along its heading, moved once;
// it widens 32 a frame, greys out from age 48, queues its volume (3 x age +
// 64) while younger than 60 and is freed on its 64th step (held in place
// after its start, so that the run stays on the map).
TEST_F(LakeSplash, AWaveRunsAlongItsHeadingWidensFadesAndEndsAtAge63) {
  const Ps1Address r = wave(1000, -200, 1000, 2048);  // heading +z, away from the wall cell
  auto& o = ps1_rec<ObjectRecord>(r);
  EXPECT_EQ(o.vel[0], 0);
  EXPECT_EQ(o.vel[2], 50);
  EXPECT_EQ(o.pos[2], 1050);
  EXPECT_EQ(o.prev_pos[2], 1050);
  EXPECT_EQ(o.mode, 1);
  EXPECT_EQ(spheres(), std::vector<std::string>{"A000/64 08000020 g" + std::to_string(o.id)});
  o.vel[2] = 0;  // held in place: 63 steps at 50 a frame would leave the kit's map
  std::vector<u32> colours;
  std::vector<int> sized;
  int steps = 0;
  while ((o.flags & 1) && steps < 80) {
    ps1_w32(kNearObjectCountAddr, 0);
    ps1_w32(r + 0xC4, 0);
    St14_step_expanding_fading_effect(r);
    ++steps;
    if (!(o.flags & 1)) break;
    colours.push_back(ps1_r32(r + kWaveColour));
    const auto s = spheres();
    if (!s.empty()) sized.push_back(std::atoi(s[0].c_str() + 5));
  }
  EXPECT_EQ(steps, 64);
  ASSERT_EQ(colours.size(), 63u);
  EXPECT_EQ(colours[46], kWaterFxColour);
  EXPECT_EQ(colours[47], 0x02808080u) << "age 48: grey 128";
  EXPECT_EQ(colours[48], 0x02787878u);
  EXPECT_EQ(colours[62], 0x02080808u) << "age 63: grey 8";
  ASSERT_EQ(sized.size(), 59u) << "ages 1 to 59";
  EXPECT_EQ(sized.front(), ((3 * 1 + 64) >> 2) * 4) << "radius in steps of 4";
  EXPECT_EQ(sized.back(), ((3 * 59 + 64) >> 2) * 4);
  EXPECT_EQ(ps1_r16(r + kWaveResult), 0u) << "the result words cleared";
}

// The wave meets the map (the wall cell) or a sphere: it goes that frame.
TEST_F(LakeSplash, AWaveThatMeetsTheMapOrASphereGoesThatFrame) {
  {
    const Ps1Address r = wave(1400, -200, 200, 3072);  // heading +x, into the wall cell from x 1536
    int steps = 0;
    while ((ps1_r8(r) & 1) && steps < 10) {
      St14_step_expanding_fading_effect(r);
      ++steps;
    }
    EXPECT_EQ(steps, 3) << "x 1450, 1500, then into the wall at 1550";
  }
  {
    const Ps1Address r = wave(1000, -200, 1000, 0);
    ps1_w32(r + 0xC4, 0x01000004);
    St14_step_expanding_fading_effect(r);
    EXPECT_FALSE(ps1_r8(r) & 1);
  }
}

}  // namespace
