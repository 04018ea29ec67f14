// The two airship flights of stage 0x16: each scene from its area handler
// through the stream drawn at random (every variant of a seeded draw) to its
// stage change, the second flight's detour to stage 0x17 that cuts its row
// short, the flight model's height ramps and flames, and the morph model's
// choice of script by the first flight's variant mark.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/cd/cd_drive.h"
#include "game/stage/objects/script_cursors.h"
#include "game/stages/st16/st16.h"
#include "tests/game/kit/anim_kit.h"
#include "tests/game/kit/scene_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

constexpr Ps1Address kAreaRows = 0x801036BC, kAreaList = 0x80106000;
constexpr Ps1Address kFirstCamera = 0x80103738, kFirstCues = 0x801038C8;
constexpr Ps1Address kSecondCamera = 0x80103934, kSecondCues = 0x80103AD4;
constexpr Ps1Address kFirstSpawns = 0x801036FC, kSecondSpawns = 0x801038F8;
constexpr Ps1Address kMorph = 0x80103B8C, kVariant = 0x8010E050, kFlames = 0x8010E054;
constexpr u32 kStep = kSceneWorkAddr + 4;

SceneWork& scene() { return ps1_rec<SceneWork>(kSceneWorkAddr); }
i16 h16(Ps1Address a) { return ps1_load<i16>(a); }

class Flights : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    kit_area_map(0);
    kit_area_map(1);
    game_block().state = kStatePlay;
    rows_ = std::make_unique<KitRows>();
    rows_->add(kKitIdleActorRow, kit_idle_actor, "idle_actor");
    rows_->install();
    kit_idle_class20_kinds(kScratchKindTable20, kKitKindTables);
    fade_kit::lay_tables();
    // Streams 0x2001001x: group 2's file 1, entry x; entry e reads from 16 x e.
    kit_words(kXaGroupFileTable + 8, {0x80090000});
    kit_words(0x80090000, {0x1234, 0x5678});
    kit_words(kXaGroupEntryTable + 8, {0x80090100});
    kit_words(0x80090100, {0x80090200, 0x80090300});
    for (u32 e = 0x10; e < 0x20; ++e) kit_words(0x80090300 + 8 * e, {16 * e, 16 * e + 8});
    // Every sub-area: area 0 starts the first flight, area 1 the second.
    for (u32 s = 0; s < 16; ++s) kit_words(kAreaRows + 4 * s, {kAreaList});
    kit_words(kAreaList, {game_fn_addr(st16::Stg_begin_transition_31), game_fn_addr(st16::Stg_begin_transition_32)});
    for (const Ps1Address spawns : {kFirstSpawns, kSecondSpawns})
      for (u32 i = 0; i < 3; ++i) {
        auto& s = ps1_rec<SceneSpawnRecord>(spawns + 20 * i);
        s = {};
        s.slot = c_u8(i);
        s.kind = 3;
        s.pool_class = 0x20;
      }
    KitScenePlay::scene(0x31, game_fn_addr(st16::Stg_step_first_flight_scene_transition));
    KitScenePlay::scene(0x32, game_fn_addr(st16::Stg_step_second_flight_scene_transition));
    KitScenePlay::camera_script(kFirstCamera);
    KitScenePlay::camera_script(kSecondCamera);
  }
  std::unique_ptr<KitScenePlay> play(u32 area, u32 sub_area = 0) {
    kit_stage(0x16, area, static_cast<i32>(sub_area));
    auto kit = std::make_unique<KitScenePlay>(0x16, game_fn_addr(st16::Stg_area_row_handler_run));
    kit->fade_frames = 4;
    ps1_w8(kCdStatusByte, PC_CD_STAT_READ);
    kit->byte_field("step", kStep);
    return kit;
  }
  // Draws until the next one's bits 8-9 are `v`.
  static void next_draw_gives(u32 v) {
    while (((rand_ahead() >> 8) & 3) != v) psyq_rand();
  }
  static void expect_change(u8 stage, u8 area, i16 x, i16 y, i16 z, i16 heading) {
    const StageChangeRequest& r = stage_change_request();
    EXPECT_EQ(r.mode, kRequestChange);
    EXPECT_EQ(r.target_stage, stage);
    EXPECT_EQ(r.target_area, area);
    EXPECT_EQ(r.x, x);
    EXPECT_EQ(r.y, y);
    EXPECT_EQ(r.z, z);
    EXPECT_EQ(r.heading, heading);
    EXPECT_EQ(r.fade_in, 2);
    EXPECT_EQ(r.fade_out, 0xFF);
    EXPECT_EQ(r.place_flag, 0);
    EXPECT_EQ(scene().active, 0);
  }
  std::unique_ptr<KitRows> rows_;
};

