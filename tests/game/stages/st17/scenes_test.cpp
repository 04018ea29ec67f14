// The air battle's cut scenes played through the scene kit: each to its
// closing and skipped early and late, the skipped scenes' data packs, the
// last scene's change to stage 0x1B, and the cue handlers' own timing.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/game/stages/st17/scene_fixture.h"

namespace air_scenes {
namespace {

using namespace st17;

// Cue rows hold their handler as a u32 game address, so the tables below pass each function
// pointer through game_fn_addr. The parameter type also makes the compiler reject a handler with
// another signature.
u32 row(i32 (*f)(Ps1Address)) { return game_fn_addr(f); }

// Tests here start a scene, let kit_ run the frames and then read what it noted: sampled fields by
// history(), and the lists of disc requests, fades and sounds. Several tests call TearDown() and
// SetUp() between cases so that one case's notes and game state do not reach the next.
class SceneTest : public AirSceneTest {
 protected:
  void SetUp() override {
    AirSceneTest::SetUp();
    // Several tests press start to cut a scene short, so skipping is enabled here for the whole
    // fixture.
    game_block().skip_any_scene = 1;
    // Sampling the requested target area turns the moves of a scene into one sequence. The tests
    // compare that whole sequence, so a cue that asks for the wrong area, or asks out of order,
    // breaks the comparison.
    kit_->field("area", [] { return stage_change_request().target_area; });
  }
  std::vector<i64> areas() const { return kit_->history("area"); }
  // Disc requests noted that begin with `d`.
  u32 count_discs(const std::string& d) const {
    // rfind with position 0 can match only at the start, so this is a prefix test. The callers end
    // their prefixes with a dot: "disc 6.176." counts requests for 176 but would not count one for
    // 1761.
    return static_cast<u32>(std::count_if(kit_->discs.begin(), kit_->discs.end(),
                                          [&](const std::string& x) { return x.rfind(d, 0) == 0; }));
  }
  // XA stream requests queued.
  u32 streams() const { return count_discs("disc 4."); }
  // The note has to match in full: "fade 8" does not find "fade 80", unlike the prefix match used
  // for discs.
  bool fade_started(const std::string& f) const {
    return std::find(kit_->fades.begin(), kit_->fades.end(), f) != kit_->fades.end();
  }
  // The player as every closing leaves him: back on the carrier's deck.
  static void expect_back_on_deck() {
    // Call this after the closing has run, since it reads both the player's saved pose and the
    // move request the closing leaves behind. The two must agree: height -1473 and heading 2048,
    // which is half of a 4096-unit turn.
    const auto& p = player();
    EXPECT_EQ(p.saved_pos[0], 0);
    EXPECT_EQ(p.saved_pos[1], -1473);
    EXPECT_EQ(p.saved_pos[2], 0);
    // The same height in 16.16 fixed point, -1473 * 65536 = -96534528. Checking both forms catches
    // a closing that updates one copy and leaves the other stale.
    EXPECT_EQ(p.saved_pos_fx[1], -1473 * 65536);
    EXPECT_EQ(p.saved_angle[1], 2048);
    const auto& r = stage_change_request();
    EXPECT_EQ(r.mode, kRequestMove);
    EXPECT_EQ(r.target_area, 3);
    EXPECT_EQ(r.y, -1473);
    EXPECT_EQ(r.heading, 2048);
    EXPECT_NE(player().control_flags & 0x40, 0);
  }

