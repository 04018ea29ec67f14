// The ruin dungeon's scripts on stage 0x13 played frame by frame: the area
// handlers (the door scene first, the exit gate's locks and scene 0x38), the
// phase cycle by stage entries, the message boxes, the boss trio (a full pool
// too), the exit to stage 0x16 and scene 0x38 to its end or skipped at once.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/stages/st13/dungeon.h"
#include "tests/game/kit/actor_kit.h"
#include "tests/game/kit/scene_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

using namespace st13;

// The two tables lie 0x40 bytes apart, which is sixteen words. area_handler() fills sixteen
// one-shot entries but only the first row word, the one for sub-area 0.
constexpr Ps1Address kRowTable = 0x80117314, kOneShot = 0x80117354;
constexpr Ps1Address kAreaList = 0x801D4000;  // the sub-area's handler list
// Scratch blocks for the test's own tables. Message rows take ten bytes each, so 25 fit before the
// spawn records begin at 0x801D4200.
constexpr Ps1Address kMessageRows = 0x801D4100, kSpawnRecords = 0x801D4200, kCueRows = 0x801D4400;
constexpr Ps1Address kCameraScript = 0x801D4500, kScripts = 0x801D4600;
constexpr u8 kTriggerKind = 0x30, kTrioKindC0 = 0x04, kExitKind = 0x05, kSpawnKind = 0x50;
// Stands for "no scene running". Zero would not do, because scene 0 is the door scene the handlers
// start.
constexpr u32 kNoScene = 0xFF;

// Tests drive the dungeon in two ways. Some call a handler directly on the area work and read its
// step byte; others install routines in the tables and let kit->play() run whole frames. The
// derived fixtures add the tables for their own objects.
class DungeonTest : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    enter(0);
    rows_ = std::make_unique<KitRows>();
    rows_->add(kKitIdleActorRow, kit_idle_actor, "idle_actor");
    rows_->install();
    kit_idle_class20_kinds(kScratchKindTable20, kKitKindTables);
    kit = std::make_unique<KitScenePlay>(0x13, game_fn_addr(st13::Stg_area_handler_run));
    // The tests close message windows themselves through close_windows(), so they choose the frame
    // on which a waiting state may go on.
    kit->message_frames = 0;
    func_8001DA8C(kFlagAreaSetUp);  // the one-shot handlers have run
    // The XA tables of group 2: file 1's pair lists empty.
    kit_words(kXaGroupFileTable + 8, {0x80090000});
    kit_words(kXaGroupEntryTable + 8, {0x80090100});
    kit_words(0x80090000, {30, 31});
    kit_words(0x80090100, {0x80090200, 0x80090200});
  }
  // Taken down in the reverse order of SetUp: the scene player goes first, then the rows, then the
  // base fixture.
  void TearDown() override {
    kit.reset();
    rows_.reset();
    ObjectTest::TearDown();
  }
  static void enter(u32 area) {
    kit_stage(0x13, area, 0);
    kit_area_map(area);
  }
  // The current area runs `handler` (every other area too).
  static void area_handler(StgRoutine* handler) {
    // All sixteen areas get the same handler and an idle one-shot routine, so whatever happens in
    // a frame comes from the handler under test or from placed objects, whichever area is entered.
    ps1_w32(kRowTable, kAreaList);
    for (u32 a = 0; a < 16; ++a) {
      ps1_w32(kAreaList + 4 * a, game_fn_addr(handler));
      ps1_w32(kOneShot + 4 * a, game_fn_addr(St13_idle_area_0A_and_0D));
    }
  }
  // Step byte of the area work. The handlers that finish for good leave 255 here, and tests write
  // 0 to make a handler run as on a new visit.
  static u8 area_step() { return ps1_r8(kAreaWorkAddr + 4); }
  static SceneWork& scene() { return ps1_rec<SceneWork>(kSceneWorkAddr); }
  // The id byte may keep its old value after a scene is switched off, so the active word is asked
  // first.
  static u32 scene_id() { return scene().active ? ps1_r8(kSceneWorkAddr + 1) : kNoScene; }
  // Lock flag of one row: row 2 is flag 2018, row 3 is 2019. Its companion at 1984 + row is
  // checked separately, since area 1 leaves it clear and the trio sets it.
  static bool paired(u32 row) { return flag(2016 + row); }
  // Records of the class-0x20 kinds a spawn made, counted.
  static u32 spawned() {
    // Filters on kind 0x50, so other records in the pool do not disturb the count.
    u32 n = 0;
    for (u32 i = 0; i < kPool20.slots; ++i)
      if (ps1_r8(kPool20.first + kPool20.size * i) != 0 && ps1_r8(kPool20.first + kPool20.size * i + 2) == kSpawnKind)
        ++n;
    return n;
  }
  // Writes n records 20 bytes apart, each with its own slot. Distinct slots matter: two records
  // sharing one could not both be counted by spawned().
  static void spawn_records(Ps1Address at, u32 n) {
    for (u32 i = 0; i < n; ++i) {
      auto& r = ps1_rec<SceneSpawnRecord>(at + 20 * i);
      r = {};
      r.slot = c_u8(static_cast<i32>(i));
      r.kind = kSpawnKind;
      r.pool_class = 0x20;
      r.x = c_s16(static_cast<i32>(100 * i));
      r.y = -1;
    }
  }
  // The player standing idle at a point.
  static void stand(i32 x, i32 y, i32 z) {
    // Placing the player is not enough: mode, state, airborne and control flags are reset too, so
    // an input lock or a jump left by an earlier step does not carry over. Smaller y is higher up.
    player_at(x, y, z);
    auto& p = player();
    p.mode = 1;
    p.state = 0;
    p.airborne = 0;
    p.control_flags = 0;
  }
  static PlayerRecord& player() { return ps1_rec<PlayerRecord>(kPlayerRecordAddr); }
  static void close_windows() { Moji_work_stop_all(); }
  std::unique_ptr<KitRows> rows_;
  std::unique_ptr<KitScenePlay> kit;
};

