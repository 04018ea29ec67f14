// Uptown's score game: the result by score, place, level and story flag 788
// with its rows, reward and messages; the targets' track and the score their
// hits give; an attempt played by frames: balls slid in and kicked at the
// targets, the special fifth ball, the bonus targets at 300 and 600 and the
// timer stopping at 900; the replay and the way out.
#include <array>
#include <cstring>

#include "tests/game/kit/anim_kit.h"
#include "tests/game/stages/st08/uptown_fixture.h"

namespace {

constexpr u32 kScene = 86;
constexpr Ps1Address kScoreRows = 0x80113208, kResult = 0x80118510;
constexpr Ps1Address kLevel = kBestRecordTableAddr + 48 * 3 + 12;
constexpr Ps1Address W = kSceneWorkAddr;

class ScoreGame : public UptownTest {
 protected:
  void SetUp() override {
    UptownTest::SetUp();
    stage_kind(kScratchKindTable20, 8, game_fn_addr(st08::Stg_run_scene_object_until_phase_B_a));
    stage_kind(kScratchKindTable60, 0x21, game_fn_addr(st08::Stg_run_scene_object_until_phase_B_b));
    stage_kind(kScratchKindTableE0, 0x1F, game_fn_addr(st08::Stg_dispatch_subtype_b));
    kit_words(0x80114224, {game_fn_addr(st08::Stg_step_parent_ground_effect),
                           game_fn_addr(st08::St08_init_static_model_once)});
    kit_words(0x80113ACC, {game_fn_addr(st08::Stg_paired_mover_run), game_fn_addr(st08::Stg_react_or_slide_run),
                           game_fn_addr(st08::Stg_inward_slide_run)});
    kit_words(0x80113AAC, {game_fn_addr(st08::Stg_init_paired_mover), game_fn_addr(st08::Stg_step_looping_scene_actor)});
    kit_words(0x80113AB4, {game_fn_addr(st08::St08_init_react_or_slide_actor), game_fn_addr(st08::Stg_react_or_slide_actor),
                           game_fn_addr(st08::Stg_update_bouncing_actor),
                           game_fn_addr(st08::Stg_step_spinning_scene_departure)});
    kit_words(0x80113AC4, {game_fn_addr(st08::Stg_init_inward_slide), game_fn_addr(st08::Stg_step_inward_slide)});
    kit_words(0x801140C0, {game_fn_addr(st08::St08_init_struck_object), game_fn_addr(st08::Stg_react_with_periodic_effect),
                           game_fn_addr(st08::St08_step_struck_object_flight),
                           game_fn_addr(st08::Stg_step_launched_scene_object)});
    std::vector<KitClip> clips(2);
    for (KitClip& c : clips) {
      for (u8 f = 0; f < 4; ++f) c.frames.push_back(KitFrame{f, 1, 0, c_u8(f < 3 ? 0 : 0x80)});
      c.poses = {kit_pose({{0, 0, 0}}), kit_pose({{0, 0, 0}}), kit_pose({{0, 0, 0}}), kit_pose({{0, 0, 0}})};
    }
    const KitAnimData d = kit_anim_data(clips, {KitBone{}}, {{0, 0, 0}});
    kit_model_table(kStageModelEntryTableAddr,
                    {{0x20, 8, 0, d}, {0x20, 8, 1, d}, {0x60, 0x21, 0, d}, {0xE0, 0x1F, 0, d}, {0xE0, 0x1F, 1, d}});
    KitScenePlay::scene(kScene, game_fn_addr(st08::Stg_update_score_scene));
    // Level L: reward 100 (L + 1), minimum 10 (L + 1); level 3 pays 1000.
    kit_words(kScoreRows, {100, 10, 200, 20, 300, 30, 1000, 40});
    xa_stream(0x2001000F);
  }
  static void lay_rows(std::array<u32, 3> values) {
    for (u32 k = 0; k < 3; ++k) {
      const Ps1Address row = best_record_row(kBestTableScoreGame, k);
      ps1_w32(row, values[k]);
      for (u32 i = 0; i < 4; ++i) ps1_w16(row + 4 + 2 * i, c_u16(static_cast<i32>(k + 1)));
      ps1_w32(row + 12, 0);
    }
  }
  static std::vector<std::pair<u32, u16>> rows() {
    std::vector<std::pair<u32, u16>> out;
    for (u32 k = 0; k < 3; ++k) {
      const Ps1Address row = best_record_row(kBestTableScoreGame, k);
      out.push_back({ps1_r32(row), ps1_r16(row + 4)});
    }
    return out;
  }
  static u8 score() { return ps1_r8(W + 0x0A); }
  static u8 state() { return ps1_r8(W + 4); }
  // The live records of a class-0x20 kind-8 mode, or the live balls.
  static std::vector<Ps1Address> actors(u8 mode) {
    std::vector<Ps1Address> out;
    for (u32 s = 0; s < kPool20.slots; ++s) {
      const Ps1Address r = kPool20.first + kPool20.size * s;
      if (ps1_r8(r) != 0 && ps1_r8(r + 2) == 8 && ps1_r8(r + 8) == mode) out.push_back(r);
    }
    return out;
  }
  static std::vector<Ps1Address> balls() {
    std::vector<Ps1Address> out;
    for (u32 s = 0; s < kPool60.slots; ++s) {
      const Ps1Address r = kPool60.first + kPool60.size * s;
      if (ps1_r8(r) != 0 && ps1_r8(r + 2) == 0x21) out.push_back(r);
    }
    return out;
  }
  static Ps1Address target(u8 subtype) {
    for (Ps1Address r : actors(0))
      if (ps1_r8(r + 3) == subtype) return r;
    return 0;
  }
};

TEST_F(ScoreGame, ResultRanksScoresAtTheLevelsMinimumAndPaysOrMarksTheFirstTopPass) {
  struct Case {
    u32 level;
    bool f788;
    u8 score;
    i32 message;
    std::vector<i32> sounds;
    u8 result;
    std::vector<std::pair<u32, u16>> rows;
    u32 level_after;
    i32 price, call;
    i32 entry;  // the message after the result: 28 (name entry) or 29
  };
  const std::vector<std::pair<u32, u16>> kept{{50, 1}, {30, 2}, {20, 3}};
  const Case cases[] = {
      {0, false, 9, 3, {26}, 0xFF, kept, 0, -1, 0, 29},
      {0, false, 12, 4, {27}, 3, kept, 1, 100, 0, 29},
      {0, false, 25, 4, {27}, 2, {{50, 1}, {30, 2}, {25, 3}}, 1, 100, 0, 28},
      {1, false, 50, 6, {28, 356}, 0, {{50, 1}, {50, 1}, {30, 2}}, 2, 200, 0, 28},
      {2, true, 30, 4, {27}, 1, {{50, 1}, {30, 2}, {30, 2}}, 3, 300, 0, 28},
      {2, true, 29, 3, {26}, 0xFF, kept, 2, -1, 0, 29},
      {3, false, 45, 5, {27}, 1, {{50, 1}, {45, 2}, {30, 2}}, 3, -1, 100, 28},
      {3, false, 60, 7, {28, 356}, 0, {{60, 1}, {50, 1}, {30, 2}}, 3, -1, 100, 28},
      {3, true, 45, 4, {27}, 1, {{50, 1}, {45, 2}, {30, 2}}, 3, 1000 + 2 * 5 * 5, 0, 28},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " 788 " << c.f788 << " score " << int(c.score));
    lay_rows({50, 30, 20});
    ps1_w32(kLevel, c.level);
    Sce_flag_clear(788);
    if (c.f788) func_8001DA8C(788);
    Moji_set_price(-1);
    Moji_set_call_index(0);
    Moji_set_text_param(-1);
    kit_text_quiet();
    kit_take_sounds();
    ps1_rec<SceneWork>(W) = {};
    ps1_w8(W, 1);
    ps1_w8(W + 4, 7);
    ps1_w8(W + 0x0A, c.score);
    st08::Stg_update_score_scene(W);
    EXPECT_EQ(state(), 8);
    EXPECT_EQ(message_window(0).message, c.message);
    EXPECT_EQ(kit_take_sounds(), c.sounds);
    EXPECT_EQ(ps1_r8(kResult), c.result);
    EXPECT_EQ(rows(), c.rows);
    EXPECT_EQ(ps1_r32(kLevel), c.level_after);
    EXPECT_EQ(static_cast<i32>(ps1_r32(kTextPrice)), c.price);
    EXPECT_EQ(ps1_r8(kTextCallIndex), c.call);
    EXPECT_EQ(Sce_flag_test(788) != 0, c.f788 || c.call == 100);
    EXPECT_EQ(static_cast<i32>(ps1_r32(kTextNumberValue)), c.score) << "the score goes to the number text";
    Moji_stop_slot(0);
    st08::Stg_update_score_scene(W);
    EXPECT_EQ(message_window(0).message, c.entry);
    if (c.entry == 28) EXPECT_EQ(ps1_r32(kTextParam), c.result + 9u) << "the name entry writes its row";
  }
}

