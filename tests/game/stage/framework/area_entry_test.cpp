// Area entry set-up, the area handler runners and the shared one-shot and
// flag steps, on the overlays' own rows.
#include <string>

#include "game/stages/st05/st05.h"
#include "game/stages/st07/st07.h"
#include "game/stages/st09/st09.h"
#include "game/stages/st10/st10.h"
#include "game/stages/st1a/st1a.h"
#include "game/stages/st13/st13.h"
#include "game/stages/st1b/st1b.h"
#include "tests/game/kit/render_kit.h"
#include "tests/game/kit/stage_kit.h"

namespace {
// The handlers are plain functions reached through table addresses and cannot hold fixture state,
// so this shared log is how a test learns which of them ran and in what order.
KitCallLog g_area_log;
// Logs 1 if the runner passed the area work address, then sets the flag that marks the area as set
// up. That flag is what makes the runner skip the one-shot on its next call.
i32 one_shot_sets_flag(Ps1Address aw) {
  g_area_log.add("one-shot " + std::to_string(aw == kAreaWorkAddr));
  func_8001DA8C(kFlagAreaSetUp);
  return 0;
}
i32 row_handler(Ps1Address) {
  g_area_log.add("row");
  return 0;
}
// A test writes these numbers into an overlay's handler tables. SetUp ties each to its host
// function, so a runner that follows the table ends up in the functions above.
constexpr u32 kOneShot = 0x80030020, kRow = 0x80030030;
}  // namespace

class AreaEntry : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // The log is global and outlives the fixture, so without this a test could see entries left by
    // an earlier one.
    g_area_log = {};
    rows_.add(kOneShot, &one_shot_sets_flag, "one_shot");
    rows_.add(kRow, &row_handler, "row");
    rows_.install();
  }
  KitRows rows_;
};

TEST_F(AreaEntry, SetUpWritesTheGridExitsAndTheStagesTail) {
  struct Case {
    i32 sub_area;
    u8 lift;
  };
  // The two passes differ in the byte at 0x8011D4B2: sub-area 6 must give 3 and sub-area 7 must
  // give 27.
  for (const Case& c : {Case{6, 3}, Case{7, 27}}) {
    SCOPED_TRACE(c.sub_area);
    kit_stage(0x09, 0, c.sub_area);
    kit_area_map(0);
    ps1_w32(0x8011DAAC, 0x80170000);  // exit list of area 0
    ps1_w32(0x8011D488, 0x80170100);  // spawn table of area 0: empty
    ps1_w8(0x80170100, 0xFF);
    ps1_w32(0x8011BBB4, 0x80172000);  // the area's automap cell types
    // Starts at 0xFF so that the 0 read back below proves that the set-up cleared it.
    ps1_w32(kAreaOneShotWord, 0xFF);
    kit_automap_rows({{0x09, 0, 4, 4, kMapVisitBitsAddr + 16, 0, 0}});
    st09::Stg_entry_setup();
    // Origin 64 plus a width of 4 cells gives the end value of 68.
    EXPECT_EQ(ps1_r8(kScratchGridOriginX), 64);
    EXPECT_EQ(ps1_r8(kScratchGridEndZ), 68);
    EXPECT_EQ(ps1_r16(kScratchGridWidth), 4);
    EXPECT_EQ(ps1_r32(kScratchGridCells), kKitAreaCells);
    EXPECT_EQ(ps1_r32(kScratchGridTiles), kStageTileArray);
    EXPECT_EQ(ps1_r32(kScratchExitTable), 0x80170000u);
    EXPECT_EQ(ps1_r8(0x8011D4B2), c.lift);
    EXPECT_EQ(ps1_r8(kPlayerArmingByte), 1);
    EXPECT_TRUE(Sce_flag_test(22));
    EXPECT_EQ(ps1_r32(kAreaOneShotWord), 0u);
    EXPECT_EQ(ps1_r32(kAutomapWord), 3u);  // the area has its automap row
    EXPECT_EQ(ps1_r32(kAutomapCellTypes), 0x80172000u);
    EXPECT_EQ(ps1_r32(kAutomapBits), kMapVisitBitsAddr + 16);
  }
  // The real map answers on the grid the set-up wrote: floor, wall, step.
  struct Probe {
    i16 x, z;
    i32 ground;
  };
  // The probes come after the loop, so they use the grid left by the sub-area 7 pass. Each point
  // is stored as three signed 16-bit values, with y at -1.
  for (const Probe& p : {Probe{100, 100, -1}, Probe{1636, 100, -3969}, Probe{100, 1636, -40}}) {
    ps1_store<i16>(0x80170300, p.x);
    ps1_store<i16>(0x80170302, -1);
    ps1_store<i16>(0x80170304, p.z);
    EXPECT_EQ(func_80048EA4(0x80170300, 0, 0, 0x20), p.ground) << p.x << "," << p.z;
  }
}

