// Sight probes over a synthetic grid: a foe's probe flying to the player,
// turning after him and stopped by a raised cell; the lock-on probe.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "game/core/sound_driver.h"
#include "tests/game/kit/actor_kit.h"
#include "tests/game/kit/map_kit.h"

namespace {

constexpr Ps1Address kProbe = 0x80121000;
constexpr Ps1Address kCandidateHit = 0x80121100;
constexpr u8 kTravel = 40, kHold = 10, kRange = 16;

class Sight : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    kit_math_tables();
    Pool_reset_actor_pools(1);
    Nearobj_state_clear();
    map_ = std::make_unique<KitMap>(8, 8);  // 4096 x 4096, floor at y = -1
    map_->terrain_all();
    kit_box(kFoeProbeVectorAddr, 0, 0, 0, 0, 0, 0);
    kit_box(kLockOnProbeVectorAddr, 0, 0, 0, 0, 0, 0);
    const u8 row[4] = {kTravel, kHold, kRange, 0};
    kit_bytes(kSightParamTableAddr, row, sizeof row);
    ps1_w32(kSoundCommandWritePtr, kSoundCommandQueueAddr);
    ps1_w32(kPlayerPresenceMaskAddr, pool_bit(0));
    ps1_w8(kPlayerRecordAddr, 1);
    foe_ = kit_place(kPool20, 0, 1);
    ps1_rec<ObjectRecord>(foe_).dist_player0 = 0x1000;
  }
  // Raises a cell far above the probes: a wall.
  void wall(u32 cx, u32 cz) { map_->terrain(cx, cz, 4); }
  static void put(Ps1Address rec, i32 x, i32 y, i32 z) {
    auto& r = ps1_rec<ObjectRecord>(rec);
    r.pos[0] = c_s16(x), r.pos[1] = c_s16(y), r.pos[2] = c_s16(z);
  }
  static const SightProbe& probe() { return ps1_rec<SightProbe>(kProbe); }
  static double turn_degrees(const i32* a, const i16* b) {
    const double la = std::hypot(a[0], a[1], a[2]), lb = std::hypot(b[0], b[1], b[2]);
    const double c = (a[0] * double(b[0]) + a[1] * double(b[1]) + a[2] * double(b[2])) / (la * lb);
    return std::acos(std::fmin(1.0, c)) * 180.0 / M_PI;
  }
  std::unique_ptr<KitMap> map_;
  Ps1Address foe_ = 0;
};

TEST_F(Sight, AFoeProbeFliesToThePlayerTurningAfterHimAndAWallStopsIt) {
  struct Case {
    const char* what;
    i32 player_step_x;  // the player's move each frame
    bool with_wall;     // cell (1, 3): x 512-1023, z 1536-2047
    bool spotted;
  };
  const Case cases[] = {
      {"clear line", 0, false, true},
      {"wall beside the line", 0, true, true},
      {"player stepping aside, the probe turning after him past the wall", -20, true, true},
      {"player stepping behind the wall faster than the probe turns", -80, true, false},
      {"wall in the line", -1000, true, false},  // the player is behind the wall from the start
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    if (c.with_wall) wall(1, 3);
    put(foe_, 1280, -136, 768);
    ps1_rec<ObjectRecord>(foe_).angle[1] = 2048;  // facing +z
    i32 px = 1280;
    if (c.player_step_x == -1000) px = 700;
    put(kPlayerRecordAddr, px, -200, 3328);
    Chase_init(kProbe, 0, -64);
    ASSERT_EQ(func_8003648C(kProbe, foe_), 0);
    ASSERT_EQ(probe().state, 1);
    EXPECT_EQ(probe().point[1], -200);  // eye 64 above the foe
    EXPECT_EQ(probe().countdown, kTravel);
    i32 result = 0, frames = 0;
    i32 before[3] = {probe().dir[0], probe().dir[1], probe().dir[2]};
    double worst_turn = 0;
    bool passed_wall_at_its_side = true;
    while (probe().state == 1 && frames < kTravel) {
      if (c.player_step_x != -1000) put(kPlayerRecordAddr, px += c.player_step_x, -200, 3328);
      result = func_8003648C(kProbe, foe_);
      ++frames;
      if (frames > 1) worst_turn = std::fmax(worst_turn, turn_degrees(before, probe().dir));
      for (int a = 0; a < 3; ++a) before[a] = probe().dir[a];
      if (probe().point[2] >= 1536 && probe().point[2] < 2048 && probe().point[0] < 1024)
        passed_wall_at_its_side = false;
      if (probe().state == 1) EXPECT_EQ(result, 0);
    }
    // Steps of 5 degrees; the snap onto the player's direction, taken against
    // a current direction a little longer than unit, may go a degree further.
    EXPECT_LE(worst_turn, 7.0);
    if (c.spotted) {
      EXPECT_EQ(result, 1);
      EXPECT_EQ(probe().state, 2);
      EXPECT_EQ(probe().countdown, kHold);
      EXPECT_TRUE(passed_wall_at_its_side);
      for (int a = 0; a < 3; ++a) {
        const i32 d = probe().point[a] - ps1_rec<ObjectRecord>(kPlayerRecordAddr).pos[a];
        EXPECT_TRUE(d >= -100 && d <= 99) << a << ": " << d;
      }
      EXPECT_NEAR(frames, 26, 1);  // 2560 away at 100 a frame
    } else {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(probe().state, 0);
      EXPECT_LT(frames, 20);  // stopped in the wall, long before its frames ran out
      EXPECT_GE(probe().point[2], 1536);
      EXPECT_LT(probe().point[2], 2048);
      EXPECT_LT(probe().point[0], 1024);
    }
  }
}

