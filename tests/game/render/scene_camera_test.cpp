// The scene camera: scripts of stage data stepped a frame at a time against
// the scene work's counters, and the view it builds.
#include <gtest/gtest.h>

#include <vector>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "tests/game/kit/render_kit.h"

namespace {

constexpr Ps1Address kScript = 0x80150000;

CameraRecord& cam() { return ps1_rec<CameraRecord>(kCameraRecordAddr); }
SceneCameraMotion& motion() { return ps1_rec<SceneCameraMotion>(kSceneCameraMotionAddr); }
SceneWork& scene() { return ps1_rec<SceneWork>(kSceneWorkAddr); }
constexpr u32 fx(i32 v) { return static_cast<u32>(v) << 16; }

class SceneCameraTest : public RenderTest {
 protected:
  void script(const std::vector<u32>& words) {
    for (std::size_t i = 0; i < words.size(); ++i) ps1_w32(kScript + 4 * static_cast<u32>(i), words[i]);
    motion().script = kScript;
  }
  u32 at() const { return (motion().script - kScript) / 4; }
};

TEST_F(SceneCameraTest, InitTakesTheFollowViewIntoSixteenSixteenMotion) {
  cam().look_at[0] = 100;
  cam().look_at[1] = -200;
  cam().look_at[2] = 300;
  cam().yaw = 4096 + 700;
  cam().pitch = 48;
  cam().distance = 512;
  motion().base_vel[0] = 5;
  motion().aim = 1;
  Camera_init_scene_motion(10, 20, -30);
  EXPECT_EQ(cam().mode, 3);
  EXPECT_EQ(motion().base[1], static_cast<i32>(fx(-200)));
  EXPECT_EQ(motion().eye_offset[2], static_cast<i32>(fx(-30)));
  EXPECT_EQ(motion().angles[0], static_cast<i32>(fx(700)));
  EXPECT_EQ(motion().angles[2], static_cast<i32>(fx(512)));
  EXPECT_EQ(motion().base_vel[0], 0);
  EXPECT_EQ(motion().aim, 0);
  // The camera step now builds the scene view: the orbit round base + offset.
  Camera_scene_step();
  EXPECT_EQ(cam().look_at[0], 110);
  EXPECT_EQ(cam().look_at[1], -180);
  EXPECT_EQ(ps1_r32(kCameraFollowFrames), 0u);
  EXPECT_EQ(static_cast<i32>(ps1_r32(kCameraLastOrbit + 12)), 512);
  EXPECT_EQ(static_cast<i32>(ps1_r32(kCameraLastOrbit + 16)), 700);
}

TEST_F(SceneCameraTest, WaitsHoldThePointerAndTheRestRunsInTheFrameTheyPass) {
  script({0x00000064,                     // wait for scene frame 100
          0x10000000, fx(1), fx(2), fx(3),  // base position
          0x12000000, fx(1), 0, 0,         // base velocity
          0x01030005,                     // wait for cue 3 at its frame 5
          0x02010002,                     // wait for sub-cue 1 at its frame 2
          0x04000000, 0xFF000000});
  scene().frames_in_script = 99;
  Camera_step_scene_script();
  EXPECT_EQ(at(), 0u);
  scene().frames_in_script = 100;
  Camera_step_scene_script();
  EXPECT_EQ(at(), 9u);
  EXPECT_EQ(motion().base[0], static_cast<i32>(fx(2)));  // set, then moved once
  struct Step {
    u8 cue;
    u32 in_cue;
    u8 sub;
    u32 in_sub;
    u32 want_at;
  } steps[] = {{3, 4, 0, 0, 9}, {2, 5, 0, 0, 9}, {3, 5, 1, 1, 10}, {3, 6, 1, 2, 12}, {3, 7, 1, 3, 12}};
  i32 moved = 2;
  for (const Step& s : steps) {
    scene().cue = s.cue;
    scene().frames_in_cue = s.in_cue;
    scene().sub_cue = s.sub;
    scene().frames_in_sub_cue = s.in_sub;
    Camera_step_scene_script();
    ++moved;
    EXPECT_EQ(at(), s.want_at) << int(s.cue) << " " << s.in_cue;
    // The velocity keeps moving the camera while it waits.
    EXPECT_EQ(motion().base[0], static_cast<i32>(fx(moved)));
  }
  EXPECT_EQ(motion().aim, 1);
}

TEST_F(SceneCameraTest, OperationsSetTheirFieldsAndUnknownWordsArePassedOver) {
  script({0x11000000, fx(100), fx(40), fx(600), 0x13000000, fx(2), 0, fx(-4), 0x15000000, fx(9), fx(8), fx(7),
          0x16000000, 0, fx(1), 0, 0x06000000, 0x05000000, 0x03000000, 0x07ABCDEF, 0x14050000, 1, 2, 3,
          0xFFFFFFFF});
  Camera_step_scene_script();
  EXPECT_EQ(at(), 24u);
  EXPECT_EQ(motion().angles[0], static_cast<i32>(fx(102)));
  EXPECT_EQ(motion().angles[2], static_cast<i32>(fx(596)));
  EXPECT_EQ(motion().target[1], static_cast<i32>(fx(9)));
  EXPECT_EQ(motion().attached, 1);
  EXPECT_EQ(motion().slot, 5);
  EXPECT_EQ(motion().attach_offset[2], 3);
  // The end word stays: the next frame only integrates.
  Camera_step_scene_script();
  EXPECT_EQ(at(), 24u);
  EXPECT_EQ(motion().target[1], static_cast<i32>(fx(10)));
}

TEST_F(SceneCameraTest, AttachedTheEyeRidesTheSceneObjectAndAimedItFollowsTheTarget) {
  const Ps1Address obj = 0x800D0000;
  scene().slots[5] = obj;
  kit_words(obj + 0x1C, {fx(1000), fx(-100), fx(2000)});
  script({0x14050000, fx(0), fx(-50), fx(0), 0x15000000, fx(1000), fx(-150), fx(3000), 0x16000000, fx(10), 0, 0,
          0x04000000, 0xFF000000});
  cam().mode = 3;
  for (int frame = 1; frame <= 3; ++frame) {
    Camera_step_scene_script();
    Camera_scene_step();
    EXPECT_EQ(cam().look_at[0], 1000) << frame;
    EXPECT_EQ(cam().look_at[1], -150) << frame;
    // The view looks from the object's point at the moving target.
    const i32 tx = 1000 + 10 * frame;
    const i32 yaw = static_cast<i32>(ps1_r32(kCameraLastOrbit + 16));
    EXPECT_EQ(c_angle(yaw), c_angle(ratan2(tx - 1000, 1000) + 2048)) << frame;
  }
  EXPECT_EQ(motion().base[0], static_cast<i32>(fx(1000)));
  // A slot that a full pool left empty: the eye keeps its base for the frame.
  kit_words(obj + 0x1C, {fx(4000), fx(-400), fx(5000)});
  scene().slots[5] = 0;
  Camera_step_scene_script();
  Camera_scene_step();
  EXPECT_EQ(motion().base[0], static_cast<i32>(fx(1000)));
  EXPECT_EQ(cam().look_at[0], 1000);
  EXPECT_EQ(cam().look_at[1], -150);
}

TEST_F(SceneCameraTest, BrokenScriptsStopWithAMessage) {
  script({0x14200000, 0, 0, 0, 0xFFFFFFFF});
  EXPECT_DEATH(Camera_step_scene_script(), "scene slot 32 is past the 32 slots");
  // A script with no end word runs off the end of RAM.
  for (u32 a = 0x801FFF00; a < 0x80200000; a += 4) ps1_w32(a, 0x03000000);
  motion().script = 0x801FFF00;
  EXPECT_DEATH(Camera_step_scene_script(), "scene camera script: word address 0x80200000 is outside RAM");
}

}  // namespace
