// The town interiors: the rooms' area handlers with the entry transition of
// the city-hall rooms, the message choices that read story flags and the node
// choices of stages 5 and 6, and the talkers run through the real talk steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/fades.h"
#include "tests/game/stage/town/town_fixture.h"

namespace {

constexpr u8 kTalkerKind = 36;
constexpr Ps1Address kInteriorReach = 0x80106138, kTurningReach = 0x801060F8;
constexpr Ps1Address kEntryRecord = 0x80106144, kEntryExtraRecord = 0x80106118, kChoiceRecord = 0x80106104;
constexpr Ps1Address kChoiceByte = kGameStateBlockAddr + 0x78;
constexpr Ps1Address kRowTable = 0x80104DE4, kIntroTable = 0x80104E24, kRowList = 0x80119800;
constexpr u8 kHeld = 0x40;

class Interiors : public TownTest {
 protected:
  void SetUp() override {
    TownTest::SetUp();
    overlay(0x0F);
    // Stages 5 and 6 keep node choices in slots 0 and 1.
    ps1_w8(kStageChoiceSlotBytes + 5, 0);
    ps1_w8(kStageChoiceSlotBytes + 6, 1);
    // Fade step n darkens by n + 1, from light level 128.
    for (u32 n = 0; n < 30; ++n) ps1_store<i16>(kFadeStepTable + 2 * n, c_s16(-1 - static_cast<i32>(n)));
    ps1_w16(kLightLevelAddr, 128);
    ps1_w8(kChoiceByte, 5);
    // Each spawn record and list puts a class-0x20 record of its own kind.
    record(kEntryRecord, 0x50);
    record(kEntryExtraRecord, 0x51);
    record(kChoiceRecord, 0x52);
    for (u32 i = 0; i < 22; ++i) {
      const Ps1Address list = 0x80105848 + 8 * i;
      ps1_rec<SpawnListPair>(list) = {1, 0x80118000 + 0x20 * i};
      record(0x80118000 + 0x20 * i, c_u8(static_cast<i32>(0x60 + i)));
    }
  }
  static void record(Ps1Address at, u8 kind) {
    auto& s = ps1_rec<SceneSpawnRecord>(at);
    s = {};
    s.slot = c_u8(kind & 31);
    s.kind = kind;
    s.pool_class = 0x20;
    s.x = 300;
    s.y = -1;
    s.z = 300;
  }
  static std::vector<u32> kinds_live() {
    std::vector<u32> out;
    for (u32 i = 0; i < kPool20.slots; ++i) {
      const Ps1Address r = kPool20.first + kPool20.size * i;
      if (ps1_r8(r) != 0 && ps1_r8(r + 2) >= 0x50) out.push_back(ps1_r8(r + 2));
    }
    return out;
  }
  static Ps1Address live_of_kind(u32 kind) {
    for (u32 i = 0; i < kPool20.slots; ++i) {
      const Ps1Address r = kPool20.first + kPool20.size * i;
      if (ps1_r8(r) != 0 && ps1_r8(r + 2) == kind) return r;
    }
    return 0;
  }
  static void set_flags(const std::vector<u32>& flags) {
    for (const u32 n : flags) func_8001DA8C(n);
  }
  static bool flag(u32 n) { return Sce_flag_test(n) != 0; }
  static u8 area_step() { return ps1_r8(kAreaOneShotWord); }
  static i16 light() { return static_cast<i16>(ps1_r16(kLightLevelAddr)); }
  static bool held() { return (player().control_flags & kHeld) != 0; }
  static bool drawn() { return (player().flags & 2) != 0; }

