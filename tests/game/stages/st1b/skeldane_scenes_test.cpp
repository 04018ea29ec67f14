// The airship's scenes through the scene driver: the talk scene that moves
// the player to area 7 and goes on there, the departures to uptown and to
// the ending with the recorded clear, the post-main-gate scene played out and
// skipped, and the cue handlers of scenes 72 and 73 moving their actors.
#include <gtest/gtest.h>

#include "tests/game/stages/st1b/skeldane_fixture.h"

namespace skeldane {
namespace {

using namespace st1b;

constexpr u8 kTalkScene = 70, kUptownScene = 71, kGateScene = 74, kEndingScene = 75;
constexpr Ps1Address kCueRunner = 0x80008020, kClass40Tables = 0x801D0800;

// A cue-scripted scene as the stage data runs scenes 72 and 73: the current
// record's handler and the script, ended with the script.
i32 cue_runner(Ps1Address w) {
  stg::Stg_run_row_handler(w);
  Scene_step_script_record();
  if (ps1_r8(ps1_r32(w + 0xA4)) == 0xFF) ps1_w8(w, 0);
  return 0;
}

class SkeldaneScenes : public SkeldaneTest {
 protected:
  void SetUp() override {
    SkeldaneTest::SetUp();
    for (const u32 a : {1u, 7u})
      area_rows(0, a, game_fn_addr(&Skeldane_step_area_05_idle), game_fn_addr(&Skeldane_check_entry_8_story));
    rows_->add(kCueRunner, cue_runner, "cue_runner");
    rows_->install();
    kit_idle_class20_kinds(kScratchKindTable40, kClass40Tables);
    KitScenePlay::scene(kTalkScene, game_fn_addr(&st1b::Stg_dispatch_f04));
    kit_words(0x8010C574, {game_fn_addr(&Skeldane_begin_scene_dialogue), game_fn_addr(&Skeldane_step_scene_dialogue),
                           game_fn_addr(&Skeldane_end_scene_dialogue)});
    KitScenePlay::scene(kUptownScene, game_fn_addr(&Skeldane_finish_uptown_departure));
    KitScenePlay::scene(kGateScene, game_fn_addr(&Skeldane_step_post_maingate_scene));
    KitScenePlay::scene(kEndingScene, game_fn_addr(&Skeldane_step_ending_departure));
    KitScenePlay::scene(72, kCueRunner);
    KitScenePlay::scene(73, kCueRunner);
    // Both cue-scripted scenes: an idle cue of 30 frames, then the end; their
    // six spawn records put kinds 0x50-0x55 into slots 0-5.
    for (const SceneScripts& s : {kPostMainGate, kEndingDeparture}) {
      KitScenePlay::camera_script(s.camera);
      KitScenePlay::cues(s.cues, {{1, 0, 30, game_fn_addr(&Skeldane_idle_scene_row_00)}, {0xFF, 0xFF, -1, 0}});
      for (u32 i = 0; i < kSceneSpawnCount; ++i) spawn_record(s.spawns + 20 * i, i, 0x50 + i);
    }
    player().life = 3;
    player().max_life = 40;
    // Stream group 2: files 0 and 1 are disc files 21 and 22; pair i of
    // either starts at 0x100 + i.
    constexpr Ps1Address kFiles = 0x801D1000, kEntries = 0x801D1010, kPairs = 0x801D1100;
    kit_words(kXaGroupFileTable + 8, {kFiles});
    kit_words(kXaGroupEntryTable + 8, {kEntries});
    kit_words(kFiles, {21, 22});
    kit_words(kEntries, {kPairs, kPairs});
    for (u32 i = 0; i < 0x21; ++i) kit_words(kPairs + 8 * i, {0x100 + i, 0x200 + i});
  }
  static StageChangeRequest& request() { return stage_change_request(); }
};

TEST_F(SkeldaneScenes, TalkScenePansTheCameraMovesThePlayerToArea7AndGoesOnThereWithMessage45) {
  ps1_store<i16>(kPlayerPosAddr, 300);
  ps1_store<i16>(kPlayerPosAddr + 4, -90);
  KitScenePlay kit(0x1B, game_fn_addr(&st1b::Stg_run_area_scene_handler));
  kit.field("step", [] { return ps1_r8(kSceneWorkAddr + 4); });
  kit.field("sub", [] { return ps1_r8(kSceneWorkAddr + 5); });
  kit.field("req", [] { return request().mode; });
  u32 entered = 0;
  kit.enter_area = [&] { entered = kit.frame_number(); };
  Scene_start_transition(kTalkScene);
  const auto trace = kit.play(30);
  // The request is taken at once; the scene's 3 is answered with the area
  // entry in the same frame, and the scene then opens its last message there.
  EXPECT_EQ(trace, (std::vector<std::string>{"1: step=1 sub=0 req=0", "2: sub=1 m10", "4: sub=2", "12: sub=3 m11",
                                             "14: sub=4 req=2", "15: sub=5 req=0", "16: sub=6 m45", "18: sub=7",
                                             "19: step=2 sub=0", "20: disc 2.0.1"}));
  EXPECT_EQ(entered, 15u);
  EXPECT_EQ(ps1_r8(kGameStageArea + 1), 7);
  EXPECT_EQ(request().target_stage, 0x1B);
  EXPECT_EQ(request().x, 193);
  EXPECT_EQ(request().z, -257);
  EXPECT_EQ(request().fade_in, 1);
  EXPECT_EQ(request().fade_out, 9);
  EXPECT_EQ(scene().active, 0);
  // The pan's eight steps land exactly on the second view.
  const auto& c = ps1_rec<SceneCameraMotion>(kSceneCameraMotionAddr);
  EXPECT_EQ(c.base[0], -216 << 16);
  EXPECT_EQ(c.angles[0], 2860 << 16);
  EXPECT_EQ(ps1_load<i16>(kPlayerRecordAddr + kPoseYaw), 2860);
  EXPECT_EQ(ps1_load<i32>(kPlayerRecordAddr + kPoseFx), 300 << 16);
  EXPECT_EQ(ps1_r8(kCameraModeByte), 1);
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr + kPoseClip), 0);
  EXPECT_EQ(kit.discs, (std::vector<std::string>{"disc 2.0.1"})) << "the stream stopped at the end";
}

