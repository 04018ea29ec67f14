// The held shield and the segmented beam fired in a small scene: placement,
// the spheres they register and what the pass brings back a frame later, the
// shield's requests to the player, the beam's growth and its cut at a wall,
// the energy spent while the button is held and the end on its release.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/kit/shot_scene_kit.h"

namespace {

constexpr i16 kHit = 0x12;
constexpr u16 kSpecialButton = 0x40;

class HeldWeapons : public ShotScene {
 protected:
  void SetUp() override {
    ShotScene::SetUp();
    kit_words(kShieldModeTable, {game_fn_addr(&shl_0c::Shl_initialize_player_bound_effect),
                                 game_fn_addr(&shl_0c::Shl_update_player_bound_effect)});
    kit_words(kBeamModeTable, {game_fn_addr(&shl_0d::Shl_initialize_segmented_beam),
                               game_fn_addr(&shl_0d::Shl_update_segmented_beam)});
    ps1_store<i32>(kShieldScales, 0x1000);
    ps1_store<i32>(kShieldRadii, 30);
    ps1_store<i32>(kShieldWindows, 256);
    ps1_w8(kBeamStepLengths, 16);
    ps1_w8(kBeamLengthScales, 2);
    ps1_store<i32>(kBeamRadii, 12);
    ps1_store<i32>(kBeamWidths, 0x800);
    kit_box(kBeamProbe, 0, 0, 0, 0, 0, 0);
    kit_model_table(kStageModelEntryTableAddr, {{0x10, kSceneShotKind, 0, {0x80170000, 0, 0}}});
    ps1_w16(P + kPlayerSpecialMask, kSpecialButton);
    hold(true);
  }
  static void hold(bool held) { ps1_w16(P + kPlayerInputHeld, held ? kSpecialButton : 0); }
  static i16 energy(i32 weapon) { return ps1_load<i16>(P + kPlayerWeaponSlots + 8 * static_cast<u32>(weapon) + 6); }
  static u8 steps(Ps1Address beam) { return ps1_r8(beam + kBeamSteps); }
};

// The muzzle is at z 2008: the shield 160 units ahead, its spheres 160 further.
TEST_F(HeldWeapons, TheShieldCatchesAFoesShotAndPushesAFoeAheadOfTheMuzzle) {
  ps1_w8(kClassMatrixAddr + 5, 0x80 >> 0);  // foes' shots meet the catching sphere
  const Ps1Address body = foe(0, -360, -100, 20), shot = foe(1, -360, -100, 10, 5), far = foe(2, -700);
  const Ps1Address s = fire(kShieldWeapon, {0, 0, 0, 0, 0}, 5);
  frame();
  const auto& r = ps1_rec<ShotRecord>(s);
  EXPECT_EQ(r.pos[2], 2008 - 160);
  EXPECT_EQ(r.vel[2], -10240);  // the offset: -4096 x 5 / 2
  EXPECT_EQ(r.model_pos[2], 2008 - 160);
  EXPECT_EQ(r.mode, 1);
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kShieldStartSound});
  EXPECT_EQ(energy(kShieldWeapon), 5);
  // Frame 2 reads what the pass of frame 1 brought: the foe took the push, the
  // shield caught the shot and flashes, and asks the player to give way.
  ps1_w8(shot, 0);  // the shot is gone after this pass
  ps1_w32(kPool20.occupancy, ps1_r32(kPool20.occupancy) & ~0x40000000u);
  frame();
  EXPECT_EQ(hits_of(body), (std::vector<std::pair<int, u32>>{{2, 0x28000001u}}));
  EXPECT_TRUE(hits_of(far).empty());
  EXPECT_EQ(r.model_colour, 0x2E0E0E0u);
  EXPECT_EQ(ps1_rec<PlayerRecord>(P).shield_requests, 3);
  EXPECT_EQ(energy(kShieldWeapon), 4);
  ps1_rec<PlayerRecord>(P).shield_requests = 0;
  frame();
  EXPECT_EQ(r.model_colour, 0x2808080u);
  EXPECT_EQ(ps1_rec<PlayerRecord>(P).shield_requests, 0);
  EXPECT_EQ(energy(kShieldWeapon), 3);
}

