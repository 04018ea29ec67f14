// Downtown's examined objects played through the scene kit with the player's
// message requests served: the timed object's scene by its timer (camera,
// burst, tile damage, message) or by its selection (a pose and a message,
// no burst), the pair of variants closing the story step by flags 1397 and
// 1398, and the tossed object's flight, landing and pick-up.
#include <cstring>
#include <optional>

#include "tests/game/kit/player_kit.h"
#include "tests/game/kit/scene_kit.h"
#include "tests/game/stages/st05/downtown_fixture.h"

namespace downtown {
namespace {

constexpr u8 kTimedKind = 0x20, kTossedKind = 0x21;
constexpr Ps1Address kTimedModes = 0x80137754, kTossedModes = 0x801378A0;
constexpr Ps1Address kCameraRows = 0x80137840, kBurstPoints = 0x80137820;
constexpr Ps1Address kFadeSteps = 0x800891B4;
constexpr Ps1Address kModel = 0x80176000;
constexpr u16 kTileHp = 0x4FA0;  // 4000 points, damage taken >> 4
constexpr u32 kBlendCount = 0x800A3962;

MapTile& tile(u32 n) { return ps1_rec<MapTile>(kStageTileArray + 12 * n); }
u16 hp(u32 n) { return tile(n).attribute & 0xFFF; }

class Examine : public DowntownTest {
 protected:
  void SetUp() override {
    DowntownTest::SetUp();
    kit_words(kTimedModes, {game_fn_addr(&st05::St05_init_scaled_model_on_ground),
                            game_fn_addr(&st05::St05_step_actor_flag_670_wait),
                            game_fn_addr(&st05::St05_step_scene_670)});
    kit_words(kTossedModes, {game_fn_addr(&st05::St05_init_turned_model_object),
                             game_fn_addr(&st05::St05_step_object_toss_tumble_and_land),
                             game_fn_addr(&st05::St05_wait_object_interaction_target),
                             game_fn_addr(&st05::St05_step_player_request_45_then_free)});
    ps1_w32(kTableE0 + 4 * kTimedKind, game_fn_addr(&st05::Stg_run_state_clear_f48));
    ps1_w32(kTableE0 + 4 * kTossedKind, game_fn_addr(&st05::St05_dispatch_tossed_interaction_object));
    ps1_w32(kStageModelEntryTableAddr, 3);
    ps1_rec<ModelEntryRow>(kStageModelEntryTableAddr + 4) = {0xE0, kTimedKind, 0, 0, kModel, 0, 0};
    ps1_rec<ModelEntryRow>(kStageModelEntryTableAddr + 20) = {0xE0, kTossedKind, 0, 0, kModel, 0, 0};
    ps1_rec<ModelEntryRow>(kStageModelEntryTableAddr + 36) = {0xE0, kTossedKind, 5, 0, kModel + 0x100, 0, 0};
    // Camera rows: yaw 100 x subtype + view, pitch 200, distance 700.
    for (u32 s = 0; s < 3; ++s)
      for (u32 v = 0; v < 4; ++v)
        for (u32 a = 0; a < 3; ++a)
          ps1_store<i16>(kCameraRows + 32 * s + 8 * v + 2 * a, c_s16(a == 0 ? 100 * s + v : a == 1 ? 200 : 700));
    // Burst point of view 1: in cell (1, 3), which names map tile 2.
    ps1_store<i16>(kBurstPoints + 8, 700);
    ps1_store<i16>(kBurstPoints + 8 + 2, -1);
    ps1_store<i16>(kBurstPoints + 8 + 4, 1700);
    ps1_store<i16>(kKitAreaCells + 2 * (1 + 3 * 4), 2);
    // Breakable (the slab's parts then stand in its other list).
    tile(1).attribute = kTileHp;
    tile(2) = {512, 0, 1536, kTileHp, 0};
    for (u32 n = 0; n < 9; ++n) ps1_store<i16>(kFadeSteps + 2 * n, c_s16(10 * n));

    kit_player_action_tables();
    std::vector<KitPlayerClip> body;
    for (u8 c : {0, 48, 52}) body.push_back(kit_player_clip(c, 3));
    kit_player_clips(body);
    kit_player(1000, -1, 700);
    play_.emplace(5, kNoAreaRoutine);
    play_->message_frames = 4;
    // What the kit does not run: the player's scripted-pose step in mode 3
    // and the clip step after it.
    play_->each_frame = [] {
      if (ps1_r8(kPlayerRecordAddr + 8) != 3) return;
      Actor_step_scripted_pose(kPlayerRecordAddr);
      const AnimState& a = anim_state(kPlayerRecordAddr);
      if (a.clip == a.prev_clip)
        Actor_anim_step_primary(kPlayerRecordAddr);
      else
        Actor_anim_start(kPlayerRecordAddr, a.clip, a.keyframe);
    };
    ps1_store<i16>(kBlendCount, -1);  // no camera move
  }
  // A class-0xE0 object of `kind` in mode 0 as its spawn row leaves it.
  static Ps1Address object(u8 kind, u8 subtype, i32 x, i32 y, i32 z) {
    const Ps1Address r = kit_place(kPoolE0, 3, 1, kind);
    std::memset(ps1_to_host(r + 8), 0, 12);  // as a take clears the head
    ps1_w8(r + 3, subtype);
    const i16 p[3] = {c_s16(x), c_s16(y), c_s16(z)};
    for (u32 a = 0; a < 3; ++a) ps1_store<i16>(r + 0x38 + 2 * a, p[a]);
    return r;
  }
  // The timed object on the slab of cell (0, 3), seen from view 1.
  Ps1Address timed(u8 subtype, u8 periods, u8 frames) {
    const Ps1Address r = object(kTimedKind, subtype, 256, -60, 1792);
    ps1_w8(r + 0x0C, periods);
    ps1_w8(r + 0x0D, frames);
    ps1_w8(r + 0x0E, 1);
    play_->play(1);  // set-up
    return r;
  }
  // The burst's effect ends as the effect pool would end it.
  static void end_bursts() {
    for (u32 i = 0; i < 64; ++i) {
      const Ps1Address e = (i < 32 ? kEffectBank0.first : kEffectBank1.first) + 72 * (i % 32);
      if (ps1_r8(e) != 0 && ps1_r8(e + 2) == 0x80) func_80031988(e);
    }
  }
  static bool live(Ps1Address r) { return ps1_r8(r) != 0; }
  std::optional<KitScenePlay> play_;
};

TEST_F(Examine, TheTimedSceneBurstsOverItsTileAndPostsItsMessageOrTheSelectionPosesThePlayerInstead) {
  struct Case {
    const char* what;
    u8 subtype;
    bool select;
    std::vector<i32> messages;
    u16 hp1, hp2;  // the map tiles' points after the scene
    u32 flag;      // the variant's flag (0: none)
  } cases[] = {
      {"variant 0 by its timer", 0, false, {62}, 4000 - 625, 4000, 0},
      {"variant 1 by its timer", 1, false, {65}, 4000 - 625, 4000, 1649},
      {"variant 2 bursts at its view's point", 2, false, {65}, 4000, 4000 - 625, 1650},
      {"variant 0 selected", 0, true, {63}, 4000, 4000, 0},
      {"variant 2 selected", 2, true, {63}, 4000, 4000, 1650},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    const Ps1Address r = timed(c.subtype, c.select ? 5 : 0, 0);
    EXPECT_EQ(ps1_r32(r + 0x10), 0x80137760u);
    if (c.select) ps1_w32(kPlayerRecordAddr + 0x184, r);
    play_->play(1);
    EXPECT_EQ(ps1_r8(r + 8), 2);
    EXPECT_EQ(ps1_r8(r + 9), c.select ? 10 : 0);
    EXPECT_TRUE(flag(1648));
    bool camera = false, sound = false, hidden_while_player_held = false;
    for (u32 f = 0; f < 400 && live(r); ++f) {
      play_->play(1);
      if (ps1_r8(r + 9) == 2 && !camera) {
        camera = true;
        EXPECT_EQ(ps1_r32(kSceneCameraMotionAddr + 0x10), static_cast<u32>(256) << 16);
        EXPECT_EQ(ps1_r32(kSceneCameraMotionAddr + 0x40), (100u * c.subtype + 1) << 16);
        EXPECT_EQ(ps1_r32(kSceneCameraMotionAddr + 0x48), 700u << 16);
      }
      if (ps1_r8(r + 9) == 5) end_bursts();
      if (!(ps1_r8(r) & 2) && (ps1_r8(kPlayerRecordAddr + 0xBD) & 0x40)) hidden_while_player_held = true;
    }
    for (i32 s : play_->sounds) sound |= s == 164;
    EXPECT_FALSE(live(r)) << "freed once the scene is over";
    EXPECT_FALSE(flag(1648));
    EXPECT_EQ(camera, !c.select);
    EXPECT_EQ(sound, !c.select);
    EXPECT_TRUE(hidden_while_player_held);
    EXPECT_EQ(play_->messages, c.messages);
    EXPECT_EQ(hp(1), c.hp1);
    EXPECT_EQ(hp(2), c.hp2);
    for (u32 f : {1649u, 1650u}) EXPECT_EQ(flag(f), f == c.flag) << f;
    EXPECT_EQ(ps1_r8(kPlayerRecordAddr) & 2, 2) << "the player shown again";
    EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0x449), 0) << "and given back";
  }
}