TEST_F(SkeldaneScenes, UptownDepartureFadesSetsFlag557AndRequestsStage8) {
  KitScenePlay kit(0x1B, game_fn_addr(&st1b::Stg_run_area_scene_handler));
  kit.flag_field(557);
  kit.field("req", [] { return request().mode; });
  end_fades(kit, 20);
  Scene_start_transition(kUptownScene);
  const auto trace = kit.play(8);
  EXPECT_EQ(trace, (std::vector<std::string>{"1: f557=0 req=0 fade 10", "5: f557=1", "6: req=2"}));
  EXPECT_EQ(request().target_stage, 8);
  EXPECT_EQ(request().target_area, 1);
  EXPECT_EQ(request().x, -256);
  EXPECT_EQ(request().z, 128);
  EXPECT_EQ(request().fade_in, 2);
  EXPECT_EQ(request().fade_out, 0xFF);
  EXPECT_EQ(scene().active, 0);
}

TEST_F(SkeldaneScenes, PostMainGateScenePlaysWithItsStreamAndEndsWithTheLifeRefilled) {
  struct Case {
    u32 start_frame;  // Start pressed (0: never)
    u32 ended;        // the frame the scene ends
  };
  // Frames: hold 1, 50 counted, fade 2 from frame 52 to 57 with the script
  // starting in its first frame; the cue ends at frame 82. Start before the
  // script or during the fade is not taken.
  for (const Case& c : {Case{0, 90}, Case{20, 90}, Case{54, 90}, Case{60, 67}, Case{70, 77}}) {
    SCOPED_TRACE(c.start_frame);
    scene() = {};
    Pool_reset_actor_pools(0);
    player().life = 3;
    player().flags = 3;
    func_8001DA8C(896 + kGateScene);  // seen before: Start may skip it
    KitScenePlay kit(0x1B, game_fn_addr(&st1b::Stg_run_area_scene_handler));
    kit.field("step", [] { return ps1_r8(kSceneWorkAddr + 4); });
    end_fades(kit, 100, 5);
    if (c.start_frame) kit.press_start(c.start_frame);
    Scene_start_transition(kGateScene);
    const u32 frames = kit.play_until([] { return scene().active == 0; }, 120);
    EXPECT_EQ(frames, c.ended);
    EXPECT_EQ(kit.discs, (std::vector<std::string>{"disc 4.22.265", "disc 2.0.1"}));
    EXPECT_EQ(kit.fades, (std::vector<std::string>{"fade 2", "fade 10"}));
    EXPECT_EQ(player().life, 40);
    EXPECT_EQ(player().flags & 2, 2) << "shown again";
    EXPECT_EQ(kinds_live(), std::vector<u32>{}) << "the scene's actors freed";
  }
}

