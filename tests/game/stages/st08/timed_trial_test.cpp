// Uptown's timed trial: the best-record insertions, the reward, the result
// of an attempt by time, place, level and story flag 789, the trial objects
// breaking and flying off, and attempts played frame by frame to the replay
// and the leave request.
#include <array>
#include <cstdlib>
#include <cstring>

#include "tests/game/stages/st08/uptown_fixture.h"

namespace {

using Rows = std::array<u8, 48>;

Rows rows_at(Ps1Address first) {
  Rows r{};
  std::memcpy(r.data(), ps1_to_host(first), r.size());
  return r;
}
// Three rows: values, names "A"/"B"/"C" (glyph codes 1-3 in every halfword)
// and +12 words 7, 8 and 9.
void lay_rows(Ps1Address first, std::array<u32, 3> values) {
  for (u32 k = 0; k < 3; ++k) {
    ps1_w32(first + 16 * k, values[k]);
    for (u32 i = 0; i < 4; ++i) ps1_w16(first + 16 * k + 4 + 2 * i, c_u16(static_cast<i32>(k + 1)));
    ps1_w32(first + 16 * k + 12, 7 + k);
  }
}
// The rows expected: values, the name glyph of each row, +12 words 7, 8, 9.
Rows rows_of(std::array<u32, 3> values, std::array<u8, 3> names) {
  Rows r{};
  for (u32 k = 0; k < 3; ++k) {
    std::memcpy(&r[16 * k], &values[k], 4);
    for (u32 i = 0; i < 4; ++i) r[16 * k + 4 + 2 * i] = names[k];
    const u32 extra = 7 + k;
    std::memcpy(&r[16 * k + 12], &extra, 4);
  }
  return r;
}

class UptownTrial : public UptownTest {};

TEST_F(UptownTrial, InsertionsRankByValueMovingValuesAndNamesButNotTheLevelWords) {
  struct Case {
    bool score;  // higher is better
    u32 value;
    u32 place;
    std::array<u32, 3> values;
    std::array<u8, 3> names;
  };
  // Stored: times 100, 200, 300 (or scores 300, 200, 100).
  const Case cases[] = {
      {false, 50, 0, {50, 100, 200}, {1, 1, 2}},   {false, 100, 0, {100, 100, 200}, {1, 1, 2}},
      {false, 150, 1, {100, 150, 200}, {1, 2, 2}}, {false, 200, 1, {100, 200, 200}, {1, 2, 2}},
      {false, 300, 2, {100, 200, 300}, {1, 2, 3}}, {false, 250, 2, {100, 200, 250}, {1, 2, 3}},
      {false, 301, 3, {100, 200, 300}, {1, 2, 3}}, {false, 0xFFFFFFFF, 3, {100, 200, 300}, {1, 2, 3}},
      {true, 300, 0, {300, 300, 200}, {1, 1, 2}},  {true, 250, 1, {300, 250, 200}, {1, 2, 2}},
      {true, 100, 2, {300, 200, 100}, {1, 2, 3}},  {true, 99, 3, {300, 200, 100}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.score ? "score " : "time ") << c.value);
    const Ps1Address first = best_record_row(c.score ? kBestTableScoreGame : kBestTableUptownTrial, 0);
    lay_rows(first, c.score ? std::array<u32, 3>{300, 200, 100} : std::array<u32, 3>{100, 200, 300});
    const Rows before_next = rows_at(first + 48 - (c.score ? 0 : 96));
    const u32 place = c.score ? st08::St08_insert_score_rank(first, static_cast<i32>(c.value))
                              : st08::St08_insert_trial_time_rank(first, static_cast<i32>(c.value));
    EXPECT_EQ(place, c.place);
    EXPECT_EQ(rows_at(first), rows_of(c.values, c.names));
    EXPECT_EQ(rows_at(first + 48 - (c.score ? 0 : 96)), before_next) << "a neighbouring table";
  }
}

