// Stage 7's scenes played the way the play state runs them: the title run's
// scene 10 from its area handler through its moves to areas 1 to 7 and its
// hand-back to the title task (played, skipped, Start pressed early), the two
// story scenes to their stage changes and story flags, and the cue handlers'
// timelines on the records of their slots.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "console/gpu/gpu.h"
#include "console/gpu/libgpu.h"
#include "game/stages/st07/st07.h"
#include "tests/game/kit/scene_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

constexpr Ps1Address kAreaRows = 0x80105B40, kSceneSteps = 0x80105B80;
constexpr Ps1Address kTitleSpawn = 0x80105B8C, kTitleCamera = 0x80105DD0, kTitleCues = 0x80105E1C;
constexpr Ps1Address kTitleCamera2 = 0x80105E2C, kTitleCues2 = 0x801060D4, kBackdropRows = 0x80106124;
constexpr Ps1Address kHideCounter = 0x80108C0C;
constexpr Ps1Address kRowLists = 0x80107800;

BackdropLayer& layer(u32 n) { return ps1_rec<BackdropLayer>(kBackdropLayersAddr + n * kBackdropLayerSize); }
SceneWork& scene() { return ps1_rec<SceneWork>(kSceneWorkAddr); }
void spawn_at(Ps1Address at, u8 slot, u8 kind = 3) {
  auto& s = ps1_rec<SceneSpawnRecord>(at);
  s = {};
  s.slot = slot;
  s.kind = kind;
  s.pool_class = 0x20;
}
u32 live_effects_of(u8 kind) {
  u32 n = 0;
  for (u32 i = 0; i < kEffectSlots; ++i) {
    const Ps1Address s = kEffectBank0.first + 72 * i;
    const ObjectPool& b = i < 32 ? kEffectBank0 : kEffectBank1;
    n += (ps1_r32(b.occupancy) & pool_bit(i % 32)) != 0 && ps1_r8(s + 2) == kind;
  }
  return n;
}

