// The airship's area layer: the first area's scenes 72 and 73 by story flags
// through the real area runner, the spawn-once rows, the opening routines'
// story checks and the flight exit's stage change.
#include <gtest/gtest.h>

#include "tests/game/stages/st1b/skeldane_fixture.h"

namespace skeldane {
namespace {

using namespace st1b;

// Checks when the airship's area routines start scenes, spawn actors, set flags and request a
// stage change. Some tests call a routine directly on the area work at kAreaWorkAddr; others enter
// it in the runner's tables with area_rows and let KitScenePlay step whole frames. All of them
// share the story flags, the actor pools, the scene work and the step byte at kAreaWorkAddr + 4,
// so loops over cases reset what the last case left before setting their own flags. Spawns are
// recognised by kind, since each list makes kind 0x40 plus its own number.
class SkeldaneArea : public SkeldaneTest {
 protected:
  void SetUp() override {
    SkeldaneTest::SetUp();
    for (const u32 id : {72u, 73u, 84u, 86u}) KitScenePlay::scene(id, kSceneStandIn);
  }
  static u32 row(i32 (*fn)(Ps1Address)) { return game_fn_addr(fn); }
  // The kinds the list of `pair` makes.
  static u32 kind_of(Ps1Address pair) { return kListKindBase + list_number(pair); }
};

TEST_F(SkeldaneArea, FirstAreaPlaysScene72OnceThenScene73AfterFlag78WithNoMessageOpen) {
  // Fills the tables for sub-area 0, area 1, the place the base SetUp entered. The last argument
  // is the area's opening routine, the one before it the row.
  area_rows(0, 1, row(Skeldane_step_area_1_story), row(Skeldane_check_entry_8_story));
  KitScenePlay kit(0x1B, game_fn_addr(&st1b::Stg_run_area_scene_handler));
  kit.field("step", [] { return area_step(); });
  kit.flag_field(77);
  // With the default of 3, a fade is cleared by the fourth callback that finds it busy (1, 2, 3,
  // then 4 > 3).
  end_fades(kit, 40);
  // Flag 78 comes while a message is open; the scene waits for the window.
  kit.on_frame(10, [] { func_80053A08(0, 5); });
  kit.message_frames = 4;
  // The window opened at frame 10 lasts 4 frames, so the flag set at 11 can only take effect at
  // 14, where the trace shows step 255.
  kit.set_flag(11, 78);
  const auto trace = kit.play(20);
  EXPECT_EQ(g_scenes.calls, (std::vector<std::string>{"72", "73"}));
  // The opening check sets flag 511 and the row runs in the same frame.
  EXPECT_EQ(trace, (std::vector<std::string>{"1: step=0 f77=1", "2: step=1 fade 2", "10: m5", "14: step=255"}));
  EXPECT_EQ(kinds_live(), (std::vector<u32>{kind_of(kListFirstArea)}));
  EXPECT_TRUE(flag(112));
  // Coming back later (flag 78 done with): no scene, no fade; the area is populated at once.
  Sce_flag_clear(78);
  // Imitates a fresh entry: no actors, the set-up flag clear and the step back at 0. Flags 77 and
  // 112 are left set, as they would be on a return visit.
  Pool_reset_actor_pools(0);
  Sce_flag_clear(kFlagAreaSetUp);
  ps1_w32(kAreaWorkAddr + 4, 0);
  g_scenes = {};
  const auto again = kit.play(3);
  EXPECT_TRUE(g_scenes.calls.empty());
  // kit.fades keeps growing over both play calls, so one entry means the second visit added none.
  EXPECT_EQ(kit.fades.size(), 1u);
  EXPECT_EQ(kinds_live(), (std::vector<u32>{kind_of(kListFirstArea)}));
}

TEST_F(SkeldaneArea, SpawnRowsSpawnTheirListsOnceAndTheSecondAreaReleasesItsSlotsUntilFlag111) {
  struct Case {
    i32 (*fn)(Ps1Address);
    Ps1Address list;
    u8 step_after;
  };
  // The two rows ending in _7 share list 0x8010D928. It is number 13 in kLists, so both must leave
  // kind 0x4D.
  for (const Case& c :
       {Case{St1b_spawn_list_set_FF_D12C_0, 0x8010D8C0, 255}, Case{St1b_spawn_list_set_FF_D12C_1, 0x8010D8E0, 255},
        Case{St1b_spawn_list_set_FF_D12C_2, 0x8010D900, 255}, Case{St1b_spawn_list_set_FF_D12C_7, 0x8010D928, 255},
        Case{St1b_spawn_list_set_FF_D150_0, 0x8010D8C8, 255}, Case{St1b_spawn_list_set_FF_D150_1, 0x8010D8E8, 255},
        Case{St1b_spawn_list_set_FF_D150_2, 0x8010D908, 255}, Case{St1b_spawn_list_set_FF_D174_0, 0x8010D8D0, 255},
        Case{St1b_spawn_list_set_FF_D174_1, 0x8010D8F0, 255}, Case{St1b_spawn_list_set_FF_D174_2, 0x8010D910, 255},
        Case{St1b_spawn_list_set_FF_D174_7, 0x8010D928, 255}, Case{St1b_spawn_list_set_FF_D198_0, 0x8010D8D8, 255},
        Case{St1b_spawn_list_set_FF_D198_1, 0x8010D8F8, 255}, Case{St1b_spawn_list_set_FF_D198_2, 0x8010D918, 255},
        Case{St1b_spawn_list_D938_once, 0x8010D938, 1}}) {
    SCOPED_TRACE(testing::Message() << std::hex << c.list);
    Pool_reset_actor_pools(0);
    ps1_w32(kAreaWorkAddr + 4, 0);
    c.fn(kAreaWorkAddr);
    // The second call stands for a later frame in the same area and must not add another actor.
    c.fn(kAreaWorkAddr);
    EXPECT_EQ(kinds_live(), (std::vector<u32>{kind_of(c.list)}));
    EXPECT_EQ(area_step(), c.step_after);
  }
  // The second area's list fills slots 0-2; they are released while flag 111 is clear.
  list(kListSecondArea, {0, 1, 2, 3});
  // The order matters: flag 111 is set in the second pass and never cleared here, so the pass
  // without it has to come first.
  for (const bool seen : {false, true}) {
    SCOPED_TRACE(seen);
    Pool_reset_actor_pools(0);
    Scene_clear_spawned_actor_tracking();
    if (seen) func_8001DA8C(111);
    ps1_w32(kAreaWorkAddr + 4, 0);
    Skeldane_setup_story_area_2(kAreaWorkAddr);
    // Gives the idling actors a frame to act on their release before the pool is counted: 4
    // spawned less slots 0-2 leaves 1.
    kit_stage_frame();
    EXPECT_EQ(kinds_live().size(), seen ? 4u : 1u);
    EXPECT_EQ(area_step(), 1);
  }
}

TEST_F(SkeldaneArea, AreaSixStartsScene86OnceWhenFlag33IsSetElseSpawnsItsList) {
  struct Case {
    std::vector<u32> flags;
    bool scene;
  };
  // Flag 51 marks scene 86 as already started, so 33 alone starts it and 33 with 51 does not.
  for (const Case& c : {Case{{}, false}, Case{{33}, true}, Case{{33, 51}, false}}) {
    for (const bool setup : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.flags.size() << " setup " << setup);
      Pool_reset_actor_pools(0);
      for (const u32 n : {33u, 51u}) Sce_flag_clear(n);
      set_flags(c.flags);
      // No frame is run here, so a scene started by the last case would still be active and has to
      // be wiped.
      scene() = {};
      ps1_w32(kAreaWorkAddr + 4, 0);
      (setup ? Skeldane_setup_area_6_scene : Skeldane_check_story_area_6_scene)(kAreaWorkAddr);
      EXPECT_EQ(scene().active == 1 && scene().scene_id == 86, c.scene);
      // Flag 51 ends up set either because the scene start set it or because the two-flag case
      // began with it.
      EXPECT_EQ(flag(51), c.scene || c.flags.size() == 2);
      // Only the set-up routine falls back to the list; the check routine spawns nothing in any
      // case.
      EXPECT_EQ(kinds_live().size(), setup && !c.scene ? 1u : 0u);
      EXPECT_EQ(area_step(), 255);
    }
  }
}

TEST_F(SkeldaneArea, UptownReturnCheckStartsScene84OnlyWithFlag557AndFlag565SetsTheLockFlags) {
  struct Case {
    std::vector<u32> flags;
    bool scene, record, locks;
  };
  // Flag 565 overrides the rest: lock flags, no scene, no record. Without it, 556 with 557 starts
  // the scene and 556 alone spawns the record, while 558 suppresses both; 557 alone does nothing.
  for (const Case& c : {Case{{565, 557, 556}, false, false, true}, Case{{557, 556}, true, false, false},
                        Case{{557, 556, 558}, false, false, false}, Case{{557}, false, false, false},
                        Case{{556}, false, true, false}, Case{{556, 558}, false, false, false},
                        Case{{}, false, false, false}}) {
    SCOPED_TRACE(testing::Message() << "flags " << testing::PrintToString(c.flags));
    Pool_reset_actor_pools(0);
    for (const u32 n : {565u, 557u, 556u, 558u, 2018u, 2019u, 2020u, 2024u, kFlagAreaSetUp}) Sce_flag_clear(n);
    set_flags(c.flags);
    scene() = {};
    ps1_w32(kAreaWorkAddr + 4, 0);
    EXPECT_EQ(Skeldane_check_uptown_return_scene(kAreaWorkAddr), 0);
    EXPECT_EQ(scene().active == 1 && scene().scene_id == 84, c.scene);
    EXPECT_EQ(area_step(), c.scene ? 255 : 0);
    // 0x60 is the kind the fixture gives kRecordUptownReturn, the first of its one-off records.
    EXPECT_EQ(kinds_live(), c.record ? std::vector<u32>{0x60} : std::vector<u32>{});
    for (const u32 n : {2018u, 2019u, 2020u, 2024u}) EXPECT_EQ(flag(n), c.locks) << n;
    EXPECT_TRUE(flag(kFlagAreaSetUp));
  }
}

TEST_F(SkeldaneArea, EntrySevenAndEightChecksByStoryFlags) {
  // The timed flag advance shows as flag 0x23A once the stage counter passed 10.
  struct Case {
    i32 (*fn)(Ps1Address);
    std::vector<u32> flags;
    u8 step;
    i32 result;
    std::vector<u32> kinds;  // records spawned
    bool advanced, f557, f569, f585;
  };
  const auto e7 = Skeldane_check_entry_7_story, e8 = Skeldane_check_entry_8_story;
  // Entry 7 acts on its records only with flag 42: normally it spawns 0x62 and sets 585, but with
  // 585 and 568 already set it spawns 0x61 and sets 569. At step 255 it returns 1 and changes
  // nothing. Entry 8 clears 557 when 42 is set without 585, and keeps it in the other two rows.
  for (const Case& c : {
           Case{e7, {42}, 0, 0, {0x62}, false, false, false, true},
           Case{e7, {42, 569}, 0, 0, {0x62}, true, false, true, true},
           Case{e7, {42, 585, 568}, 0, 0, {0x61}, false, false, true, true},
           Case{e7, {568, 569}, 0, 0, {}, true, false, true, false},
           Case{e7, {42}, 255, 1, {}, false, false, false, false},
           Case{e8, {42, 569, 557}, 0, 0, {}, false, false, true, false},
           Case{e8, {42, 585, 569, 557}, 0, 0, {}, true, true, true, true},
           Case{e8, {557}, 0, 0, {}, false, true, false, false},
       }) {
    SCOPED_TRACE(testing::Message() << (c.fn == e7 ? "entry 7 " : "entry 8 ") << testing::PrintToString(c.flags)
                                    << " step " << int{c.step});
    Pool_reset_actor_pools(0);
    for (const u32 n : {42u, 557u, 568u, 569u, 585u, 0x23Au, 0x23Bu, kFlagAreaSetUp}) Sce_flag_clear(n);
    set_flags(c.flags);
    // 11 is the lowest count past 10, so whether 0x23A appears depends on the story flags alone.
    ps1_store<i16>(kGameStageLoadCounter, 11);
    ps1_w32(kAreaWorkAddr + 4, c.step);
    EXPECT_EQ(c.fn(kAreaWorkAddr), c.result);
    EXPECT_EQ(kinds_live(), c.kinds);
    EXPECT_EQ(flag(0x23A), c.advanced);
    EXPECT_EQ(flag(557), c.f557);
    EXPECT_EQ(flag(569), c.f569);
    EXPECT_EQ(flag(585), c.f585);
    EXPECT_EQ(flag(kFlagAreaSetUp), c.result == 0);
  }
}

TEST_F(SkeldaneArea, FlightExitWaitsForItsFlagTheWindowAndBothFadesThenSendsThePlayerToStage16) {
  kit_words(kExitFlagTable, {600, 601});
  kit_stage_table(kScratchKindTableC0, 0x80119000, {});
  // The handler goes in entry 0x21 of the kind table, matching the kind byte written at r + 2
  // below.
  ps1_w32(0x80119000 + 4 * 0x21, game_fn_addr(&Stg_step_exit_to_stage16_on_scene_flag));
  for (const u8 subtype : {0, 1}) {
    SCOPED_TRACE(int{subtype});
    stage_change_request() = {};
    Sce_flag_clear(600 + subtype);
    player().control_flags = 0;
    const Ps1Address r = Pool_take_classC0_object();
    ps1_w8(r, 1);
    ps1_w8(r + 2, 0x21);
    ps1_w8(r + 3, subtype);
    // An idle row keeps the area itself quiet, so the trace shows the exit object's work.
    area_rows(0, 1, row(Skeldane_step_area_05_idle), row(Skeldane_check_entry_8_story));
    KitScenePlay kit(0x1B, game_fn_addr(&st1b::Stg_run_area_scene_handler));
    kit.field("mode", [r] { return ps1_r8(r + 8); });
    kit.field("req", [] { return stage_change_request().mode; });
    kit.message_frames = 3;
    kit.on_frame(2, [] { func_80053A08(0, 7); });
    // Each subtype waits for its own entry of the exit flag table. In the second pass flag 600 is
    // still set, yet mode must stay 0 until 601 arrives.
    kit.set_flag(3, 600 + subtype);
    // The screen fade ends first, the music's mix fade two frames later.
    kit.on_frame(8, [] { fade_kit::clear(); });
    kit.on_frame(10, [] { ps1_w8(kMixerFadeByte, 0); });
    const auto trace = kit.play(12);
    // The flag at frame 3 gives mode 1. The message from frame 2 closes after 3 frames, so mode 2
    // and the fade come at 5. Clearing the screen fade at 8 changes nothing; the request waits for
    // the mixer byte at 10.
    EXPECT_EQ(trace, (std::vector<std::string>{"1: mode=0 req=0", "2: m7", "3: mode=1", "5: mode=2 fade 10",
                                               "10: req=2"}));
    EXPECT_EQ(player().control_flags & kControlNoInput, kControlNoInput);
    const auto& q = stage_change_request();
    EXPECT_EQ(q.target_stage, 0x16);
    EXPECT_EQ(q.target_area, subtype == 0 ? 2 : 0);
    EXPECT_EQ(q.fade_in, 0xFF);
    EXPECT_EQ(q.fade_out, 0xFF);
    // The OR is 0 only if every one of these fields is 0.
    EXPECT_EQ(q.x | q.y | q.z | q.heading | q.place_flag, 0);
    EXPECT_EQ(ps1_r8(r), 0) << "freed";
    // Completes the free before the next subtype takes its own object from the pool.
    Pool_flush_pending_frees();
  }
}

}  // namespace
}  // namespace skeldane
