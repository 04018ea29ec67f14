// The north gate's area layer: lock rows at the area entry, the gate handler
// by story flags with its stop at the gate, the junk-shop street, the
// spawn-once rows and scene 9's two forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/game/stages/st04/north_fixture.h"

namespace {

class NorthArea : public NorthTest {
 protected:
  void SetUp() override {
    NorthTest::SetUp();
    kit_bytes(st04::kGateLockNumbers, "\x01\x02\x03\x00", 4);
    kit_bytes(st04::kGateLockStates, "\x01\x01\x01", 3);       // sub-area 0: all three on
    kit_bytes(st04::kGateLockStates + 8, "\x00\x00\x00", 3);   // sub-area 1: all off
    kit_bytes(st04::kGateChapterRowFlag2, "\xFF\x00\xFF", 3);  // lock 2 off
    kit_bytes(st04::kGateChapterRowFlag70, "\x00\xFF\xFF", 3); // lock 1 off
  }
  static std::string locks() {
    std::string s;
    for (u32 r = 1; r <= 3; ++r) s += flag(2016 + r) ? '1' : '0';
    return s;
  }
  static u32 gate(u32 step = 0xFFFF) {
    if (step != 0xFFFF) ps1_w8(kAreaOneShotWord, c_u8(static_cast<i32>(step)));
    st04::St04_spawn_area_list_by_flags_z_trigger(kAreaWorkAddr);
    return area_step();
  }
};

TEST_F(NorthArea, EntryLocksTakeOneChapterRowInSubAreaZeroOnly) {
  struct Case {
    i32 sub_area;
    std::vector<u32> flags;
    const char* locks;
  } cases[] = {{0, {}, "111"}, {0, {2, 70}, "101"}, {0, {70}, "011"}, {1, {2, 70}, "000"}};
  for (const Case& c : cases) {
    for (u32 n : {2u, 70u}) Sce_flag_clear(n);
    set_flags(c.flags);
    enter(0, c.sub_area);
    ps1_w32(kAreaOneShotWord, 0xFFFFFFFF);
    st04::St04_setup_area_locks();
    EXPECT_EQ(locks(), c.locks) << "sub-area " << c.sub_area << " flags " << c.flags.size();
    EXPECT_EQ(ps1_r32(kAreaOneShotWord), 0u);
  }
  // The scene spawn tracking is kept across the entry.
  const Ps1Address r = KitScenePlay::slot_record(1, 0x22);
  st04::St04_setup_area_locks();
  EXPECT_EQ(scene().slots[1], r);
}

TEST_F(NorthArea, IntroEngagesTheLocksOnFlag565AndMarksTheAreaSetUp) {
  for (const bool f565 : {false, true}) {
    SetUp();
    if (f565) set_flags({565});
    EXPECT_EQ(st04::St04_flag_1FF_set_with_flags_7E2_7E7(kAreaWorkAddr), 0);
    for (u32 n = 2018; n <= 2023; ++n) EXPECT_EQ(flag(n), f565) << n;
    EXPECT_FALSE(flag(2024));
    EXPECT_TRUE(flag(511));
  }
}

TEST_F(NorthArea, GateHandlerTakesTheFirstMatchingFlagAfterItsOwnWrites) {
  struct Case {
    std::vector<u32> flags;
    std::vector<u32> lists;  // live afterwards (released slots gone)
    u8 step;
  } cases[] = {
      {{}, {0}, 255},
      {{12}, {1}, 255},
      {{70, 12}, {2}, 10},
      {{32, 70, 12}, {34}, 255},  // slots 2 and 3 released
      {{1, 32, 70}, {33}, 255},
      {{6, 1}, {3}, 255},
      {{15, 6}, {4}, 255},
      {{9, 15, 6, 1, 32, 70, 12}, {}, 255},  // list 4's slot-1 record released
  };
  for (const Case& c : cases) {
    SetUp();
    list(4, {1});
    list(34, {2, 3, 4});
    list(2, {6});
    set_flags(c.flags);
    set_flags({22});
    SCOPED_TRACE(testing::Message() << "flags " << c.flags.size());
    EXPECT_EQ(gate(), c.step);
    EXPECT_EQ(lists_live(), c.lists);
    if (!c.flags.empty() && c.flags[0] == 32) EXPECT_EQ(kinds_live(), (std::vector<u32>{0x40 + 34})) << "slot 4's record is kept";
    EXPECT_TRUE(flag(13));
    EXPECT_FALSE(flag(22));
    const bool f12 = std::find(c.flags.begin(), c.flags.end(), 12u) != c.flags.end();
    for (u32 n = 1545; n <= 1549; ++n) EXPECT_EQ(flag(n), f12) << n;
  }
}

TEST_F(NorthArea, GuardGroupTargetsTheFirstRecordAndSkipsOneThePoolDidNotGive) {
  set_flags({70});
  gate();
  std::vector<u32> guards;
  for (const u32 k : kinds_live())
    if (k >= 0x30 && k < 0x34) guards.push_back(k);
  ASSERT_EQ(guards, (std::vector<u32>{0x30, 0x31, 0x32, 0x33}));
  // The group's records keep the scene slot words as they were: find them by kind.
  auto guard = [](u32 i) {
    for (u32 k = 0; k < kPool20.slots; ++k) {
      const Ps1Address r = kPool20.first + kPool20.size * k;
      if (ps1_r8(r) != 0 && ps1_r8(r + 2) == 0x30 + i) return r;
    }
    ADD_FAILURE() << "no guard " << i;
    return kPool20.first;
  };
  for (const u32 i : {1u, 2u}) {
    EXPECT_EQ(h(guard(i) + st04::kRecTarget), 1000) << i;
    EXPECT_EQ(h(guard(i) + st04::kRecTarget + 4), 4000) << i;
  }
  EXPECT_EQ(h(guard(3) + st04::kRecTarget), 0) << "the fourth keeps its own";

  // Pools with room for list 2's record and g guards: the copy skips a
  // missing source or target (writing through a slot of 0 is fatal).
  for (const u32 g : {0u, 1u, 2u}) {
    SetUp();
    set_flags({70});
    std::vector<Ps1Address> taken;
    while (const Ps1Address r = Pool_take_class20_actor()) taken.push_back(r);
    for (u32 i = 0; i < 1 + g; ++i) {
      func_80031824(taken.back());
      taken.pop_back();
    }
    Pool_flush_pending_frees();
    EXPECT_EQ(gate(), 10) << g;
    if (g == 2) EXPECT_EQ(h(guard(1) + st04::kRecTarget), 1000);
  }
}

TEST_F(NorthArea, GateStopsThePlayerCrossingSouthAndWaitsForTheTalk) {
  // The player's action as he crosses: 1 asks for the full talk (1551),
  // anything else the guard's warning (1552).
  for (const u32 action : {1u, 0u}) {
    SetUp();
    area_rows(game_fn_addr(st04::Stg_flag_1FF_set), game_fn_addr(st04::St04_spawn_area_list_by_flags_z_trigger));
    list(2, {2, 3});
    set_flags({70});
    KitScenePlay kit(4, game_fn_addr(st04::Stg_area_handler_run));
    kit.byte_field("step", kAreaOneShotWord);
    kit.flag_field(1551);
    kit.flag_field(1552);
    player_at(1800, -1, 3584);
    kit.play(3);
    EXPECT_EQ(area_step(), 10) << "z 3584 does not stop him";
    kit.on_frame(kit.frame_number() + 1, [action] {
      player_at(1800, -1, 3583);
      ps1_w8(kPlayerRecordAddr + 9, c_u8(static_cast<i32>(action)));
    });
    // With his input taken, the player comes to a stand a few frames later.
    kit.on_frame(kit.frame_number() + 4, [] { ps1_w8(kPlayerRecordAddr + 9, 0); });
    EXPECT_EQ(kit.play_until([] { return area_step() == 11; }, 10), 1u);
    EXPECT_EQ(kit.play_until([] { return area_step() == 12; }, 10), action == 1 ? 3u : 1u);
    EXPECT_EQ(flag(1551), action == 1) << action;
    EXPECT_EQ(flag(1552), action != 1) << action;
    EXPECT_EQ(player().mode, 3);
    EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 9), 0);
    EXPECT_EQ(ps1_r8(kPlayerRecordAddr + st04::kPoseClip), 48);
    EXPECT_EQ(ps1_r32(kPlayerRecordAddr + st04::kPlayerCueWord), 0u);
    // The talk's flag stays set: step 12 waits however long.
    kit.play(60);
    EXPECT_EQ(area_step(), 12);
    EXPECT_EQ(lists_live(), (std::vector<u32>{2, 2}));
    if (action == 0) {
      // The warning ends by clearing 1552: back to step 10 with byte +5 cleared.
      Sce_flag_clear(1552);
      ps1_w8(kAreaWorkAddr + 5, 1);
      kit.play(1);
      EXPECT_EQ(area_step(), 10);
      EXPECT_EQ(ps1_r8(kAreaWorkAddr + 5), 0);
      continue;
    }
    // The gate passed: the two gate records go and list 28 comes.
    kit.set_flag(kit.frame_number() + 1, 32);
    kit.play(1);
    EXPECT_EQ(area_step(), 255);
    EXPECT_EQ(lists_live(), (std::vector<u32>{28}));
  }
}

