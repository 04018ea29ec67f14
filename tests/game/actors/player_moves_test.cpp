// The player's action machine and ground actions as a player uses them:
// pad masks written into the input word frame by frame, the mode and action
// tables laid out as the game data lays them, clips in the player's clip
// banks and a small map with open ground and a wall.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/core.h"
#include "tests/game/kit/anim_kit.h"
#include "tests/game/kit/map_kit.h"
#include "tests/game/kit/player_kit.h"
#include "tests/game/kit/stage_kit.h"

namespace {

constexpr Ps1Address P = kPlayerRecordAddr;
constexpr Ps1Address kProbeBox = 0x80097D90;
// The pad layout the tests play with: mask n by its role.
constexpr u16 kMasks[16] = {0x0010, 0x0040, 0x0080, 0x0020, 0x0400, 0x0800, 0x0100, 0x0200,
                            0x4000, 0x8000, 0x2000, 0x1000, 0x0001, 0x0002, 0x0004, 0x0008};
enum : u16 { kFwd = 0x0010, kBack = 0x0040, kTurnL = 0x0080, kTurnR = 0x0020, kLeft = 0x0400, kRight = 0x0800,
             kSide6 = 0x0100, kSide7 = 0x0200, kWalk = 0x4000, kJump = 0x2000, kNormal = 0x1000, kAim = 0x0004 };

class PlayerMoves : public GameTest {
 protected:
  KitMap* map_ = nullptr;
  u16 last_ = 0;

