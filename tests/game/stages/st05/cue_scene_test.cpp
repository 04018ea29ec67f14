// Downtown's cue-scripted scene and camera scene through the scene driver:
// the cue handlers' messages and fades, the skip the scene's own skip byte
// allows, the camera aimed ahead of the player, and the stage-8 request.
#include "console/pad/pad.h"
#include "tests/game/stages/st05/downtown_fixture.h"

namespace downtown {
namespace {

// Plays two scene routines through the scene driver, one frame at a time. The fixture binds each
// routine to a scene id and lays out the cue table that the first one walks. Its frame() also
// stands for the rest of the game: it ends fades and closes windows after a set time, then steps
// the driver once, so a scene waiting for either can go on. The tests follow the scene's step
// byte, its messages, the camera record and the stage-change request.
constexpr u8 kCueScene = 40, kCameraScene = 41;

class DowntownCueScene : public DowntownTest {
 protected:
  void SetUp() override {
    DowntownTest::SetUp();
    scene_routine(kCueScene, &st05::St05_step_cue_script_scene);
    scene_routine(kCameraScene, &st05::Stg_step_downtown_camera_scene);
    for (u32 i = 0; i < 2; ++i) ps1_store<i16>(kFadeStartLevels + 2 * i, 255);
    for (u32 i = 0; i < 4; ++i) ps1_store<i16>(kFadeSpeeds + 2 * i, 16);
    // The end mark lies 20 bytes after the spawn record at 0x80130774, one record length on, so
    // the list holds a single actor.
    kit_words(0x80130788, {0xFFFFFFFF});
    const u8 spawn[8] = {0, kActorKind, 0, 0x20, 0, 0, 0, 0};
    kit_bytes(0x80130774, spawn, 8);
    struct Row {
      i32 (*fn)(Ps1Address);
      u16 frames;
    };
    Ps1Address a = 0x801307FC;
    // The message handler starts on a record's first frame: the record
    // before it ends by its length.
    for (const Row& r : {Row{&st05::Stg_scene_cue_arm_skip_after_fade, 0xFFFF}, Row{&st05::func_8010651C, 4},
                         Row{&st05::St05_scene_cue_message_78_then_fade, 0xFFFF},
                         Row{&st05::St05_start_scene_camera_script_after_fade, 0xFFFF},
                         Row{&st05::St05_scene_cue_message_79_and_actor_anim_8, 0xFFFF},
                         Row{&st05::St05_advance_scene_cue_after_message_frame_B6, 0xFFFF},
                         Row{&st05::func_80106514, 10}}) {
      // An 8-byte record is a number counted from 1, a zero, the length with its low byte first,
      // then the handler's address. The second record lies at 0x80130804 and gets number 1 + 8 / 8
      // = 2. Length 0xFFFF outlasts the 600 frames the full run allows, so such a record has to
      // end before its length is up.
      const u8 head[4] = {static_cast<u8>(1 + (a - 0x801307FC) / 8), 0, c_u8(r.frames), c_u8(r.frames >> 8)};
      kit_bytes(a, head, 4);
      ps1_w32(a + 4, game_fn_addr(r.fn));
      a += 8;
    }
    const u8 end[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    kit_bytes(a, end, 4);
  }
  // One frame: a fade that started ends `fade_frames` frames later (as its
  // task would), a window opened is closed 6 frames later, Start pressed or
  // not. Returns the message opened, or -1.
  i32 frame(bool start_pressed = false) {
    ps1_rec<PadState>(kPadState1).pressed = start_pressed ? PAD_START : 0;
    // The count starts on the call after the fade began. With fade_frames_ at 3 it reads 1, 2, 3
    // while the scene still sees the fade, and the fourth call ends it before the driver steps.
    if (ps1_load<i16>(kFadeBusyWord) != 0 && ++fade_for_ > fade_frames_) {
      ps1_store<i16>(kFadeBusyWord, 0);
      Thread_close_slot(kFadeSlot);
    }
    if (ps1_load<i16>(kFadeBusyWord) == 0) fade_for_ = 0;
    if (open_for_ >= 0 && ++open_for_ > 6) Moji_work_stop_all(), open_for_ = -1;
    const bool was_open = ps1_r32(kTextStatusWord) & TextStatus::open_bit(0);
    const i16 fade_before = ps1_load<i16>(kFadeBusyWord);
    Scene_step_transition();
    if (fade_before == 0 && ps1_load<i16>(kFadeBusyWord) != 0) ++fades_;
    if (!was_open && (ps1_r32(kTextStatusWord) & TextStatus::open_bit(0))) {
      open_for_ = 0;
      return message_window(0).message;
    }
    return -1;
  }
  u8 step() const { return ps1_r8(kSceneWorkAddr + 4); }
  i32 open_for_ = -1, fade_for_ = 0, fade_frames_ = 3, fades_ = 0;
};

TEST_F(DowntownCueScene, CueScriptScenePlaysItsHandlersAndAlwaysClosesThroughItsFades) {
  flag_on(582);
  const Ps1Address other = kit_place(kPool20, 5, 3, kActorKind);
  Scene_start_transition(kCueScene);
  std::vector<std::pair<i32, u8>> messages;  // message, the scene-slot actor's byte +0x0E then
  u32 f = 0;
  for (; f < 600 && scene().active; ++f) {
    if (f == 2) EXPECT_EQ(ps1_r8(other + 6) & 3, 0) << "the stage's other actors are stopped and hidden";
    const i32 m = frame();
    if (m >= 0) messages.push_back({m, scene().slots[0] ? ps1_r8(scene().slots[0] + 0x0E) : 0});
  }
  ASSERT_EQ(scene().active, 0);
  EXPECT_FALSE(flag(582));
  // The second pair also fixes an order: byte +0x0E is already 8 by the end of the frame that
  // opens message 121.
  EXPECT_EQ(messages, (std::vector<std::pair<i32, u8>>{{120, 0}, {121, 8}}));
  EXPECT_EQ(fades_, 5) << "in, out after 120, in with the camera, out after 121, in at the close";
  EXPECT_EQ(ps1_r8(other + 6) & 3, 3) << "unfrozen";
  EXPECT_EQ(ps1_r8(kCameraModeByte), 1);
  EXPECT_EQ(ps1_load<i16>(kPlayerRecordAddr + 0x442), 512);
  EXPECT_EQ(ps1_load<i32>(kPlayerRecordAddr + 0x430), 2816 << 16);
}

TEST_F(DowntownCueScene, SkipIsRefusedUnlessTheSkipByteIs1AndNoFadeRuns) {
  struct Case {
    u8 skip_byte;
    i16 fade;
    bool taken;
  };
  for (const Case& c : {Case{0, 0, false}, Case{2, 0, false}, Case{1, 40, false}, Case{1, 0, true}}) {
    SCOPED_TRACE(testing::Message() << int{c.skip_byte} << " fade " << c.fade);
    scene() = {};
    Scene_start_transition(kCueScene);
    // Flag 936 is set in all four cases, three of which refuse the skip, so this flag alone does
    // not allow it.
    flag_on(896 + kCueScene);
    while (step() != 3) frame();
    scene().cursor = 0x801307FC + 8 * 6;  // an empty handler's record
    ps1_w8(kSceneWorkAddr + 0x0A, c.skip_byte);
    ps1_store<i16>(kFadeBusyWord, c.fade);
    // Opens window 0 so that a taken skip can be seen closing it.
    func_80053A08(0, 99);
    const u8 frames_before = static_cast<u8>(scene().frames_in_record);
    // The driver is stepped directly here: frame() would write the pad itself and run its fade and
    // window timers.
    ps1_rec<PadState>(kPadState1).pressed = PAD_START;
    Scene_step_transition();
    EXPECT_EQ(step(), c.taken ? 4 : 3);
    EXPECT_EQ((ps1_r32(kTextStatusWord) & TextStatus::open_bit(0)) == 0, c.taken);
    EXPECT_EQ(static_cast<u8>(scene().frames_in_record), c.taken ? frames_before : frames_before + 1);
    ps1_store<i16>(kFadeBusyWord, 0);
    if (c.taken) Thread_close_slot(kFadeSlot);
    Moji_work_stop_all();
  }
}

TEST_F(DowntownCueScene, CameraSceneAimsAheadOfThePlayerAndFollowsHimAfterItsMessages) {
  auto& m = ps1_rec<SceneCameraMotion>(kSceneCameraMotionAddr);
  ps1_store<i16>(kPlayerRecordAddr + 0x56, 1024);
  Scene_start_transition(kCameraScene);
  std::vector<i32> messages;
  for (u32 f = 0; f < 60 && step() != 6; ++f)
    if (const i32 msg = frame(); msg >= 0) messages.push_back(msg);
  EXPECT_EQ(messages, (std::vector<i32>{47, 49}));
  EXPECT_TRUE(flag(2016));
  // Placed at (1024, -1, 7455); the target 900 out along yaw 1024 + 2048.
  EXPECT_EQ(m.base[0], 1924 << 16);
  EXPECT_EQ(m.base[1], -701 << 16);
  EXPECT_EQ(m.base[2], 7455 << 16);
  // 0x8000000 is 2048 << 16, half a turn added to the player's yaw in 16.16 fixed point.
  EXPECT_EQ(m.angles[0], (1024 << 16) + 0x8000000);
  EXPECT_EQ(m.angles[1], 128 << 16);
  EXPECT_EQ(m.angles[2], 512 << 16);
  EXPECT_LT(ps1_r8(0x80137E78), 24);
  // Step 6 follows the player as he walks.
  ps1_store<i32>(kPlayerRecordAddr + 0x1C, 100 << 16);
  ps1_store<i32>(kPlayerRecordAddr + 0x20, 50 << 16);
  ps1_store<i32>(kPlayerRecordAddr + 0x24, 300 << 16);
  ps1_store<i16>(kPlayerRecordAddr + 0x56, 0);
  frame();
  EXPECT_EQ(step(), 6);
  // Yaw is now 0, so the 900 goes to z and x stays at the player's 100.
  EXPECT_EQ(m.base[0], 100 << 16);
  EXPECT_EQ(m.base[1], (50 - 700) << 16);
  EXPECT_EQ(m.base[2], (300 + 900) << 16);
  EXPECT_EQ(m.angles[0], 0x8000000);
}

TEST_F(DowntownCueScene, CameraSceneAtStep7SendsThePlayerToStage8OnceTheGameTakesTheRequest) {
  flag_on(2016);
  flag_on(520);
  Scene_start_transition(kCameraScene);
  // Enters at step 7 directly, so messages 47 and 49 need not be played first.
  ps1_w8(kSceneWorkAddr + 4, 7);
  EXPECT_EQ(frame(), 53);
  auto& r = stage_change_request();
  for (u32 f = 0; f < 10; ++f) frame();
  EXPECT_EQ(step(), 9);
  EXPECT_EQ(r.mode, 1);
  EXPECT_EQ(r.target_stage, 8);
  EXPECT_EQ(r.target_area, 2);
  EXPECT_EQ(std::vector<i16>({r.x, r.y, r.z, r.heading}), (std::vector<i16>{-33, -65, 527, 2048}));
  EXPECT_EQ(r.fade_out, 10);
  EXPECT_EQ(r.fade_in, 2);
  // Zeroed as a marker: a scene that filled the request again in the next frame would overwrite
  // it.
  r.x = 0;
  frame();
  EXPECT_EQ(r.x, 0) << "the request is filled once";
  EXPECT_EQ(scene().active, 1);
  // Mode passes from 1, posted by the scene, to 2, written here for the game, to 3, the scene's
  // reply as it ends. At 1 the scene stays active and waits.
  r.mode = 2;  // the play step has taken it
  frame();
  EXPECT_EQ(r.mode, 3);
  EXPECT_EQ(scene().active, 0);
  EXPECT_FALSE(flag(2016));
  EXPECT_FALSE(flag(520));
  EXPECT_EQ(ps1_r8(kCameraModeByte), 1);
}

}  // namespace
}  // namespace downtown
