// Motion scripts over frames: a class-0x20 record bound through the stage's
// model entry table, its script found by spawn parameter and subtype, run by
// the motion mode table one dispatch a frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/core.h"
#include "tests/game/kit/anim_kit.h"

namespace {

constexpr Ps1Address kScripts = 0x80170000;  // the parameter's table, then the scripts
constexpr Ps1Address kScript = 0x80170100;

class MotionScripts : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    kit_sine_table();
    ps1_w32(kSoundCommandWritePtr, kSoundCommandQueueAddr);
    kit_words(kMotionModeTableAddr, {game_fn_addr(Motion_init_object), game_fn_addr(Motion_step_object),
                                     game_fn_addr(Motion_release_object)});
    // Clip 0 holds keyframe 0 for 2 frames and loops; clip 3 holds keyframe 0 for 5.
    const auto pose = kit_pose({});
    const KitAnimData d = kit_anim_data({KitClip{{KitFrame{0, 2, 0, 0x80}}, {pose}}, KitClip{}, KitClip{},
                                         KitClip{{KitFrame{0, 5, 0, 0x80}}, {pose}}},
                                        {KitBone{}}, {});
    kit_model_table(kStageModelEntryTableAddr, {KitModelRow{0x20, 9, 0, d}});
    rec = kit_place(kPool20, 2, 1, 9);
    ps1_w8(rec + 1, 0x22);
    ps1_w8(rec + 3, 1);     // subtype: script entry 1
    ps1_w8(rec + 0x0C, 3);  // spawn parameter: table 3
    ps1_w32(kMotionScriptTablesAddr + 4 * 3, kScripts);
    kit_words(kScripts, {0, kScript});
  }
  void script(const std::vector<i16>& s) {
    for (u32 i = 0; i < s.size(); ++i) ps1_w16(kScript + 2 * i, static_cast<u16>(s[i]));
  }
  void frames(u32 n) {
    for (u32 i = 0; i < n; ++i) Motion_dispatch_object(rec);
  }
  std::vector<u32> sounds() {
    std::vector<u32> out;
    for (Ps1Address r = kSoundCommandQueueAddr; r < ps1_r32(kSoundCommandWritePtr); r += 20) out.push_back(ps1_r16(r + 2));
    return out;
  }
  ActorRecord& r() { return ps1_rec<ActorRecord>(rec); }
  MotionState& m() { return ps1_rec<MotionState>(rec + kMotionStateAt); }
  Ps1Address rec = 0;
};

TEST_F(MotionScripts, SetUpBindsAndRunsTheFirstFrame) {
  ps1_w32(rec + 0x78, 0xDEAD);
  ps1_w16(rec + 0x44, 77);
  script({5, 0, 13, 64, 0, 30, 12, 1000, 0, 5, 27});
  frames(1);
  EXPECT_EQ(r().flags, 3);
  EXPECT_EQ(r().mode, 1);
  EXPECT_EQ(r().model, kKitAnimData) << "bound through the stage's model entry table";
  EXPECT_EQ(r().scale[0], 0x400);
  EXPECT_EQ(r().scale[2], 0x400);
  EXPECT_EQ(r().colour, 0x4210);
  EXPECT_EQ(r().collision_vec, kMotionCollisionVecAddr);
  EXPECT_EQ(r().vel[0], 0);
  EXPECT_EQ(m().script, kScript);
  // The yaw step applies from the first frame; the command after the wait runs on frame 31.
  EXPECT_EQ(r().angle[1], 64);
  frames(29);
  EXPECT_EQ(r().angle[1], 30 * 64);
  frames(1);
  EXPECT_EQ(r().angle[1], 1000 + 64);
  // Then a wait of 5, and 27 ends the script: released on the frame after.
  frames(4);
  EXPECT_EQ(r().mode, 1);
  frames(1);
  EXPECT_EQ(r().mode, 2);
  EXPECT_EQ(ps1_r32(kPool20.pending) & pool_bit(2), 0u);
  frames(1);
  EXPECT_NE(ps1_r32(kPool20.pending) & pool_bit(2), 0u) << "freed";
}

