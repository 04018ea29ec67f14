// The foot soldiers' subcity states, each run on a soldier of the second
// ruin patrol instance's kind: the turns at walls and back to the walk, the
// turn to the player and the run, the hops, the run's turn-about and the
// wait that ends near the player or in area 2.
#include <gtest/gtest.h>

#include "game/stages/st1d/st1d.h"
#include "tests/game/stage/enemies/foe_fixture.h"

namespace {

using namespace st1d;

class SoldierTest : public FoeTest {
 protected:
  void SetUp() override {
    FoeTest::SetUp();
    stage(0x1D);
    std::vector<Clip> clips(16, Clip{8, {}, false});
    foe_model(0x37, clips);
    player_at(0, 0, 4000, 0);
  }
  // A soldier at (0, 0) facing `yaw`, its model bound, in state 0 step 0.
  static Ps1Address soldier(i32 yaw = 0, u8 subtype = 1) {
    const Ps1Address r = Pool_take_class20_actor();
    ps1_w8(r, 3);
    ps1_w8(r + 2, 0x37);
    ps1_w8(r + 3, subtype);
    func_8002F9C4(r, 0);
    put(r, 0, 0, 0);
    ps1_store<i16>(r + 0x56, c_s16(yaw));
    ps1_store<i16>(r + 0x44, 128);
    return r;
  }
  static i32 hf(Ps1Address r, u32 off) { return ps1_load<i16>(r + off); }
  static u8 bf(Ps1Address r, u32 off) { return ps1_r8(r + off); }
  static void blocked(Ps1Address r, bool on) { ps1_w32(r + 0xC4, on ? 0x400 : 0); }
  // State, step and sub-step as "state/step/sub".
  static std::string where(Ps1Address r) {
    return std::to_string(bf(r, 9)) + "/" + std::to_string(bf(r, 10)) + "/" + std::to_string(bf(r, 11));
  }
};

// At a wall: the walk speed, state 0 step 5, the half turn's target and clip
// and its first turn step at once; toward the smaller yaw clip 14.
TEST_F(SoldierTest, WallStartsTheHalfTurnAtOnce) {
  struct Case {
    i16 yaw, target, after;
    u8 clip;
  } cases[] = {{1000, 3048, 1128, 13}, {3000, 952, 2872, 14}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.yaw);
    const Ps1Address r = soldier(c.yaw);
    ps1_w8(r + 9, 2);
    ps1_store<i16>(r + 0x44, 720);
    blocked(r, true);
    St1d_actor_move_on_or_turn_at_wall(r);
    EXPECT_EQ(where(r), "0/5/0");
    EXPECT_EQ(hf(r, 0x44), 128);
    EXPECT_EQ(hf(r, 0x380), c.target);
    EXPECT_EQ(bf(r, 0xAC), c.clip);
    EXPECT_EQ(hf(r, 0x56), c.after);
    EXPECT_EQ(pos(r), (std::vector<i32>{0, 0, 0}));
  }
}

// No wall: it moves on while its counter runs, then until a frame's event
// byte is 1, where it stops moving and takes state 0 at walk speed.
TEST_F(SoldierTest, MovesOnUntilTheCounterAndTheEventFrame) {
  const Ps1Address r = soldier(0);
  ps1_w8(r + 9, 3);
  ps1_store<i16>(r + 0x44, 720);
  ps1_w8(r + 0x385, 2);
  for (int i = 0; i < 3; ++i) St1d_actor_move_on_or_turn_at_wall(r);
  EXPECT_EQ(bf(r, 0x385), 0);
  EXPECT_EQ(pos(r), (std::vector<i32>{0, 0, -135}));  // three moves of 720 sixteenths
  ps1_w8(r + 0xA6, 1);
  St1d_actor_move_on_or_turn_at_wall(r);
  EXPECT_EQ(bf(r, 9), 0);
  EXPECT_EQ(hf(r, 0x44), 128);
  EXPECT_EQ(pos(r), (std::vector<i32>{0, 0, -135}));
}

