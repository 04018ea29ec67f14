// The opening ruin's three cut scenes played from the stage's scene starter
// over a synthetic stage image: the intro that ends by itself on sub-cue 19's
// 44th frame or on a skip, the second scene and the ruin-exit scene (no
// fade-in, the life refilled) with their stage changes, the starter taking
// the first set flag of its list and the next only after that scene ends,
// and cue timelines of each scene.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "console/cd/cd_drive.h"
#include "tests/game/kit/scene_kit.h"
#include "tests/game/stages/st00/ruin_fixture.h"

namespace {

constexpr Ps1Address kStarterList = 0x8011ADF8;
constexpr u8 kIntro = 0x10, kSecond = 0x11, kExit = 0x12;
constexpr Ps1Address kIntroSpawns = 0x8011AE0C, kIntroCues = 0x8011B2E8, kIntroCamera = 0x8011AF4C;
constexpr Ps1Address kSecondSpawns = 0x8011B388, kSecondCues = 0x8011BA4C, kSecondCamera = 0x8011B4B4;
constexpr Ps1Address kExitSpawns = 0x8011BB14, kExitCues = 0x8011BE44, kExitCamera = 0x8011BB3C;
constexpr u32 kStep = kSceneWorkAddr + 4;
constexpr u8 kIdleKind = 0x40;

SceneWork& scene() { return ps1_rec<SceneWork>(kSceneWorkAddr); }
bool flag(u32 n) { return Sce_flag_test(n) != 0; }

class RuinScenes : public RuinTest {
 protected:
  void SetUp() override {
    RuinTest::SetUp();
    game_block().state = kStatePlay;
    rows_ = std::make_unique<KitRows>();
    rows_->add(kKitIdleActorRow, kit_idle_actor, "idle_actor");
    rows_->install();
    kit_idle_class20_kinds(kScratchKindTable20, kKitKindTables);
    // Streams 0x20000001-3: group 2's file 0, entries 1-3.
    kit_words(kXaGroupFileTable + 8, {0x80090000});
    kit_words(0x80090000, {0x1234});
    kit_words(kXaGroupEntryTable + 8, {0x80090100});
    kit_words(0x80090100, {0x80090200});
    for (u32 e = 1; e <= 3; ++e) kit_words(0x80090200 + 8 * e, {512 * e, 640});
    // The starter's list: the second scene's flag first, then the intro's and the ruin exit's.
    kit_words(kStarterList, {0x605u | kSecond << 16, 0x604u | kIntro << 16, 0x606u | kExit << 16, 0xFFFF});
    KitScenePlay::scene(kIntro, game_fn_addr(st00::St00_step_scene_01));
    KitScenePlay::scene(kSecond, game_fn_addr(st00::St00_step_cd_scene_2_then_request_stage02_entry0));
    KitScenePlay::scene(kExit, game_fn_addr(st00::St00_step_cd_scene_1_then_request_stage00_entry4));
    for (const Ps1Address c : {kIntroCamera, kSecondCamera, kExitCamera}) KitScenePlay::camera_script(c);
    spawns(kIntroSpawns, 16);
    spawns(kSecondSpawns, 14);
    spawns(kExitSpawns, 2);
    actor_models({kIdleKind});  // the intro binds its records from the second on
    ps1_rec<PlayerRecord>(kPlayerRecordAddr).max_life = 48;
    ps1_rec<PlayerRecord>(kPlayerRecordAddr).life = 9;
  }
  // Spawn records of idle class-0x20 actors into slots 0..n-1.
  static void spawns(Ps1Address at, u32 n) {
    for (u32 i = 0; i < n; ++i) {
      auto& s = ps1_rec<SceneSpawnRecord>(at + 20 * i);
      s = {};
      s.slot = c_u8(i);
      s.kind = kIdleKind;
      s.pool_class = 0x20;
    }
  }
  std::unique_ptr<KitScenePlay> play() {
    auto kit = std::make_unique<KitScenePlay>(0, game_fn_addr(st00::St00_start_transition_from_event));
    kit->fade_frames = 4;
    ps1_w8(kCdStatusByte, PC_CD_STAT_READ);
    kit->byte_field("scene", kSceneWorkAddr + 1);
    kit->byte_field("step", kStep);
    return kit;
  }
  std::unique_ptr<KitRows> rows_;
};

// Each scene from its flag to its finish: the player held and (but for the
// ruin exit, whose set-up hides him) hidden, its stream queued and stopped,
// its flag cleared, the player's live bit back (intro and ruin exit), the
// scene over and its stage change pending; the intro's fade-in after 55
// frames of stream, the second's after 30, none for the ruin exit.
TEST_F(RuinScenes, EachSceneRunsFromItsFlagToItsStageChange) {
  const struct {
    const char* name;
    u32 flag;
    u8 id;
    Ps1Address cues;
    std::vector<KitCue> rows;
    u8 stage, area;
    i16 x, y, z;
    u8 fade_in;
    std::vector<std::string> fades;
    bool live;
  } cases[] = {
      {"intro", 0x604, kIntro, kIntroCues,
       {{0, 18, 5, game_fn_addr(st00::St00_idle_intro_cue_03)}, {0, 19, -1, game_fn_addr(st00::St00_idle_intro_cue_03)}},
       0, 1, 2822, -1, -4833, 2, {"fade 2", "fade 10"}, true},
      {"second", 0x605, kSecond, kSecondCues,
       {{0, 0, 20, game_fn_addr(st00::St00_idle_scene2_cue_08)}, {0xFF, 0, -1, game_fn_addr(st00::St00_idle_scene2_cue_08)}},
       2, 0, 0, 0, 0, 0xFF, {"fade 2", "fade 10"}, false},
      {"ruin exit", 0x606, kExit, kExitCues,
       {{0, 0, 20, game_fn_addr(st00::St00_idle_ruin_scene_cue_02_group0)},
        {0xFF, 0, -1, game_fn_addr(st00::St00_idle_ruin_scene_cue_02_group0)}},
       0, 4, 0, 0, 0, 0xFF, {"fade 10"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    KitScenePlay::cues(c.cues, c.rows);
    func_8001DA8C(c.flag);
    auto kit = play();
    bool hidden = false;
    kit->field("player", [&] {
      hidden = hidden || (scene().active && (ps1_r8(kPlayerRecordAddr) & 3) == 0);
      return 0;
    });
    const u32 played = kit->play_until([] { return scene().active == 0; }, 400);
    ASSERT_LT(played, 400u);
    EXPECT_EQ(kit->history("scene"), (std::vector<i64>{c.id}));
    EXPECT_TRUE(hidden);
    EXPECT_FALSE(flag(c.flag));
    EXPECT_TRUE(flag(896 + c.id));
    EXPECT_EQ(kit->fades, c.fades);
    ASSERT_EQ(kit->discs.size(), 2u);
    EXPECT_EQ(kit->discs[0].substr(0, 7), "disc 4.");
    EXPECT_EQ(kit->discs[1], "disc 2.0.1");
    const StageChangeRequest& r = stage_change_request();
    EXPECT_EQ(r.mode, 2);
    EXPECT_EQ(r.target_stage, c.stage);
    EXPECT_EQ(r.target_area, c.area);
    EXPECT_EQ(r.x, c.x);
    EXPECT_EQ(r.y, c.y);
    EXPECT_EQ(r.z, c.z);
    EXPECT_EQ(r.fade_in, c.fade_in);
    EXPECT_EQ(r.fade_out, 0xFF);
    EXPECT_EQ(ps1_r8(kPlayerRecordAddr) & 1, c.live ? 1 : 0);
    EXPECT_EQ(ps1_rec<PlayerRecord>(kPlayerRecordAddr).life, c.id == kExit ? 48 : 9);
  }
}

// The intro ends by itself on the 44th frame of the sub-cue-19 row (its fade
// starts there), or on Start as soon as no fade runs, when skipping is
// allowed (the scene's own done flag).
TEST_F(RuinScenes, IntroEndsBySubCue19Frame44OrOnASkip) {
  const struct {
    const char* name;
    u32 press;  // 0: none
    u32 sub_cue, frame;  // where it ends by itself
  } cases[] = {{"by itself", 0, 19, 44}, {"skipped", 160, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    KitScenePlay::cues(kIntroCues, {{0, 18, 200, game_fn_addr(st00::St00_idle_intro_cue_03)},
                                    {0, 19, -1, game_fn_addr(st00::St00_idle_intro_cue_03)}});
    func_8001DA8C(0x604);
    func_8001DA8C(896 + kIntro);
    auto kit = play();
    u32 ended_at = 0;
    i64 where = -1;
    kit->field("end", [&] {
      if (ps1_r8(kStep) == 7 && where < 0) {
        where = scene().sub_cue * 1000 + scene().frames_in_record;
        ended_at = kit->frame_number();
      }
      return where;
    });
    if (c.press) kit->press_start(c.press);
    kit->play_until([] { return scene().active == 0; }, 600);
    if (c.press) {
      EXPECT_EQ(ended_at, c.press);
    } else {
      EXPECT_EQ(where, c.sub_cue * 1000 + c.frame);
    }
    EXPECT_EQ(kit->fades, (std::vector<std::string>{"fade 2", "fade 10"}));
  }
}

// With the intro's and the ruin exit's flags both set, the first listed (the
// intro) plays; the ruin exit starts only once the intro has cleared its flag
// and its stage change has been served.
TEST_F(RuinScenes, StarterPlaysTheFirstListedSetFlagAndTheNextAfterItsFinish) {
  KitScenePlay::cues(kIntroCues, {{0, 19, 44, game_fn_addr(st00::St00_idle_intro_cue_03)},
                                  {0, 19, -1, game_fn_addr(st00::St00_idle_intro_cue_03)}});
  KitScenePlay::cues(kExitCues, {{0xFF, 0, -1, game_fn_addr(st00::St00_idle_ruin_scene_cue_02_group0)}});
  func_8001DA8C(0x606);
  func_8001DA8C(0x604);
  auto kit = play();
  ASSERT_LT(kit->play_until([] { return scene().active == 0; }, 400), 400u);
  EXPECT_EQ(kit->history("scene"), (std::vector<i64>{kIntro}));
  // The change pending, no scene starts.
  kit->play(5);
  EXPECT_EQ(scene().active, 0);
  stage_change_request().mode = 0;  // served
  kit->play(1);
  EXPECT_EQ(scene().active, 1);
  EXPECT_EQ(scene().scene_id, kExit);
  EXPECT_TRUE(flag(0x606));
}

// The ruin exit has no fade-in: its set-up (camera script, cue rows, the
// class-0x40 record released, the player hidden) runs the frame after the
// 30-frame countdown, with its first cue row in that same frame.
TEST_F(RuinScenes, RuinExitStartsItsScriptsTheFrameAfterItsCountdown) {
  KitScenePlay::cues(kExitCues, {{0, 0, 40, game_fn_addr(st00::St00_cue_set_actor_mode_1)},
                                 {0xFF, 0, -1, game_fn_addr(st00::St00_idle_ruin_scene_cue_02_group0)}});
  const Ps1Address big = Pool_take_class40_actor();
  ASSERT_EQ(big, kPool40.first);
  ps1_w8(big + 8, 1);
  func_8001DA8C(0x606);
  auto kit = play();
  u32 counted_out = 0, set_up = 0;
  u8 player_at_set_up = 0xFF;
  kit->field("marks", [&] {
    const u32 f = kit->frame_number();
    if (!counted_out && ps1_r8(kStep) == 4) counted_out = f;
    if (!set_up && ps1_r32(kSceneCameraScriptAddr) != 0) {
      set_up = f;
      player_at_set_up = ps1_r8(kPlayerRecordAddr) & 3;
    }
    return 0;
  });
  kit->field("slot1 state", [] { return scene().slots[1] ? ps1_r8(scene().slots[1] + 9) : -1; });
  kit->play_until([] { return scene().active == 0; }, 400);
  EXPECT_EQ(kit->history("step"), (std::vector<i64>{1, 2, 3, 4, 5, 6}));
  ASSERT_NE(counted_out, 0u);
  EXPECT_EQ(set_up, counted_out + 1);
  EXPECT_EQ(player_at_set_up, 0);
  EXPECT_EQ(ps1_r32(kSceneCameraScriptAddr), kExitCamera);
  EXPECT_EQ(ps1_r8(big + 8), 2);
  EXPECT_EQ(kit->history("slot1 state"), (std::vector<i64>{-1, 0, 1}));
  EXPECT_EQ(kit->fades, (std::vector<std::string>{"fade 10"}));
}

}  // namespace

namespace {

// Cue handlers on their frames, each run as the scene runs it (SceneWork's
// frames in the row): what they do to the slots, the overlay words, the
// class-0xC0 pool and the effect slots.
class RuinCues : public RuinScenes {
 protected:
  void SetUp() override {
    RuinScenes::SetUp();
    for (u32 n = 0; n < 10; ++n) KitScenePlay::slot_record(n, kIdleKind);
  }
  static void at(StgRoutine* cue, u32 frame) {
    scene().frames_in_record = frame;
    cue(kSceneWorkAddr);
  }
  static u16 state(u32 n) { return ps1_r16(scene().slots[n] + 9); }
};

TEST_F(RuinCues, IntroCuesOnTheirFrames) {
  using namespace st00;
  // The overlay and the slot colours on frame 0, states on their frames only.
  at(Title_step_intro_cue_00_overlay_and_actor_modes, 0);
  EXPECT_EQ(ps1_r32(0x80122428), 1u);
  EXPECT_EQ(ps1_r32(0x8012242C) | ps1_r32(0x80122430) << 8 | ps1_r32(0x80122434) << 16, 0x404040u);
  EXPECT_EQ(ps1_r32(0x80122438), 2u);
  EXPECT_EQ(ps1_r16(scene().slots[0] + 0x15E), 0x4210);
  at(Title_step_intro_cue_00_overlay_and_actor_modes, 424);
  EXPECT_EQ(state(0), 0);
  at(Title_step_intro_cue_00_overlay_and_actor_modes, 425);
  EXPECT_EQ(state(0), 6);
  // Frame 96: one effect of kind 2, subtype 1 at (16, -404, 3568).
  at(St00_step_intro_cue_06_slot0_mode_3_and_effect, 96);
  EXPECT_EQ(kit_live_effects(), (std::vector<std::string>{"2/1 f1 @16,-404,3568"}));
  // Three class-0xC0 records on frame 0; the first's subtype becomes 1 on 120.
  at(St00_step_title_actor_cues, 0);
  EXPECT_EQ(ps1_r8(kPoolC0.first + 2) << 8 | ps1_r8(kPoolC0.first + 3), 0x0302);
  EXPECT_EQ(ps1_r8(kPoolC0.first + 36 + 3), 3);
  EXPECT_EQ(ps1_r8(kPoolC0.first + 72 + 2), 4);
  at(Title_step_intro_cue_07_advance_actor_modes, 120);
  EXPECT_EQ(ps1_r8(kPoolC0.first + 3), 1);
  at(Title_step_intro_cue_07_advance_actor_modes, 370);
  EXPECT_EQ(state(2), 1);  // the state byte alone
  at(St00_step_title_actor_cues, 49);
  EXPECT_EQ(state(0), 9);
  EXPECT_EQ(ps1_r32(0x80122424), 1u);
  // With the sway on the scene camera's eye moves 2 up or down by the frame
  // counter (no cue row runs past the rows' end).
  scene().cue = 0xFF;
  const i32 eye = ps1_load<i32>(0x800BC744);
  ps1_w16(kScratchFrameCounter, 2);
  at(St00_step_cue_callback_with_scroll_sway, 0);
  EXPECT_EQ(ps1_load<i32>(0x800BC744) - eye, 2 << 16);
  ps1_w16(kScratchFrameCounter, 5);
  at(St00_step_cue_callback_with_scroll_sway, 0);
  EXPECT_EQ(ps1_load<i32>(0x800BC744), eye);
  // Frames 0-30 of the sprite cue: two kind-0x83 effects a frame near slot 0, the sway off on 6.
  for (u32 f = 0; f <= 31; ++f) at(St00_step_title_sprite_effects, f);
  EXPECT_EQ(effects_of(0x83), 62u);
  EXPECT_EQ(ps1_r32(0x80122424), 0u);
}

// The second scene's drifting pair: two drifting pieces at their points with
// their angle pairs.
TEST_F(RuinCues, SecondScenesDriftingPairTakesTwoPieces) {
  at(st00::Title_spawn_drifting_effect_pair, 1);
  EXPECT_EQ(effects_of(9), 0u);
  at(st00::Title_spawn_drifting_effect_pair, 0);
  ASSERT_EQ(effects_of(9), 2u);
  std::vector<std::array<i32, 3>> pieces;
  for (u32 i = 0; i < 32; ++i) {
    const Ps1Address a = kEffectBank0.first + 72 * i;
    if ((ps1_r8(a) & 1) && ps1_r8(a + 2) == 9)
      pieces.push_back({ps1_load<i32>(a + 0x28) >> 16, ps1_load<i16>(a + 0x38), ps1_load<i16>(a + 0x3A)});
  }
  EXPECT_EQ(pieces, (std::vector<std::array<i32, 3>>{{608, 592, 80}, {464, 592, 2272}}));
}

// The ruin exit's last cue frees every stage-kind effect and keeps the others.
TEST_F(RuinCues, RuinExitCueFreesTheStageKindEffects) {
  effect(1, 5, 0, 0, 0, 0);
  effect(1, 0x83, 0, 0, 0, 0);
  at(st00::St00_step_ruin_scene_cue_slot1_mode_2_pool_flags, 0);
  EXPECT_EQ(state(1), 2);
  EXPECT_EQ(ps1_r8(scene().slots[1] + 0x128), 13);
  EXPECT_EQ(effects_of(5), 0u);
  EXPECT_EQ(effects_of(0x83), 1u);
}

}  // namespace
