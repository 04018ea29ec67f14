// The mechanical boss's turret on its body: riding and turning with it, the
// throws from both arms, the volleys, its arms' damage and its fall, as the
// stage's tables run them.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "tests/game/stages/st19/boss_fixture.h"

namespace {

using namespace st19;

// Tests a turret linked to a body placed at 1000, 1000, reading the results straight from the
// turret's record in emulated memory. SetUp creates the body, finds its turret through it and
// parks the body in an idle state, so what changes comes from the turret. Some tests run whole
// frames, where the player's height decides whether volleys may start. Others write the counters
// and state bytes by hand and call a single step routine, so those writes must come before the
// call.
class BossTurret : public BossTest {
 protected:
  void SetUp() override {
    BossTest::SetUp();
    b_ = body(1000, 1000);
    t_ = turret_of(b_);
    ASSERT_NE(body_turret(b_), 0u);
    // The body stands still and holds its guns unless a test lets them go.
    kit_words(kBodyWalkStates + 4 * 0x1F, {game_fn_addr(St19_step_eight_point_actor_state_04_idle)});
    ps1_w8(b_ + 9, 0x1F);
    ps1_w8(b_ + kBodyMuzzle, 0xFF);
  }
  Ps1Address b_ = 0, t_ = 0;
  // The player below the turret (greater y) holds its volleys.
  static void player_below() { player_at(1000, 200, 200); }
  // Differs from player_below only in y, so a test that swaps the two changes nothing but the
  // height gate.
  static void player_level() { player_at(1000, -1, 200); }
};

TEST_F(BossTurret, StartsWithItsArmsAndRidesTheBody) {
  EXPECT_EQ(ps1_r8(t_ + 8), 1);
  EXPECT_EQ(h(t_ + kTurretArmLife), 64);
  EXPECT_EQ(h(t_ + kTurretArmLife + 2), 64);
  EXPECT_EQ(ps1_r8(t_ + 0x73), 0x11);
  EXPECT_EQ(h(t_ + kTurretCount), 2400);
  EXPECT_EQ(h(t_ + kTurretVolleyCount), 180);
  EXPECT_EQ(ps1_r32(t_ + 0x78), kTurretProbe);
  player_below();
  set_h(b_ + 0x14, 1300);
  // The position is held twice, as a halfword and as a 16.16 word, and both are written so they
  // agree: 1300 is 0x0514, the word 0x05140000.
  ps1_w32(b_ + 0x1C, 1300u << 16);
  frame();
  frame();
  // Comparing with joint 0 shows that the turret follows the body's joint; the literal 1300 below
  // shows that the joint itself has moved.
  EXPECT_EQ(h(t_ + 0x14), h(joint(b_, 0)));
  EXPECT_EQ(h(t_ + 0x14), 1300);
  // A flash request from the body whitens joints 0-4 for the frame.
  ps1_w8(t_ + kTurretFlash, 1);
  St19_step_actor_with_attachment_flash(t_);
  EXPECT_EQ(ps1_r16(joint(t_, 4) + 6), 0x7FFF);
  EXPECT_EQ(ps1_r8(t_ + kTurretFlash), 0);
}

TEST_F(BossTurret, TurnsWithTheBodyOnItsSignal) {
  player_below();
  // A full turn is 4096, so 3072 is three quarters of one.
  set_h(b_ + 0x56, 3072);  // its front point lies straight along +x
  ps1_w8(t_ + kTurretTurnSignal, 4);
  std::vector<i32> limits;
  int f = 0;
  // The f == 0 test lets the loop begin before the first call has set the step byte to 1; after
  // that the byte falling back to 0 ends it, and 200 only bounds a turn that never finishes.
  for (; f < 200 && (f == 0 || ps1_r8(t_ + 0x0A) == 1); ++f) {
    St19_step_linked_actor_turn(t_);
    limits.push_back(h(t_ + kTurretTurnLimit));
  }
  EXPECT_EQ(h(t_ + 0x56), 3072);
  EXPECT_EQ(ps1_r8(t_ + kTurretTurnSignal), 0);
  EXPECT_EQ(ps1_r8(t_ + 0x0A), 0);
  // Guards the fixed indexes below, the highest of which is 16.
  ASSERT_GE(limits.size(), 18u);
  EXPECT_EQ(limits[0], 12);
  EXPECT_EQ(limits[3], 12);
  EXPECT_EQ(limits[4], 16) << "the ramp's first frame";
  // From here the limit gains 24 over twelve calls, 16 to 40, or 2 a call on average.
  EXPECT_EQ(limits[16], 40);
  // Without the signal it turns toward the body's front at 32 a frame.
  set_h(b_ + 0x56, 0);
  const i32 before = h(t_ + 0x56);
  St19_step_linked_actor_turn(t_);
  // Either direction passes: from 3072 the yaw may become 3040 or 3104.
  EXPECT_EQ(std::abs(h(t_ + 0x56) - before), 32);
}

TEST_F(BossTurret, VolleysFireTwelvePairsOnlyWhileThePlayerIsNotBelow) {
  player_below();
  // The volley count starts at 180, so 200 frames run it out; it then rests at 0 while the state
  // stays 0.
  for (int i = 0; i < 200; ++i) frame();
  EXPECT_EQ(ps1_r8(t_ + kTurretVolleyState), 0) << "the player below holds it";
  EXPECT_EQ(h(t_ + kTurretVolleyCount), 0);
  player_level();
  kit_take_sounds();
  std::vector<int> shot_frames;
  for (int f = 0; f < 80; ++f) {
    const size_t before = live60_of(1).size();
    frame();
    // A pair appears within one frame and changes the count once, so each entry stands for a pair
    // and not for a shot.
    if (live60_of(1).size() != before) shot_frames.push_back(f);
  }
  ASSERT_EQ(shot_frames.size(), 12u);
  for (u32 i = 1; i < 12; ++i) EXPECT_EQ(shot_frames[i] - shot_frames[i - 1], 6);
  EXPECT_EQ(live60_of(1).size(), 24u);
  EXPECT_EQ(ps1_r8(t_ + kTurretVolleyState), 0);
  // The count is reloaded with 180 on the last shot's frame and drops by one on each frame after
  // it. If the first pair came on frame 0, the last came on 66, and 13 more frames leave 167.
  EXPECT_EQ(h(t_ + kTurretVolleyCount), 180 - (80 - 1 - shot_frames.back()));
  const Ps1Address first = live60_of(1)[0];
  EXPECT_EQ(ps1_r8(first + 0x0F), 4);
  EXPECT_NE(ps1_r16(first + 0x44) | ps1_r16(first + 0x48), 0) << "it flies";
  EXPECT_EQ(ps1_r16(first + 0x46), 0);
}

TEST_F(BossTurret, ArmsFireDownToZeroLifeAndNotBelow) {
  // An arm needs life above 0 to shoot: 0/64 gives one shot and 0/0 none. SetUp is called again
  // for each row, so shots of an earlier row are not counted.
  for (const auto& [arm0, arm1, shots] :
       std::vector<std::tuple<i16, i16, u32>>{{0, 64, 1}, {64, -1, 1}, {0, 0, 0}, {-1, -1, 0}}) {
    SetUp();
    set_h(t_ + kTurretArmLife, arm0);
    set_h(t_ + kTurretArmLife + 2, arm1);
    ps1_w8(t_ + kTurretVolleyState, 1);
    // State 1 with a count of 0 makes the very next call fire, without waiting for a countdown.
    set_h(t_ + kTurretVolleyCount, 0);
    kit_take_sounds();
    St19_step_paired_shot_volley(t_);
    EXPECT_EQ(live60_of(1).size(), shots) << arm0 << "/" << arm1;
    // The sound and the reload to 5 come even when neither arm shoots.
    EXPECT_EQ(kit_take_sounds(), std::vector<i32>{435}) << "the volley keeps its timing";
    EXPECT_EQ(h(t_ + kTurretVolleyCount), 5);
  }
}

TEST_F(BossTurret, ArmHitsDestroyArmsAndTheTurretAbsorbsTheRest) {
  player_below();
  frame();
  // Damage to the turret's own hit area, however large, leaves the arm life at 64.
  hit(t_, kTurretOwnHit, 500);
  frame();
  EXPECT_EQ(h(t_ + kTurretArmLife), 64);
  kit_take_sounds();
  // Exactly the arm's full life, to land on 0 and test the boundary: the gun spheres stay at two
  // and no marker exists until one more point takes the life below 0.
  hit(t_, kTurretArmHit, 64);
  frame();
  EXPECT_EQ(h(t_ + kTurretArmLife), 0);
  EXPECT_EQ(ps1_r16(joint(t_, 1) + 6), 0x7FFF);
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{160});
  EXPECT_EQ(ps1_r32(t_ + kTurretMarkers), 0u) << "at 0 the arm lives";
  u32 guns = 0;
  for (const std::string& s : spheres()) guns += s.starts_with("8000/140 ");
  EXPECT_EQ(guns, 2u);
  hit(t_, kTurretArmHit, 1);
  frame();
  const Ps1Address m = ps1_r32(t_ + kTurretMarkers);
  ASSERT_NE(m, 0u);
  EXPECT_EQ(ps1_r8(m + 0x0E), 0x21) << "the arms' own marker arguments";
  guns = 0;
  for (const std::string& s : spheres()) guns += s.starts_with("8000/140 ");
  EXPECT_EQ(guns, 1u);
  // The marker follows the gun centre.
  frame();
  EXPECT_EQ(h(m + 0x1C), h(t_ + kTurretGunCentre));
  EXPECT_EQ(h(m + 0x1E), h(t_ + kTurretGunCentre + 2));
}

