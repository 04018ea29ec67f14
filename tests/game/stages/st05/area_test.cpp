// Downtown's area layer: the lock rows of each entry, the opening and row
// routines chosen by story flags and sub-areas, their spawn lists and
// releases, and the hand-shakes with the scenes they start.
#include <tuple>

#include "game/stage/objects/tile_props.h"
#include "tests/game/stages/st05/downtown_fixture.h"

namespace downtown {
namespace {

// Checks one stage's area routines by writing emulated memory, calling a routine and reading the
// result back. Some tests call the routine directly with kAreaWorkAddr, others let
// Scene_step_transition run it frame by frame. The byte at kAreaWorkAddr + 4 is the routine's step
// and decides where the next call goes on; story flags, the map tile and the sub-area pick the
// branch. This state outlives a loop pass, so loops over cases reset what their routine reads
// before calling it.
constexpr Ps1Address kTileParts0 = 0x80190000, kTileParts1 = 0x80190100, kTileParts2 = 0x80190200;

class DowntownArea : public DowntownTest {
 protected:
  void SetUp() override {
    DowntownTest::SetUp();
    // One lock row (number 1); sub-area rows set it, the flag-1 row sets it
    // with its second flag, the flag-2 row clears it.
    kit_bytes(0x801309B4, std::vector<u8>{1, 0}.data(), 2);
    for (u32 s = 0; s < 12; ++s) ps1_w8(0x801309BC + 8 * s, 1);
    ps1_w8(0x80130A24, 3);
    ps1_w8(0x80130A1C, 0);
    ps1_w8(0x80130A2C, 3);
    ps1_w8(0x80130A34, 0);
    // The node points lie on map tile 1 (cell 0, 3).
    for (Ps1Address p : {0x801002E0u, 0x80130A3Cu, 0x80130984u}) {
      ps1_store<i16>(p, 100);
      ps1_store<i16>(p + 2, -1);
      ps1_store<i16>(p + 4, 1600);
    }
    // Pairs of key and part list, closed by a zero pair. The entry test ends up with the first
    // pair's list and step 0 of the attack routine with the second's, so the two swaps can be told
    // apart.
    kit_words(kKeyTableAddr, {0x80100000, kTileParts1, 0xB0E00, kTileParts2, 0, 0});
    tile_at(1).part_list = kTileParts0;
  }
  u32 tile_parts() const { return tile_at(1).part_list; }
  // Both halves of the lock: a sub-area row gives {true, false}, the flag-1 row {true, true}, the
  // flag-2 row {false, false}.
  std::pair<bool, bool> lock() const { return {flag(2017), flag(1985)}; }
};

TEST_F(DowntownArea, EntryAppliesLockRowsBySubAreaAndFlagsAndSwapsTheWindowNode) {
  struct Case {
    u32 area;
    i32 sub;
    bool f1, f2;
    std::pair<bool, bool> lock;
    bool swapped;
  };
  // The rows fix the precedence: flag 1 beats flag 2 in sub-area 0, and sub-area 10 keeps {true,
  // false} with both flags set. The node is swapped for sub-areas 9 and 10 of area 0, but not for
  // 9 in area 1 nor for 11.
  const Case cases[] = {
      {0, 0, false, false, {true, false}, false}, {0, 0, true, true, {true, true}, false},
      {0, 0, false, true, {false, false}, false}, {0, 0, true, false, {true, true}, false},
      {0, 9, false, false, {true, false}, true},  {0, 10, true, true, {true, false}, true},
      {1, 9, false, false, {true, false}, false}, {0, 11, false, false, {true, false}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.area << "/" << c.sub << " f1 " << c.f1 << " f2 " << c.f2);
    kit_stage(5, c.area, c.sub);
    for (u32 f : {1u, 2u, 2017u, 1985u}) Sce_flag_clear(f);
    if (c.f1) flag_on(1);
    if (c.f2) flag_on(2);
    tile_at(1).part_list = kTileParts0;
    // Filled with ones so that the zero read back below proves the routine cleared the whole word,
    // not just the step byte.
    ps1_w32(kAreaWorkAddr + 4, 0xFFFFFFFF);
    st05::St05_apply_chapter_lock_rows();
    EXPECT_EQ(lock(), c.lock);
    EXPECT_EQ(tile_parts(), c.swapped ? kTileParts1 : kTileParts0);
    EXPECT_EQ(ps1_r32(kAreaWorkAddr + 4), 0u);
  }
}

TEST_F(DowntownArea, OpeningRoutineChoosesByFlagsAndSubArea) {
  // The one-off records: class 0x20 kind 4 in slots 10-13.
  auto record = [](Ps1Address at, u8 slot) {
    const u8 b[8] = {slot, kActorKind, 0, 0x20, 0, 0, 0, 0};
    kit_bytes(at, b, 8);
  };
  record(0x8013776C, 10);
  // Four variants for slot 11 and four for slot 12, 20 bytes apart. The tables adjoin: 0x80137780
  // + 4 * 20 is 0x801377D0. All are filled, so the count holds whichever variant is picked.
  for (u32 k = 0; k < 4; ++k) record(0x80137780 + 20 * k, 11), record(0x801377D0 + 20 * k, 12);
  record(0x8013232C, 10);
  record(0x80132340, 11);
  record(0x8013098C, 10);
  record(0x801309A0, 11);
  list(22, {{3, kActorKind, 0x20, 0, 0}});
  list(23, {{4, kActorKind, 0x20, 0, 0}});
  struct Case {
    std::vector<u32> flags;
    i32 sub;
    i32 result;
    u8 step;
    u32 taken;  // class-0x20 records
    i32 scene;  // -1 none
    bool done;  // flag 511
  };
  // Flag 512 overrides 516: the first row takes nothing, while 516 alone takes four records. Flag
  // 525 adds a second record to the one of 521. Flag 582 starts scene 88 in sub-area 10 but not in
  // 11. In these rows a result of 1 means the opening still holds the area, and 0 comes with flag
  // 511 set and the step at 0.
  const Case cases[] = {
      {{512, 516}, 0, 0, 0, 0, -1, true},
      {{516}, 0, 1, 254, 4, -1, false},
      {{530}, 0, 1, 10, 3, -1, false},
      {{521}, 0, 0, 0, 1, -1, true},
      {{521, 525}, 0, 0, 0, 2, -1, true},
      {{582}, 10, 1, 0, 0, 88, false},
      {{582}, 11, 0, 0, 0, -1, true},
      {{}, 0, 0, 0, 0, -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "first flag " << (c.flags.empty() ? 0 : c.flags[0]) << " sub " << c.sub);
    Pool_reset_actor_pools(0);
    for (u32 b = 0; b < 256; ++b) ps1_w8(kStoryFlagsAddr + b, 0);
    scene() = {};
    kit_stage(5, 0, c.sub);
    for (u32 f : c.flags) flag_on(f);
    ps1_w32(kAreaWorkAddr + 4, 0);
    EXPECT_EQ(st05::Stg_step_downtown_title_scenarios(kAreaWorkAddr), c.result);
    EXPECT_EQ(area_step(), c.step);
    EXPECT_EQ(static_cast<u32>(__builtin_popcount(ps1_r32(kPool20.occupancy))), c.taken);
    EXPECT_EQ(scene().active ? static_cast<i32>(scene().scene_id) : -1, c.scene);
    EXPECT_EQ(flag(511), c.done);
    if (c.step == 254) EXPECT_TRUE(flag(2016));
    if (c.step == 10) {
      EXPECT_TRUE(flag(565) && flag(2016));
      EXPECT_EQ(ps1_r32(kPool20.first + 0xB8), kPool20.first + kPool20.size) << "the lead names its partner";
    }
  }
  // A scene 88 start leaves the step at 0: the tests run again after it.
  for (u32 b = 0; b < 256; ++b) ps1_w8(kStoryFlagsAddr + b, 0);
  kit_stage(5, 0, 3);
  flag_on(582);
  scene() = {};
  st05::Stg_step_downtown_title_scenarios(kAreaWorkAddr);
  // Ends the scene by hand while flag 582 stays set, so the next call finds the same condition and
  // starts scene 88 once more.
  scene().active = 0;
  EXPECT_EQ(st05::Stg_step_downtown_title_scenarios(kAreaWorkAddr), 1);
  EXPECT_EQ(scene().scene_id, 88);
  EXPECT_EQ(area_step(), 0);
}

TEST_F(DowntownArea, TheQuestionOfTheGuardsWaitsForItsWindowAndOnlyTheFirstAnswerMovesOn) {
  ps1_w8(kAreaWorkAddr + 4, 10);
  flag_on(1657);
  // The low bits already read as answer 0, the first one, but the open bit is set too: the routine
  // must test the open bit before it takes the answer.
  ps1_w32(kTextStatusWord, TextStatus::open_bit(0) | 0);
  EXPECT_EQ(st05::Stg_step_downtown_title_scenarios(kAreaWorkAddr), 1);
  EXPECT_TRUE(flag(1657)) << "the window is still open";

  // The second answer: the flag goes, the step stays; flag 531 then starts scene 82.
  ps1_w32(kTextStatusWord, 1);
  st05::Stg_step_downtown_title_scenarios(kAreaWorkAddr);
  EXPECT_FALSE(flag(1657));
  EXPECT_EQ(area_step(), 10);
  st05::Stg_step_downtown_title_scenarios(kAreaWorkAddr);
  EXPECT_EQ(scene().active, 0);
  flag_on(531);
  st05::Stg_step_downtown_title_scenarios(kAreaWorkAddr);
  EXPECT_EQ(scene().scene_id, 82);
  EXPECT_EQ(area_step(), 254);

  // The first answer.
  for (u32 b = 0; b < 256; ++b) ps1_w8(kStoryFlagsAddr + b, 0);
  ps1_w8(kAreaWorkAddr + 4, 10);
  // Flags 2016, 565 and 736 are raised beforehand so that their clearing shows; 1657 must survive
  // this answer, although the second answer clears it.
  for (u32 f : {1657u, 2016u, 565u, 736u}) flag_on(f);
  ps1_w32(kTextStatusWord, 0);
  st05::Stg_step_downtown_title_scenarios(kAreaWorkAddr);
  for (u32 f : {586u, 531u, 532u, 740u, 1657u}) EXPECT_TRUE(flag(f)) << f;
  for (u32 f : {2016u, 565u, 736u}) EXPECT_FALSE(flag(f)) << f;
  EXPECT_EQ(ps1_r8(kGameStateBlockAddr + 0x78), 1);
  EXPECT_EQ(area_step(), 254);
  EXPECT_EQ(st05::Stg_step_downtown_title_scenarios(kAreaWorkAddr), 1);
  // Step 254 goes on returning 1, so the opening stays in charge until 255 is written, which the
  // test does here. The next call then returns 0, raises 511 and puts the step back to 0.
  ps1_w8(kAreaWorkAddr + 4, 255);
  EXPECT_EQ(st05::Stg_step_downtown_title_scenarios(kAreaWorkAddr), 0);
  EXPECT_TRUE(flag(511));
  EXPECT_EQ(area_step(), 0);
}

TEST_F(DowntownArea, MariskAreaByFlagsAndItsCompanionsFlagsStartScene5) {
  list(1, {{6, kActorKind, 0x20, 0, 0}});
  list(2, {{1, kActorKind, 0x20, 0, 0}, {2, kActorKind, 0x20, 0, 0}});
  struct Case {
    std::vector<u32> flags;
    u8 step;
    i32 scene;
    u32 mask;
    const char* released;
  };
  // A tracked slot n is mask bit 0x80000000 >> n: slots 1 and 2 of list 2 give 0x40000000 +
  // 0x20000000 = 0x60000000, and slot 6 of list 1 gives 0x02000000. Flag 520 turns flag 2's spawn
  // into scene 80; with no flag at all scene 12 starts.
  const Case cases[] = {
      {{512, 520}, 255, -1, 0, ""},
      {{520, 2}, 255, 80, 0, ""},
      {{2}, 1, -1, 0x60000000, ""},
      {{2, 1}, 255, -1, 0, "release 32 release 33"},
      {{5}, 255, -1, 0x02000000, ""},
      {{}, 255, 12, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "first flag " << (c.flags.empty() ? 0 : c.flags[0]));
    g_log = {};
    Pool_reset_actor_pools(0);
    for (u32 b = 0; b < 256; ++b) ps1_w8(kStoryFlagsAddr + b, 0);
    scene() = {};
    ps1_w32(st05::kSpawned.mask, 0);
    for (u32 f : c.flags) flag_on(f);
    ps1_w32(kAreaWorkAddr + 4, 0);
    st05::St05_step_marisk_doblin_area(kAreaWorkAddr);
    EXPECT_EQ(area_step(), c.step);
    EXPECT_EQ(scene().active ? static_cast<i32>(scene().scene_id) : -1, c.scene);
    if (c.scene == 12) EXPECT_EQ(ps1_r8(kSceneWorkAddr + 4), 0);
    EXPECT_EQ(ps1_r32(st05::kSpawned.mask), c.mask);
    EXPECT_EQ(g_log.joined(), c.released);
    if (c.step == 1) {
      // The talk point (class 0x40, slot 5) and the companion (class 0x20
      // kind 0x2A) beside the list.
      const Ps1Address talk = kPool40.first, companion = kPool20.first + 2 * kPool20.size;
      EXPECT_EQ(ps1_rec<ObjectHeader>(talk).kind, 9);
      EXPECT_EQ(ps1_r8(talk + 4), 5);
      EXPECT_EQ(ps1_load<i16>(talk + 0x14), 1836);
      EXPECT_EQ(ps1_load<i32>(talk + 0x24), 5215 << 16);
      // The companion is looked for in the third record of the pool because list 2 has already
      // filled the first two.
      EXPECT_EQ(ps1_rec<ObjectHeader>(companion).kind, 0x2A);
      EXPECT_EQ(ps1_load<i16>(companion + 0x14), 2028);
    }
    if (c.flags.size() && c.flags[0] == 512) {
      EXPECT_EQ(ps1_rec<ObjectHeader>(kPoolE0.first).kind, 0x32);
      EXPECT_EQ(ps1_r8(kPoolE0.first), 1);
    }
  }
}

// The companion's talk (flag 1601) or kick (flag 1602) moves the area on
// through the real scene driver: scene 5, flag 1, the flag-1 lock row, the
// list's slots 1 and 2 released.
TEST_F(DowntownArea, CompanionFlagsMoveTheMariskAreaToScene5) {
  ps1_w32(kSceneRoutineTable + 4 * 5, kSceneStandIn);
  list(2, {{1, kActorKind, 0x20, 0, 0}, {2, kActorKind, 0x20, 0, 0}});
  area_rows(0, 0, &st05::St05_step_marisk_doblin_area, &st05::St05_reset_title_scenario_set_flag_1FF);
  for (u32 which : {1601u, 1602u}) {
    SCOPED_TRACE(which);
    g_log = {};
    g_scenes = {};
    Pool_reset_actor_pools(0);
    for (u32 b = 0; b < 256; ++b) ps1_w8(kStoryFlagsAddr + b, 0);
    flag_on(2);
    ps1_w32(kAreaWorkAddr + 4, 0);
    for (u32 f = 0; f < 5; ++f) {
      // Frames 0 to 2 run without the flag and must stay at step 1; frame 3 raises it and reaches
      // 255 in that same frame. Frame 4 shows that nothing starts again: the log below holds one
      // scene.
      if (f == 3) flag_on(which);
      Scene_step_transition();
      EXPECT_EQ(area_step(), f < 3 ? 1 : 255) << f;
    }
    EXPECT_EQ(g_scenes.joined(), "5/0");
    EXPECT_TRUE(flag(1));
    EXPECT_EQ(lock(), std::make_pair(true, true));
    EXPECT_EQ(g_log.joined(), "release 32 release 33");
  }
}

TEST_F(DowntownArea, AttackChainWalksScenes14And6And7OnItsFlags) {
  for (u32 id : {14u, 6u, 7u}) ps1_w32(kSceneRoutineTable + 4 * id, kSceneStandIn);
  list(6, {{7, kActorKind, 0x20, 0, 0}});
  area_rows(0, 0, &st05::Stg_step_uptown_attack, &st05::St05_reset_title_scenario_set_flag_1FF);
  // Frame by frame: the flag the other side sets and the step after the frame.
  const std::vector<std::tuple<u32, u8, const char*>> frames = {
      {0, 1, "14/1"},  {0, 1, "14/1"},           {1553, 2, "14/1 14/2"}, {0, 2, "14/1 14/2"},
      {1568, 3, "14/1 14/2 6/0"}, {0, 4, "14/1 14/2 6/0"}, {1632, 5, "14/1 14/2 6/0 7/0"},
      {0, 255, "14/1 14/2 6/0 7/0"},
  };
  for (std::size_t f = 0; f < frames.size(); ++f) {
    SCOPED_TRACE(f);
    const auto& [set, step, started] = frames[f];
    // Zero marks a frame in which no flag arrives. Frames 1 and 3 then hold their step, while step
    // 3 moves to 4 and step 5 to 255 without one.
    if (set) flag_on(set);
    Scene_step_transition();
    EXPECT_EQ(area_step(), step);
    EXPECT_EQ(g_scenes.joined(), started);
  }
  EXPECT_TRUE(flag(1569));
  EXPECT_TRUE(flag(89));
  EXPECT_EQ(ps1_r32(st05::kSpawned.mask), 0x01000000u) << "list 6";
  EXPECT_EQ(lock(), std::make_pair(false, false)) << "the closing row";
  // The pair of kind-0x32 records came with the first scene.
  EXPECT_EQ(ps1_rec<ObjectHeader>(kPool20.first).kind, 0x32);
  EXPECT_EQ(ps1_r8(kPool20.first + kPool20.size + 0x0C), 1);

  // Step 0 swaps the node on every call, also when it moves straight on.
  for (u32 later : {9u, 89u}) {
    SCOPED_TRACE(later);
    for (u32 b = 0; b < 256; ++b) ps1_w8(kStoryFlagsAddr + b, 0);
    flag_on(later);
    tile_at(1).part_list = kTileParts0;
    ps1_w32(kAreaWorkAddr + 4, 0);
    st05::Stg_step_uptown_attack(kAreaWorkAddr);
    EXPECT_EQ(tile_parts(), kTileParts2);
    // Flag 9 lets the chain resume at step 3, past both parts of scene 14; flag 89 resumes it at
    // step 5, past the start of scene 7 as well.
    EXPECT_EQ(area_step(), later == 9 ? 3 : 5);
  }
}

TEST_F(DowntownArea, SpawnRoutinesSpawnTheirListsAndReleaseByTheMapAndFlags) {
  for (u32 n : {7u, 8u, 9u, 15u, 21u, 24u}) list(n, {{3, kActorKind, 0x20, 0, 0}, {4, kActorKind, 0x20, 0, 0}});
  list(21, {{4, kActorKind, 0x20, 0, 0}, {5, kActorKind, 0x20, 0, 0}, {6, kActorKind, 0x20, 0, 0},
            {7, kActorKind, 0x20, 0, 0}});
  list(15, {{0, kActorKind, 0x20, 0, 0}, {5, kActorKind, 0x20, 0, 0}, {6, kActorKind, 0x20, 0, 0}});
  struct Case {
    i32 (*fn)(Ps1Address);
    std::vector<u32> flags;
    u16 attr;
    u32 mask;
    u32 taken20;
    bool prop;
    u32 before = 0;  // tracked slots from earlier lists
  };
  const u32 s3 = 0x10000000, s4 = 0x08000000, s0 = 0x80000000, s5 = 0x04000000, s6 = 0x02000000, s7 = 0x01000000;
  // The second row takes four records but shows two mask bits, because lists 7 and 24 (0x18) use
  // the same slots 3 and 4. For list 8, attribute 256 leaves slot 4, and flag 512 leaves none but
  // places the class-0xE0 prop. For list 15, flag 521 alone gives slot 0 and 529 adds 5 and 6;
  // with 512 the earlier mask stays as it was. Flag 564 switches list 21 from slots 5 and 7 to 4
  // and 6.
  const Case cases[] = {
      {&st05::St05_spawn_area_list_07, {512}, 256, s3 | s4, 2, false},
      {&st05::St05_spawn_area_lists_07_18, {}, 0, s3 | s4, 4, false},
      {&st05::St05_spawn_area_list_08_once, {}, 0, s3 | s4, 2, false},
      {&st05::St05_spawn_area_list_08_once, {}, 256, s4, 1, false},
      {&st05::St05_spawn_area_list_08_once, {512}, 256, 0, 0, true},
      {&st05::St05_spawn_area_list_09_once_b, {}, 256, s3 | s4, 2, false},
      {&st05::St05_spawn_actor_list_0F_08CC_0, {}, 256, s5 | s6, 2, false},
      {&st05::St05_spawn_actor_list_0F_08CC_0, {521}, 0, s0, 1, false},
      {&st05::St05_spawn_actor_list_0F_08CC_0, {521, 529}, 0, s0 | s5 | s6, 3, false},
      {&st05::St05_spawn_actor_list_0F_08CC_0, {512, 521}, 0, s5 | s6, 0, true, s5 | s6},
      {&st05::St05_spawn_actor_list_15_0908_0, {}, 0, s5 | s7, 2, false},
      {&st05::St05_spawn_actor_list_15_0908_0, {564}, 0, s4 | s6, 2, false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    Pool_reset_actor_pools(0);
    for (u32 b = 0; b < 256; ++b) ps1_w8(kStoryFlagsAddr + b, 0);
    ps1_w32(st05::kSpawned.mask, c.before);
    for (u32 f : c.flags) flag_on(f);
    tile_at(1).attribute = c.attr;
    ps1_w32(kAreaWorkAddr + 4, 0);
    c.fn(kAreaWorkAddr);
    kit_stage_frame();
    EXPECT_EQ(ps1_r32(st05::kSpawned.mask), c.mask);
    EXPECT_EQ(static_cast<u32>(__builtin_popcount(ps1_r32(kPool20.occupancy))), c.taken20);
    EXPECT_EQ(ps1_r32(kPoolE0.occupancy) != 0, c.prop);
    EXPECT_EQ(area_step(), 255);
    // Flags are wiped for each case, so this also proves that the other routines leave flag 111
    // clear.
    EXPECT_EQ(flag(111), c.fn == &st05::St05_spawn_actor_list_15_0908_0);
    // A second call does nothing: the routine has done its work.
    const u32 mask = ps1_r32(st05::kSpawned.mask);
    c.fn(kAreaWorkAddr);
    EXPECT_EQ(ps1_r32(st05::kSpawned.mask), mask);
  }
  ps1_w32(kAreaWorkAddr + 4, 0);
  st05::St05_idle_area_entry_0868_4(kAreaWorkAddr);
  EXPECT_EQ(area_step(), 0);

  // A full class-0xE0 pool: the flag-512 form still finishes.
  for (u32 b = 0; b < 256; ++b) ps1_w8(kStoryFlagsAddr + b, 0);
  // The return value follows flag 512 (0x200): 1 while it is set, 0 once it is cleared below.
  flag_on(512);
  EXPECT_EQ(st05::St05_test_flag_200_and_arm_object(), 1);
  Sce_flag_clear(512);
  EXPECT_EQ(st05::St05_test_flag_200_and_arm_object(), 0);
}

}  // namespace
}  // namespace downtown