TEST_F(Sight, ASpottedPlayerIsHeldWhileInFrontAndLostWhenTheCountdownRunsOut) {
  put(foe_, 1280, -136, 768);
  put(kPlayerRecordAddr, 1280, -200, 1268);
  ps1_w8(kScratchPrimMode, 2);
  Chase_init(kProbe, 0, -64);
  // Looking along yaw 0 (toward -z) the player is behind: nothing starts.
  EXPECT_EQ(Chase_step_toward_player_with_yaw(kProbe, foe_, 0), 0);
  EXPECT_EQ(probe().state, 0);
  i32 r = 0;
  for (int f = 0; f < 8 && r == 0; ++f) r = Chase_step_toward_player_with_yaw(kProbe, foe_, 2048);
  ASSERT_EQ(r, 1);
  const auto& cmd = ps1_rec<SoundCommand>(kSoundCommandQueueAddr);
  EXPECT_EQ(cmd.id, 156);  // the spotted cue
  EXPECT_EQ(ps1_r32(kSoundCommandWritePtr), kSoundCommandQueueAddr + sizeof(SoundCommand));
  // The life gauge blinks every held frame.
  u8& blink = ps1_rec<HudRow>(hud_row_addr(kHudLife)).mode;
  for (int f = 0; f < 5; ++f) {
    blink = 0;
    EXPECT_EQ(Chase_step_toward_player_with_yaw(kProbe, foe_, 2048), 1);
    EXPECT_EQ(blink, 1) << f;
  }
  EXPECT_EQ(probe().countdown, kHold);
  put(kPlayerRecordAddr, 1280, -200, 268);  // behind the foe now
  for (int f = 1; f < kHold; ++f) EXPECT_EQ(Chase_step_toward_player_with_yaw(kProbe, foe_, 2048), 1) << f;
  EXPECT_EQ(Chase_step_toward_player_with_yaw(kProbe, foe_, 2048), 0);
  EXPECT_EQ(probe().state, 0);
  // Behind the foe, an idle probe does not start.
  EXPECT_EQ(Chase_step_toward_player_with_yaw(kProbe, foe_, 2048), 0);
  EXPECT_EQ(probe().state, 0);
}