TEST_F(HeldWeapons, TheShieldGuardsAgainstAClassSixtyRecordCloseInItsWindow) {
  struct Case {
    i16 yaw;
    i32 dx, dz;
    i32 counts;
  };
  const Case cases[] = {
      {0, 0, -500, 1},      // straight ahead (the window wraps around 0)
      {0, 0, 500, 0},       // behind
      {0, 100, -500, 1},    // 11 degrees off: inside 256 either side
      {0, 300, -500, 0},    // 31 degrees off
      {0, 0, -1000, 0},     // a squared distance of 1,000,000 is too far
      {0, -2100, 0, 0},     // an axis past 2000
      {1024, -500, 0, 1},   // facing -x
      {2048, 0, 500, 1},    // facing +z: a window that does not wrap
      {2048, 0, -500, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.yaw) + " " + std::to_string(c.dx) + "," + std::to_string(c.dz));
    SetUp();
    ps1_rec<PlayerRecord>(P).angle[1] = c.yaw;
    const Ps1Address s = fire(kShieldWeapon, {0, 0, 0, 0, 0}, 5);
    const Ps1Address q = kit_place(kPool60, 3, 1);
    auto& o = ps1_rec<ObjectRecord>(q);
    o.pos[0] = c_s16(kSceneX + c.dx), o.pos[1] = ps1_rec<PlayerRecord>(P).pos[1], o.pos[2] = c_s16(kSceneZ + c.dz);
    EXPECT_EQ(shl_0c::Shl_test_nearby_record_bearing(s), c.counts);
    o.flags = 0;  // a record that is not live never counts
    EXPECT_EQ(shl_0c::Shl_test_nearby_record_bearing(s), 0);
    o.flags = 1;
    frame();
    frame();
    EXPECT_EQ(ps1_rec<PlayerRecord>(P).shield_requests, c.counts);  // bit 0 alone
    TearDown();
  }
}

TEST_F(HeldWeapons, TheBeamGrowsEightStepsAFrameToSixtyFourAndHitsAlongItsLength) {
  map_->terrain(4, 2, 0);  // open space ahead
  // The origin is 30 ahead of the muzzle (z 1978), a step 16 units.
  const auto at_step = [](i32 k) { return 1978 - 16 * k - kSceneZ; };
  const Ps1Address near = foe(0, at_step(5), -100, 20), end = foe(1, at_step(61), -100, 20),
                   beyond = foe(2, at_step(80), -100, 20);
  const Ps1Address b = fire(kBeamWeapon, {0, 0, 0, 0, 0}, 20);
  frame();
  const auto& r = ps1_rec<ShotRecord>(b);
  EXPECT_EQ(r.pos[2], 1978);
  EXPECT_EQ(r.vel[2], -16 * 256);
  EXPECT_EQ(r.owner, 0);
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kBeamStartSound});
  std::vector<u32> lengths{steps(b)};
  for (int f = 2; f <= 9; ++f) {
    frame();
    lengths.push_back(steps(b));
  }
  EXPECT_EQ(lengths, (std::vector<u32>{8, 16, 24, 32, 40, 48, 56, 64, 64}));
  EXPECT_EQ(energy(kBeamWeapon), 20 - 8);
  // The segment hits, each read a frame after its pass.
  ASSERT_FALSE(hits_of(near).empty());
  EXPECT_EQ(hits_of(near).front(), (std::pair<int, u32>{2, 0x08000000u | kHit}));
  ASSERT_FALSE(hits_of(end).empty());
  EXPECT_EQ(hits_of(end).front().first, 9);  // segment 7 came with the 64 steps of frame 8
  EXPECT_TRUE(hits_of(beyond).empty());
  // The hit value is read once, at the set-up.
  EXPECT_EQ(ps1_r32(b + kBeamHitValue), static_cast<u32>(kHit));
}