TEST_F(ScoreGame, TargetHitsAddOrTakeThePointsWithTheKickBonusAndTheSmallTargetFloorsAtZero) {
  struct Case {
    u8 subtype, mode;  // mode 0 targets, 2 the bonus target
    u8 bonus, score, after;
  };
  const Case cases[] = {
      {0, 0, 0, 5, 6},   {0, 0, 1, 5, 7},   {0, 0, 1, 255, 1},  // 8-bit
      {1, 0, 0, 5, 4},   {1, 0, 1, 5, 3},   {1, 0, 0, 1, 0},   {1, 0, 1, 1, 0},
      {1, 0, 1, 2, 0},   {1, 0, 0, 0, 0},   {0, 2, 0, 5, 7},   {0, 2, 1, 5, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "subtype " << int(c.subtype) << " mode " << int(c.mode) << " bonus "
                                    << int(c.bonus) << " score " << int(c.score));
    Pool_reset_actor_pools(1);
    ps1_rec<SceneWork>(W) = {};
    ps1_w8(W + 4, 5);
    ps1_w32(W + 0x0C, 4);
    const Ps1Address r = Pool_take_class20_actor();
    ps1_w8(r, 1);
    ps1_w8(r + 2, 8);
    ps1_w8(r + 3, c.subtype);
    ps1_w8(r + 8, c.mode);
    stage_frame();  // set-up
    ps1_w8(W + 0x0A, c.score);
    ps1_w8(W + 0x0B, c.bonus);
    ps1_w32(r + 0x350, 0x8000000);
    stage_frame();
    EXPECT_EQ(score(), c.after);
    EXPECT_EQ(ps1_r8(r + 0x0D), 16) << "a wobble of 16";
    const i16 base = ps1_load<i16>(r + 0x34A);
    stage_frame();
    EXPECT_EQ(ps1_r8(r + 0x0D), 15);
    const i32 w = 256 + 48 * (c.subtype ^ 1);
    EXPECT_EQ(ps1_load<i16>(r + 0x56), c_s16(base + w)) << "an odd count swings one way";
    stage_frame();
    EXPECT_EQ(ps1_load<i16>(r + 0x56), c_s16(ps1_load<i16>(r + 0x34A) - w)) << "an even count the other";
  }
}