TEST_F(MotionScripts, SpeedsAccelerationsScalesAndTheByteOfCommand14) {
  script({5, 0, 16, 1, 100, -50, 200, 6, 32, 7, 16, 9, -256, 19, 0x200, 0x300, 0x400, 25, 8, 14, 7, 0, 2, 14, 7, 0, 1,
          14, 9, 0, 50});
  frames(1);
  // World axes: speed x 4096 on the 16.16 position each frame, after the acceleration.
  EXPECT_EQ(r().pos[0], 103);  // 32 + 16 = 48: 48 x 4096 = 3.0
  EXPECT_EQ(r().pos_fx[0], 103 << 16);
  EXPECT_EQ(r().pos[1], -66);  // -256 sixteenths: -16.0
  EXPECT_EQ(r().pos[2], 200);
  EXPECT_EQ(r().scale[2], 0x408);
  EXPECT_EQ(ps1_r8(rec + 0x110), 7u) << "the byte changed this frame";
  ps1_w8(rec + 0x110, 0);
  frames(2);
  EXPECT_EQ(r().pos[0], 103 + 4 + 5);
  EXPECT_EQ(r().pos_fx[1], (-50 << 16) - 6 * 4096 * 256);
  EXPECT_EQ(ps1_r8(rec + 0x110), 0u) << "unchanged: not copied";
  frames(1);
  EXPECT_EQ(ps1_r8(rec + 0x110), 9u);
  EXPECT_EQ(r().prev_pos[0], 103 + 4 + 5) << "the previous position is the one before this frame's move";
}

TEST_F(MotionScripts, ClipsStartOnChangeAndStepOtherwise) {
  script({5, 3, 0, 3, 5, 0, 0, 10});
  frames(1);
  const AnimState& a = anim_state(rec);
  EXPECT_EQ(a.clip, 3u);
  EXPECT_EQ(a.frames_left, 5u) << "started at frame 0";
  frames(2);
  EXPECT_EQ(a.frames_left, 3u) << "then stepped";
  frames(1);
  EXPECT_EQ(a.clip, 0u);
  EXPECT_EQ(a.frames_left, 2u) << "the new clip starts";
}

TEST_F(MotionScripts, LoopingSoundsByPattern) {
  struct Case {
    i16 pattern;
    u32 frames;
    std::vector<u32> want;
  } cases[] = {{0, 40, {214, 214, 214}}, {1, 23, {215, 215, 215}}, {2, 19, {215, 215, 215}},
               {3, 10, {218}},           {4, 10, {217}},           {5, 10, {}}};
  for (const Case& c : cases) {
    SetUp();
    script({5, 0, 17, c.pattern, 0, 100});
    frames(c.frames);
    EXPECT_EQ(sounds(), c.want) << c.pattern;
  }
  // Command 18 turns a loop off.
  SetUp();
  script({5, 0, 17, 0, 0, 5, 18, 0, 100});
  frames(40);
  EXPECT_EQ(sounds(), (std::vector<u32>{214}));
}

TEST_F(MotionScripts, NoScriptReleases) {
  kit_words(kScripts, {kScript, 0});  // entry 1 empty
  frames(1);
  EXPECT_EQ(r().mode, 2);
  EXPECT_EQ(r().flags, 3) << "bound and drawn all the same";
  // MENDED: a spawn parameter whose table word is 0 is a missing script too.
  SetUp();
  ps1_w32(kMotionScriptTablesAddr + 4 * 3, 0);
  frames(1);
  EXPECT_EQ(r().mode, 2);
  // Addresses outside RAM from the tables stop the run naming them.
  SetUp();
  ps1_w32(kMotionScriptTablesAddr + 4 * 3, 0x00001234);
  EXPECT_DEATH(frames(1), "record 0x8009F888: the motion script table 0x00001234 of spawn parameter 3 is not in RAM");
  SetUp();
  kit_words(kScripts, {0, 0x1F900000});
  EXPECT_DEATH(frames(1), "motion script 0x1F900000 \\(spawn parameter 3, subtype 1\\) is not in RAM");
}

// MENDED: a loop without a wait, or a command the stage data never holds,
// stops the run naming the script instead of hanging the frame.
TEST_F(MotionScripts, EndlessOrUnknownCommandsAreFatal) {
  script({13, 1, 26, 0});
  EXPECT_DEATH(frames(1), "motion script 0x80170100 of record 0x8009F888 ran 4096 commands in one frame without a wait");
  script({13, 1, 28});
  EXPECT_DEATH(frames(1), "motion script 0x80170100 of record 0x8009F888: command 28 at halfword 2 is not one");
  // A jump to a wait is fine.
  script({5, 0, 0, 2, 13, 5, 26, 2});
  frames(4);
  EXPECT_EQ(r().angle[1], 10);
}

}  // namespace
