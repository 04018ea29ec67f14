// The player's jumps, leaps and ledges as a player makes them: pad masks
// over frames through the real action machine and frame update, on a small
// area with open floor, a wall with a ledge on top and a step down.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "console/sound/sndlib.h"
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
  // A wall block over cell (1, 1) (x and z 512-1023) whose top is at y `top`.
  void ledge_block(i16 top) { map_->tile_cell(1, 1, 1, 0, {{0, 511, 0, 511, {{top, 2000, 0, 0}}}}); }
  // Clip `n` as `frames` frames over the kit's poses; the contact cue on `cue_at`.
  void long_clip(u8 n, u32 frames, u32 cue_at) {
    const Ps1Address at = 0x80172000 + 0x400 * (n & 7);
    for (u32 i = 0; i < frames; ++i)
      kit_words(at + 8 * i, {std::min(i, kClipFrames - 1) | 1u << 8 | (i == cue_at ? 1u : 0u) << 16 |
                                 (i + 1 == frames ? 0xFFu << 24 : 0u),
                             0});
    ps1_w32(player_clip_word(P, n), at);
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

TEST_F(PlayerAir, ALedgeIsCaughtOnlyFallingWithItsTopInReachAndTheWallNear) {
  ledge_block(-321);  // its face toward +z is z 1023; the body reaches 20 ahead
  struct Case {
    const char* what;
    i32 below_top;  // the record's y below the ledge top
    i32 z;
    i16 vertical, yaw;
    bool taken;
  } cases[] = {
      {"top 105 above", 105, 1060, 48, 0, true},
      {"top 151 above", 151, 1060, 48, 0, true},
      {"top 104 above", 104, 1060, 48, 0, false},
      {"top 152 above", 152, 1060, 48, 0, false},
      {"wall 64 away", 120, 1107, 48, 0, true},
      {"wall 65 away", 120, 1108, 48, 0, false},
      {"still rising", 120, 1060, -48, 0, false},
      {"facing away", 120, 1060, 48, 2048, false},
      {"facing it a little turned", 120, 1060, 48, 300, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    ledge_block(-321);
    place(700, -321 + c.below_top, c.z);
    p().state = 7;
    p().step = 5;
    p().airborne = 1;
    p().vel[1] = c.vertical;
    p().angle[1] = c.yaw;
    EXPECT_EQ(Actor_try_ledge_step(P), c.taken ? 1 : 0);
    if (!c.taken) {
      EXPECT_EQ(ap(), "7/5");
      EXPECT_EQ(p().pos[1], -321 + c.below_top);
      continue;
    }
    EXPECT_EQ(ap(), "13/0");
    EXPECT_EQ(p().sub_step, 0);
    EXPECT_EQ(p().pos[1], -321 + 152);  // hung 152 below the top
    EXPECT_EQ(p().pos_fx[1], (-321 + 152) * 65536);
    EXPECT_EQ(p().pos[2], 1043);  // moved onto the wall face
    EXPECT_EQ(p().pos_fx[2], 1043 * 65536);
    EXPECT_EQ(p().pos[0], 700);
    EXPECT_EQ(p().angle[1], 0);
    EXPECT_EQ(ps1_r32(kCameraQueue), kCameraRecentreCommand);
  }
}

TEST_F(PlayerAir, AHighJumpAtAWallCatchesTheLedgeClimbsUpOrDropsBack) {
  long_clip(31, 30, 18);  // the climb: its contact cue once the body is over the top
  for (bool climb : {true, false}) {
    SCOPED_TRACE(climb ? "climb" : "drop");
    SetUp();
    long_clip(31, 30, 18);
    ledge_block(-321);
    place(700, -1, 1060);
    p().abilities = 1;
    frame(kJump);
    for (int f = 0; f < 80 && p().state != 13; ++f) frame(kJump);
    ASSERT_EQ(ap(), "13/0");
    EXPECT_EQ(p().pos[1], -169);
    EXPECT_EQ(p().pos[2], 1043);
    kit_sound_queue_reset();
    frame(0);
    EXPECT_EQ(ap(), "13/1");
    EXPECT_EQ(clip(), 29);
    EXPECT_EQ(kit_take_sounds(), (std::vector<i32>{159}));
    while (p().step == 1) frame(0);
    EXPECT_EQ(ap(), "13/2");
    EXPECT_EQ(clip(), 30);
    for (int f = 0; f < 5; ++f) frame(0);  // hanging holds the record still
    EXPECT_EQ(ap(), "13/2");
    EXPECT_EQ(p().pos[1], -169);
    EXPECT_EQ(p().pos[2], 1043);
    if (!climb) {
      frame(kBack);
      EXPECT_EQ(ap(), "13/6");
      frame(kBack);
      EXPECT_EQ(ap(), "7/4");
      EXPECT_EQ(p().vel[0], -42);
      EXPECT_EQ(clip(), 18);
      for (int f = 0; f < 40 && p().state == 7; ++f) frame(0);
      EXPECT_EQ(ap(), "8/6");
      EXPECT_EQ(p().pos[1], -1);
      EXPECT_GT(p().pos[2], 1043);  // backed away from the wall
      continue;
    }
    frame(kFwd);
    EXPECT_EQ(ap(), "13/3");
    EXPECT_EQ(p().vel[1], -144);
    EXPECT_EQ(p().airborne, 2);
    EXPECT_EQ(clip(), 31);
    std::vector<i16> y;
    while (p().step == 3) {
      frame(kFwd);
      y.push_back(p().pos[1]);
    }
    EXPECT_EQ(y.front(), -169 - 9);
    EXPECT_EQ(y.back(), -169 - 9 * static_cast<i32>(y.size()));
    EXPECT_LT(y.back(), -321);  // over the top
    EXPECT_EQ(ap(), "13/4");
    for (int f = 0; f < 80 && p().state != 8; ++f) frame(0);
    EXPECT_EQ(ap(), "8/6");
    EXPECT_EQ(p().pos[1], -321);  // on the ledge
    EXPECT_LT(p().pos[2], 1023);
    for (int f = 0; f < 40 && p().state != 0; ++f) frame(0);
    EXPECT_EQ(ap(), "0/0");
    EXPECT_EQ(p().pos[1], -321);
  }
}

std::vector<i32> g_keyed_off;
void note_key_off(int code, i32 voice, i32, i32, i32) {
  if (code == SND_SsUtKeyOffV) g_keyed_off.push_back(voice);
}

// A scene holding the player while he hangs at a ledge: it asks every frame
// before his step; he drops, falls, lands and stands, and only then is the
// hold done. Forward stays held on the pad: with input off he never climbs.
TEST_F(PlayerAir, ASceneHoldDropsAHangingPlayerAndIsDoneOnceHeStandsIdle) {
  ledge_block(-321);
  place(700, -1, 1060);
  p().abilities = 1;
  frame(kJump);
  for (int f = 0; f < 80 && p().state != 13; ++f) frame(kJump);
  for (int f = 0; f < 40 && ap() != "13/2"; ++f) frame(0);
  ASSERT_EQ(ap(), "13/2");
  ps1_w16(kPadState1 + 0x26, kFwd);
  pc_snd_observe_calls(note_key_off);
  g_keyed_off.clear();
  std::vector<std::string> seen;
  i32 done = 0;
  for (int f = 0; f < 150 && (done = func_80042238(P)) == 0; ++f) {
    if (seen.empty() || seen.back() != ap()) seen.push_back(ap());
    EXPECT_EQ(p().control_flags & 0x40, 0x40);
    EXPECT_EQ(p().no_hit, 255);
    EXPECT_TRUE(g_keyed_off.empty()) << "frame " << f;
    Player_step_input();
    Actor_frame_update(P);
    EXPECT_EQ(p().input[0], 0);
  }
  pc_snd_observe_calls(nullptr);
  ASSERT_EQ(done, 1);
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen[0], "13/6") << "sent to the drop by the first call";
  EXPECT_EQ(seen[1], "7/4") << "falling";
  EXPECT_EQ(seen.back().substr(0, 2), "8/") << "landing";
  EXPECT_EQ(ap(), "0/0");
  EXPECT_EQ(p().pos[1], -1) << "on the floor below the ledge";
  EXPECT_GT(p().pos[2], 1043);
  EXPECT_EQ(p().turn_speed, 0);
  EXPECT_EQ(g_keyed_off, (std::vector<i32>{22, 23}));
  // Asked again, a standing player stays done.
  EXPECT_EQ(func_80042238(P), 1);
}

TEST_F(PlayerAir, JumpWithOneTurnMaskHeldLeapsSidewaysWithoutHitReactions) {
  struct Case {
    u16 turn;
    u8 parameter, clip, quadrant;
    u16 offset;
    i32 dx;  // the side the whole leap moves to at yaw 0
  } cases[] = {{kTurnL, 0, 25, 1, 1024, 1}, {kTurnR, 1, 24, 3, 0xFC00, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.parameter));
    SetUp();
    frame(c.turn | kJump);
    EXPECT_EQ(ap(), "7/0");
    frame(c.turn | kJump);  // the crouch starts, and on the ground it turns into the leap
    EXPECT_EQ(ap(), "9/0");
    EXPECT_EQ(p().sub_step, c.parameter);
    while (p().step == 0) {
      frame(0);
      EXPECT_EQ(p().hit_state, -1);
    }
    EXPECT_EQ(ap(), "9/1");
    EXPECT_EQ(clip(), c.clip);
    EXPECT_EQ(p().vel[2], c.parameter ? -512 : 512);
    EXPECT_EQ(kit_take_sounds(), (std::vector<i32>{146}));
    i32 x = p().pos[0];
    bool flew = false;
    for (int f = 0; f < 80 && p().state == 9; ++f) {
      const u8 phase = p().step;
      frame(0);
      if (p().state != 9) break;
      EXPECT_EQ(p().pos[2], 1024);
      if (phase <= 3) {
        EXPECT_EQ((p().pos[0] - x) * c.dx, 32) << int(phase);  // 512 sideways, then 512 forward turned
        x = p().pos[0];
      }
      if (p().step == 2) {
        flew = true;
        EXPECT_EQ(p().travel_quadrant, c.quadrant);
        EXPECT_EQ(c_u16(p().body_yaw_offset), c.offset);
      }
      if (p().step < 3) EXPECT_EQ(p().hit_state, -1);
    }
    EXPECT_TRUE(flew);
    EXPECT_EQ(ap(), "8/6");
    EXPECT_EQ(p().hit_state, 0);
    EXPECT_EQ(p().vel[2], c.parameter ? 192 : -192);
    EXPECT_EQ(kit_take_sounds(), (std::vector<i32>{147}));
    EXPECT_EQ(p().angle[1], 0);  // the yaw never turned
    for (int f = 0; f < 40 && p().state != 0; ++f) frame(0);
    EXPECT_EQ(ap(), "0/0");
    EXPECT_EQ(p().travel_quadrant, 0);
    EXPECT_EQ(p().body_yaw_offset, 0);
  }
}

