// The city hall's message-scene cue handlers played through the scene driver
// on a scene that runs the current row and then the scripts: when each opens
// its message and whose talking clip it starts, when it moves the script on
// (on its frame once the window has closed, or at frame 52 whatever the
// window), the placements, the walk out with its stage-change request and
// the script choice by flag 1577.
#include <algorithm>

#include "tests/game/stages/st06/city_hall_fixture.h"

namespace city_hall {
namespace {

constexpr u8 kCueScene = 22;
// A cue row takes 8 bytes, so the handler sits in row 1 and the idle row in row 2. The row trace
// in start() divides by the same 8.
constexpr Ps1Address kRows = 0x80162400, kHandlerRow = kRows + 8, kNextRow = kRows + 16;

// Each test puts one handler between a row that moves on and an idle row, so the cursor alone
// shows whether the handler has finished. start() builds and enters that script, and moved_at and
// opened_at turn the kit's trace into handler frames.
class CityHallMessageScenes : public CityHallTest {
 protected:
  void SetUp() override {
    CityHallTest::SetUp();
    KitScenePlay::scene(kCueScene, kCueSceneRow);
    ps1_w32(kSceneCameraScriptAddr, KitScenePlay::camera_script(0x80162300));
  }
  // The scene started on a row that moves on at once (or, `by_reset`, on
  // the handler's own row), a row of `handler` and an idle row, with slot
  // records 0-3; the kit that plays it, tracing the row pointer.
  std::unique_ptr<KitScenePlay> start(i32 (*handler)(Ps1Address), u32 message_frames = 2, bool by_reset = false) {
    Scene_start_transition(kCueScene);
    KitScenePlay::cues(kRows, {{0, 0, -1, game_fn_addr(st06::St06_advance_scene_script_record_5C14)},
                               {1, 0, -1, game_fn_addr(handler)},
                               {2, 0, -1, game_fn_addr(st06::St06_step_shared_message_scene_cue_idle)}});
    // Entering through row 0 makes the handler's first frame number 1. Entering on its own row
    // makes it run at once with the counter at 0.
    scene().cursor = by_reset ? kHandlerRow : kRows;
    for (u32 s = 0; s < 4; ++s) slot_[s] = KitScenePlay::slot_record(s, kListKindBase);
    auto kit = std::make_unique<KitScenePlay>(6, game_fn_addr(st06::Stg_area_handler_run));
    kit->message_frames = message_frames;
    // This writes the cursor into the trace as row=N, the text moved_at searches for.
    kit->field("row", [] { return static_cast<i64>(scene().cursor - kRows) / 8; });
    // This one frame is spent on row 0, or on the handler's frame 0 with by_reset. A later play(n)
    // therefore covers handler frames 1 to n.
    kit->play(1);
    return kit;
  }
  // The handler frame on which the row moved on (the handler sees frame 1 on
  // the kit's frame 2), or -1.
  static i32 moved_at(const std::vector<std::string>& trace) {
    // A trace line begins with the kit's frame number, and stoi stops at the first character after
    // it. Kit frame 62 gives handler frame 61.
    for (const std::string& l : trace)
      if (l.find("row=2") != std::string::npos) return std::stoi(l) - 1;
    return -1;
  }
  static i32 opened_at(const std::vector<std::string>& trace, i32 m) {
    for (const std::string& l : trace)
      if (l.find(" m" + std::to_string(m)) != std::string::npos) return std::stoi(l) - 1;
    return -1;
  }
  // Filled afresh by each start(); the index is the scene slot number that Case::slot refers to.
  Ps1Address slot_[4] = {};
};

TEST_F(CityHallMessageScenes, MessageRowsOpenOnTheirFrameWithTheSpeakersClipAndMoveOnOnceClosed) {
  using Fn = i32 (*)(Ps1Address);
  struct Case {
    Fn fn;
    i32 message, at;
    i32 slot, clip;  // slot -1: the player's pose clip
    i32 from;        // from this frame on once closed; -52: at 52 whatever the window
  };
  const Case cases[] = {
      {st06::St06_cue_message_01_then_advance_script, 1, 1, -1, 53, 0},
      {st06::St06_cue_message_02_then_advance_script, 2, 1, -1, 130, 0},
      {st06::St06_cue_message_05_then_advance_script, 5, 31, -1, 45, -52},
      {st06::St06_cue_message_07_then_advance_script, 7, 31, -1, 45, -52},
      {st06::St06_step_cue_message_then_advance_script, 8, 31, 0, 8, 51},
      {st06::St06_step_message_09_cue, 9, 31, -1, 50, 51},
      {st06::St06_step_message_06_actor_placement, 6, 31, 0, 1, 51},
      {st06::St06_step_message_0A_actor_placement, 10, 31, 0, 1, 51},
      {st06::St06_step_message_37_actor_cue_a, 55, 31, 1, 8, 51},
      {st06::St06_step_message_37_actor_cue_b, 55, 31, 1, 8, 51},
      {st06::St06_step_message_38_actor_cue_a, 56, 16, 0, 8, 32},
      {st06::St06_step_message_38_actor_cue_b, 56, 16, 0, 8, 32},
      {st06::St06_step_message_39_actor_cue, 57, 16, 2, 8, 32},
      {st06::St06_step_message_41_cue, 65, 16, 2, 8, 32},
      {st06::St06_step_message_3A_actor_cue, 58, 16, 1, 8, 32},
      {st06::St06_step_message_3B_actor_cue, 59, 16, 2, 8, 32},
      {st06::St06_step_message_3E_actor_cue_a, 62, 16, 2, 8, 32},
      {st06::St06_step_message_3E_actor_cue_b, 62, 16, 2, 8, 32},
      {st06::St06_step_message_3F_actor_cue_a, 63, 16, 1, 8, 32},
      {st06::St06_step_message_3F_actor_cue_b, 63, 16, 1, 8, 32},
      {st06::St06_step_message_40_actor_cue_a, 64, 16, 2, 8, 32},
      {st06::St06_step_message_40_actor_cue_b, 64, 16, 2, 8, 32},
      {st06::St06_cue_actor_text_wait_window, 66, 16, 1, 8, 32},
      {st06::St06_cue_message_43_then_advance_script, 67, 16, 2, 8, 32},
  };
  for (const Case& c : cases) {
    // The two lengths fall on either side of the handlers' own minimum frame. A message opened at
    // 31 closes at 33, before frame 51, or at 71, after it.
    for (u32 shown : {2u, 40u}) {
      SCOPED_TRACE(testing::Message() << "message " << c.message << " shown " << shown);
      Pool_reset_actor_pools(1);
      auto kit = start(c.fn, shown);
      // The longest window closes 40 frames after opening, so 60 frames past the opening leave
      // room to see the row move on.
      const auto trace = kit->play(c.at + 60);
      EXPECT_EQ(opened_at(trace, c.message), c.at);
      const i32 closed = c.at + static_cast<i32>(shown);
      // The later of the two conditions decides: opened at 16 with a minimum of 32, the row moves
      // on at 32 for 2 frames shown (closed at 18) and at 56 for 40. A from of -52 gives 52 in
      // both runs.
      EXPECT_EQ(moved_at(trace), c.from < 0 ? -c.from : std::max(c.from, closed));
      if (c.slot < 0) {
        EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0x448), c.clip);
      } else {
        EXPECT_EQ(ps1_r8(slot_[c.slot] + 0x0E), c.clip);
        // Byte 0x0D is 1 after a clip has been started; the message 3D test clears it to count
        // restarts.
        EXPECT_EQ(ps1_r8(slot_[c.slot] + 0x0D), 1);
      }
      if (c.fn == st06::St06_step_message_3F_actor_cue_a) EXPECT_EQ(player().flags & 2, 0) << "hidden at the end";
    }
  }
}