TEST_F(UptownTrial, RewardIsTheLevelsWordOrAtLevelThreeTheSquareOfTheTimeLeftInFifteens) {
  levels({{100, 900}, {200, 800}, {300, 700}, {5000, 600}});
  std::vector<i32> prices;
  struct Case {
    u32 level, timer, price;
  };
  const Case cases[] = {
      {0, 10, 100}, {1, 10, 200}, {2, 699, 300},
      {3, 0, 5000 + 40 * 40}, {3, 303, 5000 + 20 * 20},  // 303 counts as 300: 20 x 15 left
      {3, 307, 5000 + 19 * 19}, {3, 600, 5000},
      // Past the limit the difference is read unsigned.
      {3, 604, 5000 + ((0xFFFFFFFCu / 15) * (0xFFFFFFFCu / 15))},
  };
  const Ps1Address c = controller();
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "level " << k.level << " timer " << k.timer);
    ps1_w32(kTrialLevel, k.level);
    ps1_w32(c + 0x48, k.timer);
    Moji_set_price(0);
    st08::St08_set_trial_message_value(c);
    EXPECT_EQ(static_cast<u32>(ps1_r32(kTextPrice)), k.price);
  }
}

TEST_F(UptownTrial, ResultRanksOnlyOnceFlag789IsSetAndRaisesTheLevelToThree) {
  levels({{100, 900}, {200, 900}, {300, 900}, {5000, 900}});
  struct Case {
    bool f789;
    u32 level, timer;
    i32 message;
    std::vector<i32> sounds;
    u8 result;
    u32 level_after;
    u32 best;  // row 12's time afterwards
    i32 price;
    bool f789_after;
  };
  // Row 12 holds 500, rows 13 and 14 600 and 700.
  const Case cases[] = {
      {false, 0, 400, 17, {35}, 0xFF, 1, 500, 100, false},
      {false, 2, 400, 17, {35}, 0xFF, 3, 500, 300, false},
      {false, 3, 400, 18, {35}, 0xFF, 3, 500, -1, true},
      {true, 1, 400, 19, {36, 366}, 0, 2, 400, 200, true},
      {true, 3, 500, 19, {36, 366}, 0, 3, 500, 5000 + 26 * 26, true},
      {true, 3, 650, 17, {35}, 2, 3, 500, 5000 + 16 * 16, true},
      {true, 0, 600, 17, {35}, 1, 1, 500, 100, true},
      {true, 2, 800, 17, {35}, 3, 3, 500, 300, true},
      {true, 2, 900, 16, {34}, 0xFF, 2, 500, -1, true},
      {false, 3, 901, 16, {34}, 0xFF, 3, 500, -1, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "789 " << k.f789 << " level " << k.level << " timer " << k.timer);
    lay_rows(best_record_row(kBestTableUptownTrial, 0), {500, 600, 700});
    ps1_w32(kTrialLevel, k.level);
    Sce_flag_clear(789);
    if (k.f789) func_8001DA8C(789);
    ps1_w8(kResultByte, 0x55);
    Moji_set_price(-1);
    Moji_set_call_index(0);
    kit_text_quiet();
    kit_take_sounds();
    const Ps1Address c = controller();
    ps1_w8(c + 8, 1);
    ps1_w8(c + 9, 4);
    ps1_w32(c + 0x48, k.timer);
    st08::Stg_step_timed_trial(c);
    EXPECT_EQ(ps1_r8(c + 9), 5) << "waits on the result message";
    EXPECT_EQ(message_window(0).message, k.message);
    EXPECT_EQ(kit_take_sounds(), k.sounds);
    EXPECT_EQ(ps1_r8(kResultByte), k.result);
    EXPECT_EQ(level(), k.level_after);
    EXPECT_EQ(ps1_r32(best_record_row(kBestTableUptownTrial, 0)), k.best);
    EXPECT_EQ(static_cast<i32>(ps1_r32(kTextPrice)), k.price);
    EXPECT_EQ(ps1_r8(kTextCallIndex), k.message == 18 ? 92 : 0);
    EXPECT_EQ(Sce_flag_test(789) != 0, k.f789_after);
    Pool_defer_classE0_free(c);
    Pool_flush_pending_frees();
  }
}