  void SetUp() override {
    GameTest::SetUp();
    kit_sine_table();
    static KitMap map(4, 4);
    map = KitMap(4, 4);
    map_ = &map;
    map.terrain_all(0);
    tables();
    clips();
    kit_box(kProbeBox, -16, 16, -16, 16, -80, 0);
    PlayerRecord& r = p();
    r.flags = 1;
    r.enable = 3;
    r.collision_vec = kProbeBox;
    r.no_hit = 1;  // no hit reactions in these tests
    place(1024, -1, 1024);
    for (u32 n = 0; n < 16; ++n) r.pad_masks[n] = kMasks[n];
    // Quadrant masks as the layout load derives them.
    const u16 f = kFwd, b = kBack, l = kLeft, rr = kRight;
    const u16 q[16] = {u16(f | b), f, u16(l | rr), rr, u16(l | rr), l, u16(f | b), f,
                       u16(f | b), b, u16(l | rr), l, u16(l | rr), rr, u16(f | b), b};
    for (u32 i = 0; i < 16; ++i) r.quadrant_masks[i / 4][i % 4] = q[i];
    kit_sound_queue_reset();
    Hit_queues_reset();
    Actor_mode_step(P);  // mode 0 enters play
  }
  void tables() { kit_player_action_tables(); }
  static constexpr u32 kClipFrames = 12;
  void clips() { kit_player_clips(P, 0x80170000, kClipFrames); }
  PlayerRecord& p() { return ps1_rec<PlayerRecord>(P); }
  void place(i32 x, i32 y, i32 z) {
    PlayerRecord& r = p();
    const i32 v[3] = {x, y, z};
    for (u32 i = 0; i < 3; ++i) {
      r.pos[i] = r.prev_pos[i] = c_s16(v[i]);
      r.pos_fx[i] = r.prev_pos_fx[i] = c_sll(v[i], 16);
    }
  }
  // One frame with these buttons held, as the pad reader hands them over.
  void frame(u16 held) {
    p().input[0] = held;
    p().input[1] = held & ~last_;
    p().input[2] = last_ & ~held;
    last_ = held;
    Actor_mode_step(P);
  }
  // action/phase after a frame.
  std::string ap() { return std::to_string(p().state) + "/" + std::to_string(p().step); }
  std::string xz() { return std::to_string(p().pos[0]) + "," + std::to_string(p().pos[2]); }
};

TEST_F(PlayerMoves, ModeInitEntersPlayWithAllWeaponsReady) {
  const PlayerRecord& r = p();
  EXPECT_EQ(r.mode, 1);
  EXPECT_EQ(ap(), "0/0");
  EXPECT_EQ(r.weapon_ready, 7);
  EXPECT_EQ(static_cast<i16>(ps1_r16(P + 0x6C)), 60);
  EXPECT_EQ(anim_state(P).clip, 0);
}

TEST_F(PlayerMoves, BytesPastTheirTablesAreFatalNamingTheValue) {
  p().mode = 4;
  EXPECT_DEATH(frame(0), "mode 4 is past the mode table");
  p().mode = 1;
  p().state = 21;
  EXPECT_DEATH(frame(0), "action 21 is past the action tables");
}
// Runs: (held, action/phase, clip, z) frame by frame.
TEST_F(PlayerMoves, ARunForwardStartsMovesThirtyTwoAFrameAndStopsWhenReleased) {
  struct Row {
    u16 held;
    const char* ap;
    u8 clip;
    i16 z;
  } rows[] = {
      {kFwd, "2/0", 0, 1024},  // the transition picks the run; it starts next frame
      {kFwd, "2/2", 4, 992},   // start clip 4, 512 sixteenths a frame along -z at yaw 0
      {kFwd, "2/2", 4, 960},
  };
  for (const Row& r : rows) {
    frame(r.held);
    EXPECT_EQ(ap(), r.ap);
    EXPECT_EQ(anim_state(P).clip, r.clip);
    EXPECT_EQ(p().pos[2], r.z);
    EXPECT_EQ(p().pos[0], 1024);
  }
  for (u32 f = 1; f < kClipFrames - 1; ++f) frame(kFwd);
  EXPECT_EQ(ap(), "2/2");
  EXPECT_EQ(p().camera_flag, 0);
  frame(kFwd);  // the start clip's last frame: into the loop
  EXPECT_EQ(ap(), "2/4");
  EXPECT_EQ(anim_state(P).clip, 1);
  EXPECT_EQ(p().camera_flag, 1);
  EXPECT_EQ(p().weapon_ready & 1, 1);
  const i16 z = p().pos[2];
  frame(0);  // released: a forward run stops at once
  EXPECT_EQ(ap(), "0/0");
  EXPECT_EQ(p().pos[2], z - 32);
  frame(0);
  EXPECT_EQ(ap(), "0/1");
  EXPECT_EQ(p().vel[0], 0);
  EXPECT_EQ(p().pos[2], z - 32);
  EXPECT_EQ(anim_state(P).clip, 0);
}

TEST_F(PlayerMoves, SidewaysAndBackRunsTurnTheBodyNotTheYawAndStopBackToQuadrantZero) {
  struct Case {
    u16 held;
    u8 quadrant, start_clip, stop_clip;
    u16 offset;
  } cases[] = {{kLeft, 1, 7, 8, 1024}, {kBack, 2, 9, 10, 2048}, {kRight, 3, 5, 6, 0xFC00}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quadrant);
    SetUp();
    p().angle[1] = 300;
    frame(c.held);
    frame(c.held);
    EXPECT_EQ(p().travel_quadrant, c.quadrant);
    EXPECT_EQ(anim_state(P).clip, c.start_clip);
    EXPECT_EQ(c_u16(p().body_yaw_offset), c.offset);
    EXPECT_EQ(p().angle[1], 300);
    // The body moves as a forward move along yaw - offset would.
    constexpr Ps1Address kRef = 0x80160000;
    ps1_rec<ObjectRecord>(kRef) = {};
    ps1_w16(kRef + 0x56, c_u16(300 - c.offset));
    func_8002FEA4(kRef, 512, 0, 0);
    const i32 dx = ps1_rec<ObjectRecord>(kRef).pos_fx[0], dz = ps1_rec<ObjectRecord>(kRef).pos_fx[2];
    const i32 x0 = p().pos_fx[0], z0 = p().pos_fx[2];
    frame(c.held);
    EXPECT_EQ(p().pos_fx[0] - x0, dx);
    EXPECT_EQ(p().pos_fx[2] - z0, dz);
    EXPECT_NE(dx | dz, 0);
    frame(0);  // released: the phase rule leads into the stop
    EXPECT_EQ(ap(), "2/5");
    frame(0);
    EXPECT_EQ(ap(), "2/6");
    EXPECT_EQ(anim_state(P).clip, c.stop_clip);
    EXPECT_EQ(p().accel[0], 48);
    for (int f = 0; f < 3; ++f) frame(0);
    EXPECT_EQ(ap(), "2/6");
    frame(0);  // the stop clip's contact cue
    EXPECT_EQ(ap(), "0/0");
    EXPECT_EQ(p().travel_quadrant, 0);
    EXPECT_EQ(p().body_yaw_offset, 0);
    EXPECT_EQ(p().angle[1], 300);
  }
}