// The two turns to the target: 128 a frame (down toward a smaller target);
// on it the patrol walk starts over (the first at its step 0, the second
// also at state 0).
TEST_F(SoldierTest, TurnsToTheTargetThenWalksAgain) {
  struct Case {
    i32 (*turn)(Ps1Address);
    i16 yaw, target;
    std::vector<i16> yaws;
    std::string end;
  } cases[] = {
      {St1d_actor_turn_to_f380_then_patrol_walk, 0, 256, {128, 256, 256}, "4/0/0"},
      {St1d_actor_turn_to_f380_then_patrol_walk, 300, 44, {172, 44, 44}, "4/0/0"},
      {Subcity_step_actor_turn, 4000, 3744, {3872, 3744, 3744}, "0/0/0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.yaw);
    const Ps1Address r = soldier(c.yaw);
    ps1_w8(r + 9, 4);
    ps1_w8(r + 10, 5);
    ps1_w8(r + 11, 2);
    ps1_w8(r + 0xCA, 0xFF);
    ps1_store<i16>(r + 0x384, 0x1234);
    ps1_store<i16>(r + 0x44, 720);
    ps1_store<i16>(r + 0x380, c.target);
    for (u32 i = 0; i < c.yaws.size(); ++i) {
      c.turn(r);
      EXPECT_EQ(hf(r, 0x56), c.yaws[i]) << i;
      if (i + 1 < c.yaws.size()) EXPECT_EQ(bf(r, 10), 5) << i;
    }
    EXPECT_EQ(where(r), c.end);
    EXPECT_EQ(bf(r, 0xCA), 0xFE);
    EXPECT_EQ(hf(r, 0x44), 128);
    EXPECT_EQ(ps1_r16(r + 0x384), 0);
    EXPECT_EQ(bf(r, 0xAC), 1);
  }
}

// The turn to the player, then the run; a ghost (subtype 2) also shows.
TEST_F(SoldierTest, TurnsToThePlayerThenRuns) {
  for (const u8 subtype : {1, 2}) {
    SCOPED_TRACE(subtype);
    const Ps1Address r = soldier(0, subtype);
    player_at(4000, 0, 0, 0);  // a quarter turn away
    ps1_w8(r + 0x385, 2);
    ps1_store<i16>(r + 0x64, 0x1010);
    ps1_w8(r + 0x66, 16);
    St1d_actor_turn_to_player_then_run(r);
    EXPECT_EQ(bf(r, 0x387), 1);
    St1d_actor_turn_to_player_then_run(r);
    EXPECT_EQ(bf(r, 0xAC), 0);
    const i16 turned = hf(r, 0x56);
    EXPECT_TRUE(turned == 256 || turned == 4096 - 256) << turned;
    St1d_actor_turn_to_player_then_run(r);
    EXPECT_EQ(hf(r, 0x56), turned);
    EXPECT_EQ(bf(r, 0xAC), 2);
    EXPECT_EQ(bf(r, 10), 2);
    EXPECT_EQ(hf(r, 0x44), 720);
    EXPECT_EQ(hf(r, 0x382), 16);
    EXPECT_EQ(bf(r, 0x387), subtype == 2 ? 7 : 1);
    EXPECT_EQ(hf(r, 0x64), subtype == 2 ? 0 : 0x1010);
    EXPECT_EQ(bf(r, 0x66), subtype == 2 ? 0 : 16);
  }
}

TEST_F(SoldierTest, RunStartCountdownAndHops) {
  const Ps1Address r = soldier(0);
  Subcity_start_actor_anim_02(r);
  EXPECT_EQ(bf(r, 0xAC), 2);
  EXPECT_EQ(bf(r, 10), 3);
  EXPECT_EQ(hf(r, 0x44), 720);
  EXPECT_EQ(hf(r, 0x382), 16);
  EXPECT_EQ(bf(r, 0x387), 15);
  EXPECT_EQ(ps1_r16(r + 0x64), 0x1010);
  EXPECT_EQ(bf(r, 0x66), 16);

  ps1_w8(r + 9, 6);
  ps1_w8(r + 0x385, 1);
  St1d_actor_count_f385_then_patrol(r);
  EXPECT_EQ(bf(r, 9), 6);
  St1d_actor_count_f385_then_patrol(r);
  EXPECT_EQ(bf(r, 9), 0);
  EXPECT_EQ(hf(r, 0x44), 128);

  // The hop leaves on its event frame with its sound.
  kit_take_sounds();
  St1d_actor_hop_launch_on_fa6(r);
  EXPECT_EQ(bf(r, 10), 3);
  ps1_w8(r + 0xA6, 1);
  St1d_actor_hop_launch_on_fa6(r);
  EXPECT_EQ(bf(r, 10), 1);
  EXPECT_EQ(hf(r, 0x46), -768);
  EXPECT_EQ(bf(r, 0x74), 1);
  EXPECT_EQ(kit_take_sounds(), (std::vector<i32>{351}));
  // It ends at its clip's hold frame, with two seconds before the next look.
  ps1_w8(r + 9, 5);
  ps1_w8(r + 0xCA, 0x0F);
  ps1_w8(r + 0xA7, 0);
  St1d_actor_hop_end_then_patrol(r);
  EXPECT_EQ(bf(r, 9), 5);
  ps1_w8(r + 0xA7, 0xFF);
  St1d_actor_hop_end_then_patrol(r);
  EXPECT_EQ(where(r), "0/0/0");
  EXPECT_EQ(bf(r, 0xCA), 0x0C);
  EXPECT_EQ(bf(r, 0xAC), 1);
  EXPECT_EQ(bf(r, 0x385), 120);
  EXPECT_EQ(bf(r, 0x384), 0);
}

// The run goes on while the player is within range and no wall blocks it;
// else the half turn.
TEST_F(SoldierTest, RunTurnsAboutAtAWallOrOutOfRange) {
  struct Case {
    u32 dist;
    bool wall, turns;
  } cases[] = {{0x480000, false, false}, {0x480001, false, true}, {0x100, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dist);
    const Ps1Address r = soldier(1024);
    ps1_w8(r + 10, 3);
    ps1_w32(r + 0x80, c.dist);
    blocked(r, c.wall);
    Subcity_step_actor_choose_turn(r);
    EXPECT_EQ(bf(r, 10), c.turns ? 4 : 3);
    EXPECT_EQ(pos(r) == (std::vector<i32>{0, 0, 0}), c.turns);
    if (c.turns) {
      EXPECT_EQ(hf(r, 0x380), 3072);
      EXPECT_EQ(bf(r, 0xAC), 13);
    }
  }
}

// The waiting soldier wakes near the player or anywhere in area 2 (mode 1,
// state 5, clip 6, the rising bit); a ghost stays invisible while it waits.
TEST_F(SoldierTest, WaitEndsNearThePlayerOrInAreaTwo) {
  struct Case {
    u32 dist;
    u8 area;
    bool wakes;
  } cases[] = {{0x120000, 0, true}, {0x120001, 0, false}, {0x900000, 2, true}, {0x900000, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dist) + " area " + std::to_string(c.area));
    kit_stage(0x1D, c.area);
    const Ps1Address r = soldier(0, 2);
    ps1_w8(r + 8, 3);
    ps1_w8(r + 10, 4);
    ps1_w32(r + 0x80, c.dist);
    ps1_store<i16>(r + 0x64, 0x1010);
    func_800322A8(r, 3, 0);
    St1d_wait_actor_f80_or_area_2(r);
    EXPECT_EQ(ps1_r16(r + 8), c.wakes ? 0x0501 : 3);
    EXPECT_EQ(bf(r, 10), c.wakes ? 0 : 4);
    EXPECT_EQ(bf(r, 0xAC), c.wakes ? 6 : 3);
    EXPECT_EQ((bf(r, 0xCA) & 0x40) != 0, c.wakes);
    if (!c.wakes) EXPECT_EQ(bf(r, 0xA4), 1);  // its clip went on
    EXPECT_EQ(ps1_r16(r + 0x15E), 0x8000);
    EXPECT_EQ(ps1_r16(r + 0x64), 0);
  }
}

}  // namespace