TEST_F(CityHallMessageScenes, PlacementsHappenOnTheFrameTheRowMovesOn) {
  auto kit = start(st06::St06_step_message_06_actor_placement, 30);
  // The message opens at frame 31 and stays 30 frames, so the window closes at 61. These 60 frames
  // end just before that, and the two played next cross it.
  kit->play(60);
  EXPECT_EQ(scene().cursor, kHandlerRow) << "the window is still open at frame 51";
  EXPECT_EQ(h16(slot_[0] + 0x14), 0) << "not placed yet";
  kit->play(2);
  EXPECT_EQ(scene().cursor, kNextRow);
  EXPECT_EQ(h16(kPlayerRecordAddr + 0x438), 617);
  EXPECT_EQ(h16(kPlayerRecordAddr + 0x43C), 898);
  EXPECT_EQ(h16(kPlayerRecordAddr + 0x442), 2048);
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0x448), 12);
  EXPECT_EQ(h16(slot_[0] + 0x14), 417);
  // The position is kept twice, as whole units and as 16.16 fixed point, so a placement has to
  // write both; this is the fixed-point z.
  EXPECT_EQ(ps1_load<i32>(slot_[0] + 0x24), 901 << 16);
  EXPECT_EQ(h16(slot_[0] + 0x56), 2048);

  Pool_reset_actor_pools(1);
  kit = start(st06::St06_cue_walk_actor_then_place_actor_and_player_a, 0);
  // The test holds window 0 itself, opening it on kit frame 10 and stopping it by hand below, so
  // the stop at frame 91 and the wait for the window can be told apart.
  kit->on_frame(10, [] { func_80053A08(0, 3); });
  kit->play(2);
  EXPECT_EQ(h16(slot_[0] + 0x44), 320);
  EXPECT_EQ(ps1_r8(slot_[0] + 0x0E), 2);
  EXPECT_EQ(ps1_r8(slot_[0] + 8), 2);
  kit->play(100);
  EXPECT_EQ(scene().cursor, kHandlerRow) << "window 0 is open";
  EXPECT_EQ(h16(slot_[0] + 0x44), 0) << "stopped at frame 91";
  Moji_stop_slot(0);
  kit->play(1);
  EXPECT_EQ(scene().cursor, kNextRow) << "on once the window has closed";
  EXPECT_EQ(h16(slot_[0] + 0x18), 1216);
  // 3318 is 1270 plus 2048, half of a 4096-unit turn, so the actor and the player end up facing
  // opposite ways.
  EXPECT_EQ(h16(slot_[0] + 0x56), 3318);
  EXPECT_EQ(h16(kPlayerRecordAddr + 0x442), 1270);
  EXPECT_EQ(h16(kPlayerRecordAddr + 0x43C), 1176);
}

