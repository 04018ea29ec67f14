// The city hall's talking actors: the contribution desk's funds, answers and
// payments through the game's money routines, the talk NPCs' selection and
// message cycles (the player held out of his action step during the 0x80
// talks), the scene conversation actor and the scene's question actor.
#include "tests/game/stages/st06/city_hall_fixture.h"

namespace city_hall {
namespace {

constexpr Ps1Address kEntered = 0x800987E0;
// The offsets do not rise with the fund number: fund 4 is at 0x3C and fund 5 at 0x38. Sorting the
// list would swap the totals of these two.
constexpr u32 kFundTotals[6] = {0x28, 0x2C, 0x30, 0x34, 0x3C, 0x38};  // funds 0-5

class CityHallTalkers : public CityHallTest {
 protected:
  void SetUp() override {
    CityHallTest::SetUp();
    models();
    // Node choices of stages 5 and 6 in slots 0 and 1.
    ps1_w8(kStageChoiceSlotBytes + 5, 0);
    ps1_w8(kStageChoiceSlotBytes + 6, 1);
    desk_ = actor(600, 600, 1024);
    ps1_w16(0x8012BA38, 1024);
    ps1_w16(desk_ + 0x5E, 1024);
    ps1_w16(desk_ + 0x64, 128);
    // State 1 is where the desk waits to be selected. A visit takes it through 2 (dialogue) and 3
    // (ending) and back to 1, so it must hold 1 before each visit.
    ps1_w8(desk_ + 8, 1);
  }
  static u32& money() { return game_block().money; }
  // Grows by fund payments and by the donation alike: 300 paid into a fund adds 300 here, and a
  // donation adds 1500.
  static u32 spent() { return ps1_r32(kGameStateBlockAddr + 0x24); }
  static u32 total(u32 fund) { return ps1_r32(kGameStateBlockAddr + kFundTotals[fund]); }
  static void set_total(u32 fund, u32 v) { ps1_w32(kGameStateBlockAddr + kFundTotals[fund], v); }
  static void player_control_set(u8 b) { player().control_flags |= b; }
  static bool window0() { return (ps1_r32(kTextStatusWord) & TextStatus::open_bit(0)) != 0; }

