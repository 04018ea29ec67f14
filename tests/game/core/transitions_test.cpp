// The cut-scene runner over the disc's stage-trigger and scene tables, and the
// door scene walking the player through a door with the stage's door work
// played by the test.
#include <gtest/gtest.h>

#include <string>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "tests/game/core/stand_ins.h"
#include "tests/game/kit/actor_kit.h"
#include "tests/game/kit/game_kit.h"

namespace {

constexpr Ps1Address kTriggerRow = 0x80031000, kSceneRow = 0x80031010, kEndingSceneRow = 0x80031020;
KitCallLog g_calls;
i32 g_trigger_starts = -1;  // the scene the trigger starts, or none
void trigger() {
  g_calls.add("trigger");
  if (g_trigger_starts >= 0) Scene_start_transition(g_trigger_starts);
}
void scene(Ps1Address w) { g_calls.add("scene@" + std::to_string(w == kSceneWorkAddr)); }
void ending_scene(Ps1Address w) {
  g_calls.add("ending");
  ps1_w8(w, 0);
}

class Transitions : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    stand_ins_reset();
    g_calls = {};
    g_trigger_starts = -1;
    rows_.add(kTriggerRow, trigger, "trigger");
    rows_.add(kSceneRow, scene, "scene");
    rows_.add(kEndingSceneRow, ending_scene, "ending_scene");
    rows_.install();
    game_block().stage = 6;
    kit_words(kStageTriggerTable + 4 * 6, {kTriggerRow});
    kit_words(kSceneRoutineTable + 4 * 12, {kSceneRow});
    kit_words(kSceneRoutineTable + 4 * 13, {kEndingSceneRow});
  }
  static SceneWork& work() { return ps1_rec<SceneWork>(kSceneWorkAddr); }
  KitRows rows_;
};

TEST_F(Transitions, AStartClearsTheRunnersWorkButNotWhileThePlayerIsDead) {
  std::memset(ps1_to_host(kSceneWorkAddr), 0x5A, sizeof(SceneWork));
  ps1_w16(kPlayerRecordAddr + kPlayerLifeOffset, 0xFFFF);
  Scene_start_transition(12);
  EXPECT_EQ(work().scene_id, 0x5A);
  ps1_w16(kPlayerRecordAddr + kPlayerLifeOffset, 0);
  Scene_start_transition(12);
  const SceneWork& w = work();
  EXPECT_EQ(w.active, 1);
  EXPECT_EQ(w.scene_id, 12);
  EXPECT_EQ(w.unk_04, 0u);
  EXPECT_EQ(w.cue + w.sub_cue + w.unk_0a + w.unk_0b, 0);
  EXPECT_EQ(w.unk_0c + w.frames_in_record + w.frames_in_script + w.frames_in_cue + w.frames_in_sub_cue, 0u);
  EXPECT_EQ(w.cursor, 0u);
  for (u32 i = 0; i < 16; ++i) EXPECT_EQ(w.slots[i], 0u) << i;
  for (u32 i = 16; i < 32; ++i) EXPECT_EQ(w.slots[i], 0x5A5A5A5Au) << "the scene's own words stay: " << i;
}

TEST_F(Transitions, EachPlayFrameRunsTheStageTriggerOrTheScenesRoutine) {
  // No scene and a pending stage change: nothing runs.
  stage_change_request().mode = kRequestChange;
  Scene_step_transition();
  EXPECT_EQ(g_calls.joined(), "");
  stage_change_request().mode = kRequestNone;
  Scene_step_transition();
  EXPECT_EQ(g_calls.joined(), "trigger");
  // A scene the trigger starts runs in the same frame; then only the scene runs.
  g_calls = {};
  g_trigger_starts = 12;
  Scene_step_transition();
  Scene_step_transition();
  EXPECT_EQ(g_calls.joined(), "trigger scene@1 scene@1");
  EXPECT_EQ(Sce_flag_test(896 + 12), 0);
  // A scene that ends marks itself seen, so the next showing may be skipped.
  g_calls = {};
  work().scene_id = 13;
  Scene_step_transition();
  EXPECT_EQ(g_calls.joined(), "ending");
  EXPECT_EQ(Sce_flag_test(896 + 13), 1);
  // A held scene (id 0xFF) runs no routine and keeps the trigger off.
  g_calls = {};
  work().active = 1;
  work().scene_id = kSceneNoRoutine;
  Scene_step_transition();
  EXPECT_EQ(g_calls.joined(), "");
  work().scene_id = 100;
  EXPECT_DEATH(Scene_step_transition(), "scene 100 is outside the 100 routines of the table at 0x80089024");
}

