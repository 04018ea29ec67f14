// Stage 1a's owner orbit sprite: placed beside its owner towards (or, with a
// negative radius, away from) the scene's first actor, with its rows' size,
// cell and brightness and the angle set the scene's cue picks. Stage 00's
// ruin-scene cue handlers by the cue's frame count: the emitters placed and
// kept, then removed, and the later effect, with and without free slots.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "game/stages/st00/st00.h"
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

// Stage 00's ruin-scene cue handlers.

constexpr Ps1Address kEmitterWords = 0x8012243C;

class RuinScene : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    kit_stage(0x00, 0);
    actor0_ = kit_place(kPool20, 2, 1, 0x10);
    actor1_ = kit_place(kPool20, 4, 1, 0x11);
    for (const Ps1Address a : {actor0_, actor1_}) {
      ps1_w8(a + kRecState, 7);
      ps1_w8(a + kRecStep, 5);
    }
    ps1_store<i16>(actor1_ + 0x14, 1000);
    ps1_store<i16>(actor1_ + 0x16, -100);
    ps1_store<i16>(actor1_ + 0x18, 2000);
    ps1_w32(kSceneWorkAddr + 0x24, actor0_);
    ps1_w32(kSceneWorkAddr + 0x28, actor1_);
  }
  static void at(u32 t) { ps1_w32(kSceneWorkAddr + 0x10, t); }
  static std::string state_of(Ps1Address a) {
    return std::to_string(ps1_r8(a + kRecState)) + "/" + std::to_string(ps1_r8(a + kRecStep));
  }
  static std::vector<u32> words() {
    std::vector<u32> w;
    for (u32 i = 0; i < 5; ++i) w.push_back(ps1_r32(kEmitterWords + 4 * i));
    return w;
  }
  Ps1Address actor0_ = 0, actor1_ = 0;
};

// The placing handler acts only on its frames: the slot-1 actor's state at
// 0, the emitters round it (and one at a fixed point) at 230-260, each kept
// in its word; with a full pool the words hold 0.
TEST_F(RuinScene, EmittersArePlacedOnTheirFramesOnly) {
  struct Case {
    u32 t;
    const char* actor1;
    std::vector<std::string> effects;
    std::vector<u32> set_words;  // the words that now name an emitter
  };
  const Case cases[] = {
      {0, "3/0", {}, {}},
      {230, "7/5", {"0/0 f1 @936,-472,2088", "0/0 f1 @-350,-550,-900"}, {0, 4}},
      {240, "7/5", {"0/0 f1 @1126,-484,2040"}, {1}},
      {245, "7/5", {"0/0 f1 @1056,-332,2120"}, {2}},
      {260, "7/5", {"0/0 f1 @960,-396,2196"}, {3}},
      {1, "7/5", {}, {}}, {229, "7/5", {}, {}}, {231, "7/5", {}, {}}, {246, "7/5", {}, {}}, {300, "7/5", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    SetUp();
    at(c.t);
    st00::Stg_ruin_scene_spawn_effects(kSceneWorkAddr);
    EXPECT_EQ(state_of(actor1_), c.actor1);
    EXPECT_EQ(state_of(actor0_), "7/5");
    EXPECT_EQ(kit_live_effects(), c.effects);
    const auto w = words();
    for (u32 i = 0; i < 5; ++i) {
      const bool set = std::find(c.set_words.begin(), c.set_words.end(), i) != c.set_words.end();
      EXPECT_EQ(w[i] != 0, set) << i;
    }
  }
  SetUp();
  fill_effect_pool(0);
  at(230);
  ps1_w32(kEmitterWords, 0x12345678);
  st00::Stg_ruin_scene_spawn_effects(kSceneWorkAddr);
  EXPECT_EQ(words(), (std::vector<u32>{0, 0, 0, 0, 0}));
}

// The replacing handler: at 0 both actors' state and step go to 0 and the
// five emitters are freed at the frame's end (a word of 0, an emitter that
// could not be made, is skipped); at 60 one stage kind-5 effect.
TEST_F(RuinScene, TheLaterCueRemovesTheEmittersAndStartsOneEffect) {
  for (u32 t : {230u, 240u, 245u, 260u}) {
    at(t);
    st00::Stg_ruin_scene_spawn_effects(kSceneWorkAddr);
  }
  ps1_w32(kEmitterWords + 8, 0);  // the third could not be made
  ASSERT_EQ(kit_live_effects().size(), 5u);
  at(0);
  st00::Stg_ruin_scene_replace_effects(kSceneWorkAddr);
  EXPECT_EQ(state_of(actor0_), "0/0");
  EXPECT_EQ(state_of(actor1_), "0/0");
  EXPECT_EQ(kit_live_effects().size(), 1u) << "the unnamed third is left alone";
  Pool_flush_pending_frees();
  for (u32 t : {1u, 59u, 61u}) {
    at(t);
    st00::Stg_ruin_scene_replace_effects(kSceneWorkAddr);
  }
  EXPECT_EQ(kit_live_effects().size(), 1u);
  at(60);
  st00::Stg_ruin_scene_replace_effects(kSceneWorkAddr);
  const auto live = kit_live_effects();
  ASSERT_EQ(live.size(), 2u);
  EXPECT_NE(std::find(live.begin(), live.end(), "5/0 f1 @-256,-728,-880"), live.end());
  EXPECT_NE(std::find(live.begin(), live.end(), "0/0 f1 @1056,-332,2120"), live.end()) << "the third emitter";
  Ps1Address s = 0;
  for (u32 i = 0; i < kEffectSlots && !s; ++i) {
    const Ps1Address a = (i < 32 ? kEffectBank0.first : kEffectBank1.first) + (i % 32) * kEffectBank0.size;
    if (ps1_r8(a) & 1 && ps1_r8(a + 2) == 5) s = a;
  }
  EXPECT_EQ(ps1_r8(s + 0x0C), 5);
  EXPECT_EQ(ps1_r8(s + 0x0D), 0);
  EXPECT_EQ(ps1_r8(s + 0x0E), 2);

  SetUp();
  fill_effect_pool(0);
  at(60);
  st00::Stg_ruin_scene_replace_effects(kSceneWorkAddr);
  EXPECT_EQ(ps1_r32(kEffectBank0.pending) | ps1_r32(kEffectBank1.pending), 0u);
  at(0);
  st00::Stg_ruin_scene_replace_effects(kSceneWorkAddr);  // all five words 0: nothing freed
  EXPECT_EQ(ps1_r32(kEffectBank0.pending) | ps1_r32(kEffectBank1.pending), 0u);
}

// A word that names no effect slot: the free clears the byte it names and
// marks no effect slot pending.
TEST_F(RuinScene, AWordNamingNoEffectSlotClearsOnlyThatByte) {
  ps1_w32(kEmitterWords + 4, actor1_);
  at(0);
  st00::Stg_ruin_scene_replace_effects(kSceneWorkAddr);
  EXPECT_EQ(ps1_r8(actor1_), 0);
  EXPECT_EQ(ps1_r32(kEffectBank0.pending) | ps1_r32(kEffectBank1.pending), 0u);
}

}  // namespace
