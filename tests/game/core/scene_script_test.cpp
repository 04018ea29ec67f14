// Cue scripts stepped frame by frame over records laid out as stage data.
#include <gtest/gtest.h>

#include "game/core/core.h"
#include "tests/game/kit/game_kit.h"

namespace {

constexpr Ps1Address kScript = 0x80110000;

void cue(u32 i, u8 c, u8 sub, i16 duration) {
  SceneCueRecord r{c, sub, duration, {0xAA, 0xBB, 0xCC, 0xDD}};
  kit_bytes(kScript + 8 * i, &r, sizeof r);
}

class SceneScriptTest : public GameTest {
 protected:
  SceneWork& w() { return ps1_rec<SceneWork>(kSceneWorkAddr); }
};

TEST_F(SceneScriptTest, StepsRecordsByDurationAndClearsTheCountersOfChangedCues) {
  cue(0, 1, 0, 2);
  cue(1, 1, 1, 1);
  cue(2, 2, 1, 3);
  cue(3, 2, 1, -1);
  w().frames_in_script = 100;
  w().frames_in_record = 0;
  Scene_start_script(kScript, 0x80120000);
  EXPECT_EQ(ps1_r32(kSceneCameraScriptAddr), 0x80120000u);
  EXPECT_EQ(w().cue, 1);
  EXPECT_EQ(w().frames_in_script, 100u);  // start leaves the counters alone

  struct Frame {
    i32 ret;
    u8 cue, sub;
    u32 in_record, in_cue, in_sub;
  };
  const Frame frames[] = {
      {2, 1, 0, 1, 1, 1},    // record 0, duration 2
      {1, 1, 1, 0, 2, 0},    // advances: same cue, new sub-cue
      {1, 2, 1, 0, 0, 0},    // duration 1 advances on the next step; new cue
      {3, 2, 1, 1, 1, 1},
      {3, 2, 1, 2, 2, 2},
      {1, 2, 1, 0, 3, 3},    // same cue and sub-cue: only the record counter restarts
      {-1, 2, 1, 1, 4, 4},   // the last record stays
      {-1, 2, 1, 2, 5, 5},
  };
  u32 n = 0;
  for (const Frame& f : frames) {
    EXPECT_EQ(Scene_step_script_record(), f.ret) << "frame " << n;
    EXPECT_EQ(w().cue, f.cue) << n;
    EXPECT_EQ(w().sub_cue, f.sub) << n;
    EXPECT_EQ(w().frames_in_record, f.in_record) << n;
    EXPECT_EQ(w().frames_in_cue, f.in_cue) << n;
    EXPECT_EQ(w().frames_in_sub_cue, f.in_sub) << n;
    ++n;
  }
  EXPECT_EQ(w().frames_in_script, 108u);
  EXPECT_EQ(w().cursor, kScript + 24);

  Scene_reset_script_counters();
  EXPECT_EQ(w().cue + w().sub_cue + w().frames_in_record + w().frames_in_cue + w().frames_in_sub_cue, 0u);
  EXPECT_EQ(w().frames_in_script, 108u);
}

TEST_F(SceneScriptTest, AnImmediateAdvanceCountsNoFrame) {
  cue(0, 4, 2, 50);
  cue(1, 4, 7, 50);
  Scene_start_script(kScript, 0);
  Scene_step_script_record();
  EXPECT_EQ(func_8001F158(), 7);
  EXPECT_EQ(w().frames_in_record, 0u);
  EXPECT_EQ(w().frames_in_cue, 1u);
  EXPECT_EQ(w().frames_in_sub_cue, 0u);
  EXPECT_EQ(w().frames_in_script, 1u);
}

}  // namespace