TEST_F(AreaEntry, OneShotThatSetsTheFlagLetsTheRowHandlerRunTheSameFrame) {
  kit_stage(0x13, 2, 1);
  // The tables are keyed differently. The one-shot is looked up directly by area 2; the row
  // handler takes two steps, from sub-area 1 to a list at 0x80170200 and then to entry 2 of that
  // list.
  ps1_w32(0x80117354 + 4 * 2, kOneShot);         // one-shot table [area]
  ps1_w32(0x80117314 + 4 * 1, 0x80170200);       // row table [sub-area]
  ps1_w32(0x80170200 + 4 * 2, kRow);             // [area]
  // The flag is clear on this call, so the one-shot runs first; because it sets the flag, the row
  // handler follows within the same call. On the second call the flag is already set and the
  // one-shot is skipped.
  st13::Stg_area_handler_run();
  EXPECT_EQ(g_area_log.joined(), "one-shot 1 row");
  g_area_log = {};
  st13::Stg_area_handler_run();
  EXPECT_EQ(g_area_log.joined(), "row");
}

TEST_F(AreaEntry, SubAreaOutsideTheSixteenRowsIsAFatalErrorNamingTheTable) {
  // With the flag set, the runner goes past the one-shot to the row table, which is the lookup
  // under test.
  func_8001DA8C(kFlagAreaSetUp);
  // Valid sub-areas are 0 to 15. Sixteen words from 0x80117314 end at 0x80117354, where the
  // one-shot table starts, so an unchecked index of 16 would take a one-shot entry for a row list.
  for (i32 s : {-1, 16}) {
    kit_stage(0x13, 0, s);
    // EXPECT_DEATH runs its statement in a child process, so the loop carries on after the fatal
    // error.
    EXPECT_DEATH(st13::Stg_area_handler_run(), "area row handler table 0x80117314: sub-area " + std::to_string(s));
  }
  kit_stage(0x13, 0, 3);  // a row the stage data left 0
  EXPECT_DEATH(st13::Stg_area_handler_run(), "area row handler table");
}

TEST_F(AreaEntry, FlagPhaseStepMovesOnlyPastEachTimer) {
  struct Case {
    bool a, b;
    i16 counter;
    bool a_after, b_after;
    i16 counter_after;
  };
  // The two flags encode four phases: neither, 0x23A, 0x23B, both. Passing a phase's limit moves
  // on and restarts the counter at 0. In the first phase 10 stays and 11 moves on; in the second
  // 21 moves on; in the third 30 stays and 31 moves on. The last phase has no exit, so even 500 is
  // left in the counter.
  const Case cases[] = {
      {false, false, 10, false, false, 10}, {false, false, 11, true, false, 0},
      {true, false, 21, false, true, 0},    {false, true, 30, false, true, 30},
      {false, true, 31, true, true, 0},     {true, true, 500, true, true, 500},
  };
  kit_stage(0x1B, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.counter);
    // Both flags are forced to the case's values because the previous case's step may have changed
    // them.
    c.a ? func_8001DA8C(0x23A) : Sce_flag_clear(0x23A);
    c.b ? func_8001DA8C(0x23B) : Sce_flag_clear(0x23B);
    ps1_store<i16>(kGameStageLoadCounter, c.counter);
    st1b::Stg_advance_flags_23A_23B_by_timer_and_spawn(kAreaWorkAddr);
    EXPECT_EQ(Sce_flag_test(0x23A), c.a_after);
    EXPECT_EQ(Sce_flag_test(0x23B), c.b_after);
    EXPECT_EQ(ps1_load<i16>(kGameStageLoadCounter), c.counter_after);
  }
}

