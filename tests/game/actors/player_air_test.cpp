// The player's jumps, leaps and ledges as a player makes them: pad masks
// over frames through the real action machine and frame update, on a small
// area with open floor, a wall with a ledge on top and a step down.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/core/core.h"
#include "tests/game/kit/anim_kit.h"
#include "tests/game/kit/player_kit.h"
#include "tests/game/kit/stage_kit.h"

namespace {

constexpr Ps1Address P = kPlayerRecordAddr;
// The pad layout the tests play with: mask n by its role.
constexpr u16 kMasks[16] = {0x0010, 0x0040, 0x0080, 0x0020, 0x0400, 0x0800, 0x0100, 0x0200,
                            0x4000, 0x8000, 0x2000, 0x1000, 0x0001, 0x0002, 0x0004, 0x0008};
enum : u16 { kFwd = 0x0010, kBack = 0x0040, kTurnL = 0x0080, kTurnR = 0x0020, kLeft = 0x0400, kRight = 0x0800,
             kWalk = 0x4000, kJump = 0x2000 };
constexpr u32 kClipFrames = 12;  // every clip: footfall on frame 2, contact cue on 3, last frame 11

class PlayerAir : public GameTest {
 protected:
  std::optional<KitMap> map_;
  u16 last_ = 0;