// ---- area handlers ----

TEST_F(DungeonTest, WithTheDoorFlagTheAreaOneAndExitGateHandlersStartScene0EveryFrameFirst) {
  struct Case {
    const char* name;
    StgRoutine* handler;
    u8 step_after;  // with the door flag: the handler's own step still ran
  };
  // Area 1 stays at step 0 because the door scene comes before its own work. The exit gate still
  // moves from 0 to 1, and area 0, begun at step 1, stays there.
  const Case cases[] = {{"area 1", St13_enable_area_1_entry_3, 0},
                        {"exit gate", St13_step_console_exit_gate, 1},
                        {"area 0 step 1", St13_init_area_0_counters, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sce_flag_clear(kFlagDoorScene);
    Sce_flag_clear(2018);
    Sce_flag_clear(2019);
    // Area 0 begins at step 1, the value its one-time clearing leaves behind, so this case covers
    // the later frames.
    ps1_w8(kAreaWorkAddr + 4, c.handler == St13_init_area_0_counters ? 1 : 0);
    func_8001DA8C(kFlagDoorScene);
    for (int f = 0; f < 2; ++f) {
      // Switched off before each call, so the second pass proves that the scene is started anew
      // and not merely still running.
      scene().active = 0;
      c.handler(kAreaWorkAddr);
      EXPECT_EQ(scene_id(), 0u) << f;
    }
    EXPECT_EQ(area_step(), c.step_after);
    // Area 1's lock is not set while the door flag stands.
    EXPECT_EQ(paired(3), false);
  }
  // Without the flag, area 1 sets its lock once.
  Sce_flag_clear(kFlagDoorScene);
  scene().active = 0;
  ps1_w8(kAreaWorkAddr + 4, 0);
  St13_enable_area_1_entry_3(kAreaWorkAddr);
  EXPECT_TRUE(paired(3));
  EXPECT_FALSE(flag(1984 + 3));
  EXPECT_EQ(area_step(), 255);
  EXPECT_EQ(scene_id(), kNoScene);
  // Once the console is open it stays unlocked.
  Scene_update_paired_slot_flags(3, 0, 0);
  // Step 0 makes the handler decide again. With the console open it neither sets the lock nor
  // moves on to 255.
  ps1_w8(kAreaWorkAddr + 4, 0);
  func_8001DA8C(kFlagConsoleOpen);
  St13_enable_area_1_entry_3(kAreaWorkAddr);
  EXPECT_FALSE(paired(3));
  EXPECT_EQ(area_step(), 0);
}

TEST_F(DungeonTest, TheFirstAreaClearsTheLiftWordsOnceAndTheSceneFlagHandlersClear1569To1594) {
  // Little-endian halfwords 0x1111, 0x2222, 0x3333 and 0x4444. Clearing the first three leaves
  // 0x44440000 in the second word, which shows that the fourth is not touched.
  kit_words(kLiftWords, {0x22221111, 0x44443333});
  ps1_w8(kLiftByte, 9);
  St13_init_area_0_counters(kAreaWorkAddr);
  EXPECT_EQ(ps1_r8(kLiftByte), 0);
  EXPECT_EQ(ps1_r32(kLiftWords), 0u);
  EXPECT_EQ(ps1_r32(kLiftWords + 4), 0x44440000u);  // the three words only
  EXPECT_TRUE(flag(kFlagLiftWordsSet));
  EXPECT_EQ(area_step(), 1);
  // A later visit keeps the lift words the lifts left.
  ps1_w16(kLiftWords, 300);
  // The step goes back to 0 but kFlagLiftWordsSet stays raised, and that flag is what protects the
  // 300 from a second clearing.
  ps1_w8(kAreaWorkAddr + 4, 0);
  St13_init_area_0_counters(kAreaWorkAddr);
  EXPECT_EQ(ps1_r16(kLiftWords), 300);

  // Sets one flag on each side of the cleared range 0x621 to 0x63A (1569 to 1594), so an error of
  // one at either end would show.
  for (u32 n = 1568; n <= 1595; ++n) func_8001DA8C(n);
  St13_clear_scene_flags_621_to_63A(kAreaWorkAddr);
  EXPECT_TRUE(flag(1568));
  EXPECT_FALSE(flag(1569));
  EXPECT_FALSE(flag(1594));
  EXPECT_TRUE(flag(1595));
}

TEST_F(DungeonTest, TheSpawnListHandlersSpawnOnceAndMarkTheirStepDone) {
  spawn_records(kSpawnRecords, 2);
  // Both lists point at the same records but hold different counts, 2 and 1, so the number spawned
  // tells which list was used.
  kit_words(kSpawnListFF, {2, kSpawnRecords});
  kit_words(kSpawnListEntry, {1, kSpawnRecords});
  // Flag 1580 lies within the range 1569 to 1594. The first handler must leave it set, the second
  // must clear it.
  func_8001DA8C(1580);
  St13_spawn_list_set_FF_72A4_11(kAreaWorkAddr);
  St13_spawn_list_set_FF_72A4_11(kAreaWorkAddr);
  EXPECT_EQ(spawned(), 2u);
  EXPECT_EQ(area_step(), 255);
  EXPECT_TRUE(flag(1580));
  // Empties the pool and resets the step, so the next count starts from nothing and the second
  // handler is free to run.
  Pool_reset_actor_pools(0);
  ps1_w8(kAreaWorkAddr + 4, 0);
  St13_start_entry_script_and_clear_scene_flags(kAreaWorkAddr);
  St13_start_entry_script_and_clear_scene_flags(kAreaWorkAddr);
  EXPECT_EQ(spawned(), 1u);
  EXPECT_FALSE(flag(1580));
  EXPECT_EQ(area_step(), 255);
}

TEST_F(DungeonTest, ThePhaseCycleNeedsMoreThan10_20_30EntriesAndSpawnsThePhasesCount) {
  spawn_records(kPhaseRecords, 4);
  spawn_records(kPhaseRecords13, 4);
  // Four counts for area 0, then four for area 13. Within each group the order is no flag, A, B,
  // both: area 13 with both flags reads the eighth byte, 1.
  kit_bytes(kPhaseCounts, std::array<u8, 8>{1, 2, 3, 4, 4, 3, 2, 1}.data(), 8);
  struct Case {
    bool a, b;
    u16 entries;
    u32 area;
    bool a_after, b_after;
    u16 entries_after;
    u32 spawned;  // by the phase before the change
  };
  // With no flag, 10 entries change nothing, while 11 set A and reset the count to 0. That visit
  // still spawns one record, the count of the phase it came in with. With both flags set the cycle
  // has ended, so even 500 entries are kept.
  const Case cases[] = {
      {false, false, 10, 0, false, false, 10, 1}, {false, false, 11, 0, true, false, 0, 1},
      {true, false, 20, 0, true, false, 20, 2},   {true, false, 21, 0, false, true, 0, 2},
      {false, true, 30, 0, false, true, 30, 3},   {false, true, 31, 0, true, true, 0, 3},
      {true, true, 500, 0, true, true, 500, 4},   {false, false, 11, 13, true, false, 0, 4},
      {true, true, 0, 13, true, true, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << c.b << " " << c.entries << " area " << c.area);
    Pool_reset_actor_pools(0);
    ps1_w8(kGameStageArea + 1, c_u8(static_cast<i32>(c.area)));
    c.a ? func_8001DA8C(kFlagPhaseA) : Sce_flag_clear(kFlagPhaseA);
    c.b ? func_8001DA8C(kFlagPhaseB) : Sce_flag_clear(kFlagPhaseB);
    game_block().stage_entry_count = c.entries;
    St13_step_flag_23A_23B_phase_and_spawn_records(kAreaWorkAddr);
    EXPECT_EQ(flag(kFlagPhaseA), c.a_after);
    EXPECT_EQ(flag(kFlagPhaseB), c.b_after);
    EXPECT_EQ(game_block().stage_entry_count, c.entries_after);
    EXPECT_EQ(spawned(), c.spawned);
  }
}

// ---- message boxes ----

class DungeonMessages : public DungeonTest {
 protected:
  // The area handler idles, so messages can come only from the trigger object. A box's routine
  // number is an index into the four message routines installed here.
  void SetUp() override {
    DungeonTest::SetUp();
    area_handler(St13_idle_area_0A_and_0D);
    stage_kind(kScratchKindTableE0, kTriggerKind, game_fn_addr(St13_dispatch_player_area_trigger_states));
    kit_words(kMessageTriggerModes,
              {game_fn_addr(St13_find_player_area_trigger), game_fn_addr(St13_dispatch_player_area_trigger)});
    kit_words(kMessageRoutines,
              {game_fn_addr(St13_request_area_message_once), game_fn_addr(St13_request_message_09_after_player_transition),
               game_fn_addr(St13_run_area_message_0B_once),
               game_fn_addr(St13_request_message_10_after_actor_pool_clears)});
    ps1_w32(kMessageLists + 4 * 0, kMessageRows);
    stand(0, -1, 0);
  }
  // Area 0's boxes: (x, z, width, depth, routine), then the end row.
  static void boxes(const std::vector<std::array<i32, 5>>& rows) {
    // Runs one past the last box to write the end row. An empty vector therefore gives a list that
    // holds the end row alone, which differs from an area with no list pointer.
    for (std::size_t i = 0; i <= rows.size(); ++i) {
      auto& r = ps1_rec<RuinMessageRow>(kMessageRows + 10 * i);
      if (i == rows.size()) {
        r = {0, 0, 0, 0, 0, kMessageListEnd};
        break;
      }
      r = {c_s16(rows[i][0]), c_s16(rows[i][1]), c_u16(rows[i][2]), c_u16(rows[i][3]), 0, c_u8(rows[i][4])};
    }
  }
  static Ps1Address trigger() { return kit_place(kPoolE0, 2, 1, kTriggerKind); }
};

TEST_F(DungeonMessages, ABoxHoldsItsLowerEdgesNotItsUpperOnesAndItsMessageShowsOncePerGame) {
  boxes({{1000, 2000, 200, 100, 0}});
  const Ps1Address t = trigger();
  struct Spot {
    i32 x, z;
    bool inside;
  };
  // With x 1000 and width 200 the box covers 1000 to 1199; with z 2000 and depth 100 it covers
  // 2000 to 2099. The spots test both corners and one step past each side.
  const Spot spots[] = {{999, 2050, false}, {1000, 2000, true}, {1199, 2099, true}, {1200, 2050, false},
                        {1100, 2100, false}, {1100, 1999, false}};
  kit->play(1);  // state 1: the list is searched
  for (const Spot& s : spots) {
    SCOPED_TRACE(testing::Message() << s.x << "," << s.z);
    stand(s.x, -1, s.z);
    // Flag, window and message log are cleared for each spot, because a message shown at one spot
    // would keep the next from showing it.
    Sce_flag_clear(1604);
    close_windows();
    kit->messages.clear();
    kit->play(3);  // state 0 again, the search, the routine
    EXPECT_EQ(flag(1604), s.inside);
    EXPECT_EQ(kit->messages, s.inside ? std::vector<i32>{7} : std::vector<i32>{});
    EXPECT_EQ(ps1_r8(t + 8), 0);  // back to the search
  }
  // Shown once: standing on in the box shows nothing more.
  stand(1100, -1, 2050);
  kit->play(3);
  EXPECT_EQ(kit->messages, std::vector<i32>{7});
  close_windows();
  kit->messages.clear();
  kit->play(6);
  EXPECT_TRUE(kit->messages.empty());
  // Nor once the console is open.
  Sce_flag_clear(1604);
  // Flag 1604 has just been cleared, so the silence that follows is owed to the console flag
  // alone.
  func_8001DA8C(kFlagConsoleOpen);
  kit->play(4);
  EXPECT_TRUE(kit->messages.empty());
  EXPECT_FALSE(flag(1604));
}

TEST_F(DungeonMessages, AnAreaWithoutBoxesFreesTheTriggerAndAnEmptyListKeepsItSearching) {
  // A zero list pointer means the area has no boxes, and the trigger frees itself in its first
  // frame.
  ps1_w32(kMessageLists, 0);
  const Ps1Address t = trigger();
  kit->play(1);
  EXPECT_EQ(ps1_r8(t), 0);
  ps1_w32(kMessageLists, kMessageRows);
  boxes({});
  const Ps1Address u = trigger();
  kit->play(5);
  EXPECT_EQ(ps1_r8(u) & 1, 1);
  // Read as a little-endian halfword: byte 8 is 0, so it is still searching, and byte 9 is 1, past
  // its first state.
  EXPECT_EQ(ps1_r16(u + 8), 0x0100);
}

TEST_F(DungeonMessages, Message9WaitsForALandingNoHigherThan34) {
  boxes({{-500, -500, 1000, 1000, 1}});
  const Ps1Address t = trigger();
  kit->play(3);
  EXPECT_EQ(ps1_r8(t + 8), 0);  // on the ground: nothing to wait for
  player().airborne = 1;
  kit->play(3);
  // Byte 8 at 1 means a box's routine is running, and byte 10 is that routine's own step. Here it
  // has seen the player in the air and waits for the landing.
  EXPECT_EQ(ps1_r8(t + 8), 1);
  EXPECT_EQ(ps1_r8(t + 10), 1);
  kit->play(4);  // in the air: it waits
  EXPECT_EQ(ps1_r8(t + 10), 1);
  // Landed higher up: no message, the search again.
  player().pos[1] = -35;
  player().airborne = 0;
  kit->play(1);
  EXPECT_EQ(ps1_r8(t + 8), 0);
  EXPECT_EQ(ps1_r8(t + 10), 0);
  EXPECT_FALSE(flag(1605));
  player().airborne = 1;
  kit->play(3);
  player().pos[1] = -34;
  player().airborne = 0;
  kit->play(1);
  EXPECT_TRUE(flag(1605));
  EXPECT_EQ(kit->messages, std::vector<i32>{9});
}

TEST_F(DungeonMessages, Message11WaitsForTheSceneHoldsThePlayerAndReleasesHimWhenClosed) {
  boxes({{-500, -500, 1000, 1000, 2}});
  trigger();
  scene().active = 1;
  ps1_w8(kSceneWorkAddr + 1, 0xFF);  // a scene the runner leaves alone
  kit->play(4);
  EXPECT_TRUE(kit->messages.empty());
  scene().active = 0;
  kit->play(3);
  EXPECT_TRUE(flag(1607));
  EXPECT_EQ(kit->messages, std::vector<i32>{11});
  // The player's input stays locked while the window stands, and is given back in the first frame
  // after it closes.
  EXPECT_NE(player().control_flags & kControlNoInput, 0);
  close_windows();
  kit->play(1);
  EXPECT_EQ(player().control_flags & kControlNoInput, 0);
}

TEST_F(DungeonMessages, Message16ComesWhenTheClass40PoolHasFilledAndEmptied) {
  boxes({{-500, -500, 1000, 1000, 3}});
  const Ps1Address t = trigger();
  stage_kind(kScratchKindTable40, 0x11, kKitIdleActorRow);
  kit->play(4);
  // Step 1 waits for the pool to hold a foe and step 2 for it to empty again. Without step 1 an
  // empty pool on arrival would pass for a finished fight.
  EXPECT_EQ(ps1_r8(t + 10), 1);
  const Ps1Address foe = kit_place(kPool40, 1, 1, 0x11);
  kit->play(2);
  EXPECT_EQ(ps1_r8(t + 10), 2);
  EXPECT_TRUE(kit->messages.empty());
  Pool_defer_class40_free(foe);
  kit->play(2);
  EXPECT_TRUE(flag(1610));
  EXPECT_EQ(kit->messages, std::vector<i32>{16});
  // The fight won before: no wait at all.
  Sce_flag_clear(1610);
  func_8001DA8C(kFlagTrioWon);
  kit->play(4);
  EXPECT_EQ(ps1_r8(t + 10), 0);
}

// ---- the boss trio and the exit ----

class DungeonTrio : public DungeonTest {
 protected:
  void SetUp() override {
    DungeonTest::SetUp();
    area_handler(St13_idle_area_0A_and_0D);
    stage_kind(kScratchKindTableC0, kTrioKindC0, game_fn_addr(St13_dispatch_boss_trio_controller));
    stage_kind(kScratchKindTable40, kTrioKind, kKitIdleActorRow);
    kit_words(kTrioModes, {game_fn_addr(St13_spawn_boss_actor_trio), game_fn_addr(St13_dispatch_boss_trio_controller_phase),
                           game_fn_addr(St13_defer_record_24_free_50D4)});
    kit_words(kTrioStates, {game_fn_addr(St13_start_boss_intro_at_upper_height), game_fn_addr(St13_activate_boss_actor_trio),
                            game_fn_addr(St13_finish_boss_when_trio_is_defeated),
                            game_fn_addr(St13_cue_boss_completion_sound), game_fn_addr(St13_finish_boss_controller)});
    // Each word packs two signed halfwords, x in the low one and z in the high one: 0xFF380064
    // gives x 100 and z -200.
    kit_words(kTrioPlaces, {0xFF38'0064, 0x0190'FF9C, 0x0000'012C});  // (100, -200) (-100, 400) (300, 0)
    kit_words(kTrioColours, {0x2C0000F0, 0x2C00F000, 0x2CF00000});
    kit->serve_mix_fades = true;
    stand(0, -100, 0);
  }
  static Ps1Address controller() { return kit_place(kPoolC0, 3, 1, kTrioKindC0); }
  static Ps1Address foe(u32 i) { return ps1_r32(kTrioFoes + 4 * i); }
  // The HUD rows' owners in row order.
  static std::vector<Ps1Address> bar_owners() {
    // Skips rows without an owner but keeps row order, so comparing with foe(0), foe(1), foe(2)
    // also checks the order in which the bars were taken.
    std::vector<Ps1Address> out;
    const auto& hud = ps1_rec<HudWork>(kHudWorkAddr);
    for (u32 i = 0; i < kHudBars; ++i)
      if (hud.rows[kHudFirstBar + i].owner != 0) out.push_back(hud.rows[kHudFirstBar + i].owner);
    return out;
  }
};

TEST_F(DungeonTrio, TheTrioWaitsForTheUpperFloorStartsOnTheMessageAndIsWonWhenAllThreeAreDown) {
  const Ps1Address c = controller();
  kit->play(1);
  ASSERT_EQ(ps1_r8(c + 8), 1);
  const i32 places[3][2] = {{100, -200}, {-100, 400}, {300, 0}};
  for (u32 i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const auto& f = ps1_rec<ObjectHeader>(foe(i));
    ASSERT_NE(foe(i), 0u);
    EXPECT_EQ(f.kind, kTrioKind);
    EXPECT_EQ(f.subtype, i);
    // Byte 0x0D is still 0: the foes stand in place but do not start until the message has closed.
    EXPECT_EQ(ps1_r8(foe(i) + 0x0D), 0);
    const auto& o = ps1_rec<ObjectRecord>(foe(i));
    EXPECT_EQ((std::vector<i32>{o.pos[0], o.pos[1], o.pos[2]}), (std::vector<i32>{places[i][0], -1, places[i][1]}));
    // The fixed-point position must agree with the whole one: z -200 is stored as -200 * 65536.
    EXPECT_EQ(ps1_rec<ObjectRecord>(foe(i)).pos_fx[2], places[i][1] * 65536);
    ps1_w16(foe(i) + 0x6E, 40);
  }
  EXPECT_TRUE(paired(kTrioLockRow));
  EXPECT_TRUE(flag(1984 + kTrioLockRow));

  // Below the upper floor (y -100) or at y 0: no start.
  kit->play(3);
  stand(0, 0, 0);
  kit->play(3);
  EXPECT_EQ(ps1_r8(c + 9), 0);
  // Y -40 lies between the two heights that were refused, -100 and 0. The point differs from the
  // origin on every axis so that the saved position can be told apart.
  stand(40, -40, 50);
  kit->play(2);
  EXPECT_EQ(ps1_r8(c + 9), 1);
  EXPECT_TRUE(flag(kFlagTrioFight));
  EXPECT_EQ(kit->messages, std::vector<i32>{20});
  EXPECT_EQ(kit->sounds, std::vector<i32>{50});
  EXPECT_EQ(player().saved_pos[0], 40);
  EXPECT_EQ(player().saved_pos_fx[2], 50 * 65536);

  // The message closed: the foes start and take their bars.
  kit->play(3);
  EXPECT_EQ(ps1_r8(c + 9), 1);
  close_windows();
  kit->play(1);
  EXPECT_EQ(ps1_r8(c + 9), 2);
  EXPECT_EQ(player().control_flags & kControlNoInput, 0);
  for (u32 i = 0; i < 3; ++i) EXPECT_EQ(ps1_r8(foe(i) + 0x0D), 1);
  EXPECT_EQ(bar_owners(), (std::vector<Ps1Address>{foe(0), foe(1), foe(2)}));

  // Two down is not enough.
  ps1_w16(foe(0) + 0x6E, 0);
  ps1_w16(foe(2) + 0x6E, 0);
  kit->play(3);
  EXPECT_FALSE(flag(kFlagTrioWon));
  ps1_w16(foe(1) + 0x6E, 0);
  // One frame does all of this: the won flag replaces the fight flag, the lock opens, the bars go,
  // the music fades and message 21 appears.
  kit->play(1);
  EXPECT_TRUE(flag(kFlagTrioWon));
  EXPECT_FALSE(flag(kFlagTrioFight));
  EXPECT_FALSE(paired(kTrioLockRow));
  EXPECT_TRUE(bar_owners().empty());
  EXPECT_EQ(kit->mix_fades, std::vector<i32>{16});
  EXPECT_EQ(kit->messages, (std::vector<i32>{20, 21}));
  kit->play(2);
  EXPECT_EQ(kit->sounds, (std::vector<i32>{50, 49}));
  // Sound 49 has played and the controller waits in its last state until the window closes; then
  // it is freed.
  EXPECT_EQ(ps1_r8(c + 9), 4);
  close_windows();
  kit->play(2);
  EXPECT_EQ(ps1_r8(c), 0);  // freed

  // Won: a later visit's controller goes at once.
  const Ps1Address again = controller();
  kit->play(2);
  EXPECT_EQ(ps1_r8(again), 0);
}

TEST_F(DungeonTrio, AFullPoolLeavesAFoeOutWhichHasNoBarAndCountsAsBeaten) {
  // Fills three slots so that only the first foe finds room. These fillers share the trio's kind
  // but are not in its foe table, so they get no bar and do not hold up the win.
  for (u32 s = 0; s < 3; ++s) kit_place(kPool40, s, 1, kTrioKind);
  const Ps1Address c = controller();
  kit->play(1);
  ASSERT_NE(foe(0), 0u);
  EXPECT_EQ(foe(1), 0u);
  EXPECT_EQ(foe(2), 0u);
  ps1_w16(foe(0) + 0x6E, 10);
  stand(0, -20, 0);
  kit->play(2);
  close_windows();
  kit->play(1);
  EXPECT_EQ(ps1_r8(c + 9), 2);
  EXPECT_EQ(bar_owners(), std::vector<Ps1Address>{foe(0)});
  // Starting a foe writes its byte 0x0D. For a foe word of 0 that write would land here.
  EXPECT_EQ(ps1_r8(0x8000000D), 0);  // nothing written at the 0 word's record
  kit->play(2);
  // The two absent foes count as beaten, but foe 0 still has 10 left, so the fight goes on.
  EXPECT_FALSE(flag(kFlagTrioWon));
  ps1_w16(foe(0) + 0x6E, 0);
  kit->play(1);
  EXPECT_TRUE(flag(kFlagTrioWon));
}

TEST_F(DungeonTrio, TheExitObjectWaitsForItsFlagAndTheWindowThenFadesAndLeavesForStage16) {
  kit_words(kExitFlagWords, {1700, 1701});
  stage_kind(kScratchKindTableC0, kExitKind, game_fn_addr(Stg_step_exit_to_stage16_on_scene_flag));
  for (u8 subtype : {0, 1}) {
    SCOPED_TRACE(static_cast<int>(subtype));
    stage_change_request() = {};
    Sce_flag_clear(1700);
    Sce_flag_clear(1701);
    // Wipes the whole slot, since a freed record may keep its state bytes and the second subtype
    // has to begin at state 0.
    std::memset(ps1_to_host(kPoolC0.first + 5 * kPoolC0.size), 0, kPoolC0.size);
    const Ps1Address e = kit_place(kPoolC0, 5, 1, kExitKind);
    ps1_w8(e + 3, subtype);
    kit->play(3);
    EXPECT_EQ(ps1_r8(e + 8), 0);
    func_8001DA8C(1700 + subtype);
    func_80053A08(0, 30);
    kit->play(2);
    // The flag has been seen and the player is held, but the object stays in state 1 for as long
    // as the window stands.
    EXPECT_EQ(ps1_r8(e + 8), 1);
    EXPECT_NE(player().control_flags & kControlNoInput, 0);
    close_windows();
    kit->play(1);
    EXPECT_EQ(ps1_r8(e + 8), 2);
    kit->play(3);  // the fade runs
    EXPECT_EQ(stage_change_request().mode, 0);
    // Ends the fade by hand. The stage request must appear after this point and not while the fade
    // still runs.
    fade_kit::clear();
    kit->play(1);
    EXPECT_EQ(stage_change_request().target_stage, 0x16);
    EXPECT_EQ(stage_change_request().target_area, subtype == 0 ? 2 : 0);
    EXPECT_EQ(stage_change_request().fade_in, 0xFF);
    EXPECT_EQ(ps1_r8(e), 0);
    // The object leaves the player's input locked, so it is released here; otherwise the second
    // pass could not show that the object sets the lock itself.
    player().control_flags = 0;
  }
}

// ---- scene 0x38 ----

class DungeonExitScene : public DungeonTest {
 protected:
  void SetUp() override {
    DungeonTest::SetUp();
    area_handler(St13_step_console_exit_gate);
    KitScenePlay::scene(kExitScene, game_fn_addr(St13_step_scene_38_exit));
    kit->fade_frames = 3;
    // Two scripts of three player cells each.
    kit_words(0x801186E0, {kScripts});
    kit_words(0x801186F0, {kScripts + 8});
    // Two scripts eight bytes apart. As the cell histories below show, the first stops at 0x7E and
    // holds cell 7, while the second goes back from 0x7F to cell 9 and repeats.
    kit_bytes(kScripts, std::array<u8, 16>{5, 6, 7, 0x7E, 0, 0, 0, 0, 9, 8, 0x7F, 0, 0, 0, 0, 0}.data(), 16);
    // Two different non-zero values, so that clearing, restoring or swapping these bytes would
    // each be visible.
    ps1_w8(kPlayerRecordAddr + kPlayerWeapons, 3);
    ps1_w8(kPlayerRecordAddr + kPlayerWeapons + 1, 4);
    stand(500, -1, 500);
  }
  // The exit's cue rows: save the weapons, start the scripts, then the end.
  void cues(i16 first, i16 second) {
    KitScenePlay::cues(kExitCues, {{1, 0, first, game_fn_addr(St13_cue_save_player_state_bytes)},
                                   {2, 0, second, game_fn_addr(St13_cue_82_advance_script_cursors)},
                                   {0xFF, 0, -1, game_fn_addr(func_801138B8)}});
    KitScenePlay::camera_script(kExitCamera);
  }
  // The gate opened and the scene's steps up to its scripts.
  void open_gate() {
    // The gate needs both flags. The disc status turns to reading at frame 6, which lets the scene
    // get past its wait for the stream.
    func_8001DA8C(kFlagConsoleOpen);
    func_8001DA8C(kFlagExitGateOpen);
    kit->on_frame(6, [] { ps1_w8(kCdStatusByte, PC_CD_STAT_READ); });
  }
};

TEST_F(DungeonExitScene, TheExitGateLocksUntilTheConsoleThenItsScenePlaysToStage12AndRestoresTheWeapons) {
  cues(20, 10);
  kit->play(2);
  EXPECT_TRUE(paired(2));
  EXPECT_EQ(area_step(), 1);
  open_gate();
  kit->field("step", [] { return static_cast<i64>(ps1_r8(kSceneWorkAddr + 4)); });
  kit->byte_field("clip", kPlayerRecordAddr + kPoseClip);
  kit->byte_field("weapon", kPlayerRecordAddr + kPlayerWeapons);
  kit->byte_field("cell", kPlayerRecordAddr + 0x168);
  kit->byte_field("cell_b", kPlayerRecordAddr + 0x169);
  kit->play_until([] { return stage_change_request().mode != 0; }, 120);
  EXPECT_FALSE(paired(2));
  EXPECT_TRUE(flag(kFlagLeftDungeon));
  EXPECT_EQ(stage_change_request().target_stage, 0x12);
  EXPECT_EQ(stage_change_request().target_area, 0);
  EXPECT_EQ(kit->history("step"), (std::vector<i64>{0, 1, 2, 3, 4, 5, 10, 0}));
  EXPECT_EQ(kit->history("clip"), (std::vector<i64>{0, 129, 130}));
  // The save cue stores the byte and sets it to 0 for the scene, and the end of the scene puts 3
  // back.
  EXPECT_EQ(kit->history("weapon"), (std::vector<i64>{3, 0, 3}));
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr + kPlayerWeapons + 1), 4);
  // The cells the scripts showed (5 6 7, then held; 9 8 looping), cleared
  // with the player's release.
  EXPECT_EQ(kit->history("cell"), (std::vector<i64>{0, 6, 7, 0}));
  EXPECT_EQ(kit->history("cell_b"), (std::vector<i64>{0, 8, 9, 8, 9, 8, 9, 8, 9, 8, 0}));
  EXPECT_EQ(scene().active, 0);
  // The stream started, then stopped at the end.
  ASSERT_GE(kit->discs.size(), 2u);
  // A result of 0 from rfind with position 0 means that the text starts with "disc 4.", whatever
  // follows.
  EXPECT_EQ(kit->discs.front().rfind("disc 4.", 0), 0u);
  EXPECT_EQ(kit->discs.back(), "disc 2.0.1");
  EXPECT_EQ(player().saved_pos[0], 260);
  EXPECT_EQ(player().saved_pos[1], -97);
  EXPECT_EQ(player().saved_angle[1], -2048);
}

TEST_F(DungeonExitScene, SkippedAtOnceTheSceneStillRestoresTheWeaponBytesAndAsksForStage12) {
  // The save cue stands behind a row of 200 frames, so the skip comes long before its turn.
  KitScenePlay::cues(kExitCues, {{0, 0, 200, game_fn_addr(func_801138B8)},
                                 {1, 0, -1, game_fn_addr(St13_cue_save_player_state_bytes)}});
  KitScenePlay::camera_script(kExitCamera);
  // Unlike the player's own 3 and 4. Finding 7 and 8 at the end proves that the restore runs from
  // these words even when no save was made.
  kit_words(kSavedWeapons, {7, 8});  // what the overlay's words hold before any save
  func_8001DA8C(896 + kExitScene);   // seen before: it may be skipped
  open_gate();
  // Waits for step 5 with the fade finished before pressing start, so the skip falls while the
  // first cue row is running.
  kit->play_until([] { return ps1_r8(kSceneWorkAddr + 4) == 5 && !st13::fade_running(); }, 60);
  kit->press_start(kit->frame_number() + 1);
  kit->play_until([] { return stage_change_request().mode != 0; }, 30);
  EXPECT_EQ(stage_change_request().target_stage, 0x12);
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr + kPlayerWeapons), 7);
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr + kPlayerWeapons + 1), 8);
  EXPECT_TRUE(flag(kFlagLeftDungeon));
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr + kPoseClip), 0);  // the save cue never ran
}

TEST(DungeonGuard, TheStaleBurstAddressStopsTheRunInItsTrap) {
  // The call is expected to end the process, so gtest runs it apart from the test itself. The text
  // is a regular expression, hence the escaped brackets.
  EXPECT_DEATH(st13::func_8010D9F8(0),
               "pc_missing_func: st13:func_8010D9F8 \\(0x8010D9F8, tail entered from a stale st0e copy\\)");
}

}  // namespace