TEST_F(ScoreGame, TargetsCircleTheOvalTrackOnlyWhileTheRoundRuns) {
  ps1_rec<SceneWork>(W) = {};
  ps1_w8(W + 4, 4);
  const Ps1Address r = Pool_take_class20_actor();
  ps1_w8(r, 1);
  ps1_w8(r + 2, 8);
  stage_frame();
  EXPECT_EQ(ps1_load<i16>(r + 0x14), 256);
  EXPECT_EQ(ps1_load<i16>(r + 0x16), -100);
  EXPECT_EQ(ps1_load<i16>(r + 0x18), 808);
  EXPECT_EQ(ps1_rec<ActorRecord>(r).scale[0], 1280);
  stage_frame();
  EXPECT_EQ(ps1_load<i16>(r + 0x14), 256) << "still outside the round";
  EXPECT_EQ(spheres().back().substr(0, 17), "8000/72 04800000 ");  // radius 75 counts in fours
  ps1_w8(W + 4, 5);
  std::vector<std::string> path;
  u8 phase = 0;
  for (int f = 0; f < 140; ++f) {  // one lap: 52 + 16 + 52 + 16 frames
    stage_frame();
    if (ps1_r8(r + 0x0F) != phase) {
      phase = ps1_r8(r + 0x0F);
      path.push_back(std::to_string(phase) + "@" + std::to_string(ps1_load<i16>(r + 0x14)) + "," +
                     std::to_string(ps1_load<i16>(r + 0x18)) + "/" + std::to_string(ps1_load<i16>(r + 0x34A)));
    }
  }
  // 52 steps of 10 to x -264, an arc of 16 around (-256, 768) to z 728 facing
  // 3072, back along z 728, and the other arc to z 808 facing 1024.
  EXPECT_EQ(path, (std::vector<std::string>{"1@-264,808/1024", "2@-256,728/3072", "3@264,728/3072", "0@256,808/1024"}));
  // The ground ring follows its parent with y on the ground.
  Ps1Address ring = 0;
  for (u32 s = 0; s < kPoolE0.slots; ++s)
    if (ps1_r8(kPoolE0.first + kPoolE0.size * s + 2) == 0x1F) ring = kPoolE0.first + kPoolE0.size * s;
  ASSERT_NE(ring, 0u);
  EXPECT_EQ(ps1_r32(ring + 0x44), r);
  EXPECT_EQ(ps1_load<i16>(ring + 0x3A), -1);
  EXPECT_EQ(ps1_load<i16>(ring + 0x38), ps1_load<i16>(r + 0x14));
  // Turned by the big target's yaw 1024, scaled by (1536, 512, 1536).
  const GteMatrix& m = ps1_rec<GteMatrix>(ring + 0x18);
  const i16 want[3][3] = {{0, 0, 1536}, {0, 512, 0}, {-1536, 0, 0}};
  for (u32 i = 0; i < 3; ++i)
    for (u32 j = 0; j < 3; ++j) EXPECT_EQ(m.m[i][j], want[i][j]) << i << "," << j;
  func_80031824(r);
  Pool_flush_pending_frees();
  stage_frame();
  EXPECT_EQ(ps1_r8(ring), 0) << "freed with its parent";
}

