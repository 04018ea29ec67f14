// The city hall's area layer: the lock rows of each entry, the list, pair and
// single spawns with their releases, and the row and intro handlers played
// through the scene driver with the scenes they start.
#include "tests/game/stages/st06/city_hall_fixture.h"

namespace city_hall {
namespace {

// Each point is three halfwords that point_on fills. Only the slot-list test moves them, and their
// tiles decide there which spawned actors are released.
constexpr Ps1Address kP0 = 0x80122668, kP1 = 0x80122678, kP2 = 0x80122680;

// Fixture whose memory tables are chosen so that a result shows which row produced it. The five
// source rows carry different kinds, 0x21 to 0x25, so the live kinds alone name the table used.
class CityHallArea : public CityHallTest {
 protected:
  void SetUp() override {
    CityHallTest::SetUp();
    // One lock row (number 1): the sub-area rows set it, the flag-1 row sets
    // it with its state, the flag-2 row clears it.
    kit_bytes(0x801226A4, std::vector<u8>{1, 0}.data(), 2);
    // Rows are 8 bytes apart, so these twelve end at 0x80122704 and the two writes below hit the
    // next two, 0x8012270C and 0x80122714. In the lock pair, value 1 gives set without state, 3
    // gives set with state and 0 gives clear.
    for (u32 s = 0; s < 12; ++s) ps1_w8(0x801226AC + 8 * s, 1);
    ps1_w8(0x80122714, 3);
    ps1_w8(0x8012270C, 0);
    for (Ps1Address p : {kP0, kP1, kP2}) point_on(p, false);
    tile_at(1).attribute = 75;
    // After the kind come the bytes for record offsets 4 and 3, the word for 0x0C, two coordinates
    // and the yaw. The second row of a pair lies 20 bytes on. The 9 is there to be overridden: a
    // pair spawn must write subtype 1 instead.
    source_row(st06::kDefaultPair, 0x21, 2, 9, 0x04030201, 300, 400, 1024);
    source_row(st06::kDefaultPair + 20, 0x22, 3, 9, 0, 310, 410, 2048);
    source_row(st06::kAlternativePair, 0x23, 2, 9, 0, 320, 420, 0);
    source_row(st06::kAlternativePair + 20, 0x24, 3, 9, 0, 330, 430, 0);
    source_row(st06::kSingleSource, 0x25, 4, 7, 0x11223344, 340, 440, 512);
  }
  // A test point on map tile 1 (attribute 75) or on open ground.
  static void point_on(Ps1Address p, bool tile) {
    ps1_store<i16>(p, 100);
    ps1_store<i16>(p + 2, -1);
    // Only the third coordinate differs: 1600 lies on tile 1 and 100 on open ground.
    ps1_store<i16>(p + 4, tile ? 1600 : 100);
  }
  // Plays the area runner `frames` frames with the given row handler in area
  // 0, sub-area 0, flag 511 already set; the scenes it started.
  std::vector<std::string> run_row(u32 row, u32 frames, std::function<void(KitScenePlay&)> setup = {}) {
    // The rows stay in place after this returns, so a test can build another KitScenePlay and
    // carry on from the step the handler reached.
    area_rows(0, 0, row, game_fn_addr(st06::Stg_flag_1FF_set));
    set_flags({511});
    KitScenePlay play(6, game_fn_addr(st06::Stg_area_handler_run));
    // Runs before the first frame, so flag changes scheduled here are known to the player from the
    // start.
    if (setup) setup(play);
    play.play(frames);
    // This is the whole log, not just this run's part. A test that calls run_row for several cases
    // must clear g_scenes and the one-shot word between them, or old scenes and an old step leak
    // in.
    return g_scenes.calls;
  }
  // Lock number 1 as a pair: its set flag, then its state flag. Set flags count from 2016 and
  // state flags from 1984, so lock 1 is 2017 and 1985, and lock 5 is 2021 and 1989.
  std::pair<bool, bool> lock() const { return {flag(2017), flag(1985)}; }
};

TEST_F(CityHallArea, EntryAppliesLockRowsBySubAreaAndChapterFlagsAndResetsTheHandlerStep) {
  struct Case {
    i32 sub;
    bool f1, f2;
    std::pair<bool, bool> lock;
  };
  // In sub-area 0 flag 2 alone clears the lock, and flag 1 wins when both are set. In sub-area 3
  // neither flag changes the sub-area row's result.
  const Case cases[] = {
      {0, false, false, {true, false}}, {0, true, true, {true, true}}, {0, false, true, {false, false}},
      {0, true, false, {true, true}},   {3, true, true, {true, false}}, {3, false, true, {true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "sub " << c.sub << " f1 " << c.f1 << " f2 " << c.f2);
    clear_flags();
    enter(0, c.sub);
    if (c.f1) set_flags({1});
    if (c.f2) set_flags({2});
    // Filled with ones so that the zero read below proves the setup wrote the whole word.
    ps1_w32(kAreaOneShotWord, 0xFFFFFFFF);
    st06::St06_setup_area_locks();
    EXPECT_EQ(lock(), c.lock);
    EXPECT_EQ(ps1_r32(kAreaOneShotWord), 0u);
  }
}

TEST_F(CityHallArea, ListSpawnFillsTheSlotTableAndMaskAndTheMaskWalkReleasesThemAll) {
  list(2, {3, 7});
  list(4, {});
  // A bit already in the mask, for slot 15 (0x80000000 >> 15), shows that spawning adds bits and
  // does not overwrite the mask: the result below is 0x11010000.
  ps1_w32(st06::kCityHallSpawnedMask, 0x00010000);
  EXPECT_EQ(st06::St06_spawn_list_into_slots(4), 0);
  EXPECT_EQ(ps1_r32(st06::kCityHallSpawnedMask), 0x00010000u) << "an empty list leaves the mask";
  EXPECT_EQ(st06::St06_spawn_list_into_slots(2), 2);
  EXPECT_EQ(ps1_r32(st06::kCityHallSpawnedMask), 0x00010000u | (0x80000000u >> 3) | (0x80000000u >> 7));
  for (u32 s : {3u, 7u}) {
    ASSERT_NE(slot(s), 0u);
    EXPECT_EQ(slot(s), scene().slots[s]);
    EXPECT_EQ(ps1_r8(slot(s) + 2), kListKindBase + 2);
    EXPECT_EQ(ps1_r8(slot(s) + 6) & 0x20, 0) << "not kept across areas";
  }
  // Taken before the release, so the checks look at the same two records whatever the slot table
  // holds afterwards. Slot 15's bit has no actor spawned by this test behind it, yet the walk must
  // clear it too.
  const Ps1Address a = slot(3), b = slot(7);
  st06::St06_set_spawned_actors_state_2();
  EXPECT_EQ(ps1_r32(st06::kCityHallSpawnedMask), 0u);
  EXPECT_FALSE(live(a));
  EXPECT_FALSE(live(b));

  // A row whose slot byte is past the 32 slots is skipped; the others spawn.
  list(5, {3, 40, 7});
  // The return value counts the rows read, including the skipped one: 3, although two actors
  // spawn.
  EXPECT_EQ(st06::St06_spawn_list_into_slots(5), 3);
  EXPECT_EQ(ps1_r32(st06::kCityHallSpawnedMask), (0x80000000u >> 3) | (0x80000000u >> 7));
  // Searches the whole pool by kind, since an actor made for slot 40 would show in neither the
  // mask nor the slot checks.
  u32 spawned = 0;
  for (u32 i = 0; i < kPool20.slots; ++i) {
    const Ps1Address r = kPool20.first + kPool20.size * i;
    spawned += live(r) && ps1_r8(r + 2) == kListKindBase + 5;
  }
  EXPECT_EQ(spawned, 2u);
}

TEST_F(CityHallArea, SourceSpawnsCopyTheirRowsAndAFailedPairTakeLeavesNoWordToRelease) {
  const Ps1Address one = st06::St06_spawn_actor_from_source(st06::kSingleSource);
  ASSERT_NE(one, 0u);
  EXPECT_EQ(ps1_r8(one), 1);
  EXPECT_EQ(ps1_r8(one + 2), 0x25);
  EXPECT_EQ(ps1_r8(one + 3), 7);
  EXPECT_EQ(ps1_r8(one + 4), 4);
  EXPECT_EQ(ps1_r32(one + 0x0C), 0x11223344u);
  EXPECT_EQ(h16(one + 0x14), 340);
  // The word at 0x24 holds the coordinate with 16 fraction bits, so 440 is stored as 440 << 16.
  EXPECT_EQ(ps1_load<i32>(one + 0x24), 440 << 16);
  EXPECT_EQ(h16(one + 0x56), 512);

  st06::St06_spawn_actor_pair_from_sources(st06::kDefaultPair);
  const Ps1Address p0 = ps1_r32(st06::kCityHallPairWords), p1 = ps1_r32(st06::kCityHallPairWords + 4);
  ASSERT_TRUE(live(p0) && live(p1));
  // One halfword read covers both bytes: the low byte is the kind 0x21, the high byte the subtype
  // 1 that replaces the row's 9.
  EXPECT_EQ(ps1_r16(p0 + 2), 0x0121) << "kind from the row, subtype always 1";
  EXPECT_EQ(ps1_r16(p1 + 2), 0x0122);
  EXPECT_EQ(ps1_r8(p0 + 4), 2);
  EXPECT_EQ(ps1_r32(p0 + 0x0C), 0x04030201u);
  EXPECT_EQ(h16(p1 + 0x18), 410);
  EXPECT_EQ(h16(p1 + 0x56), 2048);
  st06::St06_release_record_pair();
  // The release is judged after pending frees are flushed, so the records' final state is what
  // counts.
  Pool_flush_pending_frees();
  EXPECT_FALSE(live(p0) || live(p1));

  // One record left: the second take fails and its word names nothing; a
  // record taken since into the old address is not freed by the release.
  fill_pool20(1);
  st06::St06_spawn_actor_pair_from_sources(st06::kAlternativePair);
  const Ps1Address q0 = ps1_r32(st06::kCityHallPairWords);
  EXPECT_TRUE(live(q0));
  EXPECT_EQ(ps1_r8(q0 + 2), 0x23);
  // The word held the first pair's second address until now. It must become 0, or the release
  // would free whoever owns that record today.
  EXPECT_EQ(ps1_r32(st06::kCityHallPairWords + 4), 0u);
  st06::St06_release_record_pair();
  Pool_flush_pending_frees();
  EXPECT_FALSE(live(q0));
  EXPECT_EQ(kinds_live().size(), kPool20.slots - 1) << "only the pair's own record was freed";
  // The pool has one free record, the one just released, so the next take must return the same
  // address.
  EXPECT_EQ(st06::St06_spawn_actor_from_source(st06::kSingleSource), q0);
  fill_pool20(0);
  EXPECT_EQ(st06::St06_spawn_actor_from_source(st06::kSingleSource), 0u);
}

TEST_F(CityHallArea, OpeningTriggerChoosesByFlagsThenRestartsItsTwoActorsAndWaitsForFlag1541) {
  list(0, {3, 4});
  list(1, {5});
  struct Case {
    std::vector<u32> flags;
    std::vector<std::string> scenes;
    u8 step;
    std::vector<u32> kinds;
  };
  // The empty flag set must stay last: the checks after the loop use the two actors and the step 2
  // that it leaves behind.
  const Case cases[] = {
      {{71, 2}, {}, 255, {kListKindBase + 1}},
      {{2}, {"98"}, 255, {}},
      {{}, {}, 2, {kListKindBase, kListKindBase}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags.size());
    clear_flags();
    Pool_reset_actor_pools(1);
    g_scenes = {};
    set_flags(c.flags);
    ps1_w32(kAreaOneShotWord, 0);
    EXPECT_EQ(run_row(game_fn_addr(st06::Stg_city_hall_step_opening_scene_trigger), 3), c.scenes);
    EXPECT_EQ(area_step(), c.step);
    EXPECT_EQ(kinds_live(), c.kinds);
    if (c.step == 255 && c.scenes.size()) EXPECT_TRUE(flag(71));
  }
  // The list-0 path: both slot actors start over in routine set 3.
  for (u32 s : {3u, 4u}) {
    // Both restarted actors share routine set 3 and a cleared word at 8; the byte at 3 tells them
    // apart, 1 for slot 3 and 0 for slot 4.
    EXPECT_EQ(ps1_r8(slot(s) + 3), s == 3 ? 1 : 0);
    EXPECT_EQ(ps1_r8(slot(s) + 4), 3);
    EXPECT_EQ(ps1_r32(slot(s) + 8), 0u);
  }
  // A new player on the same area rows resumes at step 2. The log is still empty from the last
  // case, so the first four frames prove the wait.
  KitScenePlay play(6, game_fn_addr(st06::Stg_area_handler_run));
  play.play(4);
  EXPECT_EQ(g_scenes.calls, std::vector<std::string>{});
  play.set_flag(6, 1541);
  play.play(4);
  EXPECT_EQ(g_scenes.calls, std::vector<std::string>{"13"});
  EXPECT_EQ(area_step(), 3);
}

TEST_F(CityHallArea, RaidHandlerRestartsScene16WhileItsFlagStaysAndLeavesOnlyThroughFlag1600) {
  const u32 row = game_fn_addr(st06::Stg_city_hall_step_raid_scenes);
  auto scenes = run_row(row, 8, [](KitScenePlay& p) {
    p.set_flag(3, 1569);
    p.clear_flag(6, 1569);
  });
  EXPECT_EQ(scenes, (std::vector<std::string>{"15", "16", "16", "16"}));
  EXPECT_EQ(area_step(), 1);
  // Locks 5 and 0 are set while their state flags, 1989 and 1984, stay clear.
  EXPECT_TRUE(flag(2021) && flag(2016) && flag(1568));
  EXPECT_FALSE(flag(1989) || flag(1984));
  const Ps1Address ctl = kPoolC0.first;
  EXPECT_EQ(ps1_r8(ctl), 1);
  EXPECT_EQ(ps1_r8(ctl + 2), 8) << "the raid's control record";
  KitScenePlay play(6, game_fn_addr(st06::Stg_area_handler_run));
  play.set_flag(2, 1600);
  play.play(4);
  // The log continues from the first run: flag 1600 adds 17 and then 19 after the four earlier
  // starts.
  EXPECT_EQ(g_scenes.calls, (std::vector<std::string>{"15", "16", "16", "16", "17", "19"}));
  EXPECT_TRUE(flag(1601));
  EXPECT_EQ(area_step(), 255);

  // Flag 1584 already set: no scene 17, straight on to 19; flag 1601 set at
  // entry: scene 19 alone.
  struct Case {
    std::vector<u32> flags;
    std::vector<std::string> scenes;
  };
  for (const Case& c : {Case{{1600, 1584}, {"15", "19"}}, Case{{1601}, {"19"}}}) {
    clear_flags();
    g_scenes = {};
    set_flags(c.flags);
    ps1_w32(kAreaOneShotWord, 0);
    EXPECT_EQ(run_row(row, 4), c.scenes);
  }
}

TEST_F(CityHallArea, RefusedSceneStartsAreNotRetried) {
  // A negative life makes the scene starts below be refused, which leaves the log empty for both
  // handlers.
  ps1_store<i16>(kPlayerRecordAddr + kPlayerLifeOffset, -1);
  EXPECT_EQ(run_row(game_fn_addr(st06::Stg_city_hall_step_raid_scenes), 3), std::vector<std::string>{});
  EXPECT_EQ(area_step(), 1) << "the handler moved on without its scene";
  ps1_w32(kAreaOneShotWord, 0);
  EXPECT_EQ(run_row(game_fn_addr(st06::St06_start_scene_12_once_by_flag_630), 3), std::vector<std::string>{});
  // The flag is set although scene 18 never started, so a later run of this handler would skip it
  // as already done.
  EXPECT_TRUE(flag(1584));
  EXPECT_EQ(area_step(), 255);
}

TEST_F(CityHallArea, OnceHandlersSpawnAndStartScenesByFlags) {
  using Fn = i32 (*)(Ps1Address);
  struct Case {
    Fn fn;
    std::vector<u32> flags;
    std::vector<std::string> scenes;
    std::vector<u32> kinds;
    std::vector<u32> set;
  };
  // Scene numbers in the function names are hexadecimal and the log is decimal: B is 11, 12 is 18
  // and 1A is 26. For the last two handlers flag 44 selects the alternative pair; without it, flag
  // 16 without 19 starts the scene, and the other cases give the default pair.
  const Case cases[] = {
      {st06::St06_spawn_pair_or_start_scene_B_once, {44, 2}, {}, {}, {}},
      {st06::St06_spawn_pair_or_start_scene_B_once, {2}, {}, {0x21, 0x22}, {}},
      {st06::St06_spawn_pair_or_start_scene_B_once, {}, {"11"}, {}, {2}},
      {st06::St06_start_scene_12_once_by_flag_630, {}, {"18"}, {}, {1584}},
      {st06::St06_start_scene_12_once_by_flag_630, {1584}, {}, {}, {}},
      {st06::St06_start_scene_1A_or_spawn_pair_once_a, {19, 16}, {}, {0x21, 0x22}, {}},
      {st06::St06_start_scene_1A_or_spawn_pair_once_b, {16}, {"26"}, {}, {19}},
      {st06::St06_start_scene_1A_or_spawn_pair_once_a, {44}, {}, {0x23, 0x24}, {}},
      {st06::St06_start_scene_1A_or_spawn_pair_once_b, {}, {}, {0x21, 0x22}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << game_fn_addr(c.fn) << " flags " << c.flags.size());
    clear_flags();
    Pool_reset_actor_pools(1);
    g_scenes = {};
    set_flags(c.flags);
    ps1_w32(kAreaOneShotWord, 0);
    EXPECT_EQ(run_row(game_fn_addr(c.fn), 3), c.scenes);
    // Three frames have run, so a handler that spawned again would show extra kinds here.
    EXPECT_EQ(kinds_live(), c.kinds) << "once only";
    EXPECT_EQ(area_step(), 255);
    for (u32 f : c.set) EXPECT_TRUE(flag(f)) << f;
  }
}

TEST_F(CityHallArea, SlotListsReleaseTheActorTheTilesUnderTheTestPointsDoNotChoose) {
  using Fn = i32 (*)(Ps1Address);
  // Every list fills the same four slots, so differences in what is released come from the handler
  // and the points, not from the list.
  for (u32 n = 2; n < 8; ++n) list(n, {1, 2, 3, 5});
  struct Case {
    Fn fn;
    bool p0, p1, p2;
    std::vector<u32> released;
  };
  // With list 2, point 0 on its tile releases slot 3 and off it slot 2. With list 3, all points
  // off release 2 and 5, while the first two on release only 3.
  const Case cases[] = {
      {st06::St06_spawn_area_list_02_and_start_slot_actor, true, false, false, {3}},
      {st06::St06_spawn_area_list_02_and_start_slot_actor, false, true, true, {2}},
      {st06::St06_spawn_area_list_03_and_start_slot_actors, true, true, false, {3}},
      {st06::St06_spawn_area_list_03_and_start_slot_actors, false, false, false, {2, 5}},
      {st06::St06_spawn_area_list_04_and_start_slot_actors, true, false, true, {5}},
      {st06::St06_spawn_area_list_05_and_start_slot_actors, false, false, false, {1, 3}},
      {st06::St06_spawn_area_list_06_and_start_slot_actors, false, false, true, {1}},
      {st06::St06_spawn_area_list_07_and_start_slot_actors, true, true, false, {3, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << game_fn_addr(c.fn) << " " << c.p0 << c.p1 << c.p2);
    Pool_reset_actor_pools(1);
    ps1_w32(st06::kCityHallSpawnedMask, 0);
    point_on(kP0, c.p0);
    point_on(kP1, c.p1);
    point_on(kP2, c.p2);
    ps1_w32(kAreaOneShotWord, 0);
    c.fn(kAreaWorkAddr);
    // The second call keeps the one-shot word from the first, so it must add no actors; the count
    // below would exceed four less the released ones.
    c.fn(kAreaWorkAddr);
    std::vector<u32> released;
    for (u32 s : {1u, 2u, 3u, 5u})
      if (!live(slot(s))) released.push_back(s);
    EXPECT_EQ(released, c.released);
    EXPECT_EQ(kinds_live().size(), 4 - c.released.size()) << "the list spawned once";
  }
}

TEST_F(CityHallArea, IntroHandlersSetTheirLocksStartTheSelectionSceneBySubAreaAndSpawnTheSingleActor) {
  struct Case {
    std::vector<u32> flags;
    i32 sub;
    u8 step;
    bool scene89, locks;
  };
  // Scene 89 needs a matching flag and sub-area, 581 with 10 or 580 with -1 here. The locks follow
  // flag 566 independently, as the fourth case shows by setting them without a scene.
  const Case cases[] = {
      {{581}, 10, 0, true, false},  {{579}, 11, 0, false, false}, {{580, 566}, -1, 0, true, true},
      {{566}, 0, 0, false, true},   {{581}, 0, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "sub " << c.sub << " step " << int(c.step));
    clear_flags();
    // Clears the scene left active by an earlier case, which would otherwise pass for a new start.
    scene() = {};
    enter(0, c.sub);
    set_flags(c.flags);
    // The step is the first byte of the one-shot word, so a byte write is enough to enter at step
    // 1.
    ps1_w8(kAreaOneShotWord, c.step);
    EXPECT_EQ(st06::St06_flag_1FF_set_with_flags_7E1_7E5(kAreaWorkAddr), 0);
    EXPECT_EQ(scene().active == 1 && scene().scene_id == 89, c.scene89);
    EXPECT_EQ(flag(2017) && flag(2019) && flag(2020) && flag(2021), c.locks);
    EXPECT_FALSE(flag(1985)) << "state flags untouched";
    EXPECT_TRUE(flag(511));
  }
  for (i32 sub : {1, 2}) {
    Pool_reset_actor_pools(1);
    clear_flags();
    enter(0, sub);
    EXPECT_EQ(st06::St06_flag_1FF_set_with_scene_2_spawn(kAreaWorkAddr), 0);
    // Sub-area 2 spawns the single source's actor and sub-area 1 none, yet flag 511 is set in
    // both.
    EXPECT_EQ(kinds_live(), sub > 1 ? std::vector<u32>{0x25} : std::vector<u32>{});
    EXPECT_TRUE(flag(511));
  }
}

}  // namespace
}  // namespace city_hall