TEST_F(AreaEntry, MarkDoneAndTheStage7Request) {
  st1b::Stg_area_step_mark_done(kAreaWorkAddr);
  EXPECT_EQ(ps1_r32(kAreaOneShotWord), 0xFFu);
  // The mark touches just the low byte: 0x12 in the next byte survives, and the little-endian word
  // reads 0x12FF.
  ps1_w8(kAreaOneShotWord + 1, 0x12);
  st1b::Stg_area_step_mark_done(kAreaWorkAddr);
  EXPECT_EQ(ps1_r32(kAreaOneShotWord), 0x12FFu);
  st07::Stg_request_stage_7_entry(3);
  const auto& r = stage_change_request();
  EXPECT_EQ(r.mode, 0xFF);
  EXPECT_EQ(r.target_stage, 7);
  EXPECT_EQ(r.target_area, 3);
  EXPECT_EQ(r.fade_in, 0xFF);
  EXPECT_EQ(r.fade_out, 0xFF);
  EXPECT_EQ(r.place_flag, 0);
}

TEST_F(AreaEntry, SceneRunnerSetsTheFlagItselfInSubArea11) {
  // The one-shot is in the table for both runs, so its absence from the first log means that
  // sub-area 11 passes it over, not that the entry was empty.
  ps1_w32(0x80130970, kOneShot);
  ps1_w32(0x80130930 + 4 * 11, 0x80170200);
  ps1_w32(0x80130930 + 4 * 2, 0x80170200);
  ps1_w32(0x80170200, kRow);
  kit_stage(0x05, 0, 11);
  st05::Stg_run_area_scene_handler();
  EXPECT_EQ(g_area_log.joined(), "row");
  EXPECT_TRUE(Sce_flag_test(kFlagAreaSetUp));
  g_area_log = {};
  // The first run left the flag set; it has to be clear again for the one-shot to be due in
  // sub-area 2.
  Sce_flag_clear(kFlagAreaSetUp);
  kit_stage(0x05, 0, 2);
  st05::Stg_run_area_scene_handler();
  EXPECT_EQ(g_area_log.joined(), "one-shot 1 row");
}

TEST_F(AreaEntry, OneShotAlreadyDoneOnlySetsTheFlag) {
  kit_stage(0x13, 0);
  func_8001DA8C(0x238);
  // 0xFF in this byte is the mark that Stg_area_step_mark_done writes. With it in place the step
  // still sets the area flag, but leaves 0x239 clear even though 0x238 is set.
  ps1_w8(kAreaOneShotWord, 0xFF);
  st13::Stg_flag_1FF_set_with_flag_238_spawn(kAreaWorkAddr);
  EXPECT_TRUE(Sce_flag_test(kFlagAreaSetUp));
  EXPECT_FALSE(Sce_flag_test(0x239));
}