// The ball's and the ground ring's matrices are their rotations scaled,
// written in place: the words after the rotation (the matrix's translation)
// keep what they held.
TEST_F(ScoreGame, BallAndRingMatricesWriteOnlyTheirScaledRotation) {
  const Ps1Address ball = func_80031518();
  ASSERT_NE(ball, 0u);
  ps1_w8(ball + 2, 0x21);
  for (u32 a = 0; a < 3; ++a) ps1_w32(ball + 0xA0 + 4 * a, 0x5A5A0000u + a);
  st08::St08_init_struck_object(ball);
  const GteMatrix& b = ps1_rec<GteMatrix>(ball + 0x8C);
  for (u32 i = 0; i < 3; ++i)
    for (u32 j = 0; j < 3; ++j) EXPECT_EQ(b.m[i][j], i == j ? 512 : 0) << "ball " << i << "," << j;
  EXPECT_EQ(ps1_load<i16>(ball + 0xAC), 500);
  for (u32 a = 0; a < 3; ++a) EXPECT_EQ(ps1_r32(ball + 0xA0 + 4 * a), 0x5A5A0000u + a) << "ball word " << a;

  // A ring under a small target (subtype 1) facing yaw 1024.
  const Ps1Address parent = Pool_take_class20_actor(), ring = Pool_take_classE0_object();
  ps1_w8(parent, 1);
  ps1_w8(parent + 3, 1);
  ps1_store<i16>(parent + 0x56, 1024);
  ps1_w8(ring, 1);
  ps1_w8(ring + 2, 0x1F);
  ps1_w8(ring + 8, 1);
  ps1_w32(ring + 0x44, parent);
  for (u32 a = 0; a < 3; ++a) ps1_w32(ring + 0x2C + 4 * a, 0x5A5A0000u + a);
  st08::Stg_step_parent_ground_effect(ring);
  const GteMatrix& m = ps1_rec<GteMatrix>(ring + 0x18);
  const i16 want[3][3] = {{0, 0, 1536}, {0, 1024, 0}, {-1536, 0, 0}};
  for (u32 i = 0; i < 3; ++i)
    for (u32 j = 0; j < 3; ++j) EXPECT_EQ(m.m[i][j], want[i][j]) << "ring " << i << "," << j;
  for (u32 a = 0; a < 3; ++a) EXPECT_EQ(ps1_r32(ring + 0x2C + 4 * a), 0x5A5A0000u + a) << "ring word " << a;
}