TEST_F(UptownTrial, ObjectsFlyAwayFromThePlayerAndBreakIntoTwinsThatPartSideways) {
  player_at(0, -1, 768);
  const Ps1Address c = controller();
  levels({{0, 9000}});
  entries(0, {{0, 0, 1, 0}});
  st08::Stg_spawn_trial_round_objects(c);
  ASSERT_EQ(objects().size(), 1u);
  const Ps1Address o = objects()[0];
  EXPECT_EQ(ps1_r8(o + 0x0F), ps1_r8(c + 1));
  const i32 y0 = h(o + 0x16);
  EXPECT_TRUE(y0 <= -127 && y0 >= -127 - 105) << y0;
  const u32 speed = ps1_r32(o + 0xCC);
  EXPECT_TRUE(speed >= 100 && speed <= 130 && speed % 10 == 0) << speed;
  stage_frame();
  EXPECT_EQ(ps1_r8(o + 8), 1);
  EXPECT_EQ(ps1_r8(o + 3), 4) << "a target's first model variant";
  EXPECT_EQ(ps1_r16(o + 0x4E), 16) << "gravity";
  EXPECT_EQ(spheres(), (std::vector<std::string>{"8000/120 04880000 g" + std::to_string(ps1_r8(o + 1))}));
  // A kick sends it away from the player at 300 and more.
  auto dist = [](Ps1Address r) {
    const i32 dx = h(r + 0x14), dz = h(r + 0x18) - 768;
    return dx * dx + dz * dz;
  };
  ps1_w32(o + 0xBC, 0x20000000);
  stage_frame();
  EXPECT_GE(ps1_r32(o + 0xCC), 300u);
  const i32 d0 = dist(o);
  for (int i = 0; i < 4; ++i) stage_frame();
  EXPECT_GT(dist(o), d0);
  EXPECT_EQ(ps1_r32(o + 0xBC), 0u) << "the hit word is cleared after queuing";
  // A break: size 1, and a twin that parts the other way.
  ps1_w32(o + 0xBC, 0x8000000);
  stage_frame();
  ASSERT_EQ(objects().size(), 2u);
  const Ps1Address t = objects()[1];
  EXPECT_EQ(ps1_r8(o + 0x0D), 1);
  EXPECT_EQ(ps1_r8(t + 0x0D), 1);
  EXPECT_EQ(ps1_r8(t + 0x0C), 1);
  EXPECT_EQ(ps1_r8(t + 0x0F), ps1_r8(c + 1));
  EXPECT_EQ(ps1_r32(o + 0x78), 0x801140D0u + 12);
  const i32 dot = h(o + 0x44) * h(t + 0x44) + h(o + 0x48) * h(t + 0x48);
  EXPECT_LT(dot, 0) << "the pieces part in opposite directions";
  EXPECT_EQ(kit_take_sounds().back(), 363);
}

// Knocked away at its last size, an object still moves, queues its near
// entry (radius 120 - 30 x 2) and its shadow (100 - 20 x 2) in that frame.
TEST_F(UptownTrial, AnObjectKnockedAwayStillMovesAndQueuesItsEntryAndShadowThatFrame) {
  player_at(0, -1, 768);
  const Ps1Address c = controller();
  levels({{0, 9000}});
  entries(0, {{0, 0, 1, 2}});
  st08::Stg_spawn_trial_round_objects(c);
  ASSERT_EQ(objects().size(), 1u);
  const Ps1Address o = objects()[0];
  stage_frame();  // set-up
  const i32 x0 = h(o + 0x14), z0 = h(o + 0x18);
  ps1_w32(o + 0xBC, 0x8000000);
  ps1_w32(kShadowCountAddr, 0);
  Nearobj_state_clear();
  stage_frame();
  EXPECT_EQ(ps1_r8(c + 0x0C), 1) << "a piece knocked away";
  EXPECT_TRUE(objects().empty());
  EXPECT_NE(std::abs(h(o + 0x14) - x0) + std::abs(h(o + 0x18) - z0), 0) << "it moved on its last frame";
  EXPECT_EQ(spheres(), (std::vector<std::string>{"8000/60 04880000 g" + std::to_string(ps1_r8(o + 1))}));
  ASSERT_EQ(ps1_r32(kShadowCountAddr), 1u);
  EXPECT_EQ(ps1_rec<ShadowEntry>(kShadowQueueAddr).size & 0x3FFF, 60);
}

// The draw matrix: the rotation of the angles scaled by 768, 576 or 384 by
// size, written in place; the translation is the i16 position at +0xAC and
// the matrix's own translation words are not written.
TEST_F(UptownTrial, DrawMatrixWritesTheScaledRotationAndLeavesItsTranslationWords) {
  for (const u8 size : {0, 2}) {
    SCOPED_TRACE(static_cast<int>(size));
    const Ps1Address o = func_80031518();
    ASSERT_NE(o, 0u);
    ps1_w8(o + 0x0D, size);
    const i16 pos[3] = {100, -50, 700}, angles[3] = {0, 1024, 0};
    for (u32 a = 0; a < 3; ++a) {
      ps1_store<i16>(o + 0x14 + 2 * a, pos[a]);
      ps1_store<i16>(o + 0x54 + 2 * a, angles[a]);
      ps1_w32(o + 0xA0 + 4 * a, 0x5A5A0000u + a);
    }
    st08::St08_build_thrown_object_matrix(o);
    const i16 s = size == 0 ? 768 : 384;
    const auto& m = ps1_rec<GteMatrix>(o + 0x8C);
    const i16 want[3][3] = {{0, 0, s}, {0, s, 0}, {c_s16(-s), 0, 0}};
    for (u32 i = 0; i < 3; ++i)
      for (u32 j = 0; j < 3; ++j) EXPECT_EQ(m.m[i][j], want[i][j]) << i << "," << j;
    for (u32 a = 0; a < 3; ++a) {
      EXPECT_EQ(ps1_load<i16>(o + 0xAC + 2 * a), pos[a]);
      EXPECT_EQ(ps1_r32(o + 0xA0 + 4 * a), 0x5A5A0000u + a) << "translation word " << a;
    }
  }
}