// A strafe mask with two buttons counts as held when either of them is.
TEST_F(PlayerMoves, StrafingTakesAMaskAsHeldByAnyOfItsButtons) {
  struct Case {
    u16 held;
    i16 sideways, rate;
  } cases[] = {
      {kRight, -320, 64}, {kLeft, 320, -64}, {0x0001, 320, -64}, {kLeft | 0x0001, 320, -64}, {kLeft | kRight, 0, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held);
    SetUp();
    p().quadrant_masks[0][2] = kLeft | kRight | 0x0001;  // mask 4 is kLeft | 0x0001
    p().input[0] = c.held;
    p().turn_speed = 7;
    Actor_turn_by_buttons(P, 0);
    EXPECT_EQ(p().vel[2], c.sideways);
    EXPECT_EQ(p().turn_speed, c.rate);
  }
}

TEST_F(PlayerMoves, ARunIntoAWallStopsAtIt) {
  // A wall box across the run at world z 912-1024; the body reaches 16 ahead.
  map_->tile_cell(2, 1, 1, 0, {{0, 512, 400, 512, {{-200, 0, 0x02, 0}}}});
  place(1024, -1, 1200);
  std::vector<i16> z;
  for (int f = 0; f < 9; ++f) {
    frame(kFwd);
    z.push_back(p().pos[2]);
  }
  EXPECT_EQ(z, (std::vector<i16>{1200, 1168, 1136, 1104, 1072, 1040, 1040, 1040, 1040}));
  EXPECT_EQ(p().pos[0], 1024);
  EXPECT_EQ(ap(), "2/2");  // still running on the spot
}