TEST_F(NorthArea, JunkShopStreetByStoryFlags) {
  struct Case {
    std::vector<u32> flags;
    std::vector<u32> lists;
  } cases[] = {
      {{}, {5}},          {{12}, {6}},         {{70, 12}, {7, 7, 7}},
      {{1, 70}, {7}},     {{34}, {5, 54}},     {{1, 34}, {7, 54}},
  };
  for (const Case& c : cases) {
    SetUp();
    list(7, {1, 2, 3});
    set_flags(c.flags);
    st04::Stg_setup_junk_shop_area(kAreaWorkAddr);
    SCOPED_TRACE(testing::Message() << "flags " << c.flags.size());
    EXPECT_EQ(lists_live(), c.lists);
    EXPECT_EQ(area_step(), 255);
    st04::Stg_setup_junk_shop_area(kAreaWorkAddr);
    EXPECT_EQ(lists_live(), c.lists) << "step 255 spawns nothing more";
  }
}

TEST_F(NorthArea, SpawnOnceRowsSpawnTheirListsOnlyAtStepZero) {
  struct Case {
    i32 (*row)(Ps1Address);
    std::vector<u32> lists;
    u8 step;
  } cases[] = {
      {st04::St04_spawn_area_list_08, {8}, 255},
      {st04::St04_spawn_actor_list_0F_37_AE2C_1, {15, 55}, 255},
      {st04::St04_spawn_actor_list_1B_AE5C_2, {27}, 255},
      {st04::St04_spawn_area_list_2F, {47}, 255},
      {st04::St04_spawn_area_list_39, {57}, 255},
      {st04::St04_spawn_area_list_09_to_step_1, {9}, 1},
  };
  for (const Case& c : cases) {
    SetUp();
    c.row(kAreaWorkAddr);
    EXPECT_EQ(lists_live(), c.lists) << c.lists[0];
    EXPECT_EQ(area_step(), c.step);
    c.row(kAreaWorkAddr);
    EXPECT_EQ(lists_live(), c.lists) << "once: " << c.lists[0];
  }
  // The slot-3 variants release list 29's slot-3 record once flag 558 is set.
  for (const bool f558 : {false, true}) {
    SetUp();
    list(29, {3, 4});
    if (f558) set_flags({558});
    st04::St04_spawn_area_list_1D_and_run_slot_3(kAreaWorkAddr);
    EXPECT_EQ(lists_live().size(), f558 ? 1u : 2u);
    EXPECT_EQ(area_step(), 255);
  }
}