  // One visit of the desk: selection, the dialogue with the given answers
  // (each closes the window before it; an entered amount takes one too),
  // the end. The messages opened, and
  // whether the dialogue's last step started the talking clip.
  struct Visit {
    std::vector<i32> messages;
    bool talked_at_end = false;
    std::vector<u32> options;  // flags 573-578 set during the talk
  };
  // Plays the whole cycle by calling the desk's three routines directly, with no scene or camera
  // running. The test therefore supplies what they wait for: closed windows, answers and the end
  // of the camera move.
  Visit visit(const std::vector<u32>& answers, u32 amount = 0) {
    Visit v;
    ps1_w32(kEntered, amount);
    kit_text_quiet();
    st06::St06_select_city_hall_contribution_dialogue(desk_);
    if (window0()) v.messages.push_back(message_window(0).message);
    // The option flags are collected now because the end of the visit clears them, which the last
    // loop of this method checks.
    for (u32 f = 573; f <= 578; ++f)
      if (flag(f)) v.options.push_back(f);
    EXPECT_EQ(ps1_r8(desk_ + 8), 2);
    // The entered amount's state takes whatever answer comes after the list.
    for (u32 i = 0; i < 8 && ps1_r8(desk_ + 9) != 255; ++i) {
      const u32 a = i < answers.size() ? answers[i] : 0;
      Moji_stop_slot(0);
      kit_text_answer(a);
      // Puts the desk on clip 3 before the step, so a clip number of 8 afterwards can only come
      // from this step. The result is overwritten each round, and the last round's value is what
      // remains.
      func_800322A8(desk_, 3, 0);
      st06::Stg_city_hall_step_contribution_dialogue(desk_);
      v.talked_at_end = ps1_r8(desk_ + 0xAC) == 8;
      if (window0()) v.messages.push_back(message_window(0).message);
    }
    EXPECT_EQ(ps1_r8(desk_ + 9), 255) << "the dialogue ended";
    Moji_stop_slot(0);
    kit_text_quiet();
    st06::Stg_city_hall_step_contribution_dialogue(desk_);
    EXPECT_EQ(ps1_r8(desk_ + 8), 3);
    st06::St06_end_city_hall_contribution_dialogue(desk_);
    EXPECT_EQ(ps1_r8(desk_ + 8), 3) << "the camera's move back runs";
    // A move_count of -1 stands for a finished camera move. The call before this one had to stay
    // in state 3 because the move was still running.
    ps1_rec<CameraRecord>(kCameraRecordAddr).move_count = -1;
    // Bit 0x80 is raised by hand so that the check below proves that the end routine clears it.
    player_control_set(0x80);
    st06::St06_end_city_hall_contribution_dialogue(desk_);
    EXPECT_EQ(ps1_r8(desk_ + 8), 1);
    EXPECT_EQ(player().control_flags & 0x80, 0) << "the player is given back";
    EXPECT_EQ(player().flags & 2, 2);
    for (u32 f = 573; f <= 578; ++f) EXPECT_FALSE(flag(f)) << "option flag " << f << " lives only in the talk";
    return v;
  }
  Ps1Address desk_ = 0;
};

TEST_F(CityHallTalkers, ContributionDeskOffersTheOpenFundsAndTakesPaymentsThroughTheMoneyRoutines) {
  struct Case {
    const char* what;
    std::function<void()> setup;
    std::vector<u32> answers;
    u32 amount;
    std::vector<i32> messages;
    std::vector<u32> options;
    bool talked;
    u32 money, spent;
    std::vector<u32> totals;  // funds 0-5 after
  };
  // Sets four node choices to 3, which closes funds 0 to 3. Funds 4 and 5 open by the level bytes
  // at +0x67 and +0x66 instead, so a case can reopen fund 4 with the nodes still closed.
  auto closed_nodes = [] {
    for (auto [st, n] : {std::pair{6, 517}, {6, 252}, {6, 288}, {5, 38}}) Stage_choice_set(st, n, 3);
  };
  // Fund n has option flag 573 + n, and choosing it opens message 108 + n: fund 5 gives flag 578
  // and message 113. A payment moves the amount from the money to both the spent sum and the fund,
  // so 300 out of 1000 leaves 700. For the donation, 103 is the question, 104 the answer to too
  // little money, 105 the thanks for 1500 and 106 the reply to a refusal. Exactly 1500 is enough
  // and leaves 0.
  const Case cases[] = {
      {"pay 300 into fund 0", [] {}, {0, 0}, 300, {101, 88, 108, 115}, {573, 574, 575, 576}, true, 700, 300,
       {300, 0, 0, 0, 0, 0}},
      {"pay into fund 5 at level 2", [] { ps1_w8(kGameStateBlockAddr + 0x66, 2); }, {0, 5}, 120,
       {101, 88, 113, 115}, {573, 574, 575, 576, 578}, true, 880, 120, {0, 0, 0, 0, 0, 120}},
      {"an amount of 0", [] {}, {0, 1}, 0, {101, 88, 109}, {573, 574, 575, 576}, true, 1000, 0, {0, 0, 0, 0, 0, 0}},
      {"answer 6 at the fund choice", [] {}, {0, 6}, 50, {101, 88}, {573, 574, 575, 576}, false, 1000, 0,
       {0, 0, 0, 0, 0, 0}},
      {"no money", [] { money() = 0; }, {0}, 0, {101, 104}, {573, 574, 575, 576}, true, 0, 0, {0, 0, 0, 0, 0, 0}},
      {"answer 1", [] {}, {1}, 0, {101, 99}, {573, 574, 575, 576}, true, 1000, 0, {0, 0, 0, 0, 0, 0}},
      {"flag 562: the second opening", [] { func_8001DA8C(562); }, {1}, 0, {102, 99}, {573, 574, 575, 576}, true,
       1000, 0, {0, 0, 0, 0, 0, 0}},
      {"562 after the donation", [] { func_8001DA8C(562), func_8001DA8C(563); }, {1}, 0, {101, 99},
       {573, 574, 575, 576}, true, 1000, 0, {0, 0, 0, 0, 0, 0}},
      {"donation below 1,500", [] {}, {2, 0}, 0, {101, 103, 104}, {573, 574, 575, 576}, true, 1000, 0,
       {0, 0, 0, 0, 0, 0}},
      {"donation of 1,500", [] { money() = 1600; }, {2, 0}, 0, {101, 103, 105}, {573, 574, 575, 576}, true, 100,
       1500, {0, 0, 0, 0, 0, 0}},
      {"donation refused", [] {}, {2, 1}, 0, {101, 103, 106}, {573, 574, 575, 576}, true, 1000, 0,
       {0, 0, 0, 0, 0, 0}},
      {"funds met or closed by their nodes", [=] {
         // Choice 252 goes back to 0 after all four were closed, but fund 1 already holds 200. It
         // still gets no option flag, so a fund that is met stays out of the offer even with its
         // node open.
         closed_nodes();
         Stage_choice_set(6, 252, 0);
         set_total(1, 200);
       }, {0}, 0, {96, 98}, {}, true, 1000, 0, {0, 200, 0, 0, 0, 0}},
      {"all closed, flag 562", [=] { closed_nodes(), func_8001DA8C(562); }, {1}, 0, {97, 99}, {}, true, 1000, 0,
       {0, 0, 0, 0, 0, 0}},
      {"all closed, donation", [=] { closed_nodes(), money() = 1500; }, {2, 0}, 0, {96, 103, 105}, {}, true, 0,
       1500, {0, 0, 0, 0, 0, 0}},
      {"fund 4 reopened by its level", [=] { closed_nodes(), ps1_w8(kGameStateBlockAddr + 0x67, 1); }, {0, 4}, 180,
       {101, 88, 112, 115}, {577}, true, 820, 180, {0, 0, 0, 0, 180, 0}},
      {"subtype bit 7, open", [] { ps1_w8(kGameStateBlockAddr + 0x67, 1); }, {1}, 0, {72, 87},
       {573, 574, 575, 576, 577}, true, 1000, 0, {0, 0, 0, 0, 0, 0}},
      {"subtype bit 7, pay", [] {}, {0, 2}, 250, {72, 88, 110, 115}, {573, 574, 575, 576}, true, 750, 250,
       {0, 0, 250, 0, 0, 0}},
      {"subtype bit 7, closed", [=] { closed_nodes(); }, {}, 0, {124}, {}, false, 1000, 0, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_flags();
    for (u32 b = 0; b < kNodeChoiceBytes; b += 4) ps1_w32(kNodeChoiceSlotsAddr + b, 0);
    for (u32 f = 0; f < 6; ++f) set_total(f, 0);
    // One halfword write clears both level bytes, +0x66 for fund 5 and +0x67 for fund 4.
    ps1_w16(kGameStateBlockAddr + 0x66, 0);
    ps1_w32(kGameStateBlockAddr + 0x24, 0);
    money() = 1000;
    // The subtype is taken from the start of the case's name, so renaming a "subtype bit 7" case
    // would also change the desk it runs on.
    ps1_w8(desk_ + 3, std::string(c.what).rfind("subtype bit 7", 0) == 0 ? 0x80 : 0);
    ps1_w8(desk_ + 8, 1);
    // Runs after the defaults above, so that what a case sets for money, flags, levels or totals
    // is not overwritten.
    c.setup();
    const Visit v = visit(c.answers, c.amount);
    EXPECT_EQ(v.messages, c.messages);
    EXPECT_EQ(v.options, c.options);
    if (!c.answers.empty()) EXPECT_EQ(v.talked_at_end, c.talked);
    EXPECT_EQ(money(), c.money);
    EXPECT_EQ(spent(), c.spent);
    std::vector<u32> totals;
    for (u32 f = 0; f < 6; ++f) totals.push_back(total(f));
    EXPECT_EQ(totals, c.totals);
    // In this table only the two donation cases spend 1500. Flag 563 records the donation, and
    // with it set the opening goes back from 102 to 101 even while flag 562 is on.
    if (c.spent == 1500) EXPECT_TRUE(flag(563));
  }
}

// Fund 2 takes 250 in all, so with 100 already paid the price must be 250 - 100 = 150. The
// player's 1000 is more than that and does not limit it, and the entered amount of 0 pays nothing.
TEST_F(CityHallTalkers, FundChoiceSetsThePriceToTheAmountStillOpen) {
  set_total(2, 100);
  money() = 1000;
  visit({0, 2, 0}, 0);
  EXPECT_EQ(ps1_r32(kTextPrice), 150u);
}

// Kept at namespace scope because action_row is a plain function and has no other place to record
// its calls.
KitCallLog g_actions;
void action_row(Ps1Address) { g_actions.add("action"); }

TEST_F(CityHallTalkers, TalkNpcsTakeThePlayerTalkAndGiveHimBackAndThe0x80TalksKeepHimOutOfHisActions) {
  KitRows rows;
  rows.add(0x80008200, action_row, "action_row");
  rows.install();
  player_at(600, -1, 900);
  player().state = 0;
  using Fn = i32 (*)(Ps1Address);
  struct Case {
    const char* what;
    Fn step;
    i32 message;
    u8 control;
    Ps1Address camera;
  };
  // The numbers in the routine names are hexadecimal, while the windows are checked in decimal:
  // 0x14 is 20, 0x13 is 19, 0x48 is 72 and 0x49 is 73.
  const Case cases[] = {
      {"message 14", st06::St06_step_talk_npc_message_14, 20, 0x80, 0x8012BA40},
      {"message 13", st06::St06_step_talk_npc_message_13, 19, 0x80, 0x8012BA78},
      {"message 48", st06::St06_step_talk_npc_message_48, 72, 0x40, 0x8012BA20},
      {"message 49", st06::St06_step_talk_npc_message_49, 73, 0x40, 0x8012BA60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The action step and the transition both lead to the same counting row, so a full action step
    // logs two calls. A control value of 0x80 must suppress both, and 0x40 neither.
    kit_words(kPlayerActionStepTableAddr, {0x80008200});
    kit_words(kPlayerActionTransitionTableAddr, {0x80008200});
    const Ps1Address r = actor(600, 600, 0);
    ps1_w8(r + 8, 0);
    ps1_store<i16>(r + 0x180, 610);
    ps1_store<i16>(r + 0x182, -100);
    ps1_store<i16>(r + 0x184, 620);
    c.step(r);
    EXPECT_EQ(ps1_r8(r + 8), 1);
    c.step(r);
    EXPECT_EQ(ps1_r8(r + 8), 1) << "not selected";
    // The word at +0x184 of the player's record names the selected actor. The routine reacts only
    // when it finds its own address there, and it sets the word back to 0 as it takes the talk.
    ps1_w32(kPlayerRecordAddr + 0x184, r);
    c.step(r);
    EXPECT_EQ(ps1_r8(r + 8), 2);
    EXPECT_EQ(player().control_flags & 0xC0, c.control);
    EXPECT_EQ(player().flags & 2, 0) << "hidden";
    EXPECT_EQ(ps1_r32(kPlayerRecordAddr + 0x184), 0u);
    // The head's y is -100, so the camera's y must be -100 - 32 = -132.
    EXPECT_EQ(ps1_load<i32>(c.camera + 4), h16(r + 0x182) - 32) << "the held camera aims at the head";
    g_actions = {};
    Actor_action_step(kPlayerRecordAddr);
    EXPECT_EQ(g_actions.calls.size(), c.control == 0x80 ? 0u : 2u) << "the action step and transition";
    c.step(r);
    EXPECT_EQ(ps1_r8(r + 8), 2) << "the camera move runs";
    ps1_rec<CameraRecord>(kCameraRecordAddr).move_count = -1;
    // With the camera move ended, the actor may need several more steps before it opens its
    // message. The limit of 40 keeps a stuck actor from looping forever.
    for (u32 i = 0; i < 40 && ps1_r8(r + 8) == 2; ++i) c.step(r);
    EXPECT_EQ(ps1_r8(r + 8), 3);
    EXPECT_EQ(message_window(0).message, c.message);
    EXPECT_TRUE(window0());
    c.step(r);
    EXPECT_EQ(ps1_r8(r + 8), 3) << "while the message is shown";
    Moji_stop_slot(0);
    c.step(r);
    EXPECT_EQ(ps1_r8(r + 8), 4);
    // The way back has a camera move of its own, so it has to be ended again before state 4 can
    // return to 1.
    ps1_rec<CameraRecord>(kCameraRecordAddr).move_count = -1;
    c.step(r);
    EXPECT_EQ(ps1_r8(r + 8), 1);
    EXPECT_EQ(player().control_flags & 0xC0, 0);
    EXPECT_EQ(player().flags & 2, 2);
    g_actions = {};
    Actor_action_step(kPlayerRecordAddr);
    EXPECT_EQ(g_actions.calls.size(), 2u);
  }
}

TEST_F(CityHallTalkers, ConversationActorPlaysItsMessagesByTheScenesSubCuesAndRestartsWhenTheSceneEnds) {
  const Ps1Address r = actor(600, 600, 0);
  ps1_w8(r + 8, 0);
  player_at(600, -1, 900);
  KitScenePlay::cues(0x80162000, {{1, 2, -1, 0}, {2, 2, -1, 0}, {3, 2, -1, 0}, {4, 6, -1, 0}, {5, 6, -1, 0}});
  scene() = {};
  scene().active = 1;
  scene().sub_cue = 1;
  scene().cursor = 0x80162000;
  std::vector<i32> messages;
  u32 frames = 0;
  // No scene driver runs here, so the loop plays its part: it counts the frames of the sub-cue,
  // raises sub-cue 2 at frame 5 and gives sub-cue 6 once the actor reaches state 14. Each open
  // window is noted and closed before the step, so a message is listed once and the actor can go
  // on.
  for (; frames < 2000 && ps1_r8(r + 8) < 27; ++frames) {
    if (frames == 5) scene().sub_cue = 2;
    if (ps1_r8(r + 8) == 14) scene().sub_cue = 6;
    scene().frames_in_sub_cue += 1;
    if (window0()) {
      messages.push_back(message_window(0).message);
      Moji_stop_slot(0);
    }
    st06::Stg_step_city_hall_conversation(r);
  }
  EXPECT_EQ(messages, (std::vector<i32>{42, 43, 44, 45, 46, 47, 50, 89, 51, 52, 53, 54}));
  // A cue row is 8 bytes, so four advances leave the cursor on the fifth and last row.
  EXPECT_EQ(scene().cursor, 0x80162000u + 8 * 4) << "four rows moved on";
  EXPECT_TRUE(player().flags & 2);
  // One more step from state 27 turns the record over to its next role: the halfword at +2 puts
  // 0x14 at +2 and 0x80 at +3, routine set 2 is chosen, and the state starts again at 0.
  st06::Stg_step_city_hall_conversation(r);
  EXPECT_EQ(ps1_r16(r + 2), 0x8014);
  EXPECT_EQ(ps1_r8(r + 4), 2);
  EXPECT_EQ(ps1_r8(r + 8), 0);
  // Without a scene the actor restarts in routine set 2 at once.
  ps1_w8(r + 8, 5);
  ps1_w8(r + 4, 0);
  scene().active = 0;
  st06::Stg_step_city_hall_conversation(r);
  EXPECT_EQ(ps1_r8(r + 8), 0);
  EXPECT_EQ(ps1_r8(r + 4), 2);
}

TEST_F(CityHallTalkers, SceneQuestionActorWaitsForPlayAndAsksAgainUntilAnswered0) {
  const Ps1Address r = actor(600, 600, 0);
  ps1_w8(r + 8, 0);
  player_at(600, -1, 900);
  KitScenePlay::cues(0x80162000, {{1, 1, -1, 0}, {2, 3, -1, 0}, {3, 5, -1, 0}});
  scene() = {};
  scene().active = 1;
  scene().cursor = 0x80162000;
  std::vector<i32> messages;
  // Runs the actor for n frames. The optional callback comes before each step, so what it changes
  // already counts in that frame.
  auto frames = [&](u32 n, std::function<void()> each = {}) {
    for (u32 i = 0; i < n; ++i) {
      if (each) each();
      if (window0()) messages.push_back(message_window(0).message);
      st06::Stg_step_scene_dialog_actor(r);
    }
  };
  frames(10);
  EXPECT_EQ(ps1_r8(r + 8), 1) << "no message before the game state's sub-state is 2";
  ps1_w8(kGameStateBlockAddr + 1, 2);
  frames(1);
  EXPECT_EQ(message_window(0).message, 41);
  Moji_stop_slot(0);
  frames(1);
  EXPECT_EQ(ps1_r8(r + 8), 3);
  // Sub-cues 3 and 5 match the second and third rows of the list above. The test raises them by
  // hand, as nothing else moves the scene on.
  scene().sub_cue = 3;
  frames(2);
  EXPECT_EQ(h16(r + 0x14), 160);
  EXPECT_EQ(h16(r + 0x18), -300);
  scene().sub_cue = 5;
  frames(40);
  EXPECT_EQ(ps1_r8(r + 8), 7);
  EXPECT_EQ(message_window(0).message, 48);
  // Answer 1: message 49, then the question again; answer 0 moves the scene on.
  kit_text_answer(1);
  frames(40);
  EXPECT_EQ(ps1_r8(r + 8), 8);
  EXPECT_EQ(message_window(0).message, 49);
  Moji_stop_slot(0);
  frames(40);
  EXPECT_EQ(ps1_r8(r + 8), 7);
  EXPECT_EQ(message_window(0).message, 48);
  // The row is saved only now, so the check below shows that answer 0 moved the cursor by exactly
  // one 8-byte row.
  const u32 row = scene().cursor;
  kit_text_answer(0);
  frames(3);
  EXPECT_EQ(ps1_r8(r + 8), 10);
  EXPECT_EQ(scene().cursor, row + 8);
  scene().active = 0;
  frames(1);
  // The halfword covers two bytes: 1 at +8 and 0 at +9.
  EXPECT_EQ(ps1_r16(r + 8), 1) << "mode 1, state 0";
  EXPECT_EQ(ps1_r8(r + 3), 1);
}

}  // namespace
}  // namespace city_hall