TEST_F(UptownTrial, ObstacleStandsTurnedByItsSpawnByteAndHandsOutABounce) {
  for (const u8 quarter : {0, 1}) {
    SCOPED_TRACE(static_cast<int>(quarter));
    Pool_reset_actor_pools(1);
    Nearobj_state_clear();
    const Ps1Address r = Pool_take_classE0_object();
    auto& h = ps1_rec<ObjectHeader>(r);
    h.flags = 1;
    h.kind = kObstacleKind;
    ps1_w8(r + 0x0F, quarter);
    ps1_store<i16>(r + 0x38, 300);
    ps1_w32(r + 0x48, 0x1234);
    ps1_w32(kPlayerRecordAddr + 0x184, r);
    stage_frame();  // mode 0
    EXPECT_EQ(h.flags & 6, 6);
    EXPECT_EQ(h.mode, 1);
    EXPECT_EQ(ps1_r32(r + 0x10), 0x801143A8u);
    EXPECT_EQ(ps1_r32(r + 0x40), 0x808080u);
    const auto& m = ps1_rec<GteMatrix>(r + 0x18);
    EXPECT_EQ(m.m[0][0], quarter ? 0 : 4096);
    EXPECT_EQ(m.m[1][1], 4096);
    EXPECT_EQ(ps1_r32(r + 0x48), 0u) << "the hit word is cleared after every mode";
    stage_frame();  // mode 1
    EXPECT_EQ(ps1_r32(kPlayerRecordAddr + 0x184), 0u);
    EXPECT_EQ(spheres(), (std::vector<std::string>{"8000/40 04000000 g" + std::to_string(h.id)}));
  }
}

