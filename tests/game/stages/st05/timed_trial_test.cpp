// Downtown's timed trial: the gate test, the finishes by place, level and
// first top-level clear with their rows, rewards and messages, the freeze
// countdown, the opening and course menu to a run, a run by the real player
// over two gates, and the way out to uptown.
#include <array>
#include <cstring>

#include "tests/game/kit/anim_kit.h"
#include "tests/game/kit/player_kit.h"
#include "tests/game/kit/scene_kit.h"
#include "tests/game/stages/st05/downtown_fixture.h"

namespace downtown {
namespace {

// Both the index into the kTableE0 routine table and the kind byte that trial() writes, so the two
// must agree for the object to reach its routine.
constexpr u8 kTrialKind = 0x30;
// A course record is 52 bytes and a menu row 5: one message number, then the four courses that
// answers 0 to 3 lead to. kPlace is read back only after a finish at the last gate.
constexpr Ps1Address kCourses = 0x801379E4, kMenuRows = 0x801378BC, kPlace = 0x80138018;
constexpr Ps1Address kGates = 0x80172000, kMarkers = 0x80172400;  // 0x100 bytes a course
constexpr Ps1Address P = kPlayerRecordAddr;

// One gate row before it is packed into six bytes: x and z are the middle, and orientation 1 lies
// along x, 0 along z. The widths used in the gate test reach 128 units either side for 1 and 64
// for 0, so gate 0 at x 1000 covers 872 to 1128.
struct Gate {
  i16 x, z;
  u8 width, orientation;
};

class DowntownTrial : public DowntownTest {
 protected:
  void SetUp() override {
    DowntownTest::SetUp();
    ps1_w32(kTableE0 + 4 * kTrialKind, game_fn_addr(st05::St05_update_timed_trial_object));
    ps1_w32(kTable60 + 4 * 0x1F, kIdleRoutine);  // the gate markers
    // Indexed by the object's mode byte +8: 0 is the opening, 1 the trial itself, 2 the way out.
    // running() enters at mode 1, while the opening test goes through all three in order.
    kit_words(0x80137AA4, {game_fn_addr(st05::St05_step_timed_trial_opening), game_fn_addr(st05::St05_update_timed_trial),
                           game_fn_addr(st05::St05_step_message_38_exit_to_stage8)});
    // Indexed by the state byte +9 inside mode 1: 0 sets up and offers the menu, 1 is the run, 2
    // shows how the run ended and then goes back to 0.
    kit_words(0x80137A98, {game_fn_addr(st05::St05_step_timed_trial_setup), game_fn_addr(st05::St05_step_timed_trial),
                           game_fn_addr(st05::Stg_dispatch_state)});
    // These stand in the order of the outcome byte +0x0A, so their places matter. Outcome 0, a
    // wrong gate, opens message 50 (0x32); 1, time over, 52; then 53, 54, 55 and 77 for outcomes 2
    // to 5, as the finish test expects.
    kit_words(0x80137A80, {game_fn_addr(st05::St05_step_message_32), game_fn_addr(st05::St05_step_message_34),
                           game_fn_addr(st05::St05_step_message_35), game_fn_addr(st05::St05_step_message_36),
                           game_fn_addr(st05::St05_step_message_37), game_fn_addr(st05::St05_step_message_4D)});
    for (u32 b = 0; b < sizeof(BestRecordTable); ++b) ps1_w8(kBestRecordTableAddr + b, 0);
    for (u32 s = 0; s < 4; ++s) {
      ps1_store<i16>(kSequenceSlotAddr + 8 * s, -1);
      ps1_w8(kSequenceSlotAddr + 8 * s + 2, 0xFF);
    }
    // Courses n: limits 1000 + n by level (level 3: 900), rewards 10 n + 1..3, base 500, call index 40 + n.
    for (u32 n = 0; n < 3; ++n) {
      // The ten words fill bytes 0 to 0x27: the gate list, the marker list, four time limits,
      // three rewards and the base price. The call index follows at +0x28 and the start x, z and
      // heading at +0x2C to +0x30.
      const Ps1Address c = kCourses + 52 * n;
      kit_words(c, {kGates + 0x100 * n, kMarkers + 0x100 * n, 1000 + n, 1000 + n, 1000 + n, 900,
                    10 * n + 1, 10 * n + 2, 10 * n + 3, 500});
      ps1_w8(c + 0x28, c_u8(static_cast<i32>(40 + n)));
      // The start x differs by course, so a player placed at 1001 shows that course 1's record was
      // read and not a neighbour's.
      ps1_store<i16>(c + 0x2C, c_s16(static_cast<i32>(1000 + n)));
      ps1_store<i16>(c + 0x2E, 1024);
      ps1_store<i16>(c + 0x30, 2048);
      gates(n, {{1000, 800, 1, 1}, {1200, 500, 0, 0}});
    }
    // Menu rows r: message 60 + r; answers 0-3 give courses r, 0xFF, 0, 1.
    for (u32 r = 0; r < 4; ++r) {
      // 0xFF under answer 1 means leave instead of a course. Row 0 comes out as 60, 0, 0xFF, 0, 1,
      // so answer 3 there picks course 1; r % 3 keeps row 3 within the three courses.
      const u8 row[5] = {c_u8(static_cast<i32>(60 + r)), c_u8(static_cast<i32>(r % 3)), 0xFF, 0, 1};
      kit_bytes(kMenuRows + 5 * r, row, 5);
    }
    xa_stream(0x2001000D);
    game_block().state = kStatePlay;
  }
  // Packs the rows six bytes apart and closes the list with an x of 0, so a gate cannot stand at x
  // 0. The 0x100 bytes of a course hold 42 rows and the end mark (42 * 6 + 2 = 254); more would
  // run into the next course.
  static void gates(u32 n, std::initializer_list<Gate> rows) {
    Ps1Address a = kGates + 0x100 * n;
    for (const Gate& g : rows) {
      ps1_store<i16>(a, g.x);
      ps1_store<i16>(a + 2, g.z);
      ps1_w8(a + 4, g.width);
      ps1_w8(a + 5, g.orientation);
      a += 6;
    }
    ps1_store<i16>(a, 0);
  }
  // Same layout idea as gates() with four-byte rows, again ended by an x of 0. A course given no
  // markers relies on the memory at its list already reading 0.
  static void markers(u32 n, std::initializer_list<std::pair<i16, i16>> rows) {
    Ps1Address a = kMarkers + 0x100 * n;
    for (const auto& [x, z] : rows) {
      ps1_store<i16>(a, x);
      ps1_store<i16>(a + 2, z);
      a += 4;
    }
    ps1_store<i16>(a, 0);
  }
  static void xa_stream(u32 id) {
    // The id splits into group (bits 28-29), file (bits 16-27) and pair (low half). 0x2001000D is
    // group 2, file 1, pair 13, and each table below is filled only at that index.
    const u32 group = (id >> 28) & 3, file = (id >> 16) & 0xFFF, pair = id & 0xFFFF;
    constexpr Ps1Address kFiles = 0x8017A000, kEntries = 0x8017A100, kPairs = 0x8017A200;
    ps1_w32(kXaGroupFileTable + 4 * group, kFiles);
    ps1_w32(kFiles + 4 * file, 9);
    ps1_w32(kXaGroupEntryTable + 4 * group, kEntries);
    ps1_w32(kEntries + 4 * file, kPairs);
    // The pair starts with the id itself, so the disc log tells which stream was looked up: file
    // number 9 and 0x2001000D in decimal give the "disc 4.9.536936461" that the opening test
    // expects.
    kit_words(kPairs + 8 * pair, {id, id + 1});
  }
  static Ps1Address trial() {
    const Ps1Address r = Pool_take_classE0_object();
    auto& h = ps1_rec<ObjectHeader>(r);
    h.flags = 1;
    h.kind = kTrialKind;
    return r;
  }
  // The trial running course n: mode 1, state 1.
  static Ps1Address running(u8 n, u8 next_gate = 0, u32 time = 0) {
    // Entering at state 1 skips the set-up, so the caller has to lay the points before the first
    // frame. The time given is the count before that frame, which adds one.
    const Ps1Address r = trial();
    ps1_w8(r + 8, 1);
    ps1_w8(r + 9, 1);
    ps1_w8(r + 0x0C, next_gate);
    ps1_w8(r + 0x0F, n);
    ps1_w32(r + 0x48, time);
    return r;
  }
  // P (player +0x2C), N (+0x14) and R (the trial's copy) as x, z pairs.
  static void points(Ps1Address r, std::pair<i16, i16> p, std::pair<i16, i16> n, std::pair<i16, i16> rr) {
    ps1_store<i16>(P + 0x2C, p.first), ps1_store<i16>(P + 0x30, p.second);
    ps1_store<i16>(P + 0x14, n.first), ps1_store<i16>(P + 0x18, n.second);
    ps1_store<i16>(r + 0x14, rr.first), ps1_store<i16>(r + 0x18, rr.second);
  }
  // Row k gets k + 1 in its four name glyphs, so a row that moves can be told from one that was
  // written over. It also clears the word at +12, where row 0 keeps the course's level, so a level
  // must be set after this call.
  static void lay_rows(u32 n, std::array<u32, 3> values) {
    for (u32 k = 0; k < 3; ++k) {
      const Ps1Address row = best_record_row(n, k);
      ps1_w32(row, values[k]);
      for (u32 i = 0; i < 4; ++i) ps1_w16(row + 4 + 2 * i, c_u16(static_cast<i32>(k + 1)));
      ps1_w32(row + 12, 0);
    }
  }
  // Each row's value and name glyph.
  static std::vector<std::pair<u32, u16>> rows(u32 n) {
    // The glyph shows how a new time goes in: 150 placed between 100 and 200 gives (150, 2) and
    // (200, 2), because the old second row moves down with its name while the new row still
    // carries the glyphs of its place.
    std::vector<std::pair<u32, u16>> out;
    for (u32 k = 0; k < 3; ++k) out.push_back({ps1_r32(best_record_row(n, k)), ps1_r16(best_record_row(n, k) + 4)});
    return out;
  }
  static u32 level(u32 n) { return ps1_r32(best_record_row(n, 0) + 12); }
  static PlayerRecord& player() { return ps1_rec<PlayerRecord>(P); }
};

// Calls the gate test directly, without a frame of the trial around it. The edge cases fix both
// limits: x 1128 still counts and 1129 and 871 do not, and a point on the line counts as crossed
// only on the frame that arrives there.
TEST_F(DowntownTrial, GateTestTakesTheFirstCrossedRowInOrderAgainstTheNextGate) {
  struct Case {
    const char* what;
    std::pair<i16, i16> p, n, r;
    u8 next;
    // 3 is the expected gate, 2 the expected gate when it is the last, 1 a gate out of order and 0
    // no crossing. Only 2 and 3 move the next-gate byte on.
    i32 result;
    u8 next_after;
  };
  // Gate 0 runs along x at z 800 over x 872..1128; gate 1 (the last) along z at x 1200 over z 436..564.
  const Case cases[] = {
      {"crossing gate 0", {1000, 790}, {1000, 780}, {1000, 810}, 0, 3, 1},
      {"on the line", {1000, 800}, {1000, 790}, {1000, 830}, 0, 3, 1},
      {"the frame before on the line", {1000, 790}, {1000, 780}, {1000, 800}, 0, 0, 0},
      {"midpoint at the edge", {1128, 790}, {1129, 780}, {1128, 810}, 0, 3, 1},
      {"midpoint just outside", {1129, 790}, {1130, 780}, {1129, 810}, 0, 0, 0},
      {"midpoint just outside below", {871, 790}, {872, 780}, {871, 810}, 0, 0, 0},
      {"gate 1 before gate 0", {1190, 500}, {1180, 500}, {1210, 500}, 0, 1, 0},
      {"the last gate", {1190, 500}, {1180, 500}, {1210, 500}, 1, 2, 2},
      {"gate 0 already passed", {1000, 790}, {1000, 780}, {1000, 810}, 1, 1, 1},
      {"nothing crossed", {1000, 700}, {1000, 690}, {1000, 710}, 1, 0, 1},
  };
  const Ps1Address r = running(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    points(r, c.p, c.n, c.r);
    ps1_w8(r + 0x0C, c.next);
    EXPECT_EQ(st05::St05_test_gate_crossed(r), c.result);
    EXPECT_EQ(ps1_r8(r + 0x0C), c.next_after);
  }
}

// From the frame the last gate is passed (or a run ends otherwise) to the
// menu offered again: the outcome, messages, rows, level, price and flags.
TEST_F(DowntownTrial, FinishesRankPayRaiseTheLevelAndOfferTheNextMenuRow) {
  // The expected values follow rules. A ranked finish adds messages 2 and 3 + n between the
  // outcome's message and the next menu row's 61 + n, and its text parameter is 3 * n + place:
  // course 2 at place 0 gives 6. Unranked endings leave the parameter at -1.
  struct Case {
    u8 n;
    u32 level;
    bool cleared;  // story flag 513 + n
    u32 time;      // after the frame of the finish
    i32 how;       // 0 last gate, 1 wrong gate, 2 time over
    // 2 is a finish that is neither a best nor a first top-level clear, 4 a new best, 3 the first
    // clear at level 3 and 5 that clear with a new best. The first clear pays no price but sets
    // the call index to 40 + n.
    u8 outcome;
    std::vector<i32> messages;
    std::vector<std::pair<u32, u16>> rows;
    // A finish raises the level by one up to 3, whatever its place. A wrong gate or time over
    // leaves it as it was.
    u32 level_after;
    i32 price;  // -1 unchanged
    i32 param, call;
    u8 place;  // the place byte of a finish at the last gate
  };
  const std::vector<std::pair<u32, u16>> kept{{100, 1}, {200, 2}, {300, 3}};
  const Case cases[] = {
      {0, 0, false, 150, 0, 2, {53, 2, 3, 61}, {{100, 1}, {150, 2}, {200, 2}}, 1, 1, 1, 0, 1},
      {1, 2, false, 400, 0, 2, {53, 62}, kept, 3, 13, -1, 0, 3},  // place 3 still pays and levels
      {2, 1, false, 100, 0, 4, {55, 2, 5, 63}, {{100, 1}, {100, 1}, {200, 2}}, 2, 22, 6, 0, 0},
      {0, 3, false, 250, 0, 3, {54, 2, 3, 61}, {{100, 1}, {200, 2}, {250, 3}}, 3, -1, 2, 40, 2},
      {1, 3, false, 50, 0, 5, {77, 2, 4, 62}, {{50, 1}, {100, 1}, {200, 2}}, 3, -1, 3, 41, 0},
      {2, 3, true, 51, 0, 4, {55, 2, 5, 63}, {{51, 1}, {100, 1}, {200, 2}}, 3, 500 + 56 * 56, 6, 0, 0},
      {0, 1, false, 30, 1, 0, {50, 61}, kept, 1, -1, -1, 0, 0},
      {1, 3, false, 900, 2, 1, {52, 62}, kept, 3, -1, -1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "course " << int(c.n) << " level " << c.level << " time " << c.time);
    // The trial of the case before is still offering its menu, so the pools are emptied first;
    // otherwise two trials would run in the same frames.
    Pool_reset_actor_pools(0);
    for (u32 b = 0; b < 256; ++b) ps1_w8(kStoryFlagsAddr + b, 0);
    if (c.cleared) flag_on(513 + c.n);
    lay_rows(c.n, {100, 200, 300});
    ps1_w32(best_record_row(c.n, 0) + 12, c.level);
    // -1 marks price and parameter as unset, which lets a case tell "not written" from a real
    // value such as parameter 0.
    Moji_set_price(-1);
    Moji_set_text_param(-1);
    Moji_set_call_index(0);
    kit_text_quiet();
    KitScenePlay kit(5, kNoAreaRoutine);
    kit.serve_mix_fades = true;
    // The frame counts before the ending is judged, so the run starts one short: 899 becomes 900,
    // which is level 3's limit, and the time is over on that very frame. A next gate of 1 makes
    // gate 1 the last one; 0 makes it out of order.
    const Ps1Address r = running(c.n, c.how == 0 ? 1 : 0, c.time - 1);
    // Across gate 1: the last gate, or out of order; or standing.
    if (c.how == 2)
      points(r, {1000, 700}, {1000, 700}, {1000, 700});
    else
      points(r, {1190, 500}, {1180, 500}, {1210, 500});
    kit.play(1);
    EXPECT_EQ(ps1_r8(r + 9), 2);
    EXPECT_EQ(ps1_r8(r + 0x0A), c.outcome);
    EXPECT_EQ(ps1_r32(r + 0x48), c.time);
    EXPECT_EQ(kit.mix_fades, std::vector<i32>{64});
    EXPECT_EQ(kit.sounds, c.how == 0 ? std::vector<i32>{362} : std::vector<i32>{});
    kit.play_until([r] { return ps1_r8(r + 9) == 0 && ps1_r8(r + 0x0A) == 1; }, 40);
    EXPECT_EQ(kit.messages, c.messages);
    EXPECT_EQ(kit.sounds.back(), 29);
    EXPECT_EQ(rows(c.n), c.rows);
    EXPECT_EQ(level(c.n), c.level_after);
    EXPECT_EQ(static_cast<i32>(ps1_r32(kTextPrice)), c.price);
    EXPECT_EQ(static_cast<i32>(ps1_r32(kTextParam)), c.param);
    EXPECT_EQ(ps1_r8(kTextCallIndex), c.call);
    EXPECT_EQ(flag(513 + c.n), c.cleared || c.outcome == 3 || c.outcome == 5);
    EXPECT_EQ(ps1_r8(r + 0x0E), c.n + 1) << "the next menu row";
    // The endings that pass no last gate carry only a filler 0 in this column, so the place byte
    // is not compared for them.
    if (c.how == 0) EXPECT_EQ(ps1_r8(kPlace), c.place);
  }
}

TEST_F(DowntownTrial, FreezeCountdownHoldsTheTimeSoundsOnSevensAndStillPassesGates) {
  KitScenePlay kit(5, kNoAreaRoutine);
  const Ps1Address r = running(0, 0, 100);
  points(r, {1000, 700}, {1000, 700}, {1000, 700});
  // The countdown drops by one a frame and sounds at 14 and 7 but not at 0, so from 15 the sounds
  // fall on frames 1 and 8 and the clock starts again on frame 16.
  ps1_w8(r + 0x0D, 15);
  kit.on_frame(3, [r] { points(r, {1000, 790}, {1000, 780}, {1000, 810}); });
  // Keeps the crossing to a single frame. With gate 1 now next, crossing gate 0 again would be out
  // of order and end the run.
  kit.on_frame(4, [r] { points(r, {1000, 700}, {1000, 700}, {1000, 700}); });
  kit.play(15);
  EXPECT_EQ(ps1_r32(r + 0x48), 100u) << "the time stands while the countdown runs";
  EXPECT_EQ(kit.sounds, (std::vector<i32>{361, 359, 361})) << "the countdown's 14, the gate on frame 3, its 7";
  EXPECT_EQ(ps1_r8(r + 0x0C), 1);
  EXPECT_EQ(ps1_r8(r + 0x0D), 0);
  kit.play(2);
  EXPECT_EQ(ps1_r32(r + 0x48), 102u);
}

TEST_F(DowntownTrial, OpeningMenuAndSetUpStartARunAndTheLeaveAnswerGoesToUptown) {
  markers(1, {{300, 400}, {500, 600}});
  gates(1, {{1000, 800, 1, 1}, {1200, 500, 3, 0}, {1400, 300, 4, 0}});
  kit_words(best_record_row(1, 0) + 12, {2});
  KitScenePlay kit(5, kNoAreaRoutine);
  kit.serve_mix_fades = true;
  const Ps1Address r = trial();
  kit.byte_field("mode", r + 8);
  kit.byte_field("state", r + 9);
  kit.byte_field("step", r + 0x0A);
  kit.play_until([r] { return ps1_r8(r + 8) == 1; }, 20);
  EXPECT_TRUE(flag(2016));
  EXPECT_EQ(ps1_load<i16>(st05::kCdVolumeLevel), 80);
  EXPECT_EQ(kit.messages, std::vector<i32>{47});
  // Menu row 0 (message 60): answer 3 picks course 1.
  kit.play_until([] { return message_window(0).message == 60; }, 5);
  kit_text_answer(3);
  kit.play_until([r] { return ps1_r8(r + 0x0A) == 2; }, 5);
  EXPECT_EQ(ps1_r8(r + 0x0F), 1);
  EXPECT_EQ(kit.fades.back(), "fade 9");
  // Clears the fade by hand so that the set-up, waiting at step 2 behind it, can go on to place
  // the player and the markers.
  fade_kit::clear();
  kit.play_until([r] { return ps1_r8(r + 0x0A) == 4; }, 5);
  EXPECT_EQ(player().saved_pos[0], 1001);
  EXPECT_EQ(player().saved_pos[1], -1);
  EXPECT_EQ(player().saved_pos[2], 1024);
  EXPECT_EQ(player().saved_angle[1], 2048);
  EXPECT_EQ(static_cast<u32>(player().saved_pos_fx[1]), 0xFFFF0000u);
  // Markers: three gates (the width-3 gate along z turned a quarter), two course markers.
  std::vector<std::string> marks;
  for (u32 s = 0; s < kPool60.slots; ++s) {
    const Ps1Address m = kPool60.first + kPool60.size * s;
    // Skips free slots and objects other than gate markers. Each one left is written as
    // type@x,z/turn #index, and "stranger" is added if its byte +0x0E does not match the trial's
    // own byte +1, which ties a marker to its trial.
    if (ps1_r8(m) == 0 || ps1_r8(m + 2) != 0x1F) continue;
    marks.push_back(std::to_string(ps1_r8(m + 3)) + "@" + std::to_string(ps1_load<i16>(m + 0x14)) + "," +
                    std::to_string(ps1_load<i16>(m + 0x18)) + "/" + std::to_string(ps1_load<i16>(m + 0x56)) + " #" +
                    std::to_string(ps1_r8(m + 0x0F)) + (ps1_r8(m + 0x0E) == ps1_r8(r + 1) ? "" : " stranger"));
  }
  EXPECT_EQ(marks, (std::vector<std::string>{"1@1000,800/0 #0", "3@1200,500/1024 #1", "4@1400,300/0 #2",
                                             "4@300,400/0 #0", "4@500,600/0 #0"}));
  fade_kit::clear();
  kit.play_until([r] { return ps1_r8(r + 9) == 1; }, 10);
  // Level 2 of course 1: messages 2 + 4 + 78 and 2 + 4 + 100.
  EXPECT_EQ(kit.messages, (std::vector<i32>{47, 60, 84, 57, 106}));
  EXPECT_EQ(kit.discs.back(), "disc 4.9.536936461");
  EXPECT_EQ(ps1_r32(r + 0x48), 0u);
  // A wrong gate ends it; the menu comes back with row 2, whose answer 1 leaves.
  points(r, {1190, 500}, {1180, 500}, {1210, 500});
  kit.play_until([] { return message_window(0).message == 62; }, 20);
  points(r, {1000, 700}, {1000, 700}, {1000, 700});
  kit_text_answer(1);
  kit.play_until([r] { return ps1_r8(r + 8) == 2; }, 5);
  EXPECT_EQ(kit.play_until([r] { return ps1_r8(r) == 0; }, 20), 4u) << "message 56 for two frames, the request, its answer";
  EXPECT_EQ(kit.messages.back(), 56);
  const auto& req = stage_change_request();
  EXPECT_EQ(req.target_stage, 8);
  EXPECT_EQ(req.target_area, 2);
  EXPECT_EQ(req.x, 863);
  EXPECT_EQ(req.y, -65);
  EXPECT_EQ(req.z, 352);
  EXPECT_EQ(req.heading, 3072);
  EXPECT_EQ(req.fade_out, 10);
  EXPECT_EQ(req.fade_in, 2);
  EXPECT_FALSE(flag(2016));
  EXPECT_FALSE(flag(512));
  EXPECT_EQ(ps1_r8(kGameStateBlockAddr + 0x78), 1);
  EXPECT_EQ(ps1_load<i16>(st05::kCdVolumeLevel), 127);
}

TEST_F(DowntownTrial, ACourseNumberPastTheThreeCoursesIsFatalNamingTheMenuRow) {
  // Answer 0 of this row gives course 3, one past the last. EXPECT_DEATH runs the call in a child
  // process, so the failure does not end the test program.
  const u8 row[5] = {60, 3, 0xFF, 0, 1};
  kit_bytes(kMenuRows + 5 * 2, row, 5);
  const Ps1Address r = trial();
  ps1_w8(r + 8, 1);
  ps1_w8(r + 0x0A, 1);
  ps1_w8(r + 0x0E, 2);
  kit_text_answer(0);
  EXPECT_DEATH(st05::St05_update_timed_trial_object(r), "menu row 2 offers course 3");
}

// A run by the real player: he runs along -z from z 1024 across gate 0 (z
// 800) and the last gate (z 600); 32 units a frame after a frame to start,
// so his previous point reaches 800 on frame 9 and passes 600 on frame 16.
TEST_F(DowntownTrial, ThePlayerRunsTheCourseAndTheTimeIsTheFramesToTheLastGate) {
  // Both gates lie along x and are centred on the player's own x, so a straight run crosses them
  // in order without steering.
  gates(0, {{1000, 800, 1, 1}, {1000, 600, 1, 1}});
  lay_rows(0, {100, 200, 300});
  kit_player_action_tables();
  kit_player_clips(P, 0x80178000, 12);
  kit_sound_queue_reset();
  Hit_queues_reset();
  PlayerRecord& p = kit_player(1000, -1, 1024);
  p.mode = 0;
  p.no_hit = 1;
  constexpr u16 kMasks[16] = {0x0010, 0x0040, 0x0080, 0x0020, 0x0400, 0x0800, 0x0100, 0x0200,
                              0x4000, 0x8000, 0x2000, 0x1000, 0x0001, 0x0002, 0x0004, 0x0008};
  for (u32 n = 0; n < 16; ++n) p.pad_masks[n] = kMasks[n];
  const u16 f = 0x10, b = 0x40, l = 0x400, rr = 0x800;
  const u16 q[16] = {u16(f | b), f, u16(l | rr), rr, u16(l | rr), l, u16(f | b), f,
                     u16(f | b), b, u16(l | rr), l, u16(l | rr), rr, u16(f | b), b};
  for (u32 i = 0; i < 16; ++i) p.quadrant_masks[i / 4][i % 4] = q[i];
  Actor_mode_step(P);  // into play
  const Ps1Address r = running(0, 0, 0);
  // The trial's copy of the point starts equal to the player's own, so the first frame sees no
  // jump from a stale position that could count as a crossing.
  std::memcpy(ps1_to_host(r + 0x14), ps1_to_host(P + 0x2C), 8);
  std::vector<u32> passed;
  u16 last = 0;
  for (u32 frame = 1; frame <= 30 && ps1_r8(r + 9) == 1; ++frame) {
    p.input[0] = f;
    // The second input word holds only newly pressed buttons: forward appears there on frame 1 and
    // is 0 afterwards, while the first word keeps it held.
    p.input[1] = f & ~last;
    p.input[2] = 0;
    last = f;
    Actor_mode_step(P);
    // Throws away what the player's step queued, so the sounds read after the trial's update are
    // the trial's alone. The player has to step first, because the trial tests where he has just
    // been.
    kit_take_sounds();
    st05::St05_update_timed_trial_object(r);
    for (i32 s : kit_take_sounds())
      if (s == 359 || s == 362) passed.push_back(frame);
  }
  // After the idle first frame, seven moves of 32 bring him from 1024 to 800 by frame 8, seen as
  // the previous point on frame 9. Thirteen moves leave 608, still short of 600, and the
  // fourteenth gives 576, seen on frame 16.
  EXPECT_EQ(passed, (std::vector<u32>{9, 16}));
  EXPECT_EQ(ps1_r8(r + 9), 2);
  EXPECT_EQ(ps1_r8(r + 0x0A), 4) << "a new best";
  EXPECT_EQ(ps1_r32(r + 0x48), 16u);
  EXPECT_EQ(ps1_r32(best_record_row(0, 0)), 16u);
}

}  // namespace
}  // namespace downtown