  static void opening_rows() {
    // The first two numbers name a row: the cue, then its place within the cue counted from 0. Cue
    // 10 thus has four rows, {10, 0} to {10, 3}. SetUp() does not write the table, so a test that
    // sets up again has to call this again before it starts the scene.
    rows(kOpeningCues, {{0, 0, 540, row(St17_cue_00_set_link_f0C_modes_on_ticks)},
                        {1, 0, 80, row(St17_cue_01_place_player_and_select_scripts)},
                        {2, 0, 2, row(St17_cue_02_00_request_entry_2)},
                        {2, 1, 2, row(St17_cue_02_01_reset_linked_actor)},
                        {3, 0, 2, row(St17_cue_03_copy_title_release_link_request_entry_3)},
                        {4, 0, 2, row(St17_cue_04_request_entry_2)},
                        {5, 0, 2, row(St17_cue_05_00_release_link_and_request_entry_3)},
                        {5, 1, 2, row(St17_cue_05_01_copy_title_and_release_link)},
                        {6, 0, 90, row(St17_cue_06_request_entry_1_with_jitter)},
                        {7, 0, 2, row(St17_cue_07_copy_titles_release_links_request_entry_3)},
                        {8, 0, 2, row(St17_cue_08_release_link_spawn_and_request_entry_2)},
                        {9, 0, 2, row(St17_cue_09_copy_titles_release_link_request_entry_3)},
                        {10, 0, 130, row(St17_cue_0A_00_copy_titles_and_spawn_record)},
                        {10, 1, 2, row(St17_cue_0A_01_clear_titles_set_link_mode_5)},
                        {10, 2, 125, row(St17_cue_0A_02_start_linked_actor)},
                        {10, 3, 2, row(St17_cue_0A_03_set_link_state_4_and_release)},
                        {11, 0, 2, row(St17_cue_0B_00_spawn_five_and_request_entry_2)},
                        {11, 1, 2, row(St17_cue_0B_01_release_links_and_step_linked_actor)}});
  }
  static void scene03_rows() {
    rows(kScene03Cues, {{0, 0, 40, row(St17_step_timeline_cue_00_signal_links)},
                        {1, 0, 40, row(St17_place_player_and_links_for_timeline)},
                        {2, 0, 70, row(St17_step_timeline_cue_02_player_scripts)},
                        {3, 0, 3, row(St17_step_timeline_unlock_and_spawn_records)},
                        {4, 0, -1, row(St17_step_timeline_release_and_cue_B0)},
                        {5, 0, 3, row(St17_cue_timeline_03_spawn_record_and_set_mode_2)},
                        {5, 1, 2, row(St17_cue_timeline_03_spawn_record_1AA8)},
                        {5, 2, 2, row(St17_cue_timeline_03_release_link_f38)},
                        {5, 3, 360, row(St17_cue_timeline_03_mask_80_and_request_0A)}});
  }
  static void scene06_rows() {
    rows(kScene06Cues, {{0, 0, 2, row(St17_step_scene_06_timeline_cue_00_idle)},
                        {1, 0, 3, row(St17_cue_timeline_06_spawn_records_and_set_mode_1)},
                        {2, 0, 2, row(St17_cue_timeline_06_release_links_and_set_mode_3)},
                        {3, 0, 2, row(St17_cue_timeline_06_advance_link_f08)},
                        {4, 0, -1, row(St17_step_timeline_linked_actors_and_cd)},
                        {4, 1, 10, row(St17_step_timeline_06_spawn_wait)},
                        {5, 0, 2, row(St17_cue_timeline_06_spawn_actor)},
                        {5, 1, 2, row(St17_cue_timeline_06_spawn_record_2074)},
                        {5, 2, 2, row(St17_cue_timeline_06_spawn_record_2060)},
                        {6, 0, 230, row(St17_finish_timeline_06_actor_sequence)}});
  }
  static void last_rows() {
    // This table has no row for cue 0; its first is {1, 0, 40}. That is why the gate test waits
    // for cue 1 before it presses start.
    rows(kLastCues, {{1, 0, 40, row(St17_step_tint_scene_cue_01)},
                     {2, 0, 3, row(St17_step_tint_scene_cue_02)},
                     {3, 0, 25, row(St17_step_tint_scene_cue_03)},
                     {4, 0, -1, row(St17_step_scene_handoff_wait)},
                     {5, 0, 40, row(St17_step_phase_05_player_and_effect_setup)},
                     {6, 0, 220, row(St17_step_scene_2A_actor_and_script_cues)},
                     {7, 0, 2, row(St17_step_tint_scene_cue_07_idle)}});
  }
};

// ---- the opening ----

TEST_F(SceneTest, OpeningPlaysItsCuesToTheDeckOfArea3) {
  opening_rows();
  // Stored little-endian, the two words read as the halfwords 1, 2, 3, 4. They are distinct and
  // nonzero, so a jitter of 0 can only mean that the camera is not shaking.
  kit_words(kOpeningJitter, {0x00020001, 0x00040003});
  // The capture copies the hook already installed before the assignment replaces it, and the new
  // one calls that copy first, so the kit's own work per frame goes on. The counter has to advance
  // because cue 06 picks its jitter entry by it; with a fixed counter the shake would stay on one
  // value.
  kit_->each_frame = [f = kit_->each_frame] {
    f();
    scratch<u16>(kScratchFrameCounter) = c_u16(scratch<u16>(kScratchFrameCounter) + 1);
  };
  kit_->field("jitter", [] { return static_cast<i32>(ps1_r32(kSceneCameraJitter)); });
  // The limit makes a scene that never reaches its closing fail here instead of running on.
  ASSERT_LT(play_scene(kOpening), 3000u);
  // Every cue's move, in order, then the closing's.
  EXPECT_EQ(areas(), (std::vector<i64>{0, 1, 2, 3, 2, 3, 1, 3, 2, 3, 2, 3}));
  expect_back_on_deck();
  EXPECT_EQ(streams(), 1u);
  // The skip tests find this fade, so its absence shows that the scene ran through its rows and
  // was not cut short.
  EXPECT_FALSE(fade_started("fade 8"));
  EXPECT_TRUE(Sce_flag_test(896 + kOpening));
  // The shake has to leave nothing behind: a nonzero word here would mean that the camera stayed
  // displaced after the scene.
  EXPECT_EQ(ps1_r32(kSceneCameraJitter), 0u);
  // The first sample gives 0, so more than two entries need at least two further changes. A single
  // displacement that is then cleared would give more than a flat line, but the test wants a
  // varying one.
  EXPECT_GT(kit_->history("jitter").size(), 2u) << "the camera shook in cue 06";
  for (u32 n = 0; n < 2; ++n) EXPECT_EQ(ps1_r8(kBackdropLayersAddr + n * kBackdropLayerSize), 0) << n;
}

TEST_F(SceneTest, OpeningSkippedEarlyOrLateGoesStraightToItsClosing) {
  opening_rows();
  struct Case {
    u8 skip_at_cue;  // 0xFF: in the set-up
    // The target areas expected up to the end. Skipped in the set-up the list is {0, 3}: no row
    // has asked for a move, and the 3 is the closing's. Skipped in cue 6 it keeps the moves made
    // so far, up to that cue's 1, and the closing adds the last 3.
    std::vector<i64> areas;
  };
  for (const Case& c : {Case{0xFF, {0, 3}}, Case{6, {0, 1, 2, 3, 2, 3, 1, 3}}}) {
    SCOPED_TRACE(c.skip_at_cue);
    // The framework has already called SetUp() once and will call TearDown() once at the end, so
    // tearing down first keeps the calls paired. It also empties the notes that areas() and
    // fade_started() read.
    TearDown();
    SetUp();
    opening_rows();
    Scene_start_transition(kOpening);
    if (c.skip_at_cue == 0xFF) {
      // Pressed on frame 1, before the first row has run, which is why no cue's move appears in
      // the expected list.
      kit_->press_start(1);
    } else {
      // The byte at offset 4 is the scene's phase: 1 while its rows run and 2 in the closing.
      // Checking it with the cue number makes sure that the press lands while the rows are being
      // played.
      kit_->play_until([&] { return scene().cue == c.skip_at_cue && ps1_r8(kSceneWorkAddr + 4) == 1; }, 2000);
      // The current frame has already been played, so the press is booked for the next one.
      kit_->press_start(kit_->frame_number() + 1);
    }
    // The first byte of the scene work goes back to 0 when the scene is over; the request and the
    // player are checked after that.
    ASSERT_LT(kit_->play_until([] { return ps1_r8(kSceneWorkAddr) == 0; }, 2000), 2000u);
    EXPECT_EQ(areas(), c.areas);
    EXPECT_TRUE(fade_started("fade 8"));
    expect_back_on_deck();
  }
}

// ---- the streamed scenes and their data packs ----

TEST_F(SceneTest, SceneOnStream03LoadsItsPackFromItsRowsAndEndsOnTheDeck) {
  scene03_rows();
  // The level of the darkening tile is sampled over the scene so that its final value can be
  // checked once the scene is gone.
  kit_->field("tile", [] { return ps1_r8(kSceneWorkAddr + kSceneTileLevel); });
  ASSERT_LT(play_scene(kScene03), 3000u);
  EXPECT_EQ(areas(), (std::vector<i64>{0, 1, 3, 2, 3}));
  // Exactly one request shows two things: a row did load the pack, and the closing of an unskipped
  // scene did not load it again.
  EXPECT_EQ(count_discs("disc 6.176."), 1u) << "the release cue's, not the closing's";
  EXPECT_EQ(streams(), 2u) << "streams 03 and 04";
  // Each sound must occur somewhere in the scene; neither its order nor how often it plays is
  // checked.
  for (const i32 s : {385, 387, 386, 388})
    EXPECT_NE(std::find(kit_->sounds.begin(), kit_->sounds.end(), s), kit_->sounds.end()) << s;
  EXPECT_EQ(kit_->history("tile").back(), 30) << "the darkening tile stops at 30";
  EXPECT_EQ(scene().unk_0a & kSkipped, 0);
  expect_back_on_deck();
}

TEST_F(SceneTest, SceneOnStreams06And07LoadsPack177AndEndsOnTheDeck) {
  scene06_rows();
  ASSERT_LT(play_scene(kScene06), 3000u);
  EXPECT_EQ(areas(), (std::vector<i64>{0, 1, 3, 0, 3}));
  EXPECT_EQ(count_discs("disc 6.177."), 1u);
  EXPECT_EQ(streams(), 2u);
  EXPECT_TRUE(fade_started("fade 14"));
  expect_back_on_deck();
}

// Skipped while the set-up runs, the scene ends once its rows are no longer
// held and the closing loads the pack; skipped in its last rows (after the
// rows' own load) it loads it a second time.
TEST_F(SceneTest, SkippedStreamedScenesLoadTheirPackInTheClosing) {
  struct Case {
    u32 id;
    // The cue in which the late press is made. It has to come after the row that loads the pack,
    // or the late count would be 1 instead of 2.
    u8 late_cue;
    std::string pack;
    u32 early_packs, late_packs;
  };
  for (const Case& c : {Case{kScene03, 5, "disc 6.176.", 1, 2}, Case{kScene06, 6, "disc 6.177.", 1, 2}}) {
    for (const bool late : {false, true}) {
      SCOPED_TRACE(std::to_string(c.id) + (late ? " late" : " early"));
      TearDown();
      SetUp();
      // Both tables are written whichever scene the case plays, because SetUp() has just started
      // afresh and the loop covers both scenes.
      scene03_rows();
      scene06_rows();
      Scene_start_transition(static_cast<i32>(c.id));
      if (!late) {
        kit_->press_start(1);
      } else {
        // The early rows of these cues are short, so waiting for frame 5 of a row puts the press
        // in a long one: {5, 3, 360} for the first scene and {6, 0, 230} for the second.
        kit_->play_until([&] { return scene().cue == c.late_cue && scene().frames_in_record == 5; }, 3000);
        kit_->press_start(kit_->frame_number() + 1);
      }
      ASSERT_LT(kit_->play_until([] { return ps1_r8(kSceneWorkAddr) == 0; }, 3000), 3000u);
      EXPECT_NE(scene().unk_0a & kSkipped, 0);
      EXPECT_EQ(count_discs(c.pack), late ? c.late_packs : c.early_packs);
      EXPECT_TRUE(fade_started("fade 8"));
      expect_back_on_deck();
    }
  }
}

// The closing alone: a skipped scene's pack is queued and the player stays
// held until the disc queue is empty; an unskipped one is not held back.
TEST_F(SceneTest, SkippedClosingWaitsForTheDiscQueueBeforeReleasingThePlayer) {
  struct Case {
    u32 id;
    bool skipped;
    std::string pack;
  };
  for (const Case& c : {Case{kScene03, true, "disc 6.176."}, Case{kScene03, false, ""},
                        Case{kScene06, true, "disc 6.177."}, Case{kScene06, false, ""}}) {
    SCOPED_TRACE(std::to_string(c.id) + (c.skipped ? " skipped" : ""));
    TearDown();
    SetUp();
    Scene_start_transition(static_cast<i32>(c.id));
    // layouts() starts at the opening, so the scene number is turned into an index by subtracting
    // kOpening.
    const SceneLayout l = layouts()[c.id - kOpening];
    // The script is started by hand because the next line jumps straight to phase 2, past the
    // set-up and the rows.
    Scene_start_script(l.first_cues, l.cameras[0]);
    ps1_w8(kSceneWorkAddr + st17::kScenePhase, 2);
    // The flags byte alone decides which closing runs: with kSkipped it must load the pack and
    // wait, with 0 it must do neither.
    ps1_w8(kSceneWorkAddr + kSceneFlags, c.skipped ? kSkipped : 0);
    func_80042238(kPlayerRecordAddr);
    // The queue is held busy for 12 frames in the unskipped cases too. Their quick end then shows
    // that they do not look at the queue, rather than that it happened to be empty.
    hold_disc_queue(1, 12);
    u32 released = 0;
    // Byte 0x0D of the player record at 0 counts as released. It is sampled as 1 or 0, and the
    // last sample is the one that matters.
    kit_->field("released", [] { return ps1_r8(kPlayerRecordAddr + 0x0D) == 0 ? 1 : 0; });
    const u32 end = kit_->play_until([&] { return ps1_r8(kSceneWorkAddr) == 0; }, 100);
    const auto r = kit_->history("released");
    // back() on an empty vector is undefined, so a history without samples counts as not released
    // and fails the check below.
    released = r.empty() ? 0 : static_cast<u32>(r.back());
    if (c.skipped) {
      EXPECT_EQ(count_discs(c.pack), 1u);
      // Twelve busy frames and at least one more in which the closing sees the queue empty and
      // ends.
      EXPECT_GE(end, 13u) << "held while the queue is busy";
    } else {
      EXPECT_EQ(count_discs("disc 6."), 0u);
      EXPECT_LE(end, 5u);
    }
    EXPECT_EQ(released, 1u);
    expect_back_on_deck();
  }
}

// ---- the last scene ----

TEST_F(SceneTest, LastSceneChangesToStage1BWithFlag42AndTheNextChapter) {
  last_rows();
  // A value to recognise later: the change of stage must carry the special weapon over unchanged.
  player().special_weapon = 5;
  const u8 chapter = game_block().chapter;
  std::vector<u32> entered;
  // The request is checked at the moment the stage change is answered, since its mode is back at 0
  // by the end of the scene. Noting the mode on each call also shows that the change is answered
  // exactly once.
  kit_->enter_area = [&] {
    const auto& r = stage_change_request();
    entered.push_back(r.mode);
    EXPECT_EQ(r.target_stage, 0x1B);
    EXPECT_EQ(r.target_area, 8);
    EXPECT_EQ(r.x, 112);
    EXPECT_EQ(r.z, 216);
    EXPECT_EQ(r.heading, 3072);
    EXPECT_EQ(r.fade_in, 2);
    EXPECT_EQ(r.fade_out, 10);
  };
  ASSERT_LT(play_scene(kLast), 3000u);
  EXPECT_EQ(entered, (std::vector<u32>{3}));
  EXPECT_EQ(stage_change_request().mode, 0) << "answered, not left waiting";
  EXPECT_TRUE(Sce_flag_test(kLastFlag));
  // The chapter is a byte, so the expected value wraps the same way: 255 would be followed by 0.
  EXPECT_EQ(game_block().chapter, c_u8(chapter + 1));
  EXPECT_EQ(player().special_weapon, 5);
  EXPECT_EQ(player().flags & 3, 3);
  EXPECT_EQ(streams(), 1u);
  EXPECT_TRUE(fade_started("fade 15")) << "the hand-over's fade";
  EXPECT_EQ(areas(), (std::vector<i64>{0, 3, 8}));
}

TEST_F(SceneTest, LastSceneIsSkippedOnlyWhileTheGateIsOpen) {
  last_rows();
  Scene_start_transition(kLast);
  // Wait until the rows are running and the first of them is current; a press in the set-up would
  // not show what the gate does to the rows.
  kit_->play_until([] { return ps1_r8(kSceneWorkAddr + 4) == 1 && scene().cue == 1; }, 200);
  // With the gate at kGateFading the press must have no effect, so the phase is still 1 three
  // frames later. Once the gate is 0, the same press takes the scene into phase 2 within one
  // frame.
  ps1_w8(kSceneGate, kGateFading);
  kit_->press_start(kit_->frame_number() + 1);
  kit_->play(3);
  EXPECT_EQ(ps1_r8(kSceneWorkAddr + 4), 1) << "still in its rows";
  ps1_w8(kSceneGate, 0);
  kit_->press_start(kit_->frame_number() + 1);
  kit_->play(1);
  EXPECT_EQ(ps1_r8(kSceneWorkAddr + 4), 2);
  EXPECT_EQ(ps1_r8(kSceneGate), 1);
  EXPECT_TRUE(fade_started("fade 8"));
  // Skipped, it still leaves for stage 0x1B.
  ASSERT_LT(kit_->play_until([] { return ps1_r8(kSceneWorkAddr) == 0; }, 100), 100u);
  EXPECT_TRUE(Sce_flag_test(kLastFlag));
  // The byte after the stage number is the area, so this checks that the skipped scene really
  // arrived and did not merely set its flag.
  EXPECT_EQ(ps1_r8(kGameStageArea + 1), kLastArea);
}

// ---- the handlers' own timing ----

// Handlers that act on their row's first frame leave RAM untouched on any
// other frame.
TEST_F(SceneTest, FirstFrameHandlersDoNothingOnOtherFrames) {
  // Each handler with the classes its frees expect in slots 0-5.
  const struct {
    i32 (*handler)(Ps1Address);
    // One character for each slot: '4' takes a class-0x40 actor and '2' a class-0x20 one. A
    // handler that frees a slot expects the class it was written for, so a new case needs the
    // string that suits its frees.
    const char* classes;
  } cases[] = {
      {St17_cue_02_00_request_entry_2, "424224"},
      {St17_cue_02_01_reset_linked_actor, "424224"},
      {St17_cue_03_copy_title_release_link_request_entry_3, "424224"},
      {St17_cue_04_request_entry_2, "424224"},
      {St17_cue_05_00_release_link_and_request_entry_3, "424224"},
      {St17_cue_05_01_copy_title_and_release_link, "424224"},
      {St17_cue_07_copy_titles_release_links_request_entry_3, "424224"},
      {St17_cue_08_release_link_spawn_and_request_entry_2, "224224"},
      {St17_cue_09_copy_titles_release_link_request_entry_3, "424224"},
      {St17_cue_0A_01_clear_titles_set_link_mode_5, "424224"},
      {St17_cue_0A_03_set_link_state_4_and_release, "224224"},
      {St17_cue_0B_00_spawn_five_and_request_entry_2, "444224"},
      {St17_cue_0B_01_release_links_and_step_linked_actor, "422224"},
      {St17_cue_timeline_03_spawn_record_1AA8, "424224"},
      {St17_cue_timeline_03_release_link_f38, "424224"},
      {St17_cue_timeline_06_release_links_and_set_mode_3, "424224"},
      {St17_cue_timeline_06_advance_link_f08, "424224"},
      {St17_cue_timeline_06_spawn_actor, "424224"},
      {St17_cue_timeline_06_spawn_record_2074, "424224"},
      {St17_cue_timeline_06_spawn_record_2060, "424224"},
  };
  std::vector<u8> before(PS1_RAM_SIZE);
  for (const auto& c : cases) {
    SCOPED_TRACE(game_fn_addr(c.handler));
    // Each case takes six actors. Resetting the pools first keeps the takes of earlier cases from
    // using them up.
    Pool_reset_actor_pools(1);
    for (u32 n = 0; n < 6; ++n) {
      const Ps1Address r = c.classes[n] == '4' ? Pool_take_class40_actor() : Pool_take_class20_actor();
      ASSERT_NE(r, 0u);
      ps1_w8(r, 3);
      scene().slots[n] = r;
    }
    for (const u32 f : {1u, 2u, 50u}) {
      // The frame number lives in the memory being compared, so it has to be written before the
      // snapshot; afterwards it would itself count as a change.
      scene().frames_in_record = f;
      std::memcpy(before.data(), ps1ram, PS1_RAM_SIZE);
      c.handler(kSceneWorkAddr);
      EXPECT_EQ(std::memcmp(before.data(), ps1ram, PS1_RAM_SIZE), 0) << "frame " << f;
    }
    scene().frames_in_record = 0;
    std::memcpy(before.data(), ps1ram, PS1_RAM_SIZE);
    c.handler(kSceneWorkAddr);
    // This half keeps the test honest: a handler that did nothing at all would pass the
    // comparisons above. It shows that something changed, not what.
    EXPECT_NE(std::memcmp(before.data(), ps1ram, PS1_RAM_SIZE), 0) << "frame 0 acts";
  }
}

TEST_F(SceneTest, Cue06ShakesTheCameraFromFrame30To80) {
  kit_words(kOpeningJitter, {0x00020001, 0x00040003});
  std::vector<u32> shaking;
  for (u32 f = 0; f < 100; ++f) {
    scene().frames_in_record = f;
    // The counter follows f, so the expected entry is (f & 3) + 1. At f = 30 that is 2 + 1 = 3,
    // and since the value sits in the upper halfword the word reads 0x00030000.
    scratch<u16>(kScratchFrameCounter) = c_u16(f);
    St17_cue_06_request_entry_1_with_jitter(kSceneWorkAddr);
    const u32 j = ps1_r32(kSceneCameraJitter);
    if (j != 0) {
      shaking.push_back(f);
      EXPECT_EQ(j, static_cast<u32>((f & 3) + 1) << 16) << f;
    }
  }
  // The frames are noted in rising order, so 50 of them from 30 to 79 leave no gap: the shake
  // starts on frame 30, and frame 80 is already still.
  ASSERT_EQ(shaking.size(), 50u);
  EXPECT_EQ(shaking.front(), 30u);
  EXPECT_EQ(shaking.back(), 79u);
}

}  // namespace
}  // namespace air_scenes