class FirstFlight : public Flights, public ::testing::WithParamInterface<u32> {};

// The first flight for each variant of its draw: variant 2 plays stream
// 0x12 and marks SceneWork +0x0A with 0xFF; the others leave it 0 and play
// 0x11 when the drawn value is odd (variants 1 and 3), else 0x10. The rows
// run out, the fade ends, and the scene asks for stage 0x13 area 11 with
// +0x7B at 1 and story flag 37 set.
TEST_P(FirstFlight, PlaysItsDrawnStreamAndEndsOnStage13) {
  const u32 v = GetParam();
  KitScenePlay::cues(kFirstCues, {{0x01, 0, 12, game_fn_addr(st16::St16_cue_clear_flag_and_start_link_phase_1)},
                                  {0xFF, 0, -1, game_fn_addr(st16::St16_step_area_01_idle)}});
  next_draw_gives(v);
  scene().unk_0a = 0x55;
  auto kit = play(0);
  ASSERT_LT(kit->play_until([] { return scene().active == 0 && scene().scene_id == 0x31; }, 300), 300u);
  const u32 stream = v == 2 ? 0x12 : (v & 1) ? 0x11 : 0x10;
  ASSERT_EQ(kit->discs.size(), 2u);
  EXPECT_EQ(kit->discs[0], "disc 4.22136." + std::to_string(16 * stream));
  EXPECT_EQ(kit->discs[1], "disc 2.0.1");
  EXPECT_EQ(scene().unk_0a, v == 2 ? 0xFF : 0);
  EXPECT_EQ(ps1_r16(kVariant), v);
  EXPECT_EQ(kit->history("step"), (std::vector<i64>{1, 2, 3, 4, 6, 10}));
  EXPECT_EQ(kit->fades, (std::vector<std::string>{"fade 2", "fade 10"}));
  expect_change(0x13, 11, -64, -1, 192, 2048);
  EXPECT_EQ(game_block().flight_leg, 1u);
  EXPECT_EQ(Sce_flag_test(37), 1);
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr) & 1, 1u) << "the hold left its live bit";
  EXPECT_EQ(ps1_r8(scene().slots[1]) & 2, 0u) << "the row hid slot 1";
  EXPECT_EQ(ps1_r8(scene().slots[0] + 9), 1u);
}
INSTANTIATE_TEST_SUITE_P(Variants, FirstFlight, ::testing::Values(0u, 1u, 2u, 3u));

class SecondFlight : public Flights, public ::testing::WithParamInterface<u32> {};

// The second flight: stream 0x1C or 0x1D by bit 8 of its draw, its third
// phase's fade and move to area 0, and at the rows' end the change to stage
// 0x1B area 6 with +0x7B back at 0 and the player's live bit set.
TEST_P(SecondFlight, EndsOnStage1BWithoutTheDetour) {
  const u32 v = GetParam();
  KitScenePlay::cues(kSecondCues, {{0x00, 0, 2, game_fn_addr(st16::Stg_switch_linked_records)},
                                   {0x01, 0, 4, game_fn_addr(st16::Stg_cue_enable_second_flight_link)},
                                   {0x02, 0, 10, game_fn_addr(st16::Stg_cue_linked_flight_phase_3)},
                                   {0xFF, 0, -1, game_fn_addr(st16::St16_step_area_01_idle)}});
  next_draw_gives(v);
  game_block().flight_leg = 1;
  auto kit = play(1, 7);  // sub-area 7 without flag 33
  bool moved = false;
  kit->field("move", [&] {
    if (stage_change_request().mode == kRequestMove && stage_change_request().target_area == 0) moved = true;
    return stage_change_request().mode;
  });
  ASSERT_LT(kit->play_until([] { return scene().active == 0 && scene().scene_id == 0x32; }, 300), 300u);
  ASSERT_EQ(kit->discs.size(), 2u);
  EXPECT_EQ(kit->discs[0], "disc 4.22136." + std::to_string(16 * (0x1C + (v & 1))));
  EXPECT_EQ(kit->discs[1], "disc 2.0.1");
  EXPECT_TRUE(moved);
  EXPECT_EQ(kit->fades, (std::vector<std::string>{"fade 2", "fade 3", "fade 10"}));
  expect_change(0x1B, 6, -64, -1, 192, 2048);
  EXPECT_EQ(game_block().flight_leg, 0u);
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr) & 1, 1u) << "cleared by the switch, set again at the end";
  EXPECT_EQ(ps1_r8(scene().slots[1]) & 2, 0u);
  EXPECT_EQ(ps1_r8(scene().slots[0] + 9), 3u);
  EXPECT_EQ(Sce_flag_test(37), 0) << "only the first flight sets it";
}
INSTANTIATE_TEST_SUITE_P(Variants, SecondFlight, ::testing::Values(0u, 1u));

