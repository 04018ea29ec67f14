// The junk-shop husband: his messages in his area (examined, hit, entered,
// calling out), the monster count of his box, scene 23 played to its end and
// skipped, and the area row's flags.
#include <string>
#include <vector>

#include "tests/game/stages/st09/junk_shop_fixture.h"

namespace {

using namespace st09;

constexpr u32 kBusy = 0x80000000u;

class Husband : public JunkShopTest {
 protected:
  // The area row loads him and the first frame sets him up (state 0, step 1).
  Ps1Address load() {
    St09_step_flag_transition(kAreaWorkAddr);
    kit_object_frame();
    return husband();
  }
  static void examine(Ps1Address r) { ps1_w32(kPlayerRecordAddr + 0x184, r); }
  static i32 shown() {
    const i32 m = message_window(4).message;
    message_window(4).message = 255;
    ps1_w32(kTextStatusWord, 0);
    return m == 255 ? -1 : m;
  }
  static i16 counter(Ps1Address r) { return ps1_load<i16>(r + kHusbandCounter); }
  static Ps1Address monster(u8 kind, i32 x, i32 z) {
    const Ps1Address m = kit_place(kPool20, 5, 1, kind);
    put(m, x, -1, z);
    return m;
  }
  static i32 count_dust() {
    i32 n = 0;
    for (u32 i = 0; i < kEffectSlots; ++i) {
      const Ps1Address e = (i < 32 ? kEffectBank0.first : kEffectBank1.first) + 72 * (i % 32);
      if ((ps1_r8(e) & 1) && ps1_r16(e + 2) == 0x83) ++n;
    }
    return n;
  }
};

TEST_F(Husband, AnswersAnExamineByTheMonstersInHisBoxAndAWindowBusyShowsNothing) {
  struct Case {
    const char* what;
    u8 monster_kind;  // 0: none
    bool busy;
    i32 message;  // -1: none
    bool talked;
  };
  for (const Case& c : {Case{"area clear", 0, false, -1, true}, Case{"a monster left", 0x30, false, 44, false},
                        Case{"only a kind-19 actor", kHusbandKind, false, -1, true},
                        Case{"a window busy", 0, true, -1, false}}) {
    SCOPED_TRACE(c.what);
    SetUp();
    const Ps1Address h = load();
    ASSERT_NE(h, 0u);
    if (c.monster_kind) monster(c.monster_kind, kHusbandAt[0] + 300, kHusbandAt[2]);
    player_at(0, -1, 0, 0);
    shown();
    examine(h);
    if (c.busy) ps1_w32(kTextStatusWord, kBusy);
    Stg_step_husband_area_dialogue(h);
    EXPECT_EQ(ps1_r32(kPlayerRecordAddr + 0x184), 0u);  // cleared in every case
    EXPECT_EQ(shown(), c.message);
    EXPECT_EQ(Sce_flag_test(kFlagHusbandTalked) != 0, c.talked);
    if (c.talked) EXPECT_EQ(ps1_load<i16>(h + 0x56), 1492);
    if (c.message >= 0) EXPECT_EQ(counter(h), 450);
    if (c.busy) {
      // He can be examined again once the window is free.
      examine(h);
      Stg_step_husband_area_dialogue(h);
      EXPECT_TRUE(Sce_flag_test(kFlagHusbandTalked));
    }
  }
}

TEST_F(Husband, AHitAnswersUnlessAWindowIsBusy) {
  const Ps1Address h = load();
  player_at(0, -1, 0, 0);
  shown();
  for (bool busy : {true, false}) {
    SCOPED_TRACE(busy);
    ps1_w32(h + kHusbandHit, 0x08000010);
    if (busy) ps1_w32(kTextStatusWord, kBusy);
    Stg_step_husband_area_dialogue(h);
    EXPECT_EQ(shown(), busy ? -1 : kMessageBase + 5);
  }
}

TEST_F(Husband, GreetsOncePerVisitAndCallsOutWhenHisCounterRunsOut) {
  const Ps1Address h = load();
  shown();
  std::vector<i32> got;
  auto frame = [&](bool inside) {
    player_at(inside ? kHusbandAt[0] : 0, -1, inside ? kHusbandAt[2] : 0, 0);
    Stg_step_husband_area_dialogue(h);
    got.push_back(shown());
  };
  frame(true);
  frame(true);
  EXPECT_EQ(got, (std::vector<i32>{kMessageBase, -1}));
  EXPECT_FALSE(Sce_flag_test(1546));
  // Out and straight back in: no new greeting until the call-out cleared the visit.
  got.clear();
  frame(false);
  frame(true);
  EXPECT_EQ(got, (std::vector<i32>{-1, -1}));
  got.clear();
  ps1_store<i16>(h + kHusbandCounter, 2);
  frame(false);  // 2 -> 1
  frame(false);  // runs out: the call-out
  frame(false);
  EXPECT_EQ(got, (std::vector<i32>{-1, kMessageBase, -1}));
  EXPECT_EQ(counter(h), 449);
  frame(true);
  EXPECT_EQ(got.back(), kMessageBase);
}

TEST_F(Husband, MonstersAreCountedByByteDifferencesThePlayerByFullOnes) {
  // Cells 100..269 as bytes: cell -10 lies 146 cells on, inside the box.
  kit_bytes(kHusbandBox, std::vector<u8>{100, 0, 170, 40}.data(), 4);
  const Ps1Address h = load();
  monster(0x30, -10 * 512 + 100, 1000);
  Stg_step_husband_area_dialogue(h);
  EXPECT_EQ(flags_of(h) & kHusbandAreaClear, 0);
  // The player on the same cell is outside the box: no greeting.
  player_at(-10 * 512 + 100, -1, 1000, 0);
  shown();
  ps1_store<i16>(h + kHusbandCounter, 5);
  Stg_step_husband_area_dialogue(h);
  EXPECT_EQ(shown(), -1);
  EXPECT_EQ(flags_of(h) & kHusbandGreeted, 0);
}

TEST_F(Husband, TheLeaveSceneFlagBarsScene23) {
  load();
  EXPECT_EQ(ps1_r8(kAreaWorkAddr + 4), 1);
  func_8001DA8C(kFlagHusbandTalked);
  func_8001DA8C(kFlagLeaveScene);
  for (int f = 0; f < 3; ++f) {
    ps1_w8(kSceneWorkAddr, 0);
    St09_step_flag_transition(kAreaWorkAddr);
    EXPECT_EQ(ps1_r8(kSceneWorkAddr), 1);
    EXPECT_EQ(ps1_r8(kSceneWorkAddr + 1), 0);
  }
  EXPECT_EQ(ps1_r8(kAreaWorkAddr + 4), 1);
  Sce_flag_clear(kFlagLeaveScene);
  St09_step_flag_transition(kAreaWorkAddr);
  EXPECT_EQ(ps1_r8(kSceneWorkAddr + 1), 23);
  EXPECT_EQ(ps1_r8(kAreaWorkAddr + 4), 255);
}

TEST_F(Husband, OnceHeHasLeftTheStageLoadsNobody) {
  func_8001DA8C(kFlagHusbandGone);
  St09_step_flag_transition(kAreaWorkAddr);
  EXPECT_EQ(ps1_r8(kAreaWorkAddr + 4), 255);
  EXPECT_EQ(ps1_r32(kPool20.occupancy), 0u);
  St09_entry_setup_set_flag_16();
  EXPECT_TRUE(Sce_flag_test(kFlagStageEntered));
  EXPECT_EQ(ps1_r8(kAreaWorkAddr + 4), 0);
}

TEST_F(Husband, Scene23PlaysHisLastMessageAndWalkOffThenEndsWithFlag12) {
  KitScenePlay k = play();
  k.field("phase", [] { return ps1_r8(kSceneWorkAddr + 6); });
  k.field("state", [] { return husband() ? ps1_r8(husband() + 9) : -1; });
  k.flag_field(kFlagHusbandWalking);
  // The frames the walk-off and its first dust came on.
  u32 walk_from = 0, dust_from = 0;
  k.field("dust", [&] {
    if (walk_from == 0 && Sce_flag_test(kFlagHusbandWalking)) walk_from = k.frame_number();
    if (dust_from == 0 && count_dust() != 0) dust_from = k.frame_number();
    return count_dust();
  });
  // The text engine's frame: no window open, none busy.
  k.each_frame = [] {
    if ((ps1_r32(kTextStatusWord) & 0x0F800000u) == 0) ps1_w32(kTextStatusWord, ps1_r32(kTextStatusWord) & ~kBusy);
  };
  k.play(2);
  const Ps1Address h = husband();
  ASSERT_NE(h, 0u);
  k.on_frame(3, [h] { examine(h); });
  const u32 end = k.play_until([] { return Sce_flag_test(kFlagHusbandGone) && ps1_r8(kSceneWorkAddr) == 0; }, 400);
  ASSERT_LE(end, 400u);
  EXPECT_FALSE(live(h));
  EXPECT_EQ(ps1_r8(kSceneWorkAddr + 1), 23);
  EXPECT_EQ(k.history("phase"), (std::vector<i64>{0, 1, 2, 3}));
  EXPECT_EQ(k.history("state"), (std::vector<i64>{0, 1, 2}));
  EXPECT_NE(std::find(k.messages.begin(), k.messages.end(), kMessageBase + 6), k.messages.end());
  EXPECT_EQ(ps1_r8(kCameraModeByte), 1);
  EXPECT_EQ(ps1_load<i16>(kPlayerRecordAddr + 0x438), 22626);
  EXPECT_EQ(ps1_load<i16>(kPlayerRecordAddr + 0x43C), 7563);
  // He stops near his point; the first dust comes on the walk's eighth frame.
  const i32 dx = ps1_load<i16>(h + 0x14) - kHusbandGoalX, dz = ps1_load<i16>(h + 0x18) - kHusbandGoalZ;
  EXPECT_LT(dx * dx + dz * dz, 2048);
  ASSERT_NE(walk_from, 0u);
  EXPECT_EQ(dust_from, walk_from + 7);
  const std::vector<i64> dust = k.history("dust");
  ASSERT_GE(dust.size(), 3u);
  EXPECT_EQ(dust[2], 2);  // then one a frame
}

// A dust puff of the walk-off: its row by the frame's random word, its
// height (0 to 31 units up) by a draw of its own.
TEST_F(Husband, DustTakesItsRowFromTheRandomWordAndItsHeightFromADraw) {
  for (u32 i = 0; i < 4; ++i) kit_words(kHusbandDust + 8 * i, {0, 0});  // no sideways offset
  const Ps1Address r = kit_place(kPool20, 3, 1, kHusbandKind);
  put(r, 20000, -300, 9000);
  ps1_w8(r + kRecState, 2);
  ps1_w8(r + kRecStep, 1);
  ps1_store<i16>(r + kHusbandCounter, 1);  // the puff comes this frame
  ps1_w16(r + kHusbandRand, 0x001F);       // row 3, and 31 if the word gave the height
  psyq_srand(77);
  const i32 height = psyq_rand() & 31;
  ASSERT_NE(height, 31);
  psyq_srand(77);
  const u32 calls = psyq_rand_calls();
  Stg_step_husband_scene_approach(r);
  EXPECT_EQ(psyq_rand_calls() - calls, 1u);
  ASSERT_EQ(count_dust(), 1);
  for (u32 i = 0; i < kEffectSlots; ++i) {
    const Ps1Address e = (i < 32 ? kEffectBank0.first : kEffectBank1.first) + 72 * (i % 32);
    if (!(ps1_r8(e) & 1) || ps1_r16(e + 2) != 0x83) continue;
    EXPECT_EQ(ps1_load<i16>(e + 0x1E), ps1_load<i16>(r + 0x16) - height);
  }
}

TEST_F(Husband, Scene23SkippedFreesHimOnceAndSetsFlag12) {
  for (u32 skip_at : {10u, 60u}) {
    SCOPED_TRACE(skip_at);
    SetUp();
    game_block().skip_any_scene = 1;
    KitScenePlay k = play();
    k.play(2);
    const Ps1Address h = husband();
    ASSERT_NE(h, 0u);
    examine(h);
    ps1_w32(h + kHusbandFlags, ps1_r32(h + kHusbandFlags) | kHusbandAreaClear);
    k.play(3);
    ASSERT_EQ(ps1_r8(kSceneWorkAddr + 1), 23);
    k.press_start(k.frame_number() + skip_at);
    k.play(skip_at);
    EXPECT_TRUE(Sce_flag_test(kFlagHusbandGone));
    EXPECT_FALSE(live(h));
    EXPECT_EQ(ps1_r8(kSceneWorkAddr + 6), 3);
    EXPECT_EQ(ps1_r32(kSlotMask), 0u);
    EXPECT_EQ(ps1_load<i16>(kPlayerRecordAddr + 0x442), 2401);
    // A record taken into his slot afterwards is not freed again.
    const Ps1Address again = Pool_take_class20_actor();
    EXPECT_EQ(again, h);
    ps1_w8(again, 1);
    k.play(3);
    EXPECT_EQ(ps1_r8(kSceneWorkAddr), 0);
    EXPECT_TRUE(live(again));
  }
}

TEST_F(Husband, WithTheActorPoolFullScene23RunsWithoutHimAndASkipStillEndsIt) {
  for (u32 i = 0; i < kPool20.slots; ++i) kit_place(kPool20, i, 1, 0);
  game_block().skip_any_scene = 1;
  KitScenePlay k = play();
  k.play(2);
  EXPECT_EQ(husband(), 0u);
  EXPECT_EQ(ps1_r32(kSlotMask), 0x80000000u);
  func_8001DA8C(kFlagHusbandTalked);
  k.play(40);
  EXPECT_EQ(ps1_r8(kSceneWorkAddr + 1), 23);
  EXPECT_EQ(ps1_r8(kSceneWorkAddr + 6), 2);
  EXPECT_EQ(ps1_r32(kPool20.occupancy), 0xFFFF0000u);
  k.press_start(k.frame_number() + 1);
  k.play(2);
  EXPECT_TRUE(Sce_flag_test(kFlagHusbandGone));
  EXPECT_EQ(ps1_r8(kSceneWorkAddr), 0);
  EXPECT_EQ(ps1_r32(kPool20.occupancy), 0xFFFF0000u);  // nobody freed in his place
}

}  // namespace