TEST_F(SkeldaneScenes, EndingDepartureRecordsTheClearBeforeItsCueScriptAndRequestsStage1E) {
  struct Case {
    i16 count_before, count_after;
    u32 play_time;
    u8 mode;
    u16 fast;
  };
  for (const Case& c : {Case{3, 4, 323999, 0, 1}, Case{-1, -1, 324000, 0, 0}, Case{0, 1, 500000, 2, 1}}) {
    SCOPED_TRACE(c.count_before);
    scene() = {};
    request() = {};
    player().flags = 3;
    auto& g = game_block();
    g.unk_18 = static_cast<u16>(c.count_before);
    g.unk_1A = 0;
    g.play_time = c.play_time;
    g.mode = c.mode;
    KitScenePlay kit(0x1B, game_fn_addr(&st1b::Stg_run_area_scene_handler));
    kit.field("count", [] { return static_cast<i16>(game_block().unk_18); });
    kit.field("req", [] { return request().mode; });
    kit.field("step", [] { return ps1_r8(kSceneWorkAddr + 4); });
    end_fades(kit, 120, 5);
    kit.on_frame(4, [] { ps1_w8(kCdStatusByte, PC_CD_STAT_READ); });
    Scene_start_transition(kEndingScene);
    const auto trace = kit.play(61);
    EXPECT_EQ(scene().active, 0);
    // The clear is counted in the frame the cue script starts, long before the request.
    std::string counted, requested;
    for (const std::string& row : trace) {
      if (row.find("step=5") != std::string::npos) counted = row;
      if (row.find("req=2") != std::string::npos) requested = row;
    }
    EXPECT_NE(counted.find(c.count_after != c.count_before ? "count=" : "step=5"), std::string::npos) << counted;
    EXPECT_EQ(requested.substr(0, 3), "61:");
    EXPECT_EQ(kit.history("count").back(), c.count_after);
    EXPECT_EQ(g.unk_14, c.play_time);
    EXPECT_EQ(g.unk_1A, c.fast);
    EXPECT_EQ(request().mode, kRequestChange);
    EXPECT_EQ(request().target_stage, 0x1E);
    EXPECT_EQ(request().target_area, 0);
    EXPECT_EQ(request().fade_in, 0xFF);
    EXPECT_EQ(kit.discs, (std::vector<std::string>{"disc 4.21.288", "disc 2.0.1"}));
    EXPECT_EQ(kit.fades, (std::vector<std::string>{"fade 10", "fade 2", "fade 11"}));
    EXPECT_EQ(player().flags & 1, 1);
    ps1_w8(kCdStatusByte, 0);
  }
}

class SkeldaneCues : public SkeldaneScenes {
 protected:
  static constexpr Ps1Address kCues = 0x80118800, kCamera = 0x80118900;
  // Scene `id` with one cue record naming `handler` for `frames` frames, its
  // slots 0-5 holding class-0x20 records (class 0x40 for those in `big`).
  static void cue_scene(u32 id, i32 (*handler)(Ps1Address), i16 frames, std::initializer_list<u32> big = {}) {
    Scene_start_transition(id);
    for (u32 s = 0; s < 6; ++s) {
      const bool b = std::find(big.begin(), big.end(), s) != big.end();
      const Ps1Address r = b ? Pool_take_class40_actor() : Pool_take_class20_actor();
      ps1_w8(r, 3);
      ps1_w8(r + 2, 0x50 + s);
      scene().slots[s] = r;
    }
    Scene_start_script(KitScenePlay::cues(kCues, {{1, 0, frames, game_fn_addr(handler)}, {0xFF, 0xFF, -1, 0}}),
                       KitScenePlay::camera_script(kCamera));
  }
  static Ps1Address slot(u32 s) { return scene().slots[s]; }
  static void slot_fields(KitScenePlay& kit, u32 s, std::initializer_list<std::pair<const char*, u32>> bytes) {
    for (const auto& [name, off] : bytes) {
      const Ps1Address r = slot(s);
      kit.field(std::string(name) + std::to_string(s), [r, off] { return ps1_r8(r + off); });
    }
  }
};