class Stage7Scenes : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    kit_stage(7, 0, 0);
    game_block().state = kStatePlay;
    rows_ = std::make_unique<KitRows>();
    rows_->add(kKitIdleActorRow, kit_idle_actor, "idle_actor");
    rows_->install();
    kit_idle_class20_kinds(kScratchKindTable20, kKitKindTables);
    // Streams 0x20000005, 0x20000008 and 0x20000011: group 2, file 0, entries 5, 8 and 17.
    kit_words(kXaGroupFileTable + 8, {0x80090000});
    kit_words(0x80090000, {0x1234});
    kit_words(kXaGroupEntryTable + 8, {0x80090100});
    kit_words(0x80090100, {0x80090200});
    for (const u32 e : {5u, 8u, 17u}) kit_words(0x80090200 + 8 * e, {256 + e, 384});
    kit_ = std::make_unique<KitScenePlay>(7, game_fn_addr(st07::Stg_area_row_handler_run));
    kit_->fade_frames = 4;
    kit_->serve_moves = true;
    kit_->byte_field("step", kSceneWorkAddr + 4);
    kit_->byte_field("sub", kSceneWorkAddr + 5);
    kit_->byte_field("active", kSceneWorkAddr);
    kit_->byte_field("area", kGameStageArea + 1);
    kit_->on_frame(5, [] { ps1_w8(kCdStatusByte, PC_CD_STAT_READ); });
  }
  // Every area of sub-area `sub` runs `handler`.
  static void area_handler(u32 sub, StgRoutine* handler) {
    ps1_w32(kAreaRows + 4 * sub, kRowLists + 0x20 * sub);
    for (u32 a = 0; a < 8; ++a) ps1_w32(kRowLists + 0x20 * sub + 4 * a, game_fn_addr(handler));
  }
  // Scene 10's data: its steps, the spawn records, the backdrop rows, a first
  // script whose row counts calls of the hide handler, and a second whose
  // rows take the run through areas 1 to 7, hiding the layers on the way.
  void title_run() {
    area_handler(0, st07::Title_play_flagged_sound);
    KitScenePlay::scene(10, game_fn_addr(st07::Stg_dispatch_f04));
    kit_words(kSceneSteps, {game_fn_addr(st07::Title_step_intro_load), game_fn_addr(st07::Title_wait_intro_confirm),
                            game_fn_addr(st07::Title_handoff_game_task)});
    spawn_at(kTitleSpawn, 0);
    for (u32 i = 0; i < 14; ++i) spawn_at(0x80105BA0 + 20 * i, c_u8(i < 9 ? i % 3 : i < 14 ? (i - 9) : 0));
    for (u32 n = 0; n < 8; ++n) kit_words(kBackdropRows + 8 * n, {n == 7 ? 1u : 3u, static_cast<u32>(-(16 * (i32)n)) & 0xFFFF});
    KitScenePlay::camera_script(kTitleCamera);
    // The second script's camera moves 1.0 along x each step.
    KitScenePlay::camera_script(kTitleCamera2, {0x12000000, 0x10000, 0, 0, 0xFF000000});
    auto row = [](StgRoutine* r) { return game_fn_addr(r); };
    KitScenePlay::cues(kTitleCues, {{1, 0, -1, row(st07::Title_step_record_hide)}});
    KitScenePlay::cues(kTitleCues2, {{1, 0, 200, row(st07::Title_step_record_hide)},
                                     {1, 1, 10, row(st07::Title_load_record_group_1)},
                                     {2, 0, 140, row(st07::Title_load_record_group_2)},
                                     {3, 0, 10, row(st07::Title_load_record_group_3)},
                                     {4, 0, 10, row(st07::Title_load_record_group_4)},
                                     {5, 0, 10, row(st07::Title_disable_scene_actors)},
                                     {6, 0, 10, row(st07::Title_start_scene_6_actors)},
                                     {7, 0, 10, row(st07::Title_step_intro_script_final_idle)},
                                     {7, 1, 10, row(st07::Title_enable_scene_7_actors)},
                                     {0xFF, 0, -1, row(st07::Title_step_intro_script_final_idle)}});
    game_block().start_flags = 0x81;
    title_work().state = 6;
    title_work().sub_state = 3;
    kit_->field("skip", [] { return ps1_r8(kSceneWorkAddr + 0x0A); });
    kit_->field("camera x", [] { return ps1_rec<SceneCameraMotion>(kSceneCameraMotionAddr).base[0] >> 16; });
    kit_->field("kind 8", [] { return live_effects_of(8); });
    kit_->field("smokes", [] { return live_effects_of(13); });
    kit_->field("slot 1", [] {
      const Ps1Address r = scene().slots[1];
      return r != 0 && taken(kPool20, r) ? static_cast<i64>(r) : 0;
    });
  }
  u32 play_to_reopen() {
    ps1_w32(kReopenFlag, 0);
    return kit_->play_until([] { return ps1_r32(kReopenFlag) != 0; }, 1200);
  }
  std::unique_ptr<KitRows> rows_;
  std::unique_ptr<KitScenePlay> kit_;
};