// The detour (sub-area 7 with story flag 33): the third phase writes the end
// mark over its own row's first byte and nothing else, so the scene fades
// and changes to stage 0x17 area 3 at the origin.
TEST_F(Flights, TheDetourCutsTheSecondFlightShortToStage17) {
  KitScenePlay::cues(kSecondCues, {{0x01, 0, 4, game_fn_addr(st16::Stg_cue_enable_second_flight_link)},
                                   {0x02, 0, 500, game_fn_addr(st16::Stg_cue_linked_flight_phase_3)},
                                   {0xFF, 0, -1, game_fn_addr(st16::St16_step_area_01_idle)}});
  func_8001DA8C(33);
  auto kit = play(1, 7);
  const u32 played = kit->play_until([] { return scene().active == 0 && scene().scene_id == 0x32; }, 300);
  ASSERT_LT(played, 300u);
  EXPECT_LT(played, 60u) << "long before the row's 500 frames";
  EXPECT_EQ(ps1_r8(kSecondCues + 8), 0xFFu);
  EXPECT_EQ(kit->fades, (std::vector<std::string>{"fade 2", "fade 10"})) << "no fade 3";
  expect_change(0x17, 3, 0, 0, 0, 0);
  EXPECT_EQ(game_block().flight_leg, 0u);
  EXPECT_EQ(ps1_r8(scene().slots[0] + 9), 1u) << "the third phase's state not given";
}

// The flight model's ramps: steps 0 and 1 hover between -800 and -780 for
// good; step 2 dives to -1100 and on, fading at -4800, to rest at step 7;
// step 5 places it and runs z down to -300.
TEST_F(Flights, TheHoverNeverEndsByItself) {
  const Ps1Address r = Pool_take_class20_actor();
  ASSERT_NE(r, 0u);
  i16 lo = 0, hi = -2000;
  for (u32 i = 0; i < 3000; ++i) {
    st16::St16_step_flight_actor_height_ramps(r);
    ASSERT_LE(ps1_r8(r + 0x0A), 1u) << i;
    if (i > 900) {
      lo = std::min(lo, h16(r + 0x0E));
      hi = std::max(hi, h16(r + 0x0E));
    }
  }
  EXPECT_EQ(lo, -800);
  EXPECT_EQ(hi, -780);
  ps1_w8(r + 0x0A, 2);
  std::vector<u32> steps;
  for (u32 i = 0; i < 900; ++i) {
    st16::St16_step_flight_actor_height_ramps(r);
    if (steps.empty() || steps.back() != ps1_r8(r + 0x0A)) steps.push_back(ps1_r8(r + 0x0A));
  }
  EXPECT_EQ(steps, (std::vector<u32>{3, 4, 7}));
  EXPECT_EQ(h16(r + 0x0E), -1100 - 6 * 817);
  EXPECT_EQ(fade_kit::started(), "fade 11");
  ps1_w8(r + 0x0A, 5);
  for (u32 i = 0; i < 400; ++i) st16::St16_step_flight_actor_height_ramps(r);
  EXPECT_EQ(ps1_r8(r + 0x0A), 7u);
  EXPECT_EQ(h16(r + 0x14), 1000);
  EXPECT_EQ(h16(r + 0x18), 2800 - 8 * 388);
  EXPECT_EQ(h16(r + 0x0E), -1250);
}