TEST_F(BossTurret, ThrowsFromBothArmsInTurnAfter2400Frames) {
  player_below();
  int f = 0;
  for (; f < 2500 && (ps1_r8(t_ + kTurretFlags) & kTurretBusy) == 0; ++f) frame();
  // 2400 frames bring the count to 0 and one more raises the busy flag.
  EXPECT_EQ(f, 2401) << "2400 frames of countdown";
  // It turns to the player and takes the first arm's child.
  for (int i = 0; i < 200 && live60_of(2).empty(); ++i) frame();
  ASSERT_EQ(live60_of(2).size(), 1u);
  const Ps1Address first = live60_of(2)[0];
  EXPECT_EQ(ps1_r8(t_ + kTurretArm), 0);
  frame();
  EXPECT_EQ(ps1_r8(t_ + kTurretThrowPhase), 1);
  // Held until it is ready, then ten frames more.
  for (int i = 0; i < 50; ++i) frame();
  EXPECT_NE(ps1_r8(t_ + kTurretFlags) & kTurretBusy, 0) << "a child that is not ready keeps it busy";
  EXPECT_EQ(ps1_r8(first + 0x0C), 0);
  // The test plays the child's part here: byte 0x0C is 0 while not ready and 1 when ready, and the
  // turret adds 0x80 on release, giving 0x81.
  ps1_w8(first + 0x0C, 1);
  for (int i = 0; i < 9; ++i) frame();
  EXPECT_EQ(ps1_r8(first + 0x0C), 1);
  frame();
  EXPECT_EQ(ps1_r8(first + 0x0C), 0x81) << "let go";
  EXPECT_EQ(ps1_r8(t_ + kTurretArm), 1);
  frame();
  ASSERT_EQ(live60_of(2).size(), 2u) << "the second arm takes its child at once";
  // Picks whichever record is not the first child, so the order of the list does not matter.
  const Ps1Address second = live60_of(2)[1] == first ? live60_of(2)[0] : live60_of(2)[1];
  EXPECT_NE(h(second + 0x14), h(first + 0x14)) << "held at the other arm";
  ps1_w8(second + 0x0C, 1);
  // Eleven rather than ten, because this child is made ready before the arm has had the one frame
  // it needs to enter phase 1.
  for (int i = 0; i < 11; ++i) frame();
  EXPECT_EQ(ps1_r8(second + 0x0C), 0x81);
  EXPECT_EQ(ps1_r8(t_ + kTurretThrowState), 1);
  EXPECT_EQ(h(t_ + kTurretCount), 300);
  // The arms come down, it faces forward again and is free.
  for (int i = 0; i < 200 && ps1_r8(t_ + kTurretThrowState) != 0; ++i) frame();
  EXPECT_EQ(ps1_r8(t_ + kTurretThrowState), 0);
  EXPECT_EQ(ps1_r8(t_ + kTurretFlags) & kTurretBusy, 0);
  // The 32-bit read checks the pitch and the halfword after it together.
  EXPECT_EQ(ps1_r32(t_ + kTurretPitch), 0u);
}