TEST_F(CityHallMessageScenes, Message3DRestartsTheStandingClipEveryFrameUntilTheWindowCloses) {
  auto kit = start(st06::St06_step_message_3D_actor_cue_a, 100);
  kit->play(20);
  EXPECT_EQ(h16(slot_[3] + 0x44), 60);
  EXPECT_EQ(ps1_r8(slot_[3] + 0x0E), 1);
  // Together with the 20 frames above this reaches handler frame 85.
  kit->play(65);  // the next frame is the handler's frame 86
  u32 restarts = 0;
  for (u32 i = 0; i < 40 && scene().cursor == kHandlerRow; ++i) {
    // Clearing the byte before each frame means a 1 read afterwards can only come from that frame.
    // Opened at 16 and shown for 100, the window closes at 116, and frames 86 to 116 inclusive
    // make 31 restarts.
    ps1_w8(slot_[3] + 0x0D, 0);
    kit->play(1);
    restarts += ps1_r8(slot_[3] + 0x0D);
  }
  EXPECT_EQ(ps1_r8(slot_[3] + 0x0E), 0);
  EXPECT_EQ(h16(slot_[3] + 0x44), 0);
  EXPECT_EQ(restarts, 31u) << "frames 86 to 116, the window closing at 116";
}

TEST_F(CityHallMessageScenes, Message3CTurnsThePlayerAndTheActorAgainstEachOther) {
  kit_sound_queue_reset();
  auto kit = start(st06::St06_step_message_3C_turn_cue_b);
  // Set after start(), whose only frame ran row 0, so the handler's turn begins from a known
  // angle.
  ps1_w16(kPlayerRecordAddr + 0x442, 0);
  kit->play(80);
  EXPECT_EQ(kit->sounds, (std::vector<i32>{396, 397}));
  EXPECT_EQ(kit->messages, std::vector<i32>{60});
  EXPECT_EQ(h16(kPlayerRecordAddr + 0x442), 31 * 64);
  // Both turn by 31 steps of 64, which is 1984, with opposite signs. The talking clip goes to slot
  // 3, not to the turning actor in slot 0.
  EXPECT_EQ(h16(slot_[0] + 0x56), -31 * 64);
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0x448), 48);
  EXPECT_EQ(ps1_r8(slot_[3] + 0x0E), 8);
  EXPECT_EQ(scene().cursor, kNextRow);
}

TEST_F(CityHallMessageScenes, WalkOutRequestsArea1Or4AtFrame150) {
  for (u8 area : {1, 4}) {
    SCOPED_TRACE(int(area));
    Pool_reset_actor_pools(1);
    // The request is shared state, and the second area's run would otherwise still see the first
    // one's mode 2.
    stage_change_request() = {};
    auto kit = start(area == 1 ? st06::Stg_advance_player_entry1 : st06::Stg_advance_player_entry4);
    ps1_w32(kPlayerRecordAddr + 0x430, 100 << 16);
    kit->play(149);
    EXPECT_EQ(stage_change_request().mode, 0);
    EXPECT_EQ(h16(slot_[0] + 0x44), 64);
    // The player advances 5 units a frame from 100, reaching 845 after 149 frames. The request
    // must still be empty here, so the single frame that follows pins it to frame 150.
    EXPECT_EQ(h16(kPlayerRecordAddr + 0x43C), 100 + 5 * 149);
    kit->play(1);
    const StageChangeRequest& r = stage_change_request();
    EXPECT_EQ(r.mode, 2) << "requested, then taken by the kit's play state";
    EXPECT_EQ(r.target_stage, 6);
    EXPECT_EQ(r.target_area, area);
    EXPECT_EQ(r.fade_out, 10);
    EXPECT_EQ(r.fade_in, 255);
    EXPECT_EQ(ps1_r16(kSceneWorkAddr + 0x0A), 256);
    EXPECT_EQ(scene().cursor, kHandlerRow) << "the row never moves on by itself";
  }
}

