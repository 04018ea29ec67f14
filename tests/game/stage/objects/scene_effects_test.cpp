// Stage 1a's owner orbit sprite: placed beside its owner towards (or, with a
// negative radius, away from) the scene's first actor, with its rows' size,
// cell and brightness and the angle set the scene's cue picks.
#include <string>
#include <vector>

#include "game/stages/st1a/st1a.h"
#include "tests/game/kit/actor_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

constexpr Ps1Address kPlacements = 0x80138DE8, kCells = 0x80138D6C, kAngles = 0x80138DC8, kAnglesB = 0x80138DD8;

class OrbitSprite : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    kit_stage(0x1A, 0);
    // Placement row 2: half size 24, radius 100, height 30; row 3 the same
    // with radius -100. Cell row 1: (0x40, 0x80). Angle row 1: 5 and 9.
    kit_words(kPlacements + 16, {100u << 16 | 24, 30});
    kit_words(kPlacements + 24, {0xFF9C0000u | 24, 30});
    ps1_w16(kCells + 2, 0x8040);
    kit_words(kAngles + 4, {0xAAAA0005});
    kit_words(kAnglesB + 4, {0xBBBB0009});
    owner_ = effect(5, 0x80, 0, 1000, -200, 1000);
    target_ = kit_place(kPool60, 3, 1, 0x10);
    ps1_w32(kSceneWorkAddr + 0x24, target_);
  }
  Ps1Address orbit(i8 placement, u8 brightness) {
    const Ps1Address s = effect(1, 0x33, 0, 0, 0, 0, 0x1C);
    ps1_w8(s + 0x0B, brightness);
    ps1_w8(s + 0x0C, ps1_r8(owner_ + 1));  // the owner's object id
    ps1_w8(s + 0x0D, 1);
    ps1_w8(s + 0x0E, static_cast<u8>(placement));
    ps1_w8(s + 0x0F, 1);
    return s;
  }
  void target_at(i16 x, i16 z) {
    ps1_store<i16>(target_ + 0x14, x);
    ps1_store<i16>(target_ + 0x18, z);
  }
  static const BillboardSprite& spr(Ps1Address s) { return ps1_rec<EffectSpriteSlot>(s).sprite; }
  static std::string at(Ps1Address s) {
    return std::to_string(spr(s).pos[0]) + "," + std::to_string(spr(s).pos[1]) + "," + std::to_string(spr(s).pos[2]);
  }
  Ps1Address owner_ = 0, target_ = 0;
};

TEST_F(OrbitSprite, StandsOnTheSideFacingTheTargetOrAwayWithANegativeRadius) {
  struct Case {
    i16 tx, tz;
    i8 placement;
    const char* want;
  };
  const Case cases[] = {
      {1000, 3000, 2, "1000,-230,1100"}, {1000, 3000, 3, "1000,-230,900"},
      {3000, 1000, 2, "1100,-230,1000"}, {-500, 1000, 2, "900,-230,1000"},
      {2000, 2000, 2, "1070,-230,1070"}, {2000, 2000, 3, "929,-230,929"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tx << "," << c.tz << " row " << int(c.placement));
    target_at(c.tx, c.tz);
    const Ps1Address s = orbit(c.placement, 10);
    st1a::Stg_place_owner_orbit_sprite(s);
    EXPECT_EQ(at(s), c.want);
    EXPECT_EQ(spr(s).half_size, 24);
    EXPECT_EQ(spr(s).cell[0], 0x40);
    EXPECT_EQ(spr(s).cell[1], 0x80);
    EXPECT_EQ(spr(s).tpage, 0x002E);
    EXPECT_EQ(spr(s).clut, 0x3DC0);
    EXPECT_EQ(spr(s).colour, 0x2E3C3C3Cu);
  }
}

// The brightness times 6 in each channel byte; the second angle set only in
// cue 0 with sub-cue 0x1B or 0x1C.
TEST_F(OrbitSprite, BrightnessAndTheCuesAngleSet) {
  target_at(1000, 3000);
  struct Case {
    u8 brightness, cue, sub_cue;
    u32 colour;
    u16 angle;
  };
  const Case cases[] = {
      {0, 0, 0, 0x2E000000, 5},    {42, 0, 0x1B, 0x2EFCFCFC, 9}, {20, 0, 0x1C, 0x2E787878, 9},
      {20, 0, 0x1D, 0x2E787878, 5}, {20, 1, 0x1B, 0x2E787878, 5}, {50, 0, 0x1A, 0x2E2C2C2C, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.brightness) << " cue " << int(c.cue) << "/" << int(c.sub_cue));
    ps1_w8(kSceneWorkAddr + 0x08, c.cue);
    ps1_w8(kSceneWorkAddr + 0x09, c.sub_cue);
    const Ps1Address s = orbit(2, c.brightness);
    st1a::Stg_place_owner_orbit_sprite(s);
    EXPECT_EQ(spr(s).colour, c.colour);
    EXPECT_EQ(spr(s).angle, c.angle);
  }
}

}  // namespace