TEST_F(Examine, TheTimerCountsPeriodsOf61FramesAndStandsStillWhileAnotherSceneRuns) {
  struct Case {
    u8 periods, frames;
    bool other_scene;
    u32 starts;  // the mode-1 frame the scene starts on (0: not within 200)
  } cases[] = {{0, 0, false, 1}, {0, 5, false, 6}, {2, 5, false, 6 + 2 * 61}, {0, 0, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.periods) << "/" << int(c.frames) << " " << c.other_scene);
    SetUp();
    if (c.other_scene) flag_on(1648);
    const Ps1Address r = timed(1, c.periods, c.frames);
    const u32 f = play_->play_until([r] { return ps1_r8(r + 8) == 2; }, 200);
    EXPECT_EQ(f, c.starts ? c.starts : 201u);
    if (!c.other_scene) continue;
    // Held by the other scene, it can still be selected.
    ps1_w32(kPlayerRecordAddr + 0x184, r);
    play_->play(1);
    EXPECT_EQ(ps1_r8(r + 8), 2);
    EXPECT_EQ(ps1_r8(r + 9), 10);
  }
}

TEST_F(Examine, BothVariantsTogetherCloseTheStoryStepOnceWithTheFadeStepOfFlags1397And1398) {
  struct Case {
    bool f1397, f1398;
    i32 fade;      // the darkening level added
    u32 selected;  // the flag of the exclusive group
  } cases[] = {{false, false, 50, 742}, {true, false, 40, 742}, {false, true, 40, 742}, {true, true, 80, 741}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.f1397 << c.f1398);
    SetUp();
    if (c.f1397) flag_on(1397);
    if (c.f1398) flag_on(1398);
    flag_on(2016);
    flag_on(566);
    const Ps1Address one = timed(1, 0, 0);
    play_->play_until([one] { return ps1_r8(one + 9) == 5; }, 200);
    EXPECT_FALSE(flag(518)) << "one variant alone closes nothing";
    EXPECT_EQ(ps1_r8(kGameStateBlockAddr + 0x60), 0);
    end_bursts();
    play_->play_until([one] { return !live(one); }, 200);
    // The second, selected.
    const Ps1Address two = timed(2, 9, 0);
    ps1_w32(kPlayerRecordAddr + 0x184, two);
    play_->play_until([two] { return !live(two); }, 400);
    EXPECT_TRUE(flag(518));
    EXPECT_EQ(flag(517), c.selected == 742);
    EXPECT_TRUE(flag(c.selected));
    EXPECT_FALSE(flag(c.selected == 742 ? 741 : 742));
    EXPECT_FALSE(flag(2016));
    EXPECT_FALSE(flag(566));
    EXPECT_EQ(ps1_r8(kGameStateBlockAddr + 0x78), 1);
    EXPECT_EQ(ps1_r8(kGameStateBlockAddr + 0x60), c.fade);
    EXPECT_EQ(play_->messages, (std::vector<i32>{65, 64}));
  }
}