TEST_F(AreaEntry, DoorOpensOnlyWithFlag7B1AndThePlayerOnItsTile) {
  kit_stage(0x09, 0);
  kit_area_map(0);
  auto& row = ps1_rec<StageSubgridRow>(kStageSubgridTableAddr);
  ps1_w8(kScratchGridOriginX, row.x);
  ps1_w8(kScratchGridOriginZ, row.z);
  ps1_w8(kScratchGridEndX, 68);
  ps1_w8(kScratchGridEndZ, 68);
  ps1_w16(kScratchGridWidth, 4);
  ps1_w16(kScratchGridDepth, 4);
  ps1_w32(kScratchGridCells, kKitAreaCells);
  ps1_w32(kScratchGridTiles, kStageTileArray);
  // Cells are 16 bits wide and 4 to a row, so cell (1, 1) is entry 1 * 4 + 1 = 5. The player at
  // (600, 600) stands on it.
  ps1_w16(kKitAreaCells + 2 * 5, 9);  // tile 9 at cell (1, 1)
  ps1_store<i16>(kPlayerRecordAddr + 0x14, 600);
  ps1_store<i16>(kPlayerRecordAddr + 0x18, 600);
  // The write pointer starts at the head of the queue, so the door's command can be read back
  // there and the pointer must advance by exactly one command.
  ps1_w32(kSoundCommandWritePtr, kSoundCommandQueueAddr);
  const Ps1Address door = 0x800BF118;
  ps1_store<i16>(door + 0x38, 700);
  // The word at +0x44 is the tile number the door waits for. The first call has the right tile but
  // no flag, the second has the flag but tile 8; both must leave the byte at +8 at 0.
  ps1_w32(door + 0x44, 9);
  st09::Stg_door_open_on_flag_7B1_at_tile(door);
  EXPECT_EQ(ps1_r8(door + 8), 0);
  func_8001DA8C(0x7B1);
  ps1_w32(door + 0x44, 8);
  st09::Stg_door_open_on_flag_7B1_at_tile(door);
  EXPECT_EQ(ps1_r8(door + 8), 0);
  ps1_w32(door + 0x44, 9);
  st09::Stg_door_open_on_flag_7B1_at_tile(door);
  EXPECT_EQ(ps1_r8(door + 8), 2);
  EXPECT_EQ(ps1_r8(door + 0x0B), 16);
  EXPECT_TRUE(Sce_flag_test(0x7B2));
  const auto& sound = ps1_rec<SoundCommand>(kSoundCommandQueueAddr);
  EXPECT_EQ(sound.kind, 1);
  EXPECT_EQ(sound.id, 261);
  EXPECT_EQ(sound.a, 700);  // the door's position
  EXPECT_EQ(ps1_r32(kSoundCommandWritePtr), kSoundCommandQueueAddr + sizeof(SoundCommand));
}

// An area with empty background, exit, spawn and environment rows in every
// per-area table of the overlay's set-up.
void kit_empty_area(const Ps1Address* tables, u32 n, u32 area) {
  constexpr Ps1Address kEmpty = 0x80172000;  // 11 zero words, and an 0xFF end row
  ps1_w8(kEmpty + 64, 0xFF);
  // The order of the caller's tables matters: index 2 must be the spawn table, which needs the
  // 0xFF end row, while the others get zero words. A table address of 0 is skipped.
  for (u32 i = 0; i < n; ++i)
    if (tables[i]) ps1_w32(tables[i] + 4 * area, i == 2 ? kEmpty + 64 : kEmpty);
}

