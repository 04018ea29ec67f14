// The scene-playback kit's own side of a scene: the stage-change answer, the
// answers and flags it plays on given frames, and the trace it returns.
#include <gtest/gtest.h>

#include <memory>

#include "tests/game/stages/st03/forest_fixture.h"

namespace {

// Checks the playback kit itself with a small scene written in the test, so that each kit answer
// can be pinned to a frame. SetUp binds the routine to a made-up address and registers it as scene
// 50. The routine moves through its steps by waiting on what the kit supplies: the stage-change
// modes, a flag and a text answer. The tests then compare the trace, messages and hooks.
class ScenePlayKit : public ForestTest {
 protected:
  static constexpr Ps1Address kSceneRow = 0x80008020;
  void SetUp() override {
    ForestTest::SetUp();
    // The rows tie addresses to host functions, so game tables can call them; the member keeps
    // them alive for the whole test.
    rows_ = std::make_unique<KitRows>();
    rows_->add(kKitIdleActorRow, kit_idle_actor, "idle_actor");
    rows_->add(kSceneRow, scene_routine, "scene_routine");
    rows_->install();
    // Three entries are needed because the scene moves from area 0 to area 2, and both tables are
    // read by area.
    kit_words(0x80115124, {game_fn_addr(st03::Stg_flag_1FF_set), game_fn_addr(st03::Stg_flag_1FF_set),
                           game_fn_addr(st03::Stg_flag_1FF_set)});
    kit_words(0x801150E4, {kHandlerRows});
    kit_words(kHandlerRows, {game_fn_addr(st03::St03_idle_area_entry_4FA0_0),
                             game_fn_addr(st03::St03_idle_area_entry_4FA0_0),
                             game_fn_addr(st03::St03_idle_area_entry_4FA0_0)});
    kit = std::make_unique<KitScenePlay>(3, game_fn_addr(st03::Stg_area_handler_run));
    KitScenePlay::scene(50, kSceneRow);
  }
  // A scene that asks for area 2, waits for the change to be taken, lets it
  // go on, waits for the new area, then waits for flag 1600 and an answer.
  static void scene_routine(Ps1Address w) {
    StageChangeRequest& r = stage_change_request();
    switch (ps1_r8(w + 6)) {
      case 0:
        r.mode = 1;
        r.target_area = 2;
        ps1_w8(w + 6, 1);
        break;
      case 1:
        // Mode 2 is the kit's answer to the request; writing 3 lets the change go on, and mode 0
        // later tells that it is finished.
        if (r.mode != 2) break;
        r.mode = 3;
        Cd_enqueue_2(0, 1, 0);
        ps1_w8(w + 6, 2);
        break;
      case 2:
        if (r.mode != 0) break;
        Sound_queue_command(77, 0, 0);
        ps1_w8(w + 6, 3);
        break;
      case 3:
        if (!Sce_flag_test(1600)) break;
        func_80053A08(0, 5);
        ps1_w8(w + 6, 4);
        break;
      case 4:
        if ((ps1_r32(kTextStatusWord) & 0xFF) == 0) break;
        // The answer is saved before the active byte is cleared, so the test can read it after the
        // scene has ended.
        ps1_w8(w + 7, c_u8(static_cast<i32>(ps1_r32(kTextStatusWord) & 0xFF)));
        ps1_w8(w, 0);
        break;
      default:
        break;
    }
  }
  std::unique_ptr<KitScenePlay> kit;
};

TEST_F(ScenePlayKit, AnswersTheStageChangePlaysFlagsAndAnswersAndTracesTheFrames) {
  u32 entered = 0;
  kit->enter_area = [&] { entered = kit->frame_number(); };
  kit->field("step", [] { return ps1_r8(kSceneWorkAddr + 6); });
  kit->field("mode", [] { return stage_change_request().mode; });
  kit->byte_field("area", kGameStageArea + 1);
  kit->flag_field(511);
  kit->set_flag(5, 1600);
  // With 0 the window stays open until the answer given on frame 7.
  kit->message_frames = 0;
  kit->answer(7, 3);
  Scene_start_transition(50);
  func_8001DA8C(511);
  const std::vector<std::string> trace = kit->play(8);
  // A frame gets a row only when a field changed or an event happened, so 4, 6 and 7 are missing.
  // Flag 1600 arrives on frame 5 and opens message 5 on that same frame.
  EXPECT_EQ(trace, (std::vector<std::string>{
                       "1: step=1 mode=2 area=0 f511=1",
                       "2: step=2 mode=0 area=2 f511=0 disc 2.0.1",
                       "3: step=3 s77",
                       "5: step=4 m5",
                       "8: f511=1",
                   }));
  EXPECT_EQ(entered, 2u);
  EXPECT_EQ(ps1_r8(kSceneWorkAddr + 7), 3) << "the answer of frame 7";
  EXPECT_TRUE(flag(896 + 50));
  EXPECT_EQ(kit->history("area"), (std::vector<i64>{0, 2}));
}

TEST_F(ScenePlayKit, ClosesAWindowAfterItsFramesAndNotesEachOpening) {
  // A window opened on frame 1 is closed by the end of frame 3, before the next one opens on frame
  // 4.
  kit->message_frames = 2;
  kit->on_frame(1, [] { func_80053A08(0, 9); });
  kit->on_frame(4, [] { func_80053A08(1, 10); });
  kit->play(3);
  EXPECT_FALSE(st03::window0_open()) << "closed after two frames";
  kit->play(1);
  EXPECT_EQ(kit->messages, (std::vector<i32>{9, 10}));
}

}  // namespace