TEST_F(Sight, TheRangeAndTheCamouflageEndTheProbe) {
  put(foe_, 1280, -136, 768);
  put(kPlayerRecordAddr, 1280, -200, 1268);
  Chase_init(kProbe, 0, -64);
  Chase_step_toward_player_with_yaw(kProbe, foe_, 2048);
  ASSERT_EQ(probe().state, 1);
  ps1_rec<ObjectRecord>(foe_).dist_player0 = (u32{kRange} << 20) - 1;
  EXPECT_EQ(Chase_step_toward_player_with_yaw(kProbe, foe_, 2048), 0);
  EXPECT_EQ(probe().state, 1);
  ps1_rec<ObjectRecord>(foe_).dist_player0 = u32{kRange} << 20;  // exactly at range stops at once
  EXPECT_EQ(Chase_step_toward_player_with_yaw(kProbe, foe_, 2048), 0);
  EXPECT_EQ(probe().state, 0);

  ps1_rec<ObjectRecord>(foe_).dist_player0 = 0;
  Player_set_camouflage_timer(5);
  i32 r = 0;
  for (int f = 0; f < 8 && probe().state != 2; ++f) r = Chase_step_toward_player_with_yaw(kProbe, foe_, 2048);
  ASSERT_EQ(probe().state, 2);
  EXPECT_EQ(r, 0);  // reached, but the camouflage hides him
  EXPECT_EQ(Chase_step_toward_player_with_yaw(kProbe, foe_, 2048), 0);
  EXPECT_EQ(probe().state, 0);
  EXPECT_EQ(probe().countdown, 0);
  EXPECT_EQ(ps1_rec<HudRow>(hud_row_addr(kHudLife)).mode, 0);  // never blinked
}

TEST_F(Sight, ALockOnProbeStartingUpwardFailsAfter15FramesUnlessItReaches) {
  struct Case {
    i8 form;  // +15: 0 straight up, else toward the candidate
    i32 candidate_z;
    i32 result_frame;  // the frame that ends the probe
    i32 result;
  };
  const Case cases[] = {{0, 3328, 15, 0}, {1, 2268, 10, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    SetUp();
    put(kPlayerRecordAddr, 1280, -100, 1268);
    ps1_rec<PlayerRecord>(kPlayerRecordAddr).angle[1] = 2048;
    kit_words(kLockOnViewPointAddr, {1280, static_cast<u32>(-100), 1268});
    put(foe_, 1280, -200, c.candidate_z);
    ps1_w8(foe_ + 6, 0x83);  // may be locked on
    const u8 id = ps1_r8(foe_ + 1);
    Nearobj_list_add(id, kCandidateHit);
    const Ps1Address p = kLockOnProbeListAddr;
    ps1_w8(p + 15, c.form);
    EXPECT_EQ(Chase_step_toward_object(p), 0);
    ASSERT_EQ(ps1_r8(p + 7), 1);
    EXPECT_EQ(ps1_load<i16>(p + 2), -200);  // from 100 above the player
    i32 frames = 0, r = 0;
    while (ps1_r8(p + 6) != 0 && frames < 60) {
      r = Chase_step_toward_object(p);
      ++frames;
    }
    EXPECT_NEAR(frames, c.result_frame, c.result ? 1 : 0);
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(ps1_r32(kLockOnProbeCountAddr), 0u);
    EXPECT_EQ(ps1_r32(kCandidateHit + 4) & 1, u32(c.result));  // seen by the player
    EXPECT_EQ(ps1_r8(p + 7), c.result);  // only a failure stops the probe; a reach keeps it travelling
  }
  // A candidate behind the player waits: no probe starts.
  SetUp();
  put(kPlayerRecordAddr, 1280, -100, 1268);
  ps1_rec<PlayerRecord>(kPlayerRecordAddr).angle[1] = 2048;
  kit_words(kLockOnViewPointAddr, {1280, static_cast<u32>(-100), 1268});
  ps1_w8(foe_ + 6, 0x83);
  put(foe_, 1280, -200, 268);
  Nearobj_list_add(ps1_r8(foe_ + 1), kCandidateHit);
  EXPECT_EQ(Chase_step_toward_object(kLockOnProbeListAddr), 0);
  EXPECT_EQ(ps1_r8(kLockOnProbeListAddr + 7), 0);
  EXPECT_EQ(ps1_r8(kLockOnProbeListAddr + 6), ps1_r8(foe_ + 1));
}

}  // namespace