// Scene 9 as the watcher starts it (form 1): the player placed and held
// while message 0 shows in window 1, his idle poses in between, the end on
// the first frame without an open window; the cue handler on every later call.
TEST_F(NorthArea, PlayerMessageSceneEndsOnTheFirstFrameWithoutAWindow) {
  for (const u32 close_at : {2u, 3u, 20u}) {
    SetUp();
    KitRows cue_rows;
    u32 cue_calls = 0;
    static u32* calls;
    calls = &cue_calls;
    cue_rows.add(0x80008100, +[](Ps1Address) { ++*calls; }, "cue");
    cue_rows.install();
    KitScenePlay::cues(st04::kScene9Cues[1], {{1, 0, 1000, 0x80008100}});
    KitScenePlay::camera_script(st04::kScene9Camera[1]);
    KitScenePlay kit(4, game_fn_addr(st04::Stg_area_handler_run));
    area_rows(game_fn_addr(st04::Stg_flag_1FF_set), game_fn_addr(st04::Stg_area_step_mark_done));
    kit.message_frames = 0;
    kit.byte_field("step", kSceneWorkAddr + 6);
    kit.byte_field("clip", kPlayerRecordAddr + st04::kPoseClip);
    Scene_start_transition(9);
    ps1_w8(kSceneWorkAddr + 4, 1);
    kit.on_frame(close_at, [] { ps1_w32(kTextStatusWord, ps1_r32(kTextStatusWord) & ~TextStatus::kAnyOpen); });
    kit.play_until([] { return scene().active == 0; }, 60);
    SCOPED_TRACE(testing::Message() << "window closed on frame " << close_at);
    EXPECT_EQ(kit.frame_number(), close_at);
    EXPECT_EQ(player().mode, 3);
    EXPECT_EQ(h(kPlayerRecordAddr + 0x14), -32);
    EXPECT_EQ(h(kPlayerRecordAddr + 0x18), 304);
    EXPECT_EQ(kit.messages.size(), 1u);
    EXPECT_EQ(ps1_r8(kCameraModeByte), 1);
    EXPECT_EQ(cue_calls, close_at - 1) << "not on the first call";
    if (close_at == 20) EXPECT_EQ(kit.history("clip"), (std::vector<i64>{48, 50})) << "clip 50 after the delay";
  }
}