TEST_F(PlayerAir, RunningOffAStepFallsAndRunsOnAfterTheLanding) {
  for (u32 cx = 0; cx < 4; ++cx) map_->terrain(cx, 3, 1);  // z 1536-2047 is a step up, floor -129
  place(1024, -129, 1700);
  std::vector<std::string> seen;
  i32 low = -129;
  for (int f = 0; f < 60 && !(p().state == 2 && p().step == 2 && clip() == 23); ++f) {
    frame(kFwd);
    if (seen.empty() || seen.back() != ap()) seen.push_back(ap());
    low = std::max<i32>(low, p().pos[1]);
  }
  // Run, off the edge into the fall, the touch-down, straight on running.
  EXPECT_EQ(seen, (std::vector<std::string>{"2/0", "2/2", "7/4", "7/5", "8/6", "2/2"}));
  EXPECT_EQ(clip(), 23);
  EXPECT_EQ(p().pos[1], -1);
  EXPECT_EQ(low, -1);
  EXPECT_EQ(p().vel[0], 512);
  EXPECT_EQ(p().vel[1], 0);
  EXPECT_LT(p().pos[2], 1536);
}

TEST_F(PlayerAir, ATriggerPartPushesThePlayerDownAndOffThenItLands) {
  // Cell (2, 2) holds a steep ramp rising toward -x: the trigger probe reports code 3.
  map_->tile_cell(2, 2, 1, 0, {{0, 511, 0, 511, {{-600, 0, 10, kPartReportsSlope}}}});
  place(1100, -400, 1280);
  const i32 code = Map_probe_trigger_part(P + 0x14);
  ASSERT_EQ(code, 3);
  // Three frames on the part by the step alone: 72 along +x and 96 down.
  p().state = 10;
  p().step = 0;
  p().sub_step = 3;
  for (int f = 0; f < 3; ++f) Actor_action_clear_obstruction(P);
  EXPECT_EQ(p().pos[0], 1100 + 72);
  EXPECT_EQ(p().pos[1], -400 + 96);
  EXPECT_EQ(p().pos_fx[0], (1100 + 72) * 65536);
  EXPECT_EQ(clip(), 18);
  EXPECT_EQ(kit_live_effects().size(), 3u);
  // Played: pushed every frame the record stands on the ramp, then down to the floor.
  SetUp();
  map_->tile_cell(2, 2, 1, 0, {{0, 511, 0, 511, {{-600, 0, 10, kPartReportsSlope}}}});
  place(1100, -1000, 1280);
  const i32 ramp = func_80048E6C(P);
  place(1100, ramp, 1280);
  std::vector<std::string> seen;
  for (int f = 0; f < 80 && (seen.empty() || ap() != "0/0"); ++f) {
    const i32 x = p().pos[0];
    frame(0);
    if (seen.empty() || seen.back() != ap()) seen.push_back(ap());
    if (ap() == "10/0") {
      EXPECT_EQ(p().sub_step, 3);
      EXPECT_GT(p().pos[0], x);
    }
  }
  // Phase 1 turns into phase 2 within the first frame off the part.
  EXPECT_EQ(seen, (std::vector<std::string>{"10/0", "10/2", "8/6", "8/7", "0/0"}));
  EXPECT_EQ(p().pos[1], -1);
  EXPECT_GT(p().pos[0], 1100);
}