  void SetUp() override {
    GameTest::SetUp();
    kit_sine_table();
    map_.emplace(4, 4);
    map_->terrain_all(0);  // floor at y -1
    func_8001DA8C(512);    // no map triggers on this stage
    kit_player_action_tables();
    kit_player_clips(P, 0x80170000, kClipFrames);
    PlayerRecord& p = kit_player(1024, -1, 1024);
    p.mode = 0;
    p.no_hit = 1;
    for (u32 n = 0; n < 16; ++n) ps1_w16(kPadLayoutTableAddr + 2 * n, kMasks[n]);
    Actor_pad_masks_load(P, 0);
    kit_sound_queue_reset();
    Hit_queues_reset();
    frame(0);  // mode 0 enters play
  }
  PlayerRecord& p() { return ps1_rec<PlayerRecord>(P); }
  void place(i32 x, i32 y, i32 z) {
    const i32 v[3] = {x, y, z};
    for (u32 i = 0; i < 3; ++i) {
      p().pos[i] = p().prev_pos[i] = c_s16(v[i]);
      p().pos_fx[i] = p().prev_pos_fx[i] = c_sll(v[i], 16);
    }
  }
  // One game frame with these buttons held: the action machine, then the
  // record's frame update after the contact pass.
  void frame(u16 held) {
    p().input[0] = held;
    p().input[1] = held & ~last_;
    p().input[2] = last_ & ~held;
    last_ = held;
    Actor_mode_step(P);
    Actor_frame_update(P);
  }
  std::string ap() { return std::to_string(p().state) + "/" + std::to_string(p().step); }
  u8 clip() { return anim_state(P).clip; }
};

TEST_F(PlayerAir, AStandingJumpCrouchesTakesOffRisesWhileHeldAndLands) {
  struct Case {
    const char* what;
    u8 abilities;
    u32 hold;              // rising frames jump stays held
    std::vector<i16> rise;  // vertical speed after each frame from the take-off to the fall
  } cases[] = {
      {"high jump held", 1, 99, {-800, -752, -704, -656, -608, -560, -512, -464, -416, -368, -320, -272, -224,
                                 -176, -128, -80, -32, 16, 64}},  // 17 rising frames, then the top
      {"high jump let go at once", 1, 0, {-800, -800, -224, 0}},
      {"plain jump let go at once", 0, 0, {-448, -448, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    p().abilities = c.abilities;
    frame(kJump);  // the idle transition picks the jump
    EXPECT_EQ(ap(), "7/0");
    frame(kJump);
    EXPECT_EQ(ap(), "7/1");
    EXPECT_EQ(clip(), 16);
    u32 crouch = 0;
    while (p().step == 1 && crouch++ < 20) frame(kJump);
    EXPECT_EQ(crouch, kClipFrames);  // until the crouch clip's last frame
    EXPECT_EQ(ap(), "7/2");
    EXPECT_EQ(clip(), 17);
    EXPECT_EQ(p().airborne, 1);
    EXPECT_EQ(kit_take_sounds(), (std::vector<i32>{146}));
    std::vector<i16> rise{p().vel[1]};
    i32 top = p().pos[1];
    for (u32 n = 1; p().step != 5 && n < 40; ++n) {
      frame(n <= c.hold ? kJump : 0);
      rise.push_back(p().vel[1]);
      top = std::min<i32>(top, p().pos[1]);
    }
    EXPECT_EQ(rise, c.rise);
    EXPECT_EQ(clip(), 18);
    EXPECT_LT(top, -1);
    // Down again: the touch-down clip and sound, then the landing clip and standing.
    for (u32 n = 0; n < 60 && p().state == 7; ++n) frame(0);
    EXPECT_EQ(ap(), "8/6");
    EXPECT_EQ(clip(), 19);
    EXPECT_EQ(p().pos[1], -1);
    EXPECT_EQ(p().airborne, 0);
    EXPECT_EQ(kit_take_sounds(), (std::vector<i32>{147}));
    while (p().step == 6) frame(0);
    EXPECT_EQ(ap(), "8/7");
    EXPECT_EQ(clip(), 42);
    for (u32 n = 0; n < 20 && p().state == 8; ++n) frame(0);
    EXPECT_EQ(ap(), "0/0");
    EXPECT_EQ(clip(), 0);
    EXPECT_EQ(p().weapon_ready & 1, 1);
  }
}

TEST_F(PlayerAir, ARunningJumpKeepsItsSpeedSteersInTheAirAndTheLandingLeadsOnByWhatIsHeld) {
  struct Case {
    const char* what;
    u16 held;  // from the top of the jump to the end of the landing
    u8 dash_counter;
    const char* ap;
    u8 clip;
    i16 forward;
  } cases[] = {
      {"forward: run on", kFwd, 0, "2/2", 23, 512},
      {"walk after a long dash hold: the dash", kWalk, 17, "3/1", 59, 768},
      {"walk after a short one", kWalk, 16, "8/7", 42, 640},  // the speed is cleared when the clip ends
      {"nothing", 0, 0, "8/7", 42, 640},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    place(1024, -1, 1900);
    while (ap() != "2/4") frame(kFwd);  // into the run loop
    frame(kFwd | kJump);
    EXPECT_EQ(ap(), "8/0");
    kit_sound_queue_reset();
    const i32 z0 = p().pos[2];
    frame(kFwd);
    EXPECT_EQ(ap(), "8/2");
    EXPECT_EQ(clip(), 20);
    EXPECT_EQ(p().camera_flag, 1);
    EXPECT_EQ(p().vel[1], -448);
    EXPECT_EQ(p().vel[0], 552);  // the run's 512 and the first frame of air control
    EXPECT_EQ(p().pos[2], z0 - 552 / 16);
    EXPECT_EQ(kit_take_sounds(), (std::vector<i32>{146}));
    // Forward and a side held in the air: both speeds build up to their caps.
    std::vector<i16> forward, sideways;
    for (int f = 0; f < 8; ++f) {
      const i32 x = p().pos_fx[0], z = p().pos_fx[2];
      frame(kFwd | kRight | kJump);
      forward.push_back(p().vel[0]);
      sideways.push_back(p().vel[2]);
      EXPECT_LT(p().pos_fx[2], z);
      EXPECT_LT(p().pos_fx[0], x);  // mask 5's side is -x at yaw 0
    }
    EXPECT_EQ(forward, (std::vector<i16>{592, 632, 640, 640, 640, 640, 640, 640}));
    EXPECT_EQ(sideways, (std::vector<i16>{-32, -64, -96, -128, -160, -192, -224, -256}));
    EXPECT_LT(p().pos[1], -1);
    p().dash_counter = c.dash_counter;
    for (int f = 0; f < 60 && ap() != "8/6"; ++f) frame(c.held);
    ASSERT_EQ(ap(), "8/6");
    EXPECT_EQ(clip(), 22);
    EXPECT_EQ(p().pos[1], -1);
    const i32 x = p().pos[0], z = p().pos[2];
    for (int f = 0; f < 20 && ap() == "8/6"; ++f) frame(c.held);
    EXPECT_EQ(ap(), c.ap);
    EXPECT_EQ(clip(), c.clip);
    EXPECT_EQ(p().vel[0], c.forward);
    EXPECT_EQ(p().pos[0], x);  // the landing does not move
    EXPECT_EQ(p().pos[2], z);
    if (c.clip != 42) continue;
    for (int f = 0; f < 20 && p().state == 8; ++f) frame(c.held);
    EXPECT_EQ(ap(), "0/0");
    EXPECT_EQ(p().vel[0], 0);
    EXPECT_EQ(p().vel[2], 0);
  }
}

}  // namespace