TEST_F(Transitions, AResetClearsTheSceneLocalFlagsUnlessTheyAreKept) {
  for (u32 f : {1535u, 1536u, 2047u}) func_8001DA8C(f);
  kit_words(kSceneWorkAddr, {0x01020301, 0x77});
  kit_words(kAreaHandlerWord, {1, 2, 3, 4});
  Scene_transition_reset(1);
  EXPECT_EQ(Sce_flag_test(1536), 1);
  EXPECT_EQ(ps1_r32(kSceneWorkAddr), 0u);
  EXPECT_EQ(ps1_r32(kSceneWorkAddr + 4), 0x77u);
  for (u32 i = 0; i < 3; ++i) EXPECT_EQ(ps1_r32(kAreaHandlerWord + 4 * i), 0u) << i;
  EXPECT_EQ(ps1_r32(kAreaHandlerWord + 12), 4u);
  Scene_transition_reset(0);
  EXPECT_EQ(Sce_flag_test(1535), 1);
  EXPECT_EQ(Sce_flag_test(1536), 0);
  EXPECT_EQ(Sce_flag_test(2047), 0);
}

// The door scene as scene 20, its tables laid out as the boot executable's.
class DoorScene : public Transitions {
 protected:
  void SetUp() override {
    Transitions::SetUp();
    kit_sine_table();
    kit_words(kSceneRoutineTable + 4 * 20, {game_fn_addr(Scene_door_dispatch)});
    kit_words(kDoorPhaseTable,
              {game_fn_addr(Scene_door_phase0), game_fn_addr(Scene_door_phase1), game_fn_addr(Scene_door_phase2)});
    kit_words(kDoorEnterScripts, {0x80150000, 0x80150100, 0x80150200, 0x80150300});
    kit_words(kDoorLeaveScripts, {0x80151000, 0x80151100, 0x80151200, 0x80151300});
    // Each scene-camera script only ends its frame's words.
    for (u32 i = 0; i < 4; ++i) kit_words(0x80150000 + 0x100 * i, {0xFFFFFFFF}), kit_words(0x80151000 + 0x100 * i, {0xFFFFFFFF});
    // The door cue script: one row for the first walk and the request, then the last row.
    kit_words(kDoorCueScript, {0x00280001, game_fn_addr(Scene_idle_door_cue), 0xFFFF0002,
                               game_fn_addr(Scene_idle_door_cue)});
    ps1_w8(kDoorWalkLengths + 6, 10);
    StageChangeRequest& r = stage_change_request();
    r.key_x = 1000, r.key_y = -50, r.key_z = 2000, r.door_heading = 1024;
    r.x = 300, r.y = 0, r.z = -400, r.heading = 3072;
    auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
    p.pos[1] = -32;
    p.state = 1;
    ps1_w16(kPlayerRecordAddr + 0x124, 0x1234);
    func_8001DA8C(1968);
    Scene_start_transition(20);
  }
  static u8 step() { return ps1_r8(kSceneWorkAddr + kSceneStep); }
  static u8 phase() { return ps1_r8(kSceneWorkAddr + kScenePhase); }
  static u16 pad_override() { return ps1_r16(kScriptedPadWord); }
  static std::string scripted() {
    const Ps1Address p = kPlayerRecordAddr;
    return std::to_string(static_cast<i32>(ps1_r32(p + 0x428)) >> 16) + "," +
           std::to_string(static_cast<i16>(ps1_r16(p + 0x43A))) + "," +
           std::to_string(static_cast<i16>(ps1_r16(p + 0x43C))) + " h" + std::to_string(ps1_r16(p + 0x442)) +
           " clip" + std::to_string(ps1_r8(p + 0x448));
  }
  // Frames until the scene reaches the step (of phase 1), at most `limit`.
  static u32 frames_to(u8 want, u32 limit = 100) {
    for (u32 n = 1; n <= limit; ++n) {
      Scene_step_transition();
      if (phase() == 1 && step() == want) return n;
    }
    return limit + 1;
  }
};