TEST_F(BossTurret, ArmPitchFollowsOnlyInTheUpperQuarter) {
  player_at(1000, -2000, 900);  // above and ahead: the arm would rise
  for (const auto& [pitch, follows] : std::vector<std::pair<i32, bool>>{{0, true}, {3500, true}, {3072, false}, {100, false}}) {
    set_h(t_ + kTurretCount, 0);
    ps1_w8(t_ + kTurretThrowPhase, 1);
    ps1_w8(t_ + kTurretFlags, kTurretHolding);
    ps1_w8(t_ + kTurretArm, 0);
    ps1_w32(t_ + kTurretChild, kPool60.first);
    // A child that is not ready is never let go, so the call can only aim.
    ps1_w8(kPool60.first + 0x0C, 0);
    set_h(t_ + kTurretPitch, pitch);
    St19_step_aim_release_child(t_);
    EXPECT_EQ(h(t_ + kTurretPitch) != pitch, follows) << pitch;
  }
}

TEST_F(BossTurret, FallsWithTheBodyAndBurstsUntilFlag82) {
  player_below();
  models({{1, {0, 1, 0, 0}}});
  // The turret's fall starts high above the ground.
  ps1_w8(b_ + kBodyMuzzle, 0);
  hit(b_, kBodyWeakHit, 1000);
  kit_take_sounds();
  frame();
  ASSERT_EQ(ps1_r8(t_ + 8), 3);
  EXPECT_EQ(ps1_r8(t_ + 9), 1) << "its first death state ran in the same frame";
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{436});
  set_h(t_ + 0x16, -400);
  // The fixed-point copy of y must match the halfword above: -400 is 0xFE70, the word 0xFE700000.
  ps1_w32(t_ + 0x20, static_cast<u32>(-400 * 65536));
  std::vector<u8> states;
  std::vector<i32> sounds;
  for (int f = 0; f < 200 && ps1_r8(t_ + 9) < 3; ++f) {
    frame();
    // Repeats are dropped, so the list holds transitions only. State 1 is missing from the
    // expected list because the first frame of this loop already leaves it.
    if (states.empty() || states.back() != ps1_r8(t_ + 9)) states.push_back(ps1_r8(t_ + 9));
    for (const i32 s : kit_take_sounds()) sounds.push_back(s);
  }
  EXPECT_EQ(states, (std::vector<u8>{2, 3}));
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), 437), sounds.end()) << "it lands";
  EXPECT_EQ(ps1_r8(t_ + 0xAC), 2);
  EXPECT_NE(ps1_r8(kCameraShakeAmount), 0);
  for (int f = 0; f < 30; ++f) frame();
  EXPECT_EQ(ps1_r8(t_ + 9), 3) << "bursting until flag 82";
  // Raising this story flag is what moves state 3 on to 4, on the next frame.
  func_8001DA8C(kStoryFlagBossDown);
  frame();
  EXPECT_EQ(ps1_r8(t_ + 9), 4);
  spheres();
  frame();
  EXPECT_EQ(ps1_r8(t_ + 9), 4) << "idle";
}

TEST_F(BossTurret, BurstsComeEveryFifthFrameAtTheirRowsJoint) {
  ps1_w8(t_ + 8, 3);
  ps1_w8(t_ + 9, 3);
  set_h(t_ + kTurretCount, 0);
  std::vector<int> at;
  for (int f = 0; f < 20; ++f) {
    const u32 taken = ps1_r32(kEffectBank0.occupancy) | ps1_r32(kEffectBank1.occupancy);
    St19_emit_point_fx_until_flag_52(t_);
    // A burst is seen as a change in the effect banks' occupancy bits across one call. With the
    // count at 0 the first comes at once, then one every fifth call.
    if ((ps1_r32(kEffectBank0.occupancy) | ps1_r32(kEffectBank1.occupancy)) != taken) at.push_back(f);
  }
  EXPECT_EQ(at, (std::vector<int>{0, 5, 10, 15}));
}

}  // namespace