// Form 0 marks its set-up in the byte the scene's dispatch picks the form
// by: its scripts start on the first frame, and from the second the scene
// runs form 1, which holds the player and starts form 1's scripts.
TEST_F(NorthArea, SceneNineFormZeroHandsOverToFormOneOnItsSecondFrame) {
  KitScenePlay::cues(st04::kScene9Cues[0], {{255, 0, -1, 0}});
  KitScenePlay::cues(st04::kScene9Cues[1], {{255, 0, -1, 0}});
  KitScenePlay::camera_script(st04::kScene9Camera[0]);
  KitScenePlay::camera_script(st04::kScene9Camera[1]);
  KitScenePlay kit(4, game_fn_addr(st04::Stg_area_handler_run));
  area_rows(game_fn_addr(st04::Stg_flag_1FF_set), game_fn_addr(st04::Stg_area_step_mark_done));
  kit.message_frames = 0;
  Scene_start_transition(9);
  std::vector<u32> cues;
  kit.field("cues", [&cues] {
    const u32 c = ps1_r32(kSceneWorkAddr + 0xA4);
    if (cues.empty() || cues.back() != c) cues.push_back(c);
    return 0;
  });
  kit.play(3);
  ASSERT_GE(cues.size(), 2u);
  EXPECT_EQ(cues[0], st04::kScene9Cues[0]);
  EXPECT_EQ(cues[1], st04::kScene9Cues[1]);
  EXPECT_EQ(ps1_r8(kSceneWorkAddr + 4), 1);
  EXPECT_EQ(player().mode, 3) << "held by form 1";
  EXPECT_EQ(kit.messages, std::vector<i32>{0}) << "form 1's message";
}

}  // namespace