TEST_F(DoorScene, ThePlayerWalksInLeavesThroughTheChangeAndWalksOutAtTheTarget) {
  PlayerRecord& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
  const Ps1Address far_record = kit_place(kPool10, 2, 1);
  // Phase 0: the player's bits on, class 0x10 freed, the player held, then the entering script.
  Scene_step_transition();
  EXPECT_EQ(p.enable & 3, 3);
  EXPECT_NE(ps1_r32(kPool10.pending) & pool_bit(2), 0u) << far_record;
  Scene_step_transition();
  EXPECT_EQ(ps1_r32(kSceneCameraScriptAddr), 0x80150100u) << "heading 1024 names entry 1";
  EXPECT_EQ(ps1_rec<SceneWork>(kSceneWorkAddr).cursor, kDoorCueScript);
  ASSERT_EQ(phase(), 1);
  // Step 0: the scripted walk target 64 units in front of the door.
  Scene_step_transition();
  EXPECT_EQ(ps1_r16(kPlayerRecordAddr + 8), 0x0103);
  EXPECT_EQ(scripted(), "1064,-32,2000 h1024 clip48");
  EXPECT_EQ(ps1_rec<CameraRecord>(kCameraRecordAddr).mode, 3) << "the scene camera moves toward the door";
  // The stage's door work holds the scene with flag 1970.
  func_8001DA8C(1970);
  EXPECT_EQ(frames_to(2), 1u);
  EXPECT_EQ(Sce_flag_test(1969), 1);
  Scene_step_transition();
  EXPECT_EQ(step(), 2);
  Sce_flag_clear(1970);
  Scene_step_transition();
  EXPECT_EQ(p.state, 2);
  // The first walk: the player's pad word drives it until the row has run 36 frames.
  Scene_step_transition();
  EXPECT_EQ(pad_override(), 0x1234);
  EXPECT_EQ(p.control_flags & 0x20, 0x20);
  EXPECT_EQ(ps1_rec<SceneWork>(kSceneWorkAddr).unk_0b, 10);
  const u32 walked = frames_to(4);
  EXPECT_EQ(ps1_rec<SceneWork>(kSceneWorkAddr).frames_in_record, 38u) << "done once the row had run 37 frames";
  EXPECT_LE(walked, 37u);
  EXPECT_EQ(pad_override(), 0);
  EXPECT_EQ(p.control_flags, 0x40);
  // The request: mode 1 with its fades; the game takes it (2), the scene lets it go (3).
  EXPECT_EQ(frames_to(6), 2u);
  const StageChangeRequest& r = stage_change_request();
  EXPECT_EQ(Sce_flag_test(1969), 0);
  EXPECT_EQ(r.mode, 1);
  EXPECT_EQ(r.fade_out, 10);
  EXPECT_EQ(r.fade_in, 2);
  stage_change_request().mode = 2;
  EXPECT_EQ(frames_to(8), 2u);
  EXPECT_EQ(r.mode, 3);
  Scene_step_transition();
  EXPECT_EQ(step(), 8) << "waits for the change to be served";
  stage_change_request().mode = kRequestNone;
  Scene_step_transition();
  EXPECT_EQ(ps1_r32(kSceneCameraScriptAddr), 0x80151300u) << "target heading 3072 names entry 3";
  EXPECT_EQ(scripted(), "236,-1,-400 h3072 clip48");
  // The second walk runs the walk length of the stage in the last cue row.
  EXPECT_LE(frames_to(11), 3u);
  EXPECT_EQ(p.state, 2) << "the walk's mode word set state 1, the step one more";
  const u32 frames_before = ps1_rec<SceneWork>(kSceneWorkAddr).frames_in_record;
  EXPECT_LE(frames_to(12), 12u);
  EXPECT_EQ(ps1_rec<SceneWork>(kSceneWorkAddr).frames_in_record, 12u) << frames_before;
  EXPECT_EQ(p.control_flags, 0x40);
  EXPECT_LE(frames_to(13), 2u);
  // Through: phase 2 lets the player go and ends the scene.
  Scene_step_transition();
  EXPECT_EQ(Sce_flag_test(1968), 0);
  EXPECT_EQ(Sce_flag_test(1971), 1);
  EXPECT_EQ(phase(), 2);
  Scene_step_transition();
  EXPECT_EQ(p.control_flags, 0x08) << "released: input back, the released bit set";
  EXPECT_EQ(p.no_hit, 0);
  EXPECT_EQ(ps1_r8(kCameraModeByte), 1);
  EXPECT_EQ(ps1_rec<CameraRecord>(kCameraRecordAddr).move_count, -1) << "the camera is put behind the player";
  EXPECT_EQ(ps1_r32(kPlayerRecordAddr + 8), 0u);
  EXPECT_EQ(Sce_flag_test(1971), 0);
  EXPECT_EQ(ps1_r8(kSceneWorkAddr), 0);
  EXPECT_EQ(Sce_flag_test(896 + 20), 1);
}

TEST_F(DoorScene, AHeadingOutsideTheFourScriptEntriesIsAFatalError) {
  Scene_step_transition();
  for (i16 heading : {-1024, 4096, 8191}) {
    stage_change_request().door_heading = heading;
    EXPECT_DEATH(Scene_step_transition(), "door heading " + std::to_string(heading) + " gives entry");
  }
  stage_change_request().door_heading = -1023;  // truncates to entry 0
  Scene_step_transition();
  EXPECT_EQ(ps1_r32(kSceneCameraScriptAddr), 0x80150000u);
}

}  // namespace