  // A talker of kind kTalkerKind run by `fn`, 128 in front of the player,
  // after its set-up frame; `reach` is the ReachBox its set-up names.
  Ps1Address talker(StgRoutine* fn, Ps1Address reach, u8 subtype = 0, i32 yaw = 0) {
    kind_runs(kTalkerKind, fn);
    reach_box(reach);
    player_at(1000, -1, 872, 2048);
    const Ps1Address r = villager(kTalkerKind, {0, 0, 0, 0}, 1000, -1, 1000, yaw, 0, subtype);
    frame();
    ps1_store<i16>(r + 0x180, 1003);
    ps1_store<i16>(r + 0x182, -70);
    ps1_store<i16>(r + 0x184, 997);
    return r;
  }
  // A talk through the request: the talk button, frames until the request
  // is posted, the window shown and closed, then frames until `done`.
  // Returns the message requested (or -1) and notes its options.
  template <class Done>
  i32 talk_through(Done done) {
    talk();
    if (frames_until([] { return player_message_request().pending != 0; }) < 0) return -1;
    options_ = player_message_request().options;
    const i32 m = player_message_request().message;
    frame();
    end_message();
    EXPECT_GT(frames_until(done), 0);
    return m;
  }
  i32 options_ = -1;
};

// The city-hall interior's message: first match over the story flags and the
// node choices (-1: the stage keeps none, 2 or 1: not the unlocking choice),
// with the flags it sets or clears, the game byte and the darkening it adds.
TEST_F(Interiors, CityHallMessageByStoryFlagsAndNodeChoices) {
  struct Case {
    std::vector<u32> flags;
    i32 city_hall, downtown;  // node 288 of stage 6, node 38 of stage 5
    i32 message;
    std::vector<u32> set, clear;
    i32 choice_byte = 5, light = 128;
  } cases[] = {
      {{}, 3, 3, 34, {546}, {}},
      {{519, 547, 30}, 3, 3, 34, {546}, {}},
      {{546}, 3, 3, 35, {}, {}},
      {{546, 30}, 2, 3, 35, {}, {}},
      {{546, 30}, -1, 3, 35, {}, {}},
      {{546, 30, 518, 517}, 3, 3, 4, {519, 547}, {587}},
      {{546, 30, 518}, 3, 3, 3, {519, 547, 587}, {}},
      {{546, 30, 516}, 3, 3, 2, {}, {566}},
      {{546, 30}, 3, 3, 1, {516, 566}, {}, 0},
      {{546, 30, 519, 547}, 3, 3, 36, {}, {}},
      {{546, 30, 519}, 3, 3, 35, {}, {521}},
      {{546, 30, 519, 39}, 3, 1, 35, {}, {521}},
      {{546, 30, 519, 39}, 3, -1, 35, {}, {521}},
      {{546, 30, 519, 39, 529, 532}, 3, 3, 35, {}, {}},
      {{546, 30, 519, 39}, 3, 3, 6, {521}, {529}},
      {{546, 30, 519, 39, 1349, 522, 523, 524, 525, 526, 740},
       3, 3, 9, {529, 547, 1384, 743}, {522, 523, 524, 525, 526, 1349, 740}, 5, 118},
  };
  for (const Case& c : cases) {
    SetUp();
    set_flags(c.flags);
    if (c.city_hall < 0) ps1_w8(kStageChoiceSlotBytes + 6, 0xFF);
    else Stage_choice_set(6, 288, c.city_hall);
    if (c.downtown < 0) ps1_w8(kStageChoiceSlotBytes + 5, 0xFF);
    else Stage_choice_set(5, 38, c.downtown);
    const std::string row = std::to_string(c.message) + " from " + std::to_string(c.flags.size()) + " flags";
    EXPECT_EQ(st0f::Stg_select_city_hall_dialogue(), c.message) << row;
    for (const u32 n : c.set) EXPECT_TRUE(flag(n)) << row << ": flag " << n;
    for (const u32 n : c.clear) EXPECT_FALSE(flag(n)) << row << ": flag " << n;
    EXPECT_EQ(ps1_r8(kChoiceByte), c.choice_byte) << row;
    EXPECT_EQ(light(), c.light) << row;
  }
}

TEST_F(Interiors, TurnTalkMessageAndTheChoicePredicates) {
  struct Turn {
    std::vector<u32> flags;
    i32 message;
    bool sets_522;
  } turns[] = {{{529, 1349, 521}, 10, false}, {{1349, 521}, 8, false}, {{}, 5, false}, {{521}, 7, true}};
  for (const Turn& t : turns) {
    SetUp();
    set_flags(t.flags);
    EXPECT_EQ(st0f::Stg_select_city_hall_turn_dialogue(), t.message);
    EXPECT_EQ(flag(522), t.sets_522) << t.message;
  }
  struct Pred {
    bool chapter;
    i32 choice;  // -1: the stage keeps none
    i32 result;
  } preds[] = {{true, 3, 1}, {false, 3, 0}, {true, 2, 0}, {true, -1, 0}};
  for (const Pred& p : preds) {
    for (const bool downtown : {false, true}) {
      SetUp();
      const i32 stage = downtown ? 5 : 6;
      if (p.chapter) func_8001DA8C(downtown ? 39 : 30);
      if (p.choice < 0) ps1_w8(kStageChoiceSlotBytes + static_cast<u32>(stage), 0xFF);
      else Stage_choice_set(stage, downtown ? 38 : 288, p.choice);
      EXPECT_EQ(downtown ? st0f::St0f_test_downtown_choice_26() : st0f::St0f_test_city_hall_choice_120(), p.result)
          << (downtown ? "downtown " : "city hall ") << p.chapter << " " << p.choice;
    }
  }
}

// The entry transition holds sub-areas 2 and above in the intro phase with
// the entry record (and, by flags, the player's input taken and the record's
// subtype set, or a second record); below 2, or at a step it did not write,
// it marks the area set up.
TEST_F(Interiors, EntryTransitionOfSubAreasTwoAndAbove) {
  struct Case {
    i32 sub_area;
    u8 step;
    std::vector<u32> flags;
    i32 result;
    u8 step_after;
    std::vector<u32> kinds;
    bool input_taken, set_up;
    i32 subtype;
  } cases[] = {
      {0, 0, {}, 0, 0, {}, false, true, -1},
      {1, 0, {530}, 0, 0, {}, false, true, -1},
      {2, 0, {}, 1, 1, {0x50}, false, false, 0},
      {5, 0, {530}, 1, 1, {0x50}, true, false, 2},
      {2, 0, {530, 532, 521, 1349}, 1, 1, {0x50, 0x51}, false, false, 0},
      {2, 0, {521, 1349, 529}, 1, 1, {0x50}, false, false, 0},
      {2, 0, {521}, 1, 1, {0x50}, false, false, 0},
      {2, 1, {530}, 1, 1, {}, false, false, -1},
      {2, 255, {}, 0, 0, {}, false, true, -1},
  };
  for (const Case& c : cases) {
    SetUp();
    kit_stage(0x0F, 0, c.sub_area);
    set_flags(c.flags);
    ps1_w8(kAreaOneShotWord, c.step);
    const std::string row = std::to_string(c.sub_area) + "/" + std::to_string(c.step);
    EXPECT_EQ(st0f::Stg_step_city_hall_entry_transition(kAreaWorkAddr), c.result) << row;
    EXPECT_EQ(area_step(), c.step_after) << row;
    EXPECT_EQ(kinds_live(), c.kinds) << row;
    EXPECT_EQ(held(), c.input_taken) << row;
    EXPECT_EQ(flag(kFlagAreaSetUp), c.set_up) << row;
    if (c.subtype >= 0) EXPECT_EQ(ps1_r8(live_of_kind(0x50) + 3), c.subtype) << row;
  }
}

// MENDED: with the pool full there is no entry record to mark; the input is
// still taken and the phase still held.
TEST_F(Interiors, EntryTransitionWithAFullPoolTakesTheInputOnly) {
  kit_stage(0x0F, 0, 2);
  func_8001DA8C(530);
  while (Pool_take_class20_actor() != 0) {
  }
  EXPECT_EQ(st0f::Stg_step_city_hall_entry_transition(kAreaWorkAddr), 1);
  EXPECT_EQ(area_step(), 1);
  EXPECT_TRUE(held());
}

TEST_F(Interiors, ChoiceRoomIntroSpawnsOnItsFlagsAndMarksTheAreaSetUp) {
  struct Case {
    std::vector<u32> flags;
    u8 step;
    bool spawns;
  } cases[] = {{{39, 519}, 0, true}, {{39, 519, 1349}, 0, false}, {{39}, 0, false},
               {{519}, 0, false},    {{39, 519}, 1, false}};
  for (const Case& c : cases) {
    SetUp();
    set_flags(c.flags);
    ps1_w8(kAreaOneShotWord, c.step);
    EXPECT_EQ(st0f::St0f_flag_1FF_set_with_flags_27_207_spawn(kAreaWorkAddr), 0);
    EXPECT_EQ(kinds_live(), c.spawns ? std::vector<u32>{0x52} : std::vector<u32>{}) << c.flags.size();
    EXPECT_TRUE(flag(kFlagAreaSetUp));
  }
}

// Early rows spawn at step 0 or 1 and write 255 or 225; plain rows only at
// step 0; the phase-finishing row spawns nothing.
TEST_F(Interiors, RowHandlersSpawnByTheirKindAndStep) {
  struct Row {
    StgRoutine* fn;
    i32 list;  // index from 0x80105848, -1: none
    bool early;
    u8 done;
  } rows[] = {
      {&st0f::St0f_spawn_list_set_FF_4D24_2, 0, false, 255},
      {&st0f::St0f_spawn_list_set_FF_4D54_2, 2, false, 255},
      {&st0f::St0f_spawn_list_set_FF_4DC4_2, 18, false, 255},
      {&st0f::St0f_spawn_list_early_set_FF_4D24_0, 3, true, 255},
      {&st0f::St0f_spawn_list_early_set_FF_4D94_3, 7, true, 255},
      {&st0f::St0f_spawn_list_early_set_FF_4DC4_3, 21, true, 255},
      {&st0f::St0f_spawn_list_early_set_E1_4D34_0, 8, true, 225},
      {&st0f::St0f_spawn_list_early_set_E1_4D74_0, 11, true, 225},
      {&st0f::St0f_spawn_list_early_set_E1_4DC4_0, 15, true, 225},
      {&st0f::St0f_step_finish_scene_phase, -1, true, 255},
  };
  for (const Row& r : rows) {
    for (const u8 step : {0, 1, 2, 225}) {
      SetUp();
      ps1_w8(kAreaOneShotWord, step);
      r.fn(kAreaWorkAddr);
      const bool runs = step == 0 || (step == 1 && r.early);
      const std::string row = std::to_string(r.list) + " at step " + std::to_string(step);
      EXPECT_EQ(area_step(), runs ? r.done : step) << row;
      const std::vector<u32> want =
          runs && r.list >= 0 ? std::vector<u32>{static_cast<u32>(0x60 + r.list)} : std::vector<u32>{};
      EXPECT_EQ(kinds_live(), want) << row;
    }
  }
}

// Through the stage's area runner in sub-area 2: the entry transition holds
// the intro phase at step 1; once flag 511 is set, an early row still peoples
// the room and a plain one does not.
TEST_F(Interiors, AfterTheEntryTransitionOnlyEarlyRowsSpawn) {
  for (const bool early : {true, false}) {
    SetUp();
    kit_stage(0x0F, 0, 2);
    for (u32 a = 0; a < 16; ++a) {
      ps1_w32(kIntroTable + 4 * a, game_fn_addr(st0f::Stg_step_city_hall_entry_transition));
      ps1_w32(kRowList + 4 * a, game_fn_addr(early ? &st0f::St0f_spawn_list_early_set_FF_4D24_3
                                                   : &st0f::St0f_spawn_list_set_FF_4D24_2));
    }
    for (u32 s = 0; s < 16; ++s) ps1_w32(kRowTable + 4 * s, kRowList);
    for (int f = 0; f < 3; ++f) st0f::Stg_area_handler_run();
    EXPECT_EQ(area_step(), 1);
    EXPECT_EQ(kinds_live(), std::vector<u32>{0x50});
    func_8001DA8C(kFlagAreaSetUp);
    st0f::Stg_area_handler_run();
    EXPECT_EQ(area_step(), early ? 255 : 1) << early;
    EXPECT_EQ(kinds_live(), early ? (std::vector<u32>{0x50, 0x64}) : std::vector<u32>{0x50}) << early;
  }
}

// The interior talker runs the shared talk steps with the stage's set-up and
// the city-hall choice: the first talk introduces, later ones follow the
// flags; each is requested facing the player, and he is given back.
TEST_F(Interiors, InteriorTalkerTalksThroughTheRequestByTheCityHallChoice) {
  func_8001DA8C(547);
  const Ps1Address r = talker(&st0f::Stg_talk_npc_step_via_request, kInteriorReach);
  EXPECT_EQ(act(r).angle[1], 3072);
  EXPECT_FALSE(flag(547)) << "the set-up clears it";
  EXPECT_EQ(act(r).scale[0], 471);
  set_flags({30, 518, 517});
  Stage_choice_set(6, 288, 3);
  std::vector<i32> said;
  for (int t = 0; t < 3; ++t) {
    said.push_back(talk_through([&] { return act(r).mode == 1; }));
    EXPECT_EQ(options_, 3);
    EXPECT_FALSE(held());
    EXPECT_TRUE(drawn());
  }
  EXPECT_EQ(said, (std::vector<i32>{34, 4, 36}));
  EXPECT_TRUE(flag(519));
}

// The turning talker: the turn message through the request, then back to its
// home yaw before the player is given back.
TEST_F(Interiors, TurningTalkerTurnsBackHomeAfterItsMessage) {
  const Ps1Address r = talker(&st0f::Stg_step_player_turn_sequence, kTurningReach, 0, 1024);
  EXPECT_EQ(act(r).state, 1);
  EXPECT_EQ(ps1_load<i16>(r + 0x348), 1024);
  func_8001DA8C(521);
  talk();
  EXPECT_EQ(act(r).state, 2);
  EXPECT_TRUE(held());
  ASSERT_GT(frames_until([&] { return act(r).state == 3; }), 0);
  EXPECT_NE(act(r).angle[1], 1024) << "turned to the player";
  EXPECT_EQ(player_message_request().message, 7);
  EXPECT_EQ(player_message_request().options, 3);
  EXPECT_TRUE(flag(522));
  frame();
  end_message();
  ASSERT_GT(frames_until([&] { return act(r).state == 4; }), 0);
  EXPECT_TRUE(held());
  ASSERT_GT(frames_until([&] { return act(r).state == 1; }), 0);
  EXPECT_EQ(act(r).angle[1], 1024);
  EXPECT_FALSE(held());
  EXPECT_TRUE(drawn());
}

// The talker of message 1 waits on its window, then hands the record on
// (subtype 0) with flag 516.
TEST_F(Interiors, FlagTalkerSetsItsFlagAndClearsItsSubtypeAfterTheWindow) {
  const Ps1Address r = talker(&st0f::St0f_step_npc_face_player_set_flag_204, kInteriorReach, 3);
  EXPECT_EQ(talk_through([&] { return act(r).mode == 1; }), 1);
  EXPECT_EQ(options_, 3);
  EXPECT_TRUE(flag(516));
  EXPECT_EQ(act(r).subtype, 0);
  EXPECT_FALSE(held());
}

// The city-hall room's talker speaks unasked once the fade is over, with the
// price in its text, and moves the story on after its window.
TEST_F(Interiors, CityHallRoomTalkerSpeaksAfterTheFadeAndMovesTheStoryOn) {
  fade_work().level = 40;
  const Ps1Address r = talker(&st0f::Stg_step_city_hall_message_21, kInteriorReach, 2);
  func_8001DA8C(740);
  frames(5);
  EXPECT_EQ(act(r).mode, 1);
  EXPECT_EQ(player_message_request().pending, 0);
  fade_work().level = 0;
  ASSERT_GT(frames_until([] { return player_message_request().pending != 0; }), 0);
  EXPECT_EQ(player_message_request().message, 33);
  EXPECT_EQ(player_message_request().options, 2);
  EXPECT_EQ(ps1_load<i32>(kTextPrice), 2000);
  frame();
  end_message();
  ASSERT_GT(frames_until([&] { return act(r).mode == 1; }), 0);
  for (const u32 n : {547u, 532u, 588u, 739u}) EXPECT_TRUE(flag(n)) << n;
  EXPECT_FALSE(flag(740));
  EXPECT_EQ(ps1_r8(kChoiceByte), 1);
  EXPECT_EQ(light(), 128 - 11);
  EXPECT_EQ(act(r).subtype, 0);
}

}  // namespace