TEST_F(Examine, TheTossedObjectTumblesUpAndLandsTwentyAboveTheGroundUnderIt) {
  struct Case {
    const char* what;
    i32 x, z;
    i16 landed;
  } cases[] = {{"on flat ground", 1000, 1000, -1 - 20}, {"on the slab", 256, 1792, -40 - 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    tile(1).attribute = 0;  // unbreakable: the slab's parts are its floor list again
    const Ps1Address r = object(kTossedKind, 5, c.x, -300, c.z);
    ps1_w8(r + 0x0F, 1);  // a quarter turn
    play_->play(1);
    EXPECT_EQ(ps1_r32(r + 0x14), kModel + 0x100) << "the model of its variant";
    EXPECT_EQ(ps1_r32(r + 0x10), 0x801378B0u);
    const auto& m = ps1_rec<GteMatrix>(r + 0x18);
    EXPECT_EQ(m.m[0][2], 512) << "a quarter turn about y, one eighth";
    std::vector<i16> ys;
    play_->field("y", [r, &ys] {
      ys.push_back(ps1_load<i16>(r + 0x3A));
      return 0;
    });
    const u32 f = play_->play_until([r] { return ps1_r8(r + 8) == 2; }, 200);
    ASSERT_LE(f, 200u);
    EXPECT_EQ(ps1_load<i16>(r + 0x3A), c.landed);
    EXPECT_EQ(ys[0], -300 - 64) << "64 up on its first frame";
    EXPECT_EQ(ys[1], -300 - 64 - 60);
    EXPECT_EQ(m.m[1][1], 0) << "lying on its side";
    EXPECT_EQ(ps1_r8(r + 0x0A), 0);
  }
}

TEST_F(Examine, PickingUpTheTossedObjectPosesThePlayerPostsMessage69AndSetsFlag1350) {
  const Ps1Address r = object(kTossedKind, 0, 1000, -100, 1000);
  play_->play_until([r] { return ps1_r8(r + 8) == 2; }, 200);
  EXPECT_FALSE(flag(1350));
  ps1_w32(kPlayerRecordAddr + 0x184, r);
  const u32 f = play_->play_until([r] { return !live(r); }, 300);
  ASSERT_LE(f, 300u);
  EXPECT_EQ(play_->messages, (std::vector<i32>{69}));
  EXPECT_TRUE(flag(1350));
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0x449), 0) << "the player given back";
}

}  // namespace
}  // namespace downtown