// The flames: after the turn, three pairs of stage-kind-6 sprites on the
// model (subtypes 0, 1, 2) each ending the one before; the third pair's
// start fades with type 11 except on the detour; the last step flies on and
// ends the pair at the far point.
TEST_F(Flights, FlamesComeInThreePairsAndTheDetourKeepsTheFadeOff) {
  for (const bool detour : {false, true}) {
    SCOPED_TRACE(detour);
    kit_stage(0x16, 1, detour ? 7 : 0);
    detour ? func_8001DA8C(33) : Sce_flag_clear(33);
    fade_kit::clear();
    kit_words(kFlames, {0, 0});
    func_8002EE90(0x40, 0x80);
    Pool_flush_pending_frees();
    const Ps1Address r = Pool_take_class20_actor();
    ASSERT_NE(r, 0u);
    ps1_w16(r + 0x56, 3000);
    std::vector<std::string> seen;
    for (u32 i = 0; i < 400 && ps1_r8(r + 0x0A) != 7; ++i) {
      const u8 step = ps1_r8(r + 0x0A);
      st16::Stg_step_flight_actor_spawn_and_countdown(r);
      if (ps1_r8(r + 0x0A) == step) continue;
      std::string s = std::to_string(ps1_r8(r + 0x0A)) + ":";
      for (u32 k = 0; k < 2; ++k) {
        const Ps1Address f = ps1_r32(kFlames + 4 * k);
        if (f) s += std::to_string(ps1_r8(f + 3)) + "/" + std::to_string(h16(f + 0x2C)) + " ";
      }
      seen.push_back(s + fade_kit::started());
    }
    const std::string fade = detour ? "" : "fade 11";
    EXPECT_EQ(seen, (std::vector<std::string>{"1:", "2:", "3:", "4:0/330 0/-330 ", "5:1/330 1/-330 ",
                                              "6:2/330 2/-330 " + fade, "7:2/330 2/-330 " + fade}));
    for (u32 k = 0; k < 2; ++k) {
      const Ps1Address f = ps1_r32(kFlames + 4 * k);
      EXPECT_EQ(ps1_r32(f + 0x28), r);
      EXPECT_EQ(ps1_r8(f + 8), 2u) << "ended";
      EXPECT_EQ(h16(f + 0x30), 580);
    }
    EXPECT_EQ(h16(r + 0x14), -4780);
    EXPECT_EQ(h16(r + 0x16), -1900);
    func_80031824(r);
    Pool_flush_pending_frees();
  }
}

// The first morph model at cue 1, sub-cue 0, count 10 takes script B from
// morph entry 7 when the first flight marked SceneWork +0x0A, else entry 5.
TEST_F(Flights, TheMorphModelsScriptFollowsTheVariantMark) {
  kit_stage(0x16, 0);
  // A model set whose sections copy no rows.
  ps1_w32(0x80158000 + 112, 0x80158100);
  kit_model_table(kStageModelEntryTableAddr, {{0x40, 0, 0, {0x80158000, 0x80158400, 0x80158500, 0}}});
  for (u32 e = 0; e < 60; ++e) ps1_w32(kMorph + 4 * e, 0x80107000 + 0x10 * e);
  for (u32 e = 0; e < 60; ++e) kit_bytes(0x80107000 + 0x10 * e, std::vector<u8>{0, 0x7E, 0x7E, 0x7E}.data(), 4);
  ps1_w32(kMorph + 4 * 8, game_fn_addr(st16::St16_step_flight_spawn_mode_00_idle));
  for (const u8 mark : {0xFF, 0x00}) {
    SCOPED_TRACE(static_cast<int>(mark));
    const Ps1Address r = Pool_take_class40_actor();
    ASSERT_NE(r, 0u);
    scene().cue = 0;
    st16::Stg_step_vertex_A_actor(r);
    const auto& c = ps1_rec<ScriptPairCursor>(r + 0x4E0);
    EXPECT_EQ(c.script_a, 0x80107000u);
    EXPECT_EQ(c.script_b, 0x80107040u);
    scene().cue = 1;
    scene().sub_cue = 0;
    scene().unk_0a = mark;
    for (u32 i = 0; i < 11; ++i) st16::Stg_step_vertex_A_actor(r);
    EXPECT_EQ(c.script_b, mark ? 0x80107070u : 0x80107050u);
    EXPECT_EQ(c.script_a, 0x80107010u);
    EXPECT_EQ(ps1_r16(r + 0x4E0), 11u);
    Pool_defer_class40_free(r);
    Pool_flush_pending_frees();
  }
}

}  // namespace