// A whole attempt: one target broken twice and its four pieces knocked away,
// a decoy whose last piece costs 30 frames, the end test, the record, the
// replay; the second attempt runs out of time and the player leaves.
TEST_F(UptownTrial, AttemptsPlayToARecordAReplayATimeOutAndTheLeaveRequest) {
  levels({{100, 300}, {200, 40}, {300, 40}, {400, 40}});
  entries(0, {{0, 0, 1, 0}, {200, 0, 0, 2}});
  entries(1, {{0, 0, 1, 0}});
  func_8001DA8C(789);
  lay_rows(best_record_row(kBestTableUptownTrial, 0), {500, 600, 700});
  ps1_w32(kTrialLevel, 0);
  KitScenePlay kit(8, game_fn_addr(st08::Stg_area_handler_run));
  const Ps1Address c = controller();
  kit.byte_field("mode", c + 8);
  kit.byte_field("step", c + 9);
  kit.field("pieces", [c] { return ps1_r8(c + 0x0C); });
  kit.serve_mix_fades = true;
  kit.play_until([c] { return ps1_r8(c + 8) == 1 && ps1_r8(c + 9) == 2; }, 20);
  EXPECT_EQ(player().saved_pos[2], 768);
  EXPECT_EQ(player().mode, 3);
  EXPECT_EQ(ps1_load<i16>(st08::kCdVolumeLevel), 80);
  ASSERT_EQ(objects().size(), 2u);
  EXPECT_EQ(kit.messages, (std::vector<i32>{13, 22, 26, 40}));
  // The decoy at its last size: 30 frames more, message 44 in window 4.
  Ps1Address decoy = 0;
  for (Ps1Address o : objects())
    if (ps1_r8(o + 0x0C) == 0) decoy = o;
  ASSERT_NE(decoy, 0u);
  const u32 t0 = ps1_r32(c + 0x48);
  ps1_w32(decoy + 0xBC, 0x8000000);
  kit.play(1);
  EXPECT_EQ(ps1_r32(c + 0x48), t0 + 31);
  EXPECT_EQ(message_window(4).message, 44);
  EXPECT_EQ(objects().size(), 1u);
  // Break whatever targets live until they are gone.
  u32 breaks = 0;
  while (breaks < 40) {
    std::vector<Ps1Address> targets;
    for (Ps1Address o : objects())
      if (ps1_r8(o + 0x0C) != 0 && ps1_r8(o + 8) == 1) targets.push_back(o);  // a twin spawned this frame has no entry yet
    if (targets.empty()) break;
    ps1_w32(targets[0] + 0xBC, 0x8000000);
    kit.play(1);
    ++breaks;
  }
  EXPECT_EQ(breaks, 7u) << "two sizes of breaks, then four pieces knocked away";
  EXPECT_EQ(ps1_r8(c + 0x0C), 4);
  EXPECT_GE(ps1_r8(c + 9), 3) << "no target left: the attempt ends";
  const u32 timer = ps1_r32(c + 0x48);
  EXPECT_EQ(timer, t0 + 31 + 6) << "the frame of the last piece counts no more";
  kit.play_until([c] { return ps1_r8(c + 9) == 6; }, 30);
  EXPECT_EQ(ps1_r8(kResultByte), 0);
  EXPECT_EQ(ps1_r32(best_record_row(kBestTableUptownTrial, 0)), timer);
  EXPECT_EQ(ps1_r32(best_record_row(kBestTableUptownTrial, 1)), 500u);
  EXPECT_EQ(level(), 1u);
  EXPECT_EQ(ps1_r32(kTextParam), 12u) << "the name entry writes row 12";
  // A save written now and read back holds the new rows and the level.
  const Rows saved = rows_at(best_record_row(kBestTableUptownTrial, 0));
  Save_image_build();
  Save_image_seal();
  for (u32 b = 0; b < sizeof(BestRecordTable); ++b) ps1_w8(kBestRecordTableAddr + b, 0xEE);
  ASSERT_EQ(Save_image_check(), kSaveIntact);
  Score_records_init(1);
  EXPECT_EQ(rows_at(best_record_row(kBestTableUptownTrial, 0)), saved);
  // Replay: the objects are freed and the next level's set spawned.
  kit_text_answer(0);
  kit.play_until([c] { return ps1_r8(c + 9) == 7; }, 5);
  kit.play(3);
  EXPECT_EQ(ps1_r8(c + 9), 7) << "waits for the fade";
  fade_kit::clear();  // the fade has run its course
  kit.play_until([c] { return ps1_r8(c + 9) == 9; }, 5);
  fade_kit::clear();
  kit.play_until([c] { return ps1_r8(c + 9) == 2; }, 30);
  ASSERT_EQ(objects().size(), 1u);
  EXPECT_EQ(ps1_r8(objects()[0] + 0x0D), 0);
  EXPECT_EQ(kit.fades, (std::vector<std::string>{"fade 9", "fade 1"}));
  // Level 1's limit of 40 frames runs out with the target standing.
  // The first frame of step 2 counts 1; the frame that finds 40 ends it.
  EXPECT_EQ(kit.play_until([c] { return ps1_r8(c + 9) >= 3; }, 60), 40u);
  EXPECT_EQ(ps1_r32(c + 0x48), 40u);
  kit.play_until([c] { return ps1_r8(c + 9) == 6; }, 30);
  EXPECT_EQ(ps1_r8(kResultByte), 0xFF);
  EXPECT_EQ(level(), 1u) << "a fail leaves the level";
  kit_text_answer(1);
  kit.play_until([c] { return ps1_r8(c + 8) == 2 && ps1_r8(c + 9) == 1; }, 10);
  EXPECT_EQ(kit.play_until([c] { return ps1_r8(c) == 0; }, 20), 3u) << "message 21 closes, the request, its answer";
  const auto& req = stage_change_request();
  EXPECT_EQ(req.target_stage, 8);
  EXPECT_EQ(req.target_area, 2);
  EXPECT_EQ(req.x, -190);
  EXPECT_EQ(req.z, 662);
  EXPECT_EQ(req.heading, 2048);
  EXPECT_EQ(ps1_load<i16>(st08::kCdVolumeLevel), 127);
  EXPECT_EQ(kit.messages, (std::vector<i32>{13, 22, 26, 40, 44, 31, 19, 36, 22 + 1, 26, 41, 32, 16, 29, 21}));
}

}  // namespace