TEST_F(PlayerMoves, TurnAccelerationClearsARateTheOtherWayFirst) {
  struct Case {
    i16 rate;
    bool held;
    i32 step, limit;
    i32 result;
    i16 want_rate, want_step;
  } cases[] = {
      {-40, true, 4, 72, 1, 0, 0},      // turning the other way: stop for a frame
      {0, true, 4, 72, 1, 4, 4},
      {70, true, 4, 72, 1, 72, 4},      // capped at the limit
      {30, false, 4, 72, 2, 0, 0},
      {-70, false, 4, 72, 2, -72, -4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    p().turn_speed = c.rate;
    p().turn_accel = 0;
    p().angle[1] = 4090;
    p().input[0] = c.held ? kTurnR : 0;
    EXPECT_EQ(Actor_turn_accel(P, c.step, c.limit, kTurnR), c.result);
    EXPECT_EQ(p().turn_speed, c.want_rate);
    EXPECT_EQ(p().turn_accel, c.want_step);
    EXPECT_EQ(p().angle[1], (4090 + c.want_rate) & 0xFFF);
  }
  // Held over frames in place: the yaw rate climbs by 4 to 72.
  SetUp();
  frame(kTurnR);
  EXPECT_EQ(ap(), "4/0");
  std::vector<i16> rates;
  for (int f = 0; f < 3; ++f) {
    frame(kTurnR);
    rates.push_back(p().turn_speed);
  }
  EXPECT_EQ(rates, (std::vector<i16>{4, 8, 12}));
  EXPECT_EQ(p().angle[1], 24);
  EXPECT_EQ(anim_state(P).clip, 13);
  frame(0);
  EXPECT_EQ(ap(), "0/0");
}

TEST_F(PlayerMoves, HoldingWalkWithTheDashAbilityDashesOnTheNinthFrame) {
  for (u8 disabled : {0, 1}) {
    SCOPED_TRACE(disabled);
    SetUp();
    p().abilities = 2;
    p().dash_disabled = disabled;
    for (int f = 1; f <= 8; ++f) {
      frame(kWalk);
      EXPECT_EQ(ap(), "0/1") << f;
    }
    frame(kWalk);
    EXPECT_EQ(ap(), disabled ? "0/1" : "3/0");
    EXPECT_EQ(p().dash_counter, 9);
  }
  // Without the ability the counter stays 0.
  SetUp();
  for (int f = 0; f < 12; ++f) frame(kWalk);
  EXPECT_EQ(ap(), "0/1");
  EXPECT_EQ(p().dash_counter, 0);
}

TEST_F(PlayerMoves, ADashHeldBackRunsSlowWithTwoDustPuffsAFrame) {
  p().abilities = 2;
  for (int f = 0; f < 9; ++f) frame(kWalk);
  ASSERT_EQ(ap(), "3/0");
  frame(kWalk);
  EXPECT_EQ(ap(), "3/2");
  EXPECT_EQ(anim_state(P).clip, 56);
  kit_sound_queue_reset();
  while (p().step < 4) frame(kWalk);
  EXPECT_EQ(kit_sound_queue_ids(), (std::vector<i32>{140, 143}));  // the loop sound, then straight on
  auto puffs = [] {
    u32 n = 0;
    for (const ObjectPool* b : {&kEffectBank0, &kEffectBank1})
      for (u32 i = 0; i < b->slots; ++i) n += ps1_rec<EffectSlot>(b->first + b->size * i).kind == 0x83;
    return n;
  };
  const u32 before = puffs();
  const i32 x0 = p().pos_fx[0], z0 = p().pos_fx[2];
  frame(kWalk | kBack);
  EXPECT_EQ(p().vel[0], 640);
  EXPECT_EQ(p().vel[2], 0);  // no side held: no sideways speed
  EXPECT_EQ(puffs(), before + 2);
  EXPECT_EQ(p().pos_fx[2] - z0, -640 << 12);
  EXPECT_EQ(p().pos_fx[0], x0);
  frame(kWalk | kBack | kRight);
  EXPECT_EQ(p().vel[2], -320);
  EXPECT_EQ(p().turn_speed, 64);
  EXPECT_EQ(anim_state(P).clip, 60);
  EXPECT_EQ(puffs(), before + 4);
  kit_sound_queue_reset();
  frame(0);  // walk released: brake
  EXPECT_EQ(ap(), "3/5");
  EXPECT_EQ(anim_state(P).clip, 58);
  EXPECT_EQ(kit_sound_queue_ids(), (std::vector<i32>{143, 142, 143}));
}

TEST_F(PlayerMoves, ASnapTurnTakesEightFramesAndLocksTheHeldDirection) {
  struct Case {
    u16 side;
    u8 quadrant;
    bool scene;  // inside a scene the held direction is enough
  } cases[] = {{kRight, 3, false}, {kBack, 2, false}, {kRight, 3, true}, {kBack, 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quadrant * 10 + c.scene);
    SetUp();
    p().angle[1] = 100;
    frame(c.side);
    frame(c.side);
    ASSERT_EQ(p().travel_quadrant, c.quadrant);
    const u16 offset = p().body_yaw_offset;
    frame(c.side | kWalk);  // walk with the travel direction: the snap turn
    EXPECT_EQ(ap(), "5/0");
    ps1_rec<SceneWork>(kSceneWorkAddr).active = c.scene ? 1 : 0;
    int frames = 0;
    do {
      frame(c.side);
      ++frames;
      // The body keeps its facing while the heading swings onto it.
      EXPECT_EQ(c_angle(p().angle[1] - p().body_yaw_offset), c_angle(100 - offset));
    } while (p().state == 5 && frames < 20);
    EXPECT_EQ(frames, 8);
    if (c.scene) {
      // The standing frame's choice runs at once and the locked starter takes the held mask.
      EXPECT_EQ(ap(), "2/0");
      EXPECT_EQ(p().travel_quadrant, c.quadrant);
      continue;
    }
    EXPECT_EQ(ap(), "0/0");
    EXPECT_EQ(p().sub_step, 1);  // the direction lock
    EXPECT_EQ(p().travel_quadrant, 0);
    for (int f = 0; f < 3; ++f) frame(c.side);
    EXPECT_EQ(p().state, 0);  // held through the turn: no run
    frame(0);
    frame(c.side);  // pressed again
    EXPECT_EQ(ap(), "2/0");
    EXPECT_EQ(p().travel_quadrant, c.quadrant);
  }
}

// From quadrant 0 the turn keeps no direction, whatever an earlier turn left.
TEST_F(PlayerMoves, ASnapTurnFromQuadrantZeroLocksNoDirection) {
  p().state = 5;
  p().step = 0;
  p().travel_quadrant = 0;
  p().aim_pitch_accel = 2048;  // the step in place: two frames back to offset 0
  p().body_yaw_offset = 0;
  p().snap_turn_mask = kFwd;  // left by an earlier turn
  p().input[0] = kFwd;
  Actor_action_snap_turn(P);
  Actor_action_snap_turn(P);
  EXPECT_EQ(ap(), "0/0");
  EXPECT_EQ(p().sub_step, 0);
}

TEST_F(PlayerMoves, ControlBitSevenFreezesTheActionsButNotTheHitTarget) {
  p().control_flags = 0x80;
  for (int f = 0; f < 4; ++f) frame(kFwd);
  EXPECT_EQ(ap(), "0/0");
  EXPECT_EQ(xz(), "1024,1024");
  EXPECT_EQ(ps1_r32(kHitTargetWriteAddr), kHitTargetListAddr + 16);
  EXPECT_EQ(ps1_r32(kHitTargetListAddr), P);
  p().control_flags = 0;
  frame(kFwd);
  EXPECT_EQ(ap(), "2/0");
}

TEST_F(PlayerMoves, AHitBlinkShowsTwoFramesAndHidesTwoThenEnds) {
  p().no_hit = 0;
  p().hit_state = 1;
  p().blink_frames = 6;
  ps1_w8(P + 0x71, 3);
  std::string drawn;
  for (int f = 0; f < 7; ++f) {
    frame(0);
    drawn += (p().enable & 2) ? 'D' : '-';
  }
  EXPECT_EQ(drawn, "DD--DDD");  // 5, 4, 3, 2, 1, 0 left, then the end
  EXPECT_EQ(p().hit_state, 0);
  EXPECT_EQ(ps1_r8(P + 0x71), 0);
}

TEST_F(PlayerMoves, TheBoatRideAimsFromStandingAndNeverLeavesTheAim) {
  ps1_w8(kGameStateBlockAddr + 0x83, 1);
  Actor_action_choose_idle(P);
  EXPECT_EQ(ap(), "14/0");
  p().aim_pitch = 90;
  p().input[0] = 0;
  Actor_action_check_aim_exit(P);
  EXPECT_EQ(ap(), "14/0");
  EXPECT_EQ(p().aim_pitch, 90);
  ps1_w8(kGameStateBlockAddr + 0x83, 0);  // outside it releasing the aim mask leaves
  Actor_action_check_aim_exit(P);
  EXPECT_EQ(ap(), "0/0");
  EXPECT_EQ(p().aim_pitch, 0);
}

TEST_F(PlayerMoves, AWeaponPressedRunningBackIsBufferedForTheNextRequest) {
  p().normal_weapon = 2;  // with no energy: a request takes the press and starts nothing
  frame(kBack);
  frame(kBack);
  ASSERT_EQ(p().travel_quadrant, 2);
  frame(kBack | kNormal);
  EXPECT_EQ(p().weapon_press, 2);
  EXPECT_EQ(ap(), "2/5");
  // Still holding back: the press stays buffered through the stop until the
  // standing frame's request clears it, and the run starts again.
  std::string before;
  for (int f = 0; f < 12 && p().weapon_press != 0; ++f) {
    before = ap();
    frame(kBack);
  }
  EXPECT_EQ(before, "2/6");
  EXPECT_EQ(p().weapon_press, 0);
  EXPECT_EQ(ap(), "2/0");
  EXPECT_EQ(p().weapon_action, 0);
}

// With a weapon action running nothing starts, and the request still takes the press.
TEST_F(PlayerMoves, ARequestDuringAWeaponActionDropsTheBufferedPress) {
  for (u8 action : {0x40, 0x80, 0xC4}) {
    SCOPED_TRACE(action);
    p().weapon_action = action;
    p().weapon_press = 2;
    EXPECT_EQ(Actor_try_weapon_request(P, 0), 0);
    EXPECT_EQ(p().weapon_press, 0);
    EXPECT_EQ(p().weapon_action, action);
  }
}

TEST_F(PlayerMoves, SideStepsMoveSidewaysAndBothMasksStopWithoutMoving) {
  frame(kWalk | kLeft | kSide6);  // a direction held with walk and a side-step mask
  EXPECT_EQ(ap(), "6/0");
  const i32 x0 = p().pos_fx[0];
  frame(kWalk | kSide6);
  EXPECT_EQ(anim_state(P).clip, 15);
  EXPECT_EQ(p().pos_fx[0] - x0, 32 << 12);  // sideways +32 at yaw 0 is +x
  const i32 x1 = p().pos_fx[0];
  frame(kWalk | kSide6 | kSide7);  // both: no move, and the transition ends the step
  EXPECT_EQ(ap(), "0/0");
  EXPECT_EQ(p().pos_fx[0], x1);
  frame(kWalk | kLeft | kSide7);
  EXPECT_EQ(ap(), "6/0");
  frame(kWalk | kSide7);
  EXPECT_EQ(anim_state(P).clip, 14);
  EXPECT_EQ(p().pos_fx[0] - x1, -(32 << 12));
  frame(0);
  EXPECT_EQ(ap(), "0/0");
}

}  // namespace