TEST_F(PlayerAir, ScenePosesStartTheirClipOnceAndTheHoldsEndAsTheirScenesSay) {
  struct Case {
    u8 action, clip;
  } cases[] = {{17, 0x33}, {18, 0x34}, {19, 0x35}, {20, 0x36}, {16, 48}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.action));
    SetUp();
    p().state = c.action;
    anim_state(P).keyframe = 5;
    frame(kFwd | kJump);
    EXPECT_EQ(ap(), std::to_string(c.action) + "/1");
    EXPECT_EQ(clip(), c.clip);
    EXPECT_EQ(anim_state(P).keyframe, 0);
    for (int f = 0; f < 20; ++f) frame(kFwd | kJump);  // nothing the pad does moves it on
    EXPECT_EQ(ap(), std::to_string(c.action) + "/1");
    EXPECT_EQ(p().pos[2], 1024);
    p().step = 0;  // entered again: the clip restarts only from phase 0
    frame(0);
    EXPECT_EQ(anim_state(P).keyframe, 0);
    p().step = 1;
    anim_state(P).clip = 0;
    frame(0);
    EXPECT_EQ(clip(), 0);
  }
  // The message hold lets go when the request moves it to phase 2.
  p().state = 16;
  p().step = 2;
  frame(0);
  EXPECT_EQ(ap(), "16/3");
  EXPECT_EQ(clip(), 49);
  for (int f = 0; f < 20 && p().state == 16; ++f) frame(0);
  EXPECT_EQ(ap(), "0/0");
}

TEST_F(PlayerAir, TheSavedPoseHoldKeepsTheRecordOnTheSavedBlockUntilTheSceneKnocksItDown) {
  ps1_w32(player_clip_word(P, 128), ps1_r32(player_clip_word(P, 0)));
  ps1_w32(player_pose_list_word(P, 128), ps1_r32(player_pose_list_word(P, 0)));
  PlayerRecord& r = p();
  const i16 saved[4] = {300, -1, 400, 0};
  std::memcpy(r.saved_pos, saved, 8);
  for (int a = 0; a < 3; ++a) r.saved_pos_fx[a] = c_sll(saved[a], 16);
  r.saved_angle[1] = 1500;
  r.state = 15;
  frame(kFwd);
  EXPECT_EQ(ap(), "15/1");
  EXPECT_EQ(clip(), 128);
  for (int f = 0; f < 3; ++f) {
    frame(kFwd);
    EXPECT_EQ(r.pos[0], 300);
    EXPECT_EQ(r.pos[2], 400);
    EXPECT_EQ(r.pos_fx[2], 400 * 65536);
    EXPECT_EQ(r.angle[1], 1500);
  }
  r.step = 2;
  frame(0);
  EXPECT_EQ(ap(), "12/0");
}

}  // namespace