// The special ball's spins turn its first joint: the slide's z turn (-256),
// the flight's z spin (+1024) and the departure's x turn (+1024 while it
// moves toward +x). Its root turns by the yaw 1024 alone; scale 512.
TEST_F(ScoreGame, TheSpecialBallsSpinsTurnItsFirstJoint) {
  struct Case {
    const char* what;
    u8 state;
    i16 x_angle, z_angle;  // before the frame
    i16 want[3][3];
  };
  const Case cases[] = {
      {"sliding in", 1, 0, 1280, {{0, 0, 512}, {512, 0, 0}, {0, 512, 0}}},
      {"in flight", 2, 0, 0, {{0, 0, 512}, {512, 0, 0}, {0, 512, 0}}},
      {"departing", 3, 0, 0, {{0, 512, 0}, {0, 0, -512}, {-512, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pool_reset_actor_pools(1);
    ps1_rec<SceneWork>(W) = {};
    ps1_w8(W + 4, 5);
    const Ps1Address r = Pool_take_class20_actor();
    ps1_w8(r, 1);
    ps1_w8(r + 2, 8);
    ps1_w8(r + 8, 1);
    stage_frame();  // set-up: at x 500, angles (0, 1024, 0)
    ASSERT_EQ(ps1_r8(r + 9), 1);
    ps1_w8(r + 9, c.state);
    ps1_store<i16>(r + 0x44, 10);  // departing toward +x, far from z 1024
    ps1_store<i16>(r + 0x54, c.x_angle);
    ps1_store<i16>(r + 0x58, c.z_angle);
    stage_frame();
    const GteMatrix& m = ps1_rec<GteMatrix>(r + 0x1E8);
    for (u32 i = 0; i < 3; ++i)
      for (u32 j = 0; j < 3; ++j) EXPECT_EQ(m.m[i][j], c.want[i][j]) << i << "," << j;
  }
}

// Freed on this frame, a bonus target past x 699 and a ball or special ball
// departing above y -599 still queue their shadow (and the target its near
// entry) as every frame does.
TEST_F(ScoreGame, ObjectsFreedThisFrameStillQueueTheirShadow) {
  struct Case {
    const char* what;
    bool ball;
    u8 mode, state;
    i16 x, y, vx, vy;
    u32 shadow;
    bool near;
  };
  const Case cases[] = {
      {"bonus target", false, 2, 1, 690, -100, 30, 0, 80, true},
      {"ball", true, 3, 0, 0, -590, 0, -60, 40, false},
      {"special ball", false, 1, 3, 0, -590, 0, -60, 40, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pool_reset_actor_pools(1);
    ps1_rec<SceneWork>(W) = {};
    ps1_w8(W + 4, 5);
    const Ps1Address r = c.ball ? func_80031518() : Pool_take_class20_actor();
    ps1_w8(r, 1);
    ps1_w8(r + 2, c.ball ? 0x21 : 8);
    ps1_w8(r + 8, c.ball ? 0 : c.mode);
    stage_frame();  // set-up
    if (c.ball) ps1_w8(r + 8, c.mode);
    ps1_w8(r + 9, c.state);
    ps1_store<i16>(r + 0x14, c.x);
    ps1_store<i16>(r + 0x16, c.y);
    ps1_store<i16>(r + 0x1C + 2, c.x);
    ps1_store<i16>(r + 0x20 + 2, c.y);
    ps1_store<i16>(r + 0x44, c.vx);
    ps1_store<i16>(r + 0x46, c.vy);
    ps1_w32(kShadowCountAddr, 0);
    Nearobj_state_clear();
    stage_frame();
    EXPECT_FALSE(taken(c.ball ? kPool60 : kPool20, r)) << "freed";
    ASSERT_EQ(ps1_r32(kShadowCountAddr), 1u);
    EXPECT_EQ(ps1_rec<ShadowEntry>(kShadowQueueAddr).size & 0x3FFF, c.shadow);
    EXPECT_EQ(!spheres().empty(), c.near);
  }
}

// The whole game: the camera pan, the level message, a round of 900 frames
// with kicks and hits, the result, a replay and the way out.
TEST_F(ScoreGame, ARoundPlaysBallsKicksBonusTargetsAndStopsAt900) {
  lay_rows({50, 30, 20});
  player_at(0, -1, -224);
  KitScenePlay kit(8, game_fn_addr(st08::Stg_area_handler_run));
  kit.serve_mix_fades = true;
  Scene_start_transition(kScene);
  kit.play_until([] { return state() == 5; }, 400);
  EXPECT_EQ(ps1_load<i16>(st08::kCdVolumeLevel), 30);
  EXPECT_EQ(kit.messages, (std::vector<i32>{0, 9, 35, 26, 45})) << "windows are noted in their order";
  EXPECT_EQ(ps1_r8(kGameStateBlockAddr + 0x83), 2);
  ASSERT_NE(target(0), 0u);
  ASSERT_NE(target(1), 0u);
  ASSERT_EQ(balls().size(), 1u);
  // Kick whatever ball waits at x 0, five times: the fifth brings the special ball.
  auto waiting = [] {
    for (Ps1Address b : balls())
      if (ps1_r8(b + 8) == 1 && ps1_load<i16>(b + 0x14) == 0) return std::pair<Ps1Address, u32>{b, 0xBC};
    for (Ps1Address b : actors(1))
      if (ps1_r8(b + 9) == 1 && ps1_load<i16>(b + 0x14) == 0) return std::pair<Ps1Address, u32>{b, 0x350};
    return std::pair<Ps1Address, u32>{0, 0};
  };
  for (u32 k = 1; k <= 6; ++k) {
    SCOPED_TRACE(k);
    ASSERT_LT(kit.play_until([&] { return waiting().first != 0; }, 40), 40u);
    const auto [b, hit] = waiting();
    EXPECT_EQ(hit == 0x350, k == 6) << "the sixth ball is the special one";
    ps1_w32(b + hit, 0x20000000);
    const i32 z0 = ps1_load<i16>(b + 0x18);
    kit.play(3);
    EXPECT_GT(ps1_load<i16>(b + 0x18), z0) << "kicked away from the player toward the targets";
    EXPECT_EQ(ps1_r32(W + 0x10), k);
    EXPECT_EQ(ps1_r8(W + 0x0B), k == 6 ? 1 : 0);
  }
  // Hits: the big target twice after the special ball (2 each), the small once.
  ps1_w32(target(0) + 0x350, 0x8000000);
  kit.play(1);
  ps1_w32(target(1) + 0x350, 0x8000000);
  kit.play(1);
  EXPECT_EQ(score(), 0) << "2 - 1 - 1";
  ps1_w32(target(0) + 0x350, 0x8000000);
  kit.play(1);
  ps1_w32(target(0) + 0x350, 0x8000000);
  kit.play(1);
  EXPECT_EQ(score(), 4);
  // Bonus targets at 300 and 600 only.
  std::vector<u32> bonus_at;
  size_t bonus_live = 0;
  while (state() == 5) {
    kit.play(1);
    if (actors(2).size() > bonus_live) bonus_at.push_back(ps1_r32(W + 0x0C));
    bonus_live = actors(2).size();
  }
  EXPECT_EQ(bonus_at, (std::vector<u32>{300, 600}));
  EXPECT_EQ(ps1_r32(W + 0x0C), 900u) << "the timer stops at 900";
  EXPECT_EQ(ps1_r32(kTextTimerValue), 900u);
  kit.play_until([] { return state() == 9; }, 30);
  EXPECT_EQ(ps1_r8(kResult), 0xFF) << "4 is below level 0's minimum of 10";
  // The replay frees every object of the game and brings a fresh set.
  kit_text_answer(0);
  kit.play_until([] { return state() == 10; }, 5);
  fade_kit::clear();
  kit.play_until([] { return state() == 12; }, 5);
  EXPECT_EQ(actors(0).size(), 2u);
  EXPECT_EQ(actors(1).size(), 0u);
  EXPECT_EQ(balls().size(), 1u);
  fade_kit::clear();
  kit.play_until([] { return state() == 4; }, 10);
  // Leaving, from the question (the state set there to skip a second round):
  // message 8, the request to area 2, the camera back to the player.
  ps1_w8(W + 4, 9);
  kit_text_answer(1);
  EXPECT_LT(kit.play_until([] { return ps1_r8(W) == 0; }, 20), 20u);
  const auto& req = stage_change_request();
  EXPECT_EQ(req.target_stage, 8);
  EXPECT_EQ(req.target_area, 2);
  EXPECT_EQ(req.x, -190);
  EXPECT_EQ(req.z, 662);
  EXPECT_EQ(req.heading, 2048);
  EXPECT_EQ(ps1_r8(kGameStateBlockAddr + 0x83), 0);
  EXPECT_EQ(ps1_r8(kCameraModeByte), 1);
  EXPECT_EQ(ps1_load<i16>(st08::kCdVolumeLevel), 127);
  EXPECT_EQ(kit.messages.back(), 8);
  EXPECT_TRUE(Sce_flag_test(896 + kScene));
}

}  // namespace
