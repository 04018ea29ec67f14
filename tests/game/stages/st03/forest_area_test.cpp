// The forest's area layer: lock rows at the area entry, the landing site's
// emitters, the area handlers by story flags, the triggers and spawn-once rows.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/game/stages/st03/forest_fixture.h"

namespace {

// Each test builds its state in emulated memory (story flags, the area's step byte, the player's
// position), calls one stage handler directly with the area work address and reads back what it
// left: live spawn lists, landing emitters, scene work, flags and the new step. The handlers share
// the step byte at kAreaOneShotWord, where 255 means the row is finished, so a second call in the
// same state checks that nothing repeats. Most tables run SetUp again for each case because
// spawned records, flags and the step would otherwise carry over. The lock rows written in SetUp
// serve the entry test, while the emitter rows and trigger rectangles come from the fixture.
class ForestArea : public ForestTest {
 protected:
  // The base set-up runs first because these rows are written into the stage memory it prepares.
  // State rows lie 8 bytes apart, one per sub-area. Each chapter row has a single zero byte in a
  // different place, so the lock that is off tells which row was used.
  void SetUp() override {
    ForestTest::SetUp();
    kit_bytes(st03::kForestLockNumbers, "\x01\x02\x03\x00", 4);
    kit_bytes(st03::kForestLockStates, "\x01\x01\x01", 3);          // sub-area 0: all three on
    kit_bytes(st03::kForestLockStates + 8, "\x00\x00\x00", 3);      // sub-area 1: all off
    kit_bytes(st03::kForestChapterRowFlag2, "\xFF\x00\xFF", 3);     // lock 2 off
    kit_bytes(st03::kForestChapterRowFlag14, "\x00\xFF\xFF", 3);    // lock 1 off
    kit_bytes(st03::kForestChapterRowFlag0, "\xFF\xFF\x00", 3);     // lock 3 off
  }
  // Lock number n is story flag 2016 + n, so this reads flags 2017 to 2019 in order. "101" means
  // that locks 1 and 3 are on and lock 2 is off.
  static std::string locks() {
    std::string s;
    for (u32 r = 1; r <= 3; ++r) s += flag(2016 + r) ? '1' : '0';
    return s;
  }
  // The live effect slots' x positions (the emitter rows' x), in slot order.
  static std::vector<i32> emitter_xs() {
    std::vector<i32> xs;
    // A zero handle adds nothing, so the length of the result shows how many emitters got a
    // record. Tests that care which handle is empty read the table itself.
    for (u32 i = 0; i < 4; ++i)
      if (const Ps1Address e = ps1_r32(st03::kForestLandingEmitters + 4 * i)) xs.push_back(h(e + 0x1C));
    return xs;
  }
  static i32 h(Ps1Address a) { return static_cast<i16>(ps1_r16(a)); }
};

// The flags are tried in the order 2, 14, 0 and the first one set supplies the whole row. With all
// three set the result is "101", flag 2's row alone; combining the rows would switch every lock
// off and give "000". In sub-area 1 the same flags change nothing and its own state row stands.
TEST_F(ForestArea, EntryLocksTakeOneChapterRowInSubAreaZeroOnly) {
  struct Case {
    i32 sub_area;
    std::vector<u32> flags;
    const char* locks;
  } cases[] = {
      {0, {}, "111"},  {0, {2, 14, 0}, "101"}, {0, {14, 0}, "011"},
      {0, {0}, "110"}, {1, {2, 14, 0}, "000"},
  };
  for (const Case& c : cases) {
    // This loop doesn't run SetUp again, so the flags of the case before must be cleared here. The
    // lock flags are left as they were on purpose of the check: lock 2, on after the first case,
    // has to be actively switched off in the second.
    for (u32 n : {0u, 2u, 14u}) Sce_flag_clear(n);
    for (u32 n : c.flags) func_8001DA8C(n);
    enter(0, c.sub_area);
    // All 32 bits are set beforehand, so the zero read below proves that the entry clears the
    // whole word and not just the step byte in it.
    ps1_w32(kAreaOneShotWord, 0xFFFFFFFF);
    st03::Stg_setup_area_locks();
    EXPECT_EQ(locks(), c.locks) << "sub-area " << c.sub_area << " flags " << c.flags.size();
    EXPECT_EQ(ps1_r32(kAreaOneShotWord), 0u);
  }
}

// The live word decides whether an area entry releases anything. The spawn sets it to 1; the entry
// then puts 2 into byte 8 of every emitter whose handle isn't zero and clears the word.
TEST_F(ForestArea, ReEntryReleasesTheLiveEmittersAndSkipsAnEmptyEntry) {
  st03::Stg_spawn_forest_landing_effects(0);
  EXPECT_EQ(emitter_xs(), (std::vector<i32>{0, 10, 20, 30}));
  EXPECT_EQ(ps1_r32(st03::kForestEmittersLive), 1u);
  // The address is kept before the handle is wiped, so that the record can still be examined after
  // the entry has passed over it.
  const Ps1Address second = ps1_r32(st03::kForestLandingEmitters + 4);
  ps1_w32(st03::kForestLandingEmitters + 4, 0);  // as a full pool leaves it
  st03::Stg_setup_area_locks();
  for (u32 i : {0u, 2u, 3u}) EXPECT_EQ(ps1_r8(ps1_r32(st03::kForestLandingEmitters + 4 * i) + 8), 2) << i;
  EXPECT_EQ(ps1_r8(second + 8), 0) << "the forgotten slot is not released";
  EXPECT_EQ(ps1_r32(st03::kForestEmittersLive), 0u);

  // Not live: nothing is released again.
  ps1_w8(ps1_r32(st03::kForestLandingEmitters) + 8, 1);
  // Byte 8 of the first emitter was put back to 1 while its handle is still in the table. A second
  // release would make it 2 again, so the 1 shows that the cleared live word stops the entry.
  st03::Stg_setup_area_locks();
  EXPECT_EQ(ps1_r8(ps1_r32(st03::kForestLandingEmitters) + 8), 1);
}

TEST_F(ForestArea, EmittersOfAFullPoolAreZeroAndTheSceneReleaseSkipsThem) {
  // The pool has room for two more effects here. Variant 1 has its rows at x = 100 + 10 i, so rows
  // 0 and 1 give 100 and 110, and the handles of rows 2 and 3 must read 0 instead of keeping an
  // old address.
  fill_effect_pool(2);
  st03::Stg_spawn_forest_landing_effects(1);
  EXPECT_EQ(emitter_xs(), (std::vector<i32>{100, 110}));
  EXPECT_EQ(ps1_r32(st03::kForestLandingEmitters + 8), 0u);
  EXPECT_EQ(ps1_r32(st03::kForestLandingEmitters + 12), 0u);
  // The table now holds two records followed by two zeros, so the release has to test each handle
  // before it writes to byte 8.
  st03::St03_set_forest_landing_effects_state_2();
  EXPECT_EQ(ps1_r8(ps1_r32(st03::kForestLandingEmitters) + 8), 2);
  // Another variant only marks them live.
  ps1_w32(st03::kForestEmittersLive, 0);
  // With the first handle emptied as well, a record spawned by the next call would show up as a
  // nonzero word here.
  ps1_w32(st03::kForestLandingEmitters, 0);
  st03::Stg_spawn_forest_landing_effects(2);
  EXPECT_EQ(ps1_r32(st03::kForestEmittersLive), 1u);
  EXPECT_EQ(ps1_r32(st03::kForestLandingEmitters), 0u);
}

// Each case is one call from step 0. Neighbouring cases overlap in their flags to pin down the
// priority: flag 4 wins over 3, 0 over 4, 13 over 0, 14 over 13 and 12 over 14. Steps 1 and 2
// still wait for something, 255 is final. The emitters change to variant 1 with flag 13 and are
// absent once flag 12 is set.
TEST_F(ForestArea, LandingSiteByStoryFlags) {
  struct Case {
    std::vector<u32> flags;
    std::vector<u32> lists;
    u8 step;
    i32 scene_variant;  // -1: no scene
    std::vector<i32> emitters;
  } cases[] = {
      {{}, {0}, 1, 0, {0, 10, 20, 30}},
      {{3}, {0}, 1, -1, {0, 10, 20, 30}},
      {{3, 4}, {1}, 2, -1, {0, 10, 20, 30}},
      {{3, 4, 0}, {2}, 255, -1, {0, 10, 20, 30}},
      {{0, 13}, {3}, 255, -1, {100, 110, 120, 130}},
      {{13, 14}, {4}, 255, -1, {100, 110, 120, 130}},
      {{14, 12}, {5}, 255, -1, {}},
  };
  for (const Case& c : cases) {
    // The call spawns a list, moves the step and may start a scene, so each case needs the stage
    // built anew before its flags are set.
    SetUp();
    set_flags(c.flags);
    st03::Stg_step_forest_landing_area(kAreaWorkAddr);
    SCOPED_TRACE(testing::Message() << "first flag " << (c.flags.empty() ? -1 : static_cast<i32>(c.flags[0])));
    EXPECT_EQ(lists_live(), c.lists);
    EXPECT_EQ(area_step(), c.step);
    EXPECT_EQ(scene().active, c.scene_variant >= 0 ? 1 : 0);
    if (c.scene_variant >= 0) {
      EXPECT_EQ(scene().scene_id, 8);
      EXPECT_EQ(ps1_r8(kSceneWorkAddr + 4), c.scene_variant);
    }
    EXPECT_EQ(emitter_xs(), c.emitters);
  }
}

// This follows the landing site's steps 1 to 3 on one continuous state, so the order of the blocks
// matters: each one starts from the step and flags the block before it left.
TEST_F(ForestArea, PoliceCarSceneStartsOnceInsideTheLandingRectangle) {
  set_flags({3});
  ps1_w8(kAreaOneShotWord, 1);
  // Cells (1..2, 1..2) of 512 units: x and z from 512 to 1535.
  for (const auto& [x, z] : std::vector<std::pair<i32, i32>>{{511, 800}, {1536, 800}, {800, 1536}, {800, 400}}) {
    player_at(x, -1, z);
    st03::Stg_step_forest_landing_area(kAreaWorkAddr);
    EXPECT_EQ(scene().active, 0) << x << "," << z;
  }
  // Both bounds are met at their last valid value: 1535 / 512 gives cell 2, the last one, and 512
  // / 512 gives cell 1, the first.
  player_at(1535, -1, 512);
  st03::Stg_step_forest_landing_area(kAreaWorkAddr);
  EXPECT_EQ(scene().active, 1);
  EXPECT_EQ(ps1_r8(kSceneWorkAddr + 4), 1);
  EXPECT_TRUE(flag(1541));
  // The scene is ended by hand and the player still stands inside, which leaves flag 1541 as the
  // reason for no second start.
  scene().active = 0;
  st03::Stg_step_forest_landing_area(kAreaWorkAddr);
  EXPECT_EQ(scene().active, 0) << "flag 1541 blocks a repeat";
  // Flag 4 moves on to the city-gate wait, which starts variant 2 on flag 1540.
  set_flags({4});
  st03::Stg_step_forest_landing_area(kAreaWorkAddr);
  EXPECT_EQ(area_step(), 2);
  set_flags({1540});
  st03::Stg_step_forest_landing_area(kAreaWorkAddr);
  EXPECT_EQ(ps1_r8(kSceneWorkAddr + 4), 2);
  // The request flag is used up by the start, so it can't start variant 2 again on a later call.
  EXPECT_FALSE(flag(1540));
  set_flags({0});
  st03::Stg_step_forest_landing_area(kAreaWorkAddr);
  EXPECT_EQ(area_step(), 3);
}

// A negative halfword at +0x6E of the player record makes the scene start refuse. The handler
// doesn't look at the outcome: list 0 is spawned and the step goes to 1 all the same, so putting a
// valid value back doesn't bring the scene on the next call.
TEST_F(ForestArea, ARefusedSceneStartIsNotRetried) {
  ps1_w16(kPlayerRecordAddr + 0x6E, static_cast<u16>(-1));
  st03::Stg_step_forest_landing_area(kAreaWorkAddr);
  EXPECT_EQ(scene().active, 0);
  EXPECT_EQ(area_step(), 1);
  EXPECT_EQ(lists_live(), (std::vector<u32>{0}));
  ps1_w16(kPlayerRecordAddr + 0x6E, 10);
  st03::Stg_step_forest_landing_area(kAreaWorkAddr);
  EXPECT_EQ(scene().active, 0) << "step 1 waits for flag 3";
}

// As at the landing site, the cases set an earlier flag beside the deciding one to check which
// wins. With flags 1 and 2 set, variant 3 starts without a list; adding flag 23 brings list 12
// instead, and flag 6 overrides that with list 16. Flag 1546 is set in the first two cases and
// stays clear from flag 14 on.
TEST_F(ForestArea, AreaTwoByStoryFlags) {
  struct Case {
    std::vector<u32> flags;
    std::vector<u32> lists;
    u8 step;
    i32 scene_variant;
    bool flag_1546;
  } cases[] = {
      {{}, {6}, 255, -1, true},         {{13}, {7}, 255, -1, true},     {{14, 13}, {8}, 255, -1, false},
      {{12, 14}, {9}, 255, -1, false},  {{26, 12}, {10}, 255, -1, false}, {{1, 2, 26}, {}, 2, 3, false},
      {{1, 2, 23}, {12}, 2, -1, false}, {{6, 23, 1, 2}, {16}, 255, -1, false},
  };
  for (const Case& c : cases) {
    SetUp();
    // SetUp enters area 0, so area 2 has to be entered after it and before the handler runs.
    enter(2, 0);
    set_flags(c.flags);
    st03::St03_step_area_2_scene_select(kAreaWorkAddr);
    SCOPED_TRACE(testing::Message() << "flags " << c.flags.size() << " first " << (c.flags.empty() ? 0 : c.flags[0]));
    EXPECT_EQ(lists_live(), c.lists);
    EXPECT_EQ(area_step(), c.step);
    EXPECT_EQ(scene().active, c.scene_variant >= 0 ? 1 : 0);
    if (c.scene_variant >= 0) EXPECT_EQ(ps1_r8(kSceneWorkAddr + 4), c.scene_variant);
    EXPECT_EQ(flag(1546), c.flag_1546);
  }
}

TEST_F(ForestArea, AreaTwoSingleSpawnReplacesTheSlotZeroRecordUntilFlag69) {
  // List 9 puts a record into slot 0; the single record (kind 0x70) goes to slot 1.
  list(9, {0});
  ps1_rec<SceneSpawnRecord>(st03::kArea2SingleSpawn) = {};
  auto& one = ps1_rec<SceneSpawnRecord>(st03::kArea2SingleSpawn);
  one.slot = 1;
  // Kind 0x70 can't be mistaken for a list's record, since the fixture's 40 lists use kinds 0x40
  // to 0x67.
  one.kind = 0x70;
  one.pool_class = 0x20;
  enter(2, 0);
  // Flag 12 selects list 9. Flag 34 adds the single record, which takes the place of the list's
  // actor as long as flag 69 is clear.
  set_flags({12, 34});
  st03::St03_step_area_2_scene_select(kAreaWorkAddr);
  // The slot-0 record went through its kind's release.
  EXPECT_EQ(ps1_r8(slot(0)), 0);
  const Ps1Address single = scene().slots[1];
  ASSERT_NE(single, 0u);
  EXPECT_EQ(ps1_r8(single + 2), 0x70);
  EXPECT_EQ(ps1_r8(single + 6) & 0x20, 0);

  SetUp();
  list(9, {0});
  enter(2, 0);
  set_flags({12, 34, 69});
  st03::St03_step_area_2_scene_select(kAreaWorkAddr);
  EXPECT_NE(ps1_r8(slot(0)), 0) << "flag 69: the list's record stays";
}

// The area handler passes through steps 4, 5 and 255 here: it starts scene 96, waits for flag 69,
// then frees the actor in slot 0, starts scene 97 and sets flag 70. The slot word must survive the
// first start, because step 5 finds the actor through it.
TEST_F(ForestArea, TheDialogHandOverStartsScenes96And97) {
  enter(2, 0);
  const Ps1Address actor = KitScenePlay::slot_record(0, 0x50);
  ps1_w8(kAreaOneShotWord, 4);
  st03::St03_step_area_2_scene_select(kAreaWorkAddr);
  EXPECT_EQ(scene().scene_id, 96);
  EXPECT_EQ(scene().slots[0], actor) << "the start keeps the dialog actor's word";
  EXPECT_EQ(area_step(), 5);
  // No scene is played in this test, so its end is imitated by clearing the active byte.
  scene().active = 0;
  st03::St03_step_area_2_scene_select(kAreaWorkAddr);
  EXPECT_EQ(scene().active, 0) << "waits for flag 69";
  set_flags({69});
  st03::St03_step_area_2_scene_select(kAreaWorkAddr);
  EXPECT_EQ(ps1_r8(actor), 0) << "freed at the frame's end";
  EXPECT_EQ(scene().scene_id, 97);
  EXPECT_TRUE(flag(70));
  EXPECT_EQ(area_step(), 255);

  // A slot word of 0 (the pool was full) frees nothing.
  ps1_w8(kAreaOneShotWord, 5);
  scene().active = 0;
  scene().slots[0] = 0;
  st03::St03_step_area_2_scene_select(kAreaWorkAddr);
  EXPECT_EQ(scene().scene_id, 97);
}

// The rectangle covers cells 4 and 5 of 256 units, so 1024 and 1535 are inside while 1023 (cell 3)
// and 1536 (cell 6) are outside. List 20 is spawned in every case. Without flag 44, or with 45, 38
// or 46 set, the row finishes at 255; otherwise it stays at step 1, even after starting the scene.
TEST_F(ForestArea, ForestTriggerStartsTheTurnSceneInsideItsRectangle) {
  struct Case {
    std::vector<u32> flags;
    i32 x, z;
    bool starts;
    u8 step;
  } cases[] = {
      {{44}, 1024, 1024, true, 1},        {{44}, 1535, 1535, true, 1},     {{44}, 1536, 1024, false, 1},
      {{44}, 1023, 1024, false, 1},       {{}, 1024, 1024, false, 255},    {{44, 45}, 1024, 1024, false, 255},
      {{44, 38}, 1024, 1024, false, 255}, {{44, 46}, 1024, 1024, false, 255},
  };
  for (const Case& c : cases) {
    SetUp();
    set_flags(c.flags);
    player_at(c.x, -1, c.z);
    st03::Stg_check_forest_scene_trigger(kAreaWorkAddr);
    SCOPED_TRACE(testing::Message() << c.x << "," << c.z << " flags " << c.flags.size());
    EXPECT_EQ(lists_live(), (std::vector<u32>{20}));
    EXPECT_EQ(scene().active == 1 && scene().scene_id == 28, c.starts);
    // Flag 46 may come from the start or from the case itself; the second half of the condition
    // covers the case that sets it in advance.
    EXPECT_EQ(flag(46), c.starts || (c.flags.size() > 1 && c.flags[1] == 46));
    EXPECT_EQ(area_step(), c.step);
  }
}

TEST_F(ForestArea, SpawnOnceRowsSpawnTheirListsOnce) {
  using Row = i32 (*)(Ps1Address);
  // List numbers in the function names are hexadecimal, those expected here are decimal: 13 and 25
  // in a name stand for lists 19 and 37.
  const std::vector<std::pair<Row, std::vector<u32>>> rows = {
      {st03::St03_spawn_area_list_11_unless_flag_2, {17}},  {st03::St03_spawn_actor_list_12_4F58_1, {18}},
      {st03::St03_spawn_actor_lists_13_25_4F7C_1, {19, 37}}, {st03::St03_spawn_actor_lists_13_25_4FA0_1, {19, 37}},
      {st03::St03_spawn_actor_list_13_4FE8_1, {19}},        {st03::St03_spawn_actor_list_15_4F7C_2, {21}},
      {st03::St03_spawn_actor_list_15_4FA0_2, {21}},        {st03::St03_spawn_actor_list_15_4FE8_2, {21}},
      {st03::St03_spawn_actor_list_16_4F58_0, {22}},        {st03::St03_spawn_actor_list_17_4FC4_0, {23}},
      {st03::St03_spawn_actor_list_19_4FC4_2, {25}},        {st03::St03_spawn_actor_list_1A_500C_0, {26}},
      {st03::St03_spawn_actor_list_1B_500C_1, {27}},        {st03::St03_spawn_actor_list_1C_500C_2, {28}},
      {st03::St03_spawn_area_list_1D, {29}},                {st03::St03_spawn_area_list_1E, {30}},
      {st03::St03_spawn_area_list_1F, {31}},                {st03::St03_spawn_area_list_21, {33}},
      {st03::St03_spawn_area_list_22_a, {34}},              {st03::St03_spawn_area_list_22_b, {34}},
      {st03::St03_spawn_actor_list_23_5078_1, {35}},        {st03::St03_spawn_actor_list_23_509C_1, {35}},
      {st03::St03_spawn_actor_list_24_5078_2, {36}},        {st03::St03_spawn_actor_list_24_509C_2, {36}},
  };
  for (const auto& [row, want] : rows) {
    SetUp();
    row(kAreaWorkAddr);
    std::vector<u32> got = lists_live();
    // The live lists come back in pool order, which depends on the order of spawning, so they are
    // sorted before the comparison.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want) << "list " << want[0];
    EXPECT_EQ(area_step(), 255);
    // There is no SetUp between the two calls, so the step is 255 now. Each live record is
    // counted, so a list spawned twice would make the result longer.
    row(kAreaWorkAddr);
    EXPECT_EQ(lists_live().size(), want.size()) << "once only";
  }
  // Flag 2 holds list 17 back and keeps the step.
  SetUp();
  set_flags({2});
  st03::St03_spawn_area_list_11_unless_flag_2(kAreaWorkAddr);
  EXPECT_TRUE(lists_live().empty());
  EXPECT_EQ(area_step(), 0);
}

TEST_F(ForestArea, NorthActorRowMarksItselfDoneEvenOnAFullPool) {
  st03::St03_spawn_kind_09_actor_4F7C_0(kAreaWorkAddr);
  // Kind 9 lies below the list kinds, so lists_live would pass over this actor. The pool is empty
  // before the call, which makes its first record the one to read.
  const Ps1Address a = kPool20.first;
  EXPECT_EQ(ps1_r8(a), 1);
  EXPECT_EQ(ps1_r8(a + 2), 9);
  EXPECT_EQ(ps1_r8(a + 4), 2);
  EXPECT_EQ(area_step(), 255);

  SetUp();
  while (const Ps1Address r = Pool_take_class20_actor()) ps1_w8(r, 1);
  st03::St03_spawn_kind_09_actor_4F7C_0(kAreaWorkAddr);
  EXPECT_EQ(area_step(), 255) << "still done with no record";
}

// The two halves differ in the step alone. At step 0 flag 565 also sets flags 2018, 2019, 2020 and
// 2024; at step 1 these are left alone, but flag 511 is set in both.
TEST_F(ForestArea, IntroHandlerEngagesLocksOnFlag565AtStepZero) {
  set_flags({565});
  st03::St03_flag_1FF_set_with_flags_7E2_7E8_unless_held(kAreaWorkAddr);
  for (u32 n : {2018u, 2019u, 2020u, 2024u}) EXPECT_TRUE(flag(n)) << n;
  EXPECT_TRUE(flag(511));
  SetUp();
  set_flags({565});
  ps1_w8(kAreaOneShotWord, 1);
  st03::St03_flag_1FF_set_with_flags_7E2_7E8_unless_held(kAreaWorkAddr);
  EXPECT_FALSE(flag(2018));
  EXPECT_TRUE(flag(511));
}

}  // namespace