TEST_F(CityHallMessageScenes, RowsEnteredWithAResetCounterSeeFrame0) {
  // The four-record row acts on frame 0 only.
  spawn_record(0x80123EFC, 0, kSceneActorKind);
  // The records lie 20 bytes apart and must be written before start(), because with by_reset the
  // handler already spawns from them inside that call.
  spawn_record(0x80123F10, 1, kSceneActorKind);
  spawn_record(0x80123F24, 2, kSceneActorKind);
  spawn_record(0x80123F38, 3, kSceneActorKind);
  Pool_reset_actor_pools(1);
  auto kit = start(st06::St06_start_scene_place_player_and_spawn_4_b, 2, true);
  kit->play(5);
  const auto live_kinds = kinds_live();
  // Five more frames have passed since frame 0, so a count of 4 also shows that the later frames
  // spawn nothing.
  EXPECT_EQ(std::count(live_kinds.begin(), live_kinds.end(), kSceneActorKind), 4);
  EXPECT_EQ(h16(scene().slots[0] + 0x14), 81);
  EXPECT_EQ(h16(scene().slots[0] + 0x56), 2048);
  EXPECT_EQ(h16(scene().slots[3] + 0x56), 2048);
  EXPECT_EQ(h16(kPlayerRecordAddr + 0x438), -78);
  EXPECT_EQ(scene().cursor, kHandlerRow);
  // Message 01 on a reset counter: window 0 still closed at frame 0.
  auto kit2 = start(st06::St06_cue_message_01_then_advance_script, 2, true);
  // This message normally opens on frame 1. On frame 0 the closed window already satisfies the
  // wait, so the row moves on inside start() and no message is ever opened.
  EXPECT_EQ(scene().cursor, kNextRow);
  EXPECT_EQ(kit2->messages, std::vector<i32>{});
}

TEST_F(CityHallMessageScenes, LinkedActorsAreReleasedOnceTheFirstReachesMode1AndTheRowEndsAtFrame61) {
  auto kit = start(st06::St06_step_linked_actors_state_2_cue_a);
  kit->play(10);
  EXPECT_EQ(ps1_r8(slot_[2] + 8), 0);
  // The release waits on slot 1 alone: its mode byte going to 1 sends slots 1 to 3 to mode 2 on
  // the next frame.
  ps1_w8(slot_[1] + 8, 1);
  kit->play(1);
  for (u32 s : {1u, 2u, 3u}) EXPECT_EQ(ps1_r8(slot_[s] + 8), 2) << s;
  const auto trace = kit->play(60);
  // The 61 counts from the row's first frame, not from the release on frame 11.
  EXPECT_EQ(moved_at(trace), 61);
  EXPECT_EQ(player().flags & 2, 0);
  // Bit 1 is cleared for the slot 0 actor as well as for the player, so both end hidden.
  EXPECT_EQ(ps1_r8(slot_[0]) & 2, 0);
}

TEST_F(CityHallMessageScenes, ScriptChoiceByFlag1577) {
  for (bool f : {false, true}) {
    clear_flags();
    // 1577 is 0x629, the flag in the function's name. Raising 740 beforehand lets the check below
    // show that choosing 737 clears it.
    if (f) set_flags({1577, 740});
    // Filled with ones so that the zero expected below proves the function wrote the field.
    ps1_w32(kSceneWorkAddr + 0x0C, 0xFFFFFFFF);
    st06::St06_select_scene_script_by_flag_629(kSceneWorkAddr);
    EXPECT_EQ(ps1_r32(kSceneCameraScriptAddr), f ? 0x8012411Cu : 0x80123F74u);
    EXPECT_EQ(scene().cursor, f ? 0x80124374u : 0x801242C4u);
    EXPECT_EQ(flag(737), f);
    EXPECT_FALSE(flag(740)) << "one flag of the group";
    EXPECT_TRUE(flag(1324));
    EXPECT_EQ(ps1_r32(kSceneWorkAddr + 0x0C), 0u);
  }
}

}  // namespace
}  // namespace city_hall
