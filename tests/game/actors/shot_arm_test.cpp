// The arm drill and the arm blade fired in a small scene: the shot record
// frame by frame, the hits its spheres register (read a frame late by the
// foes and by the shot itself), the energy spent and the sounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/kit/shot_scene_kit.h"

namespace {

constexpr Ps1Address kDrillPart = 0x800DD700;
constexpr i16 kHit = 0x12;

class ArmDrill : public ShotScene {
 protected:
  void SetUp() override {
    ShotScene::SetUp();
    kit_words(kDrillModeTable, {game_fn_addr(&shl_04::Shl04_initialize_follow), game_fn_addr(&shl_04::Shl04_update_follow)});
    ps1_w32(kDrillPartWord, kDrillPart);
    ps1_store<i16>(kDrillPart + 0x24, -20);  // the muzzle 20 ahead of the elbow in its frame
  }
  static i16 energy() { return ps1_load<i16>(P + kPlayerWeaponSlots + 8 * kDrillWeapon + 6); }
};

TEST_F(ArmDrill, ItTurnsAtTheMuzzleAndHitsWhatItsTipTouchesWhileEnergyLasts) {
  const Ps1Address near = foe(0, -100, -100, 40), far = foe(1, -400, -100, 40);
  ps1_w32(kMarkerMaskAddr, 0x800000FFu);  // slot 0 held: a shot without a target gives it back
  const Ps1Address d = fire(kDrillWeapon, {0, 0, 0, 0, 0}, 3);
  ASSERT_NE(d, 0u);
  EXPECT_EQ(energy(), 3);  // a held weapon spends nothing when it is created
  frame();
  EXPECT_EQ(ps1_r32(kMarkerMaskAddr), 0xFFu);
  EXPECT_EQ(ps1_r8(d + 0x08), 1);
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kDrillStartSound});
  EXPECT_EQ(energy(), 3);
  // The pass late in frame 1 met the near foe; both sides read it in frame 2.
  frame();
  EXPECT_EQ(hits_of(near), (std::vector<std::pair<int, u32>>{{2, 0x88000000u | kHit}}));
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kDrillHitSound});
  EXPECT_EQ(energy(), 2);
  EXPECT_EQ(ps1_load<i16>(d + 0x14 + 4), kSceneZ - 120);  // the tip, four segments past the muzzle
  // The turn: the counter went 0, 255, so this frame's muzzle matrix is turned
  // by -1/8 turn about y after the elbow's.
  frame();
  const GteMatrix& m = ps1_rec<GteMatrix>(P + 0x248);
  EXPECT_NEAR(m.m[0][0], 2896, 8);  // cos 45 degrees
  EXPECT_NEAR(m.m[0][2], -2896, 8);
  EXPECT_EQ(m.m[1][1], 4096);
  EXPECT_EQ(joint_at(4, 2), kSceneZ - 40);  // the elbow + the part's offset
  EXPECT_EQ(m.t[2], kSceneZ - 40);
  EXPECT_EQ(ps1_r8(d + 0x0B), 254);
  EXPECT_EQ(energy(), 1);
  // The last point goes in frame 4; frame 5 ends the drill with its end sound.
  frame();
  EXPECT_EQ(energy(), 0);
  EXPECT_TRUE(live(d));
  kit_take_sounds();
  frame();
  EXPECT_FALSE(live(d));
  EXPECT_EQ(kit_take_sounds(), (std::vector<i32>{kDrillHitSound, kDrillEndSound}));
  // The near foe took a hit from each frame's pass while the drill ran.
  std::vector<int> frames;
  for (const auto& h : hits_of(near)) frames.push_back(h.first);
  EXPECT_EQ(frames, (std::vector<int>{2, 3, 4, 5}));
  EXPECT_TRUE(hits_of(far).empty());
}

TEST_F(ArmDrill, ItEndsWithTheWeaponTheAttackClipOrTheWeaponAction) {
  struct Case {
    const char* what;
    void (*change)();
    bool end_sound;
  };
  const Case cases[] = {
      {"another weapon", [] { ps1_rec<PlayerRecord>(P).special_weapon = 9; }, false},
      {"past the end key", [] { ps1_w8(P + kPlayerUpperKey, 7); }, true},
      {"no weapon action", [] { ps1_rec<PlayerRecord>(P).weapon_action = 0; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    ps1_w8(kWeaponActionRows + 12 * kDrillWeapon + kWeaponEndKey, 6);
    const Ps1Address d = fire(kDrillWeapon, {0, 0, 0, 0, 0}, kWeaponEnergyEndless);
    frame();
    frame();
    ASSERT_TRUE(live(d));
    kit_take_sounds();
    c.change();
    frame();
    EXPECT_FALSE(live(d));
    EXPECT_EQ(kit_take_sounds(), c.end_sound ? std::vector<i32>{kDrillEndSound} : std::vector<i32>{});
    EXPECT_EQ(energy(), kWeaponEnergyEndless);
    TearDown();
  }
}

TEST_F(ArmDrill, ATipInAWallSoundsAndTheDrillGoesOn) {
  joint(3, 0, -100, -(kSceneZ - kSceneWallZ) + 40);  // tip 80 into the wall
  joint(4, 0, -100, -(kSceneZ - kSceneWallZ) + 20);
  const Ps1Address d = fire(kDrillWeapon, {0, 0, 0, 0, 0}, 10);
  ps1_store<i32>(kDrillPart + 0x20, 0);
  ps1_store<i16>(kDrillPart + 0x24, -20);
  frame();
  kit_take_sounds();
  frame();
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kDrillHitSound});
  EXPECT_TRUE(live(d));
  EXPECT_EQ(energy(), 9);
}

}  // namespace
