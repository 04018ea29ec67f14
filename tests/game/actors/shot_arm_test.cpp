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
  // Slot 0 is another shot's: the drill, fired without a target, leaves it.
  ps1_w32(kMarkerMaskAddr, 0x800000FFu);
  ps1_w32(kMarkerTableAddr, 0x80120000);
  const Ps1Address d = fire(kDrillWeapon, {0, 0, 0, 0, 0}, 3);
  ASSERT_NE(d, 0u);
  EXPECT_EQ(energy(), 3);  // a held weapon spends nothing when it is created
  frame();
  EXPECT_EQ(ps1_r32(kMarkerMaskAddr), 0x800000FFu);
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

namespace {

constexpr i16 kRangeBlade = 500;

class ArmBlade : public ShotScene {
 protected:
  void SetUp() override {
    ShotScene::SetUp();
    using namespace shl_09;
    kit_words(kBladeRoutineTable,
              {game_fn_addr(&Shl09_dispatch_attached_state), game_fn_addr(&Shl09_dispatch_flying_state),
               game_fn_addr(&Shl09_dispatch_transient_state), game_fn_addr(&Shl09_initialize_attached_effect),
               game_fn_addr(&Shl09_update_attached_effect), game_fn_addr(&Shl09_initialize_flying_effect),
               game_fn_addr(&Shl09_update_flying_effect), game_fn_addr(&Shl09_fade_flying_effect),
               game_fn_addr(&Shl09_initialize_transient_effect), game_fn_addr(&Shl09_update_transient_effect)});
    ps1_store<i32>(kBladeFlyingValues, 0x15);
    ps1_store<i32>(kBladeLengths, 1);  // the tip 80 units along the arm's axis
    ps1_store<i32>(kBladeRadii, 20);
    ps1_store<i32>(kBladeSpanRadii, 30);
    for (u32 i = 0; i < 12; ++i) ps1_w8(kBladeFlashCells + i, c_u8(0x40 + i));
    kit_model_table(kStageModelEntryTableAddr, {{0x10, kSceneShotKind, kBladeAttached, {0x80170000, 0, 0}},
                                                {0x10, kSceneShotKind, kBladeFlying, {0x80170100, 0, 0}}});
  }
  // The pool-0x10 records of effect type `type`.
  static std::vector<Ps1Address> of_type(u8 type) {
    std::vector<Ps1Address> out;
    for (u32 s = 0; s < kPool10.slots; ++s) {
      const Ps1Address r = kPool10.first + s * kPool10.size;
      if (live(r) && (ps1_r8(r + 0x03) & 0x7F) == type) out.push_back(r);
    }
    return out;
  }
  static std::vector<int> frames_of(const std::vector<std::pair<int, u32>>& hits) {
    std::vector<int> f;
    for (const auto& h : hits) f.push_back(h.first);
    return f;
  }
};

TEST_F(ArmBlade, ItSwingsThirteenFramesStrikingAheadOnItsMiddleThreeAndLeavesAFlash) {
  const Ps1Address near = foe(0, -90, -80, 20), far = foe(1, -400, -80, 20);
  const Ps1Address grip = foe(2, -40, -20, 20);  // at the blade's tip, 80 below the muzzle
  const Ps1Address b = fire(kBladeWeapon, {0, 0, 0, 0, 0}, 10);  // range level 0
  EXPECT_EQ(ps1_load<i16>(P + kPlayerWeaponSlots + 8 * kBladeWeapon + 6), 9);  // a fired shot spends at once
  frame();
  const auto& r = ps1_rec<ShotRecord>(b);
  EXPECT_EQ(r.mode, 1);
  EXPECT_EQ(r.count_0f, kBladeFrames);
  EXPECT_EQ(r.flags, 7);
  EXPECT_EQ(r.probe, kBladeProbe);
  EXPECT_EQ(ps1_r32(b + 0x88), 0x80170000u);  // the blade's own model
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kBladeSound});
  std::vector<int> flash_frames;
  int freed_at = 0;
  for (int f = 2; f <= 15 && !freed_at; ++f) {
    // The arm swings: the blade's spheres follow the muzzle every frame.
    joint(4, f, -100, -40);
    frame();
    if (!live(b)) {
      freed_at = f;
      break;
    }
    EXPECT_EQ(r.pos[0], kSceneX + f);
    EXPECT_EQ(r.prev_pos[0], f == 2 ? kSceneX : kSceneX + f - 1);
    if (!of_type(kBladeFlash).empty() && flash_frames.empty()) flash_frames.push_back(f);
  }
  EXPECT_EQ(freed_at, 14);
  // Counters 10, 9 and 8 were frames 4 to 6: their spans met the foe ahead, read a frame later.
  EXPECT_EQ(frames_of(hits_of(near)), (std::vector<int>{5, 6, 7}));
  EXPECT_EQ(hits_of(near)[0].second, 0x28000000u | kHit);
  EXPECT_TRUE(hits_of(far).empty());
  // The blade's own spheres went with the arm on every frame it lived, the
  // span's included.
  EXPECT_EQ(frames_of(hits_of(grip)), (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
  EXPECT_EQ(flash_frames, std::vector<int>{5});
  EXPECT_TRUE(of_type(kBladeFlying).empty());  // no range level, no flying blade
}

// A flying blade from the muzzle (z 2008) at 50 units a frame: it flies its
// range, or stops on the frame after its sphere met a foe or its probe met the
// wall, then fades over four frames.
TEST_F(ArmBlade, AFlyingBladeFliesItsRangeUntilAFoeOrAWallStopsItThenFades) {
  struct Case {
    const char* what;
    i32 foe_dz;
    i16 range;
    int moves;
    i16 last_z;
    bool hit;
  };
  const Case cases[] = {
      {"a foe 300 ahead", -300, 1500, 5, 1758, true},
      {"a foe behind the wall", -1100, 1500, 10, 1508, false},
      {"nothing within range", -1100, 200, 3, 1858, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    const Ps1Address target = foe(0, c.foe_dz, -100, 20);
    fire(kBladeWeapon, {0, 0, 1, 0, 0}, 10, kHit, c.range);
    for (int f = 0; f < 5; ++f) frame();  // the flying blade is made on the blade's fourth frame
    const std::vector<Ps1Address> flying = of_type(kBladeFlying);
    ASSERT_EQ(flying.size(), 1u);
    const Ps1Address fb = flying[0];
    const auto& r = ps1_rec<ShotRecord>(fb);
    if (r.mode == 0) frame();
    EXPECT_EQ(r.vel[2], -50 * 256);
    EXPECT_EQ(r.owner, ps1_r8(kPool10.first + 1));  // the blade's id
    EXPECT_EQ(ps1_r32(fb + 0x88), 0x80170100u);
    int moves = 0, fades = 0;
    i16 z = r.pos[2], last_z = z;
    std::vector<u32> colours;
    while (live(fb) && frame_ < 80) {
      frame();
      if (!live(fb)) break;
      if (r.mode == 1 && r.pos[2] != z) ++moves, last_z = r.pos[2];
      if (r.mode == 2 && r.count_0e < 4) ++fades, colours.push_back(r.model_colour);
      z = r.pos[2];
    }
    EXPECT_EQ(moves, c.moves);
    EXPECT_EQ(last_z, c.last_z);
    EXPECT_EQ(fades, 3);  // the fourth fade frame frees it
    EXPECT_EQ(colours, (std::vector<u32>{0x2808080, 0x2606060, 0x2404040}));
    EXPECT_EQ(hits_of(target).empty(), !c.hit);
    if (c.hit) EXPECT_EQ(hits_of(target).front().second, 0x08000015u);
    TearDown();
  }
}

TEST_F(ArmBlade, AFlyingBladeWithARangeBelowFiftyWrapsToTwoHundredFiftyFiveFrames) {
  fire(kBladeWeapon, {0, 0, 1, 0, 0}, 10, kHit, 40);
  for (int f = 0; f < 6; ++f) frame();
  const Ps1Address fb = of_type(kBladeFlying).at(0);
  const auto& r = ps1_rec<ShotRecord>(fb);
  EXPECT_EQ(r.mode, 1);
  EXPECT_EQ(r.count_0f, 255);
  EXPECT_EQ(r.pos[2], 2008 - 50);
}

// The flying blade writes the rotation part of its matrix at its set-up and
// while it fades; the translation words keep what the slot held.
TEST_F(ArmBlade, AFlyingBladeLeavesTheTranslationOfItsMatrixAlone) {
  for (u32 slot = 0; slot < kPool10.slots; ++slot)
    kit_words(kPool10.first + kPool10.size * slot + kShotMatrix + 20, {0x11223344u, 0x55667788u, 0x99AABBCCu});
  fire(kBladeWeapon, {0, 0, 1, 0, 0}, 10, kHit, 100);
  for (int f = 0; f < 6; ++f) frame();
  const Ps1Address fb = of_type(kBladeFlying).at(0);
  const auto& r = ps1_rec<ShotRecord>(fb);
  bool faded = false;
  for (int f = 0; f < 40 && live(fb); ++f) {
    faded = faded || r.mode == 2;
    EXPECT_EQ(ps1_r32(fb + kShotMatrix + 20), 0x11223344u);
    EXPECT_EQ(ps1_r32(fb + kShotMatrix + 28), 0x99AABBCCu);
    frame();
  }
  EXPECT_TRUE(faded);
}

// Facing +z over a long open area: the wrapped counter lets it fly 255
// frames, 12,750 units, before it fades.
TEST_F(ArmBlade, AWrappedFlyingBladeFliesTwoHundredFiftyFiveFramesThenFades) {
  map_ = std::make_unique<KitMap>(8, 32);
  map_->terrain_all();
  ps1_rec<PlayerRecord>(P).angle[1] = 2048;
  fire(kBladeWeapon, {0, 0, 1, 0, 0}, 10, kHit, 40);
  for (int f = 0; f < 5; ++f) frame();
  const Ps1Address fb = of_type(kBladeFlying).at(0);
  const auto& r = ps1_rec<ShotRecord>(fb);
  int moves = 0;
  i16 z = r.pos[2];
  while (live(fb) && r.mode == 1 && frame_ < 400) {
    frame();
    if (r.mode == 1) {
      EXPECT_EQ(r.pos[2], z + 50) << frame_;
      ++moves;
    }
    z = r.pos[2];
  }
  EXPECT_EQ(moves, 255);
  EXPECT_EQ(r.mode, 2);
  EXPECT_EQ(r.pos[2], 2008 + 50 * 255);
}

TEST_F(ArmBlade, TheFlashShowsSixCellPairsAndItsLastComesFromTheRoutineTable) {
  const Ps1Address b = fire(kBladeWeapon, {0, 0, 0, 0, 0}, 10);
  for (int f = 0; f < 4; ++f) frame();
  EXPECT_TRUE(of_type(kBladeFlash).empty());
  frame();
  const Ps1Address fl = of_type(kBladeFlash).at(0);
  const auto& r = ps1_rec<ShotRecord>(fl);
  // 100 units ahead of the player's root.
  EXPECT_EQ(r.sprite_pos[2], joint_at(0, 2) - 100);
  EXPECT_EQ(r.sprite_pos[1], joint_at(0, 1));
  EXPECT_EQ(r.owner, ps1_rec<ShotRecord>(b).id);
  std::vector<u32> cells;
  while (live(fl) && frame_ < 20) {
    if (r.mode == 1) cells.push_back(r.sprite_cell[0] | r.sprite_cell[1] << 8);
    frame();
  }
  const u32 table0 = ps1_r32(kBladeRoutineTable) & 0xFFFF;
  ASSERT_EQ(cells.size(), 6u);
  EXPECT_EQ(cells[0], 0x4140u);
  EXPECT_EQ(cells[5], 0x4B4Au);
  EXPECT_EQ(r.sprite_cell[0] | r.sprite_cell[1] << 8, table0);  // the frame it is freed in
}

TEST_F(ArmBlade, TheEntryDropsBitSevenAndATypePastTheTableIsFatal) {
  const Ps1Address b = fire(kBladeWeapon, {0, 0, 0, 0, 0}, 10);
  ps1_w8(b + 0x03, 0x80);  // fired with a marker slot
  frame();
  EXPECT_EQ(ps1_r8(b + 0x03), 0);
  EXPECT_EQ(ps1_r8(b + 0x08), 1);
  ps1_w8(b + 0x03, 0x8A);
  EXPECT_DEATH(shl_09::Shl09_dispatch_effect(b), "arm blade routines: effect type 10 outside the table's 10 entries");
  // Another overlay in the window: the blade's routines are gone with overlay 09.
  kit_shot_overlay(kDrillWeapon);
  EXPECT_DEATH(pc_ps1_fn(game_fn_addr(&shl_09::Shl09_update_attached_effect)), "not a function entry of overlay shl_04");
}

}  // namespace