// Scene 10 played to its end: the moves to areas 1-7 with the scene kept
// running, what enable bit 5 keeps across them and what a move frees, the
// layers hidden on the hide handler's 223rd call counted across both
// scripts, fade 20 when the rows end, and the hand-back to the title task.
TEST_F(Stage7Scenes, TitleRunPlaysThroughItsAreasToTheTitleTask) {
  title_run();
  // A record of the area without enable bit 5 goes at the first move.
  const Ps1Address stray = Pool_take_class20_actor();
  ps1_w8(stray, 1);
  ps1_w8(stray + 6, 3);
  ps1_w8(stray + 2, 3);
  u32 first_script_calls = 0, hidden_with = 0, hidden_in_area = 99;
  kit_->each_frame = [&] {
    if (scene().cursor == kTitleCues) first_script_calls = ps1_r32(kHideCounter);
  };
  u8 last_l2 = 0;
  kit_->field("layer 2", [&] {
    if (last_l2 == 3 && layer(2).flags == 0 && hidden_with == 0) {
      hidden_with = ps1_r32(kHideCounter);
      hidden_in_area = ps1_r8(kGameStageArea + 1);
    }
    last_l2 = layer(2).flags;
    return layer(2).flags;
  });
  kit_->field("hide calls", [] { return ps1_r32(kHideCounter); });
  const u32 frames = play_to_reopen();
  ASSERT_LT(frames, 1200u);
  EXPECT_EQ(kit_->moves, (std::vector<u32>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(kit_->history("area"), (std::vector<i64>{0, 1, 2, 3, 4, 5, 6, 7}));
  const auto active = kit_->history("active");
  EXPECT_EQ(active.back(), 0);
  EXPECT_EQ(std::count(active.begin(), active.end(), 1), 1) << "the scene ran across every move";
  EXPECT_FALSE(taken(kPool20, stray));
  EXPECT_EQ(kit_->history("step"), (std::vector<i64>{0, 1, 2}));
  // The kind-8 pair of area 2 lives on through the move to area 3 until area
  // 4's row frees every effect slot; the five smokes of area 6 live through
  // the move to area 7 until the hand-back frees the stage effects.
  EXPECT_EQ(kit_->history("kind 8"), (std::vector<i64>{0, 2, 0}));
  EXPECT_EQ(kit_->history("smokes"), (std::vector<i64>{0, 5, 0}));
  // Slot 1's record: spawned by group 1, freed and spawned again by groups 2
  // and 3 (each in the frame of its row's first frame, a new record each
  // time); group 4 frees slots 0-4 and its spawns here name slots 2-4.
  const std::vector<i64> slot1 = kit_->history("slot 1");
  ASSERT_EQ(slot1.size(), 5u) << ::testing::PrintToString(slot1);
  EXPECT_EQ(slot1[0], 0);
  for (size_t g = 1; g <= 3; ++g) EXPECT_NE(slot1[g], 0) << "group " << g << "'s record";
  EXPECT_EQ(slot1[4], 0) << "freed by group 4";
  // The hide counter: cleared at the set-up, counted by the rows of both
  // scripts that name the handler: layer 2 (shown by its backdrop row) is
  // hidden on the call that finds 222, which the second script's row alone
  // would not reach before the move to area 1.
  EXPECT_GT(first_script_calls, 23u);
  EXPECT_EQ(hidden_with, 223u);
  EXPECT_EQ(hidden_in_area, 0u);
  EXPECT_EQ(ps1_r32(kHideCounter), 200 + first_script_calls);
  // Shown by its row, hidden, then shown again by area 7's row.
  EXPECT_EQ(kit_->history("layer 2"), (std::vector<i64>{3, 0, 3}));
  // Layer 7 placed at y 240; the other rows' speeds.
  EXPECT_EQ(layer(7).int_y, 240);
  EXPECT_EQ(layer(7).scroll_y, 240 << 16);
  EXPECT_EQ(layer(3).speed_x, -48);
  // The opening fade at counter 10 of the first script, fade 20 as the rows end.
  EXPECT_EQ(kit_->fades, (std::vector<std::string>{"fade 2", "loading 2.0"})) << "fade 20 as the fade kit names it";
  ASSERT_EQ(kit_->discs.size(), 2u);
  EXPECT_EQ(kit_->discs[0], "disc 4.4660.261");
  EXPECT_EQ(kit_->discs[1], "disc 2.0.1");
  EXPECT_EQ(scene().active, 0u);
  EXPECT_EQ(title_work().state, 7u);
  EXPECT_EQ(title_work().sub_state, 0u);
  EXPECT_EQ(game_block().start_flags, 0x01u);
  EXPECT_EQ(ps1_r32(kReopenEntry), game_fn_addr(Title_run_task));
  EXPECT_EQ(ps1_r8(kCameraModeByte), 1u);
}

// When the hand-back comes, and whether its camera moves under the closing
// fade: as the rows end (fade 20, the camera still), on Start during the run
// (fade 10 on the frame after the press, the camera moving until the fade
// ends), and on Start pressed before the main script is armed: remembered
// and honoured on the first frame of step 1, sub-step 1.
TEST_F(Stage7Scenes, TitleRunSkipIsRememberedAndMovesTheCameraUnderItsFade) {
  struct Case {
    const char* name;
    u32 start_at;  // 0: no Start
    const char* fade;
  } const cases[] = {{"rows end", 0, "loading 2.0"},  // fade 20 as the fade kit names it
                     {"Start in the run", 100, "fade 10"},
                     {"Start early", 3, "fade 10"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    title_run();
    if (c.start_at) kit_->press_start(c.start_at);
    std::vector<std::pair<u32, u32>> steps;  // (frame, step << 8 | sub)
    std::vector<i32> camera_in_handoff;
    u32 sub1_first = 0, handoff_first = 0;
    kit_->field("at", [&] {
      const u32 v = ps1_r16(kSceneWorkAddr + 4);
      if (v == 0x0101 && sub1_first == 0) sub1_first = kit_->frame_number();
      if ((v & 0xFF) == 2 && handoff_first == 0) handoff_first = kit_->frame_number();
      if ((v & 0xFF) == 2) camera_in_handoff.push_back(ps1_rec<SceneCameraMotion>(kSceneCameraMotionAddr).base[0]);
      return v;
    });
    ASSERT_LT(play_to_reopen(), 1200u);
    ASSERT_FALSE(kit_->fades.empty());
    EXPECT_EQ(kit_->fades.back(), c.fade);
    EXPECT_EQ(ps1_r32(kReopenEntry), game_fn_addr(Title_run_task));
    ASSERT_GE(camera_in_handoff.size(), 3u);
    const bool moved = camera_in_handoff[1] != camera_in_handoff[0];
    EXPECT_EQ(moved, c.start_at != 0) << "the camera steps under a skip's fade only";
    if (c.start_at == 3) {
      EXPECT_EQ(handoff_first, sub1_first + 1) << "the early press takes effect on sub-step 1's first frame";
      EXPECT_EQ(kit_->moves.size(), 0u) << "skipped before any row of the run";
    } else if (c.start_at == 100) {
      EXPECT_EQ(handoff_first, 101u);
    } else {
      EXPECT_EQ(kit_->moves.size(), 7u);
    }
  }
}

// The story scenes from their area handler: the player held and hidden, the
// stream, the countdown, the set-up's ten spawns, the rows to their end and
// the closing fade; then the stage change (node 517's choice picks stage 6's
// area), the scene closed, the stream stopped, the player live and let go
// and the story flag set.
TEST_F(Stage7Scenes, StoryScenesEndInTheirStageChangeAndFlag) {
  struct Case {
    const char* name;
    i32 sub_area;
    i32 choice;  // node 517 of stage 6; -1: the stage keeps no choices
    u8 stage, area;
    i16 x, y, z;
    u32 flag;
    const char* stream;
  } const cases[] = {
      {"stage 6, choice 3", 0, 3, 6, 1, 0, 0, -450, 25, "disc 4.4660.264"},
      {"stage 6, choice 2", 0, 2, 6, 4, 0, 0, -450, 25, "disc 4.4660.264"},
      {"stage 6, choice 0", 0, 0, 6, 4, 0, 0, -450, 25, "disc 4.4660.264"},
      {"stage 6, no choices", 0, -1, 6, 4, 0, 0, -450, 25, "disc 4.4660.264"},
      {"stage 13", 6, 0, 0x0D, 0, 1800, -129, 80, 0x54, "disc 4.4660.273"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    ps1_w8(kGameSubArea, c_u8(c.sub_area));
    area_handler(c.sub_area, st07::Title_play_stage_sound);
    const bool thirteen = c.stage == 0x0D;
    KitScenePlay::scene(thirteen ? 36 : 22,
                        game_fn_addr(thirteen ? st07::Title_step_scene_54_exit : st07::Stg_step_scene_disc_cue_08));
    ps1_w8(kStageChoiceSlotBytes + 6, 1);
    if (c.choice < 0)
      ps1_w8(kStageChoiceSlotBytes + 6, 0xFF);
    else
      Stage_choice_set(6, 517, c.choice);
    const Ps1Address spawns = thirteen ? 0x80106394 : 0x80106164;
    for (u32 i = 0; i < 10; ++i) spawn_at(spawns + 20 * i, c_u8(1 + i));
    KitScenePlay::camera_script(thirteen ? 0x80106448 : 0x8010622C);
    KitScenePlay::cues(thirteen ? 0x801065E4 : 0x80106354,
                       {{1, 0, 20, game_fn_addr(st07::Title_start_fx_mode_9)},
                        {0xFF, 0, -1, game_fn_addr(st07::Title_step_intro_script_final_idle)}});
    kit_->field("player", [] { return ps1_r8(kPlayerRecordAddr); });
    kit_->field("pose", [] { return ps1_r16(kPlayerRecordAddr + 8); });
    kit_->flag_field(c.flag);
    ASSERT_LT(kit_->play_until([] { return stage_change_request().mode != kRequestNone; }, 300), 300u);
    const StageChangeRequest& r = stage_change_request();
    EXPECT_EQ(r.mode, kRequestChange);
    EXPECT_EQ(r.target_stage, c.stage);
    EXPECT_EQ(r.target_area, c.area);
    EXPECT_EQ(r.x, c.x);
    EXPECT_EQ(r.y, c.y);
    EXPECT_EQ(r.z, c.z);
    EXPECT_EQ(r.heading, 2048);
    EXPECT_EQ(r.place_flag, 0u);
    EXPECT_EQ(r.fade_in, 2u);
    EXPECT_EQ(r.fade_out, 0xFFu);
    EXPECT_EQ(scene().active, 0u);
    EXPECT_EQ(kit_->history("step"), (std::vector<i64>{1, 2, 3, 4, 5}));
    EXPECT_EQ(kit_->history("f" + std::to_string(c.flag)), (std::vector<i64>{0, 1}));
    EXPECT_EQ(kit_->fades, (std::vector<std::string>{"fade 2", "fade 10"}));
    EXPECT_EQ(kit_->discs, (std::vector<std::string>{c.stream, "disc 2.0.1"}));
    // Hidden and not live for the scene, live again at its end.
    EXPECT_EQ(kit_->history("player").front(), 0);
    EXPECT_EQ(ps1_r8(kPlayerRecordAddr) & 1, 1u);
    const auto pose = kit_->history("pose");
    EXPECT_NE(std::find(pose.begin(), pose.end(), 0x0103), pose.end()) << "mode 3, action 1 for the scene";
    // The set-up spawned slots 1-10; the row's handler put slot 1 in state 9.
    // Stage 13's tenth record lies on its camera script's first words (a
    // record of no pool here): slots 1-9 hold their records.
    for (u32 n = 1; n <= (thirteen ? 9u : 10u); ++n) EXPECT_NE(scene().slots[n], 0u) << n;
    EXPECT_EQ(ps1_r8(scene().slots[1] + 9), 9u);
  }
}

// The cue handlers on their row frames, over records in slots 0-9 (slot 9 an
// effect): states written with step 0, shown and hidden, held and let go,
// the bytes and positions named, the layers' flags and speeds, the kind-8
// and smoke effects, and the frees, including every one of the 64 effect
// slots whether in use or not.
TEST_F(Stage7Scenes, CueHandlersActOnTheirFrames) {
  auto fresh = [&] {
    for (u32 n = 0; n < 10; ++n) {
      if (scene().slots[n]) n < 9 ? func_80031824(scene().slots[n]) : func_80031988(scene().slots[n]);
      scene().slots[n] = 0;
    }
    Pool_flush_pending_frees();
    for (u32 n = 0; n < 9; ++n) {
      const Ps1Address r = Pool_take_class20_actor();
      ps1_w8(r, 1);
      ps1_w16(r + 9, 0x0505);
      scene().slots[n] = r;
    }
    scene().slots[9] = func_80031618();
    ps1_w8(scene().slots[9], 1);
    for (u32 n = 0; n < 8; ++n) layer(n) = BackdropLayer{};
    stage_change_request().mode = kRequestNone;
  };
  auto at = [&](StgRoutine* handler, u32 f) {
    scene().frames_in_record = f;
    handler(kSceneWorkAddr);
  };
  auto st = [&](u32 n) { return ps1_r16(scene().slots[n] + 9); };  // state | step << 8
  auto held = [&](u32 n) { return ps1_r8(scene().slots[n] + 0x0C); };
  auto drawn = [&](u32 n) { return (ps1_r8(scene().slots[n]) & 2) != 0; };

  fresh();
  at(st07::Title_enable_scene_7_actors, 1);
  EXPECT_EQ(stage_change_request().mode, kRequestNone) << "frame 0 only";
  at(st07::Title_enable_scene_7_actors, 0);
  EXPECT_EQ(stage_change_request().mode, kRequestMove);
  EXPECT_EQ(stage_change_request().target_area, 7u);
  EXPECT_EQ(stage_change_request().fade_in, 0xFFu);
  EXPECT_TRUE(drawn(0));
  EXPECT_EQ((std::vector<u32>{st(4), st(5), st(6), st(7), st(8)}), (std::vector<u32>{1, 2, 3, 4, 8}));
  EXPECT_EQ(layer(0).speed_x, -128);
  EXPECT_EQ(layer(5).speed_x, -360);
  EXPECT_EQ(layer(6).flags, 3u);
  EXPECT_EQ(layer(3).flags, 0u);
  fresh();
  at(st07::Title_enable_scene_7_uniform_actors, 0);
  EXPECT_EQ((std::vector<u32>{st(4), st(5), st(6), st(7), st(8)}), (std::vector<u32>{1, 1, 1, 1, 1}));
  for (StgRoutine* h : {st07::Title_disable_scene_actors, st07::Title_disable_scene_actors_b}) {
    fresh();
    layer(2).flags = 0x83;
    ps1_w8(scene().slots[0], 3);
    at(h, 0);
    EXPECT_EQ(stage_change_request().target_area, 5u);
    EXPECT_FALSE(drawn(0));
    EXPECT_EQ(layer(2).flags, 0x80u);
  }

  fresh();
  at(st07::Title_step_scene_6_effects, 0);
  EXPECT_EQ(stage_change_request().target_area, 6u);
  EXPECT_EQ(st(1), 1u);
  EXPECT_EQ(held(1), 1u);
  EXPECT_EQ((std::vector<u32>{st(2), st(3), st(4), st(5)}), (std::vector<u32>{0, 0, 0x0505, 2}));
  for (u32 n = 1; n <= 8; ++n) EXPECT_TRUE(drawn(n)) << n;
  EXPECT_EQ(live_effects_of(13), 5u);
  const Ps1Address e9 = scene().slots[9];
  EXPECT_EQ(ps1_load<i16>(e9 + 0x38), 240);
  EXPECT_EQ(ps1_load<i16>(e9 + 0x3A), -70);
  EXPECT_EQ(ps1_load<i16>(e9 + 0x3C), 124);
  EXPECT_EQ(ps1_r8(e9 + 9), 2u);
  at(st07::Title_step_scene_6_effects, 30);
  EXPECT_EQ(held(1), 0u);
  at(st07::Title_step_scene_6_effects, 90);
  EXPECT_EQ(st(7), 4u);

  fresh();
  const Ps1Address frame_byte = 0x80107F00;
  ps1_w32(scene().slots[2] + 0x98, frame_byte);
  ps1_w8(frame_byte, 8);
  at(st07::Title_step_linked_actor_control, 0);
  EXPECT_FALSE(drawn(3));
  EXPECT_EQ(st(1), 8u);
  EXPECT_EQ(held(1), 1u);
  EXPECT_EQ(st(2), 5u);
  // Slot 2's clip frame: 8 keeps slot 1 held, 9 lets it go.
  at(st07::Title_step_linked_actor_control, 10);
  EXPECT_EQ(held(1), 1u);
  EXPECT_EQ(held(2), 1u);
  ps1_w8(frame_byte, 9);
  at(st07::Title_step_linked_actor_control, 11);
  EXPECT_EQ(held(1), 0u);
  at(st07::Title_step_linked_actor_control, 193);
  EXPECT_EQ(held(2), 0u);

  fresh();
  struct Timed {
    StgRoutine* handler;
    u32 f, slot;
    u32 state;
  } const timed[] = {
      {st07::Title_step_fx_modes_2_3, 0, 1, 2},   {st07::Title_step_fx_modes_2_3, 150, 1, 3},
      {st07::Title_step_fx_modes_4_5, 0, 1, 4},   {st07::Title_step_fx_modes_4_5, 60, 1, 5},
      {st07::Title_step_fx_mode_7, 80, 1, 7},     {st07::Title_start_fx_mode_6, 0, 2, 6},
      {st07::Title_start_fx_mode_9, 0, 1, 9},     {st07::Title_start_fx_mode_10, 0, 1, 10},
      {st07::Title_step_actor_modes_3_4, 30, 2, 3}, {st07::Title_step_actor_modes_3_4, 320, 2, 4},
      {st07::Title_step_linked_actor_cues, 0, 2, 1}, {st07::Title_step_linked_actor_cues, 60, 7, 4},
      {st07::Title_step_linked_actor_cues, 65, 4, 1}, {st07::Title_step_linked_actor_and_effect_cues, 60, 5, 2},
      {st07::Title_step_actor_mode_7_group, 0, 1, 11},
  };
  for (const Timed& t : timed) {
    ps1_w16(scene().slots[t.slot] + 9, 0x0505);
    at(t.handler, t.f + 1);
    EXPECT_EQ(st(t.slot), 0x0505u) << "not on frame " << t.f + 1;
    at(t.handler, t.f);
    EXPECT_EQ(st(t.slot), t.state) << "frame " << t.f;
  }
  fresh();
  ps1_w8(scene().slots[5] + 0x0A, 7);
  at(st07::Title_step_linked_actor_cues, 10);
  EXPECT_EQ(ps1_r8(scene().slots[5] + 0x0A), 0u);
  at(st07::Title_step_linked_actor_and_effect_cues, 0);
  EXPECT_EQ(ps1_r8(scene().slots[6] + 0x110), 10u);
  EXPECT_EQ(held(8), 1u);
  EXPECT_EQ(st(8), 6u);
  EXPECT_EQ(ps1_load<i16>(scene().slots[9] + 0x38), 384);
  at(st07::Title_step_linked_actor_and_effect_cues, 30);
  EXPECT_EQ(ps1_load<i16>(scene().slots[9] + 0x38), -128);
  EXPECT_EQ(ps1_r8(scene().slots[9] + 9), 1u);
  at(st07::Title_step_linked_actor_and_effect_cues, 40);
  EXPECT_EQ(ps1_r8(scene().slots[8] + 0x110), 9u);
  EXPECT_EQ(held(8), 0u);
  fresh();
  at(st07::Title_step_actor_mode_7_group, 0);
  EXPECT_EQ(ps1_r16(scene().slots[5] + 0x56), 2389u);
  EXPECT_EQ(ps1_r16(scene().slots[6] + 0x56), 1365u);
  EXPECT_EQ(held(2), 1u);
  EXPECT_EQ(st(2), 7u);
  for (const auto& [f, slots] : std::vector<std::pair<u32, std::vector<u32>>>{{120, {4}}, {123, {5, 6}}, {129, {7}}, {131, {8}}}) {
    at(st07::Title_step_actor_mode_7_group, f);
    for (const u32 n : slots) {
      EXPECT_EQ(st(n), 7u) << f;
      EXPECT_EQ(ps1_r8(scene().slots[n] + 0x110), 9u) << f;
    }
  }
  EXPECT_EQ(held(2), 0u);

  // The group loads: frees of their slots' records, every effect slot freed
  // (in use or not: the pool is empty afterwards and takes 64 again), spawns and moves.
  fresh();
  spawn_at(0x80105BDC, 0);
  spawn_at(0x80105BF0, 1);
  spawn_at(0x80105C04, 2);
  // Every slot in use but one, whose record keeps a stale flags byte.
  fill_effect_pool(0);
  const Ps1Address idle = kEffectBank1.first + 72 * 8;
  func_80031988(idle);
  Pool_flush_pending_frees();
  ps1_w8(idle, 1);
  const std::vector<Ps1Address> before{scene().slots[0], scene().slots[1], scene().slots[2], scene().slots[3]};
  at(st07::Title_load_record_group_2, 0);
  Pool_flush_pending_frees();
  EXPECT_EQ(stage_change_request().target_area, 2u);
  EXPECT_TRUE(taken(kPool20, before[3])) << "slot 3 is not the group's";
  for (u32 n = 0; n < 3; ++n) EXPECT_FALSE(taken(kPool20, before[n])) << n;
  EXPECT_EQ(live_effects_of(0) + live_effects_of(13) + live_effects_of(8), 0u);
  EXPECT_EQ(ps1_r32(kEffectBank0.occupancy) | ps1_r32(kEffectBank1.occupancy), 0u);
  EXPECT_EQ(ps1_r8(idle), 0u) << "the slot not in use was freed too";
  for (u32 n = 0; n < 3; ++n) EXPECT_NE(scene().slots[n], 0u);
  at(st07::Title_load_record_group_2, 130);
  EXPECT_EQ(live_effects_of(8), 2u);
  std::vector<std::array<i32, 5>> fx;
  for (u32 i = 0; i < kEffectSlots; ++i) {
    const Ps1Address s = kEffectBank0.first + 72 * i;
    if ((ps1_r32((i < 32 ? kEffectBank0 : kEffectBank1).occupancy) & pool_bit(i % 32)) && ps1_r8(s + 2) == 8)
      fx.push_back({ps1_r8(s + 3), ps1_load<i16>(s + 0x1C), ps1_load<i16>(s + 0x1E), ps1_load<i16>(s + 0x20),
                    ps1_r8(s + 9) | (ps1_r8(s + 6) & 0x20) << 8});
  }
  EXPECT_EQ(fx, (std::vector<std::array<i32, 5>>{{1, -18, -79, 200, 8 | 0x2000}, {1, 28, -79, 200, 4 | 0x2000}}));
  fresh();
  layer(1).flags = 3;
  spawn_at(0x80105BA0, 0);
  spawn_at(0x80105BB4, 4);
  spawn_at(0x80105BC8, 5);
  at(st07::Title_load_record_group_1, 0);
  EXPECT_EQ(layer(1).flags, 0u);
  EXPECT_EQ(stage_change_request().target_area, 1u);
  fresh();
  const u32 kind8_before = live_effects_of(8);
  at(st07::Title_spawn_four_effects, 129);
  at(st07::Title_spawn_four_effects, 130);
  EXPECT_EQ(live_effects_of(8), kind8_before + 4);
  fresh();
  layer(0).flags = 3;
  at(st07::Title_set_record_modes, 0);
  EXPECT_EQ((std::vector<u32>{layer(0).flags, layer(1).flags, layer(3).flags, layer(7).flags}),
            (std::vector<u32>{0, 3, 3, 3}));
  // Empty slots (their spawn found the pool full) are passed over.
  for (u32 n = 0; n < 10; ++n) scene().slots[n] = 0;
  for (StgRoutine* h : {st07::Title_step_actor_mode_7_group, st07::Title_step_linked_actor_control,
                        st07::Title_step_linked_actor_and_effect_cues, st07::Title_step_scene_6_effects})
    at(h, 0);
}

// The two stage-7 move rows nothing in the overlay calls fill the same
// request as the cue handlers.
TEST_F(Stage7Scenes, MoveRowsRequestTheirArea) {
  for (StgRoutine* row : {st07::Stg_request_stage_7_entry_b, st07::Stg_request_stage_7_entry_c}) {
    stage_change_request() = StageChangeRequest{};
    stage_change_request().x = 9;
    row(3);
    const StageChangeRequest& r = stage_change_request();
    EXPECT_EQ(r.mode, kRequestMove);
    EXPECT_EQ(r.target_stage, 7u);
    EXPECT_EQ(r.target_area, 3u);
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.fade_out, 0xFFu);
  }
}

// Area 7's row sets backdrop layer 0 scrolling at -128 (half a pixel a
// frame): through the soft GPU its picture moves 4 pixels right in 8 frames.
TEST_F(Stage7Scenes, AreaSevenRowScrollsTheBackdrop) {
  kit_soft_gpu();
  // One 32 x 32 cell of 15-bit texels at (832, 256): red on its left half, blue on its right.
  constexpr u16 kRed = 0x001F, kBlue = 0x7C00;
  for (u32 v = 0; v < 32; ++v)
    for (u32 u = 0; u < 32; ++u) vram[(256 + v) * 1024 + 832 + u] = u < 16 ? kRed : kBlue;
  const Ps1Address map = 0x80107C00;
  for (u32 i = 0; i < 8; ++i) ps1_w32(map + 4 * i, 0);  // every cell shows texels (0, 0)
  BackdropLayer& l = layer(0);
  l = BackdropLayer{};
  l.kind = 1;  // a fixed speed, no camera parallax
  l.width = 4;
  l.height = 2;
  l.tile_map = map;
  l.tpage = 0x11D;  // 15-bit texels from (832, 256)
  l.color[0] = l.color[1] = l.color[2] = 0x80;
  l.priority = 6;
  scene().frames_in_record = 0;
  st07::Title_enable_scene_7_actors(kSceneWorkAddr);
  EXPECT_EQ(l.flags, 3u);
  EXPECT_EQ(l.speed_x, -128);
  for (const u32 n : {2u, 4u, 5u, 6u}) layer(n).flags = 0;  // layer 0 alone in the picture
  auto picture_row = [&] {
    ClearOTagR(ps1_ptr<u32>(kKitDisplayBuffer + 0x70), 8);
    scratch<u32>(kScratchPrimNext) = kKitPrimArea;
    Backdrop_draw_layers();
    for (u32 y = 0; y < 240; ++y)
      for (u32 x = 0; x < 320; ++x) vram[y * 1024 + x] = 0;
    const u32 env[] = {0xE3000000, 0xE4000000 | 511u << 10 | 1023u, 0xE5000000};
    gpu_soft_gp0(env, 3);
    kit_draw_display();
    std::vector<u16> row(320);
    for (u32 x = 0; x < 320; ++x) row[x] = static_cast<u16>(kit_vram_at(x, 20) & 0x7FFF);
    return row;
  };
  const std::vector<u16> first = picture_row();
  for (u32 f = 0; f < 7; ++f) picture_row();
  const std::vector<u16> ninth = picture_row();
  EXPECT_EQ(std::count(first.begin(), first.end(), kRed), 160) << "half of each cell red";
  EXPECT_EQ(std::count(first.begin(), first.end(), kBlue), 160);
  for (u32 x = 0; x + 4 < 320; ++x) ASSERT_EQ(ninth[x + 4], first[x]) << x;
  EXPECT_NE(ninth, first);
}

}  // namespace