TEST_F(SkeldaneCues, Scene72HandlersMoveTheirActorsOnTheirFrames) {
  cue_scene(72, Skeldane_cue_03_update_scene_48_pair, 320);
  KitScenePlay kit(0x1B, game_fn_addr(&st1b::Stg_run_area_scene_handler));
  slot_fields(kit, 2, {{"state", kRecState}});
  slot_fields(kit, 3, {{"talk", kTalkSwitch}, {"hold", kHold}});
  ps1_w8(slot(3) + kHold, 1);
  kit.play(330);
  EXPECT_EQ(ps1_load<i32>(slot(2) + 0x1C), -3950 << 16);
  EXPECT_EQ(ps1_load<i32>(slot(2) + 0x24), -750 << 16);
  EXPECT_EQ(kit.history("state2"), (std::vector<i64>{2}));
  EXPECT_EQ(kit.history("talk3"), (std::vector<i64>{0, 1, 0, 1, 0}));
  EXPECT_EQ(kit.history("hold3"), (std::vector<i64>{1, 0}));

  // The frames as the handler's table gives them, from the first frame of its record.
  cue_scene(72, Skeldane_cue_0E_place_scene_48_actors, 70);
  KitScenePlay second(0x1B, game_fn_addr(&st1b::Stg_run_area_scene_handler));
  std::vector<std::string> seen;
  for (u32 f = 0; f < 70; ++f) {
    const u8 s2 = ps1_r8(slot(2) + kRecState), s3 = ps1_r8(slot(3) + kRecState), h4 = ps1_r8(slot(4) + kHold);
    second.play(1);
    if (ps1_r8(slot(2) + kRecState) != s2) seen.push_back(std::to_string(f) + " slot2 state " + std::to_string(ps1_r8(slot(2) + kRecState)));
    if (ps1_r8(slot(3) + kRecState) != s3) seen.push_back(std::to_string(f) + " slot3 state " + std::to_string(ps1_r8(slot(3) + kRecState)));
    if (ps1_r8(slot(4) + kHold) != h4) seen.push_back(std::to_string(f) + " slot4 hold " + std::to_string(ps1_r8(slot(4) + kHold)));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"0 slot4 hold 1", "5 slot2 state 4", "60 slot4 hold 0", "65 slot3 state 4"}));
  EXPECT_EQ(ps1_load<i16>(slot(1) + kRecYaw), 1300);
  EXPECT_EQ(ps1_r8(slot(4) + kRecState), 3);
}

TEST_F(SkeldaneCues, Scene73SwitchFreesItsGroupAndTheEmptySlotsAreSkipped) {
  cue_scene(73, Skeldane_cue_03_switch_scene_49_actor_group, 80, {1, 2});
  const Ps1Address big1 = slot(1), a4 = slot(4);
  scene().slots[5] = 0;  // its spawn found the pool full
  ps1_w8(slot(0) + kRecStep, 7);
  KitScenePlay kit(0x1B, game_fn_addr(&st1b::Stg_run_area_scene_handler));
  kit.play(1);
  EXPECT_EQ(ps1_r8(big1), 0);
  EXPECT_EQ(ps1_r8(a4), 0);
  EXPECT_EQ(ps1_r8(slot(3) + kRecState), 7);
  EXPECT_EQ(ps1_load<i16>(slot(3) + kRecYaw), 1630);
  EXPECT_EQ(ps1_r8(slot(0) + kRecState), 1);
  EXPECT_EQ(ps1_r8(slot(0) + kRecStep), 0) << "state and step written as one halfword";
  EXPECT_EQ(kit.fades, (std::vector<std::string>{"fade 2"}));
  kit.play(75);
  EXPECT_EQ(ps1_r8(slot(0) + kRecStep), 1) << "frame 75";
}

}  // namespace
}  // namespace skeldane
