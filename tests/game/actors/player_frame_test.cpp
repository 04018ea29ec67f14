// The player record's frame update on a hand-built floor with the real map
// code: snapping down to the ground, starting to fall, a rising jump meeting
// a ceiling, a blocked move, and the body sphere it queues.
#include <gtest/gtest.h>

#include <optional>

#include "game/core/core.h"
#include "tests/game/kit/player_kit.h"

namespace {

constexpr Ps1Address P = kPlayerRecordAddr;

class PlayerFrame : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    kit_sine_table();
    map_.emplace(4, 4);
    map_->terrain_all(1);  // floor at y -129 over the whole grid
    kit_player_clips({kit_player_clip(0, 2), kit_player_clip(21, 2)});
    func_8001DA8C(512);  // no map triggers on this stage
  }
  std::optional<KitMap> map_;
};

TEST_F(PlayerFrame, AStandingPlayerSnapsToTheGroundWithin32AndFallsFromHigher) {
  struct Case {
    i32 y;
    u8 airborne_before;
    i32 want_y;
    u8 want_action, want_phase, want_airborne;
  } cases[] = {
      {-129, 0, -129, 1, 2, 0},  // on the ground
      {-149, 0, -129, 1, 2, 0},  // 20 above: snapped
      {-161, 0, -129, 1, 2, 0},  // exactly 32 above: still snapped
      {-169, 0, -169, 7, 4, 1},  // 40 above: a fall starts
      {-169, 1, -169, 1, 2, 1},  // already airborne at the start of the frame: only the flag
  };
  for (const Case& c : cases) {
    PlayerRecord& p = kit_player(700, c.y, 700);
    p.state = 1;
    p.step = 2;
    p.sub_step = 3;
    p.unk_75 = c.airborne_before;
    p.airborne = 0;
    p.vel[1] = 9;
    p.face_cells[0] = 2;
    Actor_frame_update(P);
    EXPECT_EQ(p.pos[1], c.want_y) << c.y;
    EXPECT_EQ(p.pos_fx[1], c.want_y * 65536) << c.y;
    EXPECT_EQ(p.state, c.want_action) << c.y;
    EXPECT_EQ(p.step, c.want_phase) << c.y;
    EXPECT_EQ(p.airborne, c.want_airborne) << c.y;
    if (c.want_action == 7) {
      EXPECT_EQ(p.sub_step, 0);
      EXPECT_EQ(p.vel[1], 0);
      EXPECT_EQ(p.face_cells[0], 0);
      EXPECT_EQ(p.hit_state, 1);  // ends any blink at the next action step
      EXPECT_EQ(p.blink_frames, 0);
    }
  }
}

TEST_F(PlayerFrame, ARisingJumpThatMeetsSomethingAboveStartsToFall) {
  struct Case {
    u8 action, phase;
    i16 hit;
    bool falls;
  } cases[] = {{8, 3, 0x2000, true}, {7, 0, 0x2000, true}, {8, 4, 0x2000, false},
               {8, 2, 0x1000, false}, {5, 2, 0x2000, false}};
  for (const Case& c : cases) {
    PlayerRecord& p = kit_player(700, -400, 700);
    p.airborne = 1;
    p.unk_75 = 1;
    p.state = c.action;
    p.step = c.phase;
    p.hit_result = c.hit;
    p.vel[1] = -40;
    p.accel[1] = 5;
    anim_state(P).clip = 0;
    Actor_frame_update(P);
    EXPECT_EQ(anim_state(P).clip, c.falls ? 21 : 0) << int(c.action) << "/" << int(c.phase);
    EXPECT_EQ(p.step, c.falls ? 4 : c.phase) << int(c.action) << "/" << int(c.phase);
    EXPECT_EQ(p.vel[1], c.falls ? 0 : -40);
    EXPECT_EQ(p.accel[1], c.falls ? 0 : 5);
  }
}

TEST_F(PlayerFrame, AMoveIntoAWallIsUndoneAndTheBodySphereIsQueued) {
  // A solid block over cell (1, 1): x and z 512-1023.
  map_->tile_cell(1, 1, 1, 0, {{0, 511, 0, 511, {{-2000, 2000, 0, 0}}}});
  PlayerRecord& p = kit_player(490, -129, 700);
  p.pos[0] = 530;
  p.pos_fx[0] = 530 << 16;
  p.vel[0] = 12;
  p.vel[2] = 3;
  Actor_frame_update(P);
  EXPECT_EQ(p.pos[0], 490);
  EXPECT_EQ(p.pos_fx[0], 490 << 16);
  EXPECT_EQ(p.vel[0], 0);
  EXPECT_EQ(p.vel[2], 0);

  // The records update queues the live player's sphere at joint 8 (on a flat
  // skeleton, at the root), none while it blinks.
  ps1_w32(kNearObjectCountAddr, 0);
  p.pos[0] = 300;
  p.pos_fx[0] = 300 << 16;
  Player_records_update();
  ASSERT_EQ(ps1_r32(kNearObjectCountAddr), 1u);
  EXPECT_EQ(p.joint_pos[8][0], 300);
  EXPECT_EQ(ps1_load<i16>(kNearObjectQueueAddr), 300);
  EXPECT_EQ(ps1_r32(kNearObjectValuesAddr), 0x2000000u);
  p.hit_state = 3;
  Player_records_update();
  EXPECT_EQ(ps1_r32(kNearObjectCountAddr), 1u);
}

}  // namespace