TEST_F(HeldWeapons, AWallCutsTheBeamAtItsFirstBlockedStep) {
  // The muzzle 438 nearer the wall: the origin at z 1580, step 3 (z 1532) in
  // the wall; a foe beyond the wall (z 1000) lies within 64 steps.
  joint(4, 0, -100, -438);
  const Ps1Address beyond = foe(0, 1000 - kSceneZ), before = foe(1, 1556 - kSceneZ, -100, 20);
  const Ps1Address b = fire(kBeamWeapon, {0, 0, 0, 0, 0}, 20);
  frame();
  frame();
  EXPECT_EQ(steps(b), 3);
  // The spark at the last free step (z 1548).
  const auto fx = kit_live_effects();
  ASSERT_EQ(fx.size(), 1u);
  EXPECT_EQ(fx[0].substr(0, 6), "138/1 ");
  EXPECT_NE(fx[0].find(",1548"), std::string::npos) << fx[0];
  for (int f = 3; f <= 8; ++f) frame();
  EXPECT_EQ(steps(b), 3);
  // The set-up's first segment (steps 6 to 1) starts too far from the near
  // foe; the partial segment from step 3 back to step 0 meets it from frame 2.
  std::vector<int> frames;
  for (const auto& h : hits_of(before)) frames.push_back(h.first);
  EXPECT_EQ(frames, (std::vector<int>{3, 4, 5, 6, 7, 8}));
  EXPECT_TRUE(hits_of(beyond).empty());
}

TEST_F(HeldWeapons, ABeamCutShortOfSixtyFourGrowsPastItButKeepsEightSegments) {
  map_->terrain(4, 2, 0);
  const Ps1Address b = fire(kBeamWeapon, {0, 0, 0, 0, 0}, 20);
  const Ps1Address next = b + kPool10.size;
  ps1_w8(next, 0x5A);  // the byte past the hit slots: the next record's flags
  frame();
  ps1_w8(b + kBeamSteps, 60);  // cut on the last frame
  frame();
  EXPECT_EQ(steps(b), 68);
  // Eight full segments and no ninth: the hit slots end at the record's end.
  EXPECT_EQ(ps1_r8(next), 0x5A);
}

// The aim writes the rotation part of the record's matrix: its translation
// words keep what they held.
TEST_F(HeldWeapons, BothWeaponsLeaveTheTranslationOfTheirMatrixAlone) {
  for (const i32 weapon : {kShieldWeapon, kBeamWeapon}) {
    SCOPED_TRACE(weapon);
    SetUp();
    map_->terrain(4, 2, 0);
    const Ps1Address s = fire(weapon, {0, 0, 0, 0, 0}, 20);
    kit_words(s + kShotMatrix + 20, {0x11223344u, 0x55667788u, 0x99AABBCCu});
    for (int f = 0; f < 2; ++f) {
      frame();
      EXPECT_EQ(ps1_r32(s + kShotMatrix + 20), 0x11223344u);
      EXPECT_EQ(ps1_r32(s + kShotMatrix + 24), 0x55667788u);
      EXPECT_EQ(ps1_r32(s + kShotMatrix + 28), 0x99AABBCCu);
    }
    // Facing -z with no pitch: the model's z column carries the scale.
    EXPECT_EQ(ps1_load<i16>(s + kShotMatrix + 2 * 8), weapon == kShieldWeapon ? 0x1000 : 2 * ps1_r8(s + kBeamSteps));
    TearDown();
  }
}

TEST_F(HeldWeapons, LettingGoEndsEitherWeaponOnTheNextFrameWithItsEndSound) {
  struct Case {
    i32 weapon;
    i32 end_sound;
    void (*end)();
  };
  const Case cases[] = {
      {kShieldWeapon, kShieldEndSound, [] { hold(false); }},
      {kBeamWeapon, kBeamEndSound, [] { hold(false); }},
      {kShieldWeapon, kShieldEndSound, [] { ps1_rec<PlayerRecord>(P).weapon_action = 0; }},
      {kBeamWeapon, kBeamEndSound, [] { ps1_store<i16>(P + kPlayerWeaponSlots + 8 * kBeamWeapon + 6, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.weapon);
    SetUp();
    map_->terrain(4, 2, 0);
    const Ps1Address s = fire(c.weapon, {0, 0, 0, 0, 0}, kWeaponEnergyEndless);
    frame();
    frame();
    EXPECT_EQ(energy(c.weapon), kWeaponEnergyEndless);
    kit_take_sounds();
    c.end();
    frame();
    EXPECT_FALSE(live(s));
    EXPECT_EQ(kit_take_sounds(), std::vector<i32>{c.end_sound});
    TearDown();
  }
}

}  // namespace