TEST_F(AreaEntry, Stage10LoadsLaterUseTheAlternativeExitAndSwappedTile) {
  const Ps1Address tables[] = {0x8010F394, 0x8010F754, 0x8010F58C};
  kit_empty_area(tables, 3, 0);
  kit_stage(0x10, 0);
  kit_area_map(0);
  ps1_w16(kKitAreaCells + 2 * 5, 9);  // tile 9 at cell (1, 1)
  // This position falls in cell (1, 1), which leads the set-up to tile 9 as the one to change.
  ps1_store<i16>(0x8010F90C, 600);
  ps1_store<i16>(0x8010F910, 600);
  // The words are pairs of key and address. Tile 9 must end up with the second pair's address,
  // 0x80171300.
  kit_words(kStageIdTableAddr, {0x180200, 0x80171200, 0x180300, 0x80171300});  // the map pack's key table
  // The 24 bytes are all different, 0xA0 to 0xB7, so checking the first and last destination bytes
  // pins both ends of the copy.
  for (u32 i = 0; i < 24; ++i) ps1_w8(0x8010F604 + i, c_u8(0xA0 + i));
  func_8001DA8C(538);
  // With flag 538 set, the change waits for a counter above 10, so the values 10 and 11 test both
  // sides of the limit.
  ps1_store<i16>(kGameStageLoadCounter, 10);
  st10::Stg_entry_setup();  // not yet: ten loads
  EXPECT_FALSE(Sce_flag_test(539));
  EXPECT_EQ(ps1_r8(0x8010F5D4), 0);
  EXPECT_EQ(ps1_rec<MapTile>(kStageTileArray + 12 * 9).part_list, 0u);
  ps1_store<i16>(kGameStageLoadCounter, 11);
  st10::Stg_entry_setup();
  EXPECT_TRUE(Sce_flag_test(539));
  EXPECT_EQ(ps1_r8(0x8010F5D4), 0xA0);
  EXPECT_EQ(ps1_r8(0x8010F5D4 + 23), 0xA0 + 23);
  EXPECT_EQ(ps1_rec<MapTile>(kStageTileArray + 12 * 9).part_list, 0x80171300u);
  EXPECT_EQ(ps1_r8(kPlayerArmingByte), 1);
}

TEST_F(AreaEntry, Stage1AArmsThePlayerUnlessAScenedWithAnIdRuns) {
  const Ps1Address tables[] = {0x8012DAFC, 0x8012E4CC, 0x8012E0E0};
  struct Case {
    u8 active, id;
    i8 arming;
    u16 weapons;
    bool reset;  // the weapon action ended
  };
  // An active scene alone does not disarm the player: with id 0 the result is the same as with no
  // scene. With id 4 arming becomes -1, the weapons word drops from 0x0505 to 0x0100 and the
  // weapon action ends.
  for (const Case& c : {Case{0, 0, 1, 0x0505, false}, Case{1, 0, 1, 0x0505, false},
                        Case{1, 4, -1, 0x0100, true}}) {
    SCOPED_TRACE(c.id);
    g_area_log = {};
    kit_empty_area(tables, 3, 11);
    kit_stage(0x1A, 11);
    kit_area_map(11);
    ps1_w16(kPlayerRecordAddr + 0x170, 0x0505);
    // This reference points into the emulated memory, so the checks after the set-up see its
    // changes through it.
    auto& pl = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
    pl.weapon_action = 0x41;
    pl.weapon_ready = 6;
    auto& scene = ps1_rec<SceneWork>(kSceneWorkAddr);
    scene.active = c.active;
    scene.scene_id = c.id;
    ps1_w32(0x8012CF28 + 4 * 11, 0x80172000);  // the area's automap cell types
    kit_automap_rows({{0x1A, 11, 4, 4, kMapVisitBitsAddr + 16, 0, 0}});
    // Cleared in each pass, or the 3 left by the previous case would satisfy the check below.
    ps1_w32(kAutomapWord, 0);
    st1a::Stg_entry_setup();
    EXPECT_EQ(ps1_r32(kAutomapWord), 3u);  // the area has its automap row
    EXPECT_EQ(ps1_r32(kAutomapCellTypes), 0x80172000u);
    EXPECT_EQ(ps1_rec<PlayerRecord>(kPlayerRecordAddr).arming, c.arming);
    EXPECT_EQ(ps1_r16(kPlayerRecordAddr + 0x170), c.weapons);
    EXPECT_EQ(pl.weapon_action, c.reset ? 0 : 0x41);
    EXPECT_EQ(pl.weapon_ready, c.reset ? 7 : 6);
    EXPECT_EQ(g_area_log.joined(), "");
  }
}
