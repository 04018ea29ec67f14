// The air battle's control: the three battles in a row through the area row
// step and its scenes, won and lost; the carrier's set-up, health carry-over
// and hull hits; the health messages in window 4; the lead-in and its skip;
// the flyers' count and regrouping; the scenes' start; the tile-row scroller
// and the battles that go on when the pools are full.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/game/stages/st17/air_battle_fixture.h"

namespace air_battle {
namespace {

using st17::kCtlMask;

constexpr u32 kHitShot = 0x08000000;
constexpr i32 kMax = kCarrierHealthByte << 5;

bool has(const std::vector<i32>& v, i32 x) { return std::find(v.begin(), v.end(), x) != v.end(); }
bool flag(u32 n) { return Sce_flag_test(n) != 0; }
u8 area_step() { return ps1_r8(st17::kBattleStepByte); }

// Each frame a flyer that takes hits is hit hard enough to fall.
void shoot_down_flyers() {
  for (u32 i = 0; i < st17::kFlyers; ++i) {
    const Ps1Address f = st17::flyer(i);
    if (f != 0 && (ps1_r8(f) & 1) && (ps1_r16(f + 0x308 + 0x04) & 0x02)) ps1_w32(f + 0x308 + 0x28, kHitShot | 0xFF);
  }
}

class BattleTest : public AirBattleTest {};

TEST_F(BattleTest, ThreeBattlesInARowWonThroughTheAreaRowStep) {
  auto kit = play();
  kit->each_frame = shoot_down_flyers;
  std::vector<Ps1Address> controllers{controller()};
  kit->field("step", [] { return area_step(); });
  kit->field("ctl", [&] { return ps1_r8(controllers.back() + 8) * 10 + ps1_r8(controllers.back() + 9); });

  // Battle 1 waits for scene 52, which the area row handler starts at once.
  ASSERT_LE(kit->play_until([] { return flag(0x605); }, 3000), 3000u);
  kit->play(1);  // the area row handler sees the flag in the next frame
  EXPECT_EQ(g_scenes.joined(), "52 53");
  EXPECT_EQ(area_step(), 2);
  EXPECT_EQ(ps1_r8(controllers.back()), 0) << "the won battle's controller is freed";
  EXPECT_EQ(ps1_load<i16>(st17::kHealthLock), -1);
  EXPECT_EQ(health(), kMax);
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr) & 1, 0) << "the player leaves hidden and unlinked";
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0x76), 0);
  for (const i32 m : {1, 0}) EXPECT_TRUE(has(kit->messages, m)) << m;
  for (const i32 s : {385, 414, 386, 18, 415, 387, 388}) EXPECT_TRUE(has(kit->sounds, s)) << s;
  EXPECT_EQ(kit->history("ctl"), (std::vector<i64>{1, 10, 11, 12, 13, 14, 15, 16, 17, 37}))
      << "mode x 10 + state";

  // Battle 2: the boss's beaten mark ends it; the health left is refilled.
  ps1_store<i16>(st17::kHullHealth, 1000);
  controllers.push_back(controller());
  ASSERT_LE(kit->play_until([] { return ps1_r8(st17::kBattleStepByte) == 2 && boss() != 0 && ps1_r8(boss() + 2) == 18; },
                            20),
            20u);
  EXPECT_EQ(health(), 1000 + kCarrierRefill * 32);
  EXPECT_EQ(ps1_load<i16>(st17::kHealthLock), 0) << "the lock is cleared when the battle is picked";
  EXPECT_EQ(ps1_r32(boss() + 0x3C0), controllers.back());
  ASSERT_LE(kit->play_until([] { return ps1_r8(st17::kBattleStepByte) == 2 && ps1_r8(boss() + 9) == 0 &&
                                        ps1_r8(ps1_r32(boss() + 0x3C0) + 9) == 2; },
                            50),
            50u);
  ps1_w8(boss() + 0x0C, 1);
  ASSERT_LE(kit->play_until([] { return flag(0x606); }, 400), 400u);
  kit->play(1);
  EXPECT_EQ(g_scenes.joined(), "52 53 54");
  EXPECT_EQ(area_step(), 3);
  for (const i32 m : {5, 3}) EXPECT_TRUE(has(kit->messages, m)) << m;

  // Battle 3: the health cannot pass the maximum.
  ps1_store<i16>(st17::kHullHealth, kMax - 10);
  controllers.push_back(controller());
  ASSERT_LE(kit->play_until([] { return boss() != 0 && ps1_r8(boss() + 2) == 15; }, 20), 20u);
  EXPECT_EQ(health(), kMax);
  EXPECT_EQ(ps1_load<i16>(boss() + 0x56), 1024);
  ASSERT_LE(kit->play_until([&] { return ps1_r8(controllers.back() + 9) == 2; }, 50), 50u);
  ps1_w8(boss() + 0x0C, 1);
  ASSERT_LE(kit->play_until([] { return flag(0x607); }, 400), 400u);
  EXPECT_TRUE(has(kit->messages, 12));
  kit->play(5);
  EXPECT_EQ(g_scenes.joined(), "52 53 54 55");
  EXPECT_EQ(area_step(), 4);

  // After the last battle a controller ends at once.
  const Ps1Address late = controller();
  kit->play(2);
  EXPECT_EQ(ps1_r8(late), 0);
  EXPECT_EQ(g_scenes.joined(), "52 53 54 55");
  EXPECT_FALSE(has(kit->messages, 16));
}

TEST_F(BattleTest, ALostBattleShowsMessage16AndEntersGameState10) {
  ps1_w8(st17::kBattleStepByte, 2);
  ps1_store<i16>(st17::kHullHealth, 100);
  auto kit = play();
  kit->message_frames = 3;
  const Ps1Address c = controller();
  ASSERT_LE(kit->play_until([&] { return ps1_r8(c + 9) == 2 && ps1_r8(c + 8) == 1; }, 30), 30u);
  // A hit of the last word with shot bits: 70 then 0x1234 & 0xFFFF.
  ps1_w32(carrier_hit_word(0), kHitShot | 70);
  ps1_w32(carrier_hit_word(2), 0x04000000 | 0x1234);
  kit->play(1);
  EXPECT_EQ(health(), 0);
  EXPECT_EQ(ps1_r32(carrier() + st17::kCarrierWork + st17::kCarrierHull) & 1, 0u);
  kit->play(1);
  EXPECT_EQ(ps1_r8(c + 8), 2) << "the empty hull loses the battle";
  ASSERT_LE(kit->play_until([&] { return ps1_r8(c) == 0; }, 20), 20u);
  EXPECT_TRUE(has(kit->messages, 16));
  EXPECT_TRUE(has(kit->sounds, 386));
  EXPECT_EQ(game_block().state, 10);
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0x449), 1);
  EXPECT_FALSE(flag(0x606));
}

// The last hit word of the frame with shot bits 0x1C000000 sets the damage;
// the hull stops at 0 and then only pings; a won battle's lock stops all.
TEST_F(BattleTest, HullHitsByTheirWordsHullBitAndLock) {
  struct Case {
    const char* name;
    i32 health;
    bool hull, locked;
    std::vector<u32> words;
    i32 after;
    bool hull_after;
    std::vector<i32> sounds;
    u8 shake;
  };
  const std::vector<Case> cases = {
      {"last shot word wins", 500, true, false, {kHitShot | 40, 0x10000000 | 0x20030, 0}, 500 - 0x30, true, {160}, 30},
      {"touch without shot bits", 500, true, false, {0x00000050, 0, 0}, 500, true, {}, 0},
      {"below 0 stores 0", 20, true, false, {0, kHitShot | 30, 0}, 0, false, {160}, 30},
      {"exactly 0 breaks the hull", 30, true, false, {0, 0, kHitShot | 30}, 0, false, {160}, 30},
      {"broken hull pings", 300, false, false, {kHitShot | 30, 0, 0}, 300, false, {163}, 0},
      {"won battle: nothing", 300, true, true, {kHitShot | 30, 0, 0}, 300, true, {}, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetUp();
    ps1_w8(st17::kBattleStepByte, 2);
    auto kit = play();
    controller();
    kit->play(2);
    ASSERT_NE(carrier(), 0u);
    const Ps1Address work = carrier() + st17::kCarrierWork;
    ps1_store<i16>(st17::kHullHealth, c_s16(k.health));
    ps1_w32(work + st17::kCarrierHull, k.hull ? 1 : 0);
    ps1_store<i16>(st17::kHealthLock, k.locked ? -1 : 0);
    ps1_w8(kCameraRecordAddr + 7, 0);
    for (u32 i = 0; i < 3; ++i) ps1_w32(carrier_hit_word(i), k.words[i]);
    kit_take_sounds();
    st17::St17_step_row_table_hits(carrier(), work);
    EXPECT_EQ(health(), k.after);
    EXPECT_EQ((ps1_r32(work + st17::kCarrierHull) & 1) != 0, k.hull_after);
    EXPECT_EQ(kit_take_sounds(), k.sounds);
    EXPECT_EQ(ps1_r8(kCameraRecordAddr + 7), k.shake);
    for (u32 i = 0; i < 3; ++i) EXPECT_EQ(ps1_r32(carrier_hit_word(i)), 0u) << "hit words are cleared";
  }
}

TEST_F(BattleTest, CarrierSetUpHitPointsRowTableAndPlayerPlacement) {
  auto kit = play();
  controller();
  kit->play(2);
  const Ps1Address r = carrier();
  ASSERT_NE(r, 0u);
  const Ps1Address work = r + st17::kCarrierWork;
  EXPECT_EQ(ps1_r8(r + 2), kCarrierKind);
  EXPECT_EQ(ps1_r8(r + 4), 1);
  EXPECT_EQ(pos(r), (std::vector<i32>{0, -1024, 0}));
  EXPECT_EQ(ps1_r8(r) & 0x42, 0x42);
  EXPECT_EQ(ps1_r8(r + 8), 1);
  EXPECT_EQ(health(), kMax);
  EXPECT_EQ(ps1_load<i16>(st17::kHullHealthMax), kMax);
  const auto point = [&](u32 off) {
    return std::vector<i32>{ps1_load<i16>(work + off), ps1_load<i16>(work + off + 2), ps1_load<i16>(work + off + 4)};
  };
  EXPECT_EQ(point(0x0C), (std::vector<i32>{-256, -1024, 512}));
  EXPECT_EQ(point(0x14), (std::vector<i32>{256, -1024, 512}));
  EXPECT_EQ(point(0x1C), (std::vector<i32>{0, -1024, 512}));
  EXPECT_EQ(point(0x24), (std::vector<i32>{0, -1224, -600}));
  EXPECT_EQ(point(0x2C), (std::vector<i32>{0, -1224, -200}));
  EXPECT_EQ(point(0x34), (std::vector<i32>{0, -1224, 200}));
  // The sprite-row table on the three source points (kind 18, type 0).
  bool rows = false;
  for (u32 i = 0; i < 16; ++i) {
    const Ps1Address t = 0x8009F108 + 960 * i;
    if ((ps1_r8(t) & 1) && ps1_r8(t + 2) == 18 && ps1_r8(t + 3) == 0) rows = true;
  }
  EXPECT_TRUE(rows);
  // The player stands on the carrier, held for the stance, facing down the deck.
  const auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
  EXPECT_EQ((std::vector<i32>{p.pos[0], p.pos[1], p.pos[2]}), (std::vector<i32>{0, -1473, -256}));
  EXPECT_EQ(p.angle[1], 2048);
  EXPECT_EQ(p.carrier, r);
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0x76), 1);
  // Battle 1's counter of flyers left.
  const Ps1Address counter = ps1_r32(st17::kTargetCounterWord);
  ASSERT_NE(counter, 0u);
  EXPECT_EQ(ps1_r8(counter + 2), kCounterKind);
  EXPECT_EQ(ps1_r8(counter + 0x0C), 5);
  EXPECT_EQ(pos(counter), (std::vector<i32>{0, -3072, 12400}));
}

// Brackets by strict tests of the quarters; each message once its level is
// passed, the next bracket once window 4 has closed; an empty hull loses.
TEST_F(BattleTest, HealthMessagesInWindow4) {
  ps1_store<i16>(st17::kHullHealthMax, 1600);
  struct Case {
    i32 health;
    u8 bracket;
  };
  for (const Case k : {Case{1201, 1}, Case{1200, 2}, Case{801, 2}, Case{800, 3}, Case{401, 3}, Case{400, 5}}) {
    SCOPED_TRACE(k.health);
    const Ps1Address c = Pool_take_classC0_object();
    ps1_store<i16>(st17::kHullHealth, c_s16(k.health));
    st17::St17_step_air_battle_hp_messages(c);
    EXPECT_EQ(ps1_r8(c + 0x0B), k.bracket);
    func_800319F4(c);
    Pool_flush_pending_frees();
  }
  const Ps1Address c = Pool_take_classC0_object();
  ps1_w8(c + 8, 1);
  struct Frame {
    i32 health;
    bool read;  // the player closes window 4 after the frame
  };
  std::vector<std::string> trace;
  for (const Frame k : {Frame{1500, true}, Frame{1200, false}, Frame{1100, true}, Frame{1100, true},
                        Frame{1000, true}, Frame{800, true}, Frame{800, true}, Frame{500, true}, Frame{400, true},
                        Frame{400, true}, Frame{0, true}}) {
    ps1_store<i16>(st17::kHullHealth, c_s16(k.health));
    st17::St17_step_air_battle_hp_messages(c);
    const bool open = ps1_r32(kTextStatusWord) & st17::kWindow4Open;
    trace.push_back(std::to_string(k.health) + ":" + std::to_string(ps1_r8(c + 0x0B)) +
                    (open ? " m" + std::to_string(message_window(4).message) : ""));
    if (k.read) Moji_stop_slot(4);
  }
  EXPECT_EQ(trace, (std::vector<std::string>{"1500:1", "1200:4 m13", "1100:4 m13", "1100:0", "1000:2", "800:4 m14",
                                             "800:0", "500:3", "400:4 m15", "400:0", "0:5"}));
  EXPECT_EQ(ps1_r8(c + 8), 2) << "0 health loses";
}

// Unskipped, the lead-in's messages, sounds and the fed pad fall on their
// frames; a skip in steps 0-2 jumps to the fade, one later is not honoured.
TEST_F(BattleTest, LeadInByFramesAndItsSkip) {
  struct Case {
    u32 skip_at;  // 0: none
    u32 fight_at;
  };
  std::vector<std::string> runs;
  for (const Case k : {Case{0, 0}, Case{100, 0}, Case{250, 0}, Case{324, 0}}) {
    SCOPED_TRACE(k.skip_at);
    SetUp();
    auto kit = play();
    kit->message_frames = 4;
    const Ps1Address c = controller();
    ps1_store<u16>(kPlayerRecordAddr + 0x126, 0x0010);
    ps1_store<u16>(kPlayerRecordAddr + 0x13E, 0x0100);
    game_block().skip_any_scene = 1;
    u32 start = 0;
    kit->field("lead", [&] {
      if (start == 0 && ps1_r8(c + 9) == 2) start = kit->frame_number();
      return ps1_r8(c + 9) * 100 + ps1_r8(c + 10) * 10 + ps1_r8(c + 0x0E);
    });
    kit->field("pad", [] { return ps1_r16(st17::kScriptedPadWord); });
    kit->play(10);
    ASSERT_NE(start, 0u);
    if (k.skip_at) kit->press_start(start + k.skip_at);
    ASSERT_LE(kit->play_until([&] { return ps1_r8(c + 9) == 3; }, 600), 600u);
    std::string run = "skip " + std::to_string(k.skip_at) + ": lead";
    for (const i64 v : kit->history("lead")) run += " " + std::to_string(v);
    run += " pad";
    for (const i64 v : kit->history("pad")) run += " " + std::to_string(v);
    run += " m";
    for (const i32 m : kit->messages) run += " " + std::to_string(m);
    run += " clip " + std::to_string(ps1_r8(carrier() + 0xAC)) + "/" + std::to_string(ps1_r8(carrier() + 0x0C));
    run += " at " + std::to_string(kit->frame_number() - start);
    runs.push_back(run);
  }
  // The set-up's frames come first (state 1, steps 1-3 of mode 0).
  const std::string set_up = "lead 110 120 130 0 100 200 210 ";
  EXPECT_EQ(runs, (std::vector<std::string>{
                      "skip 0: " + set_up + "220 260 270 280 300 pad 0 272 0 m 1 0 clip 1/0 at 327",
                      "skip 100: " + set_up + "231 242 252 262 272 282 302 pad 0 272 0 m 1 0 clip 1/46 at 129",
                      "skip 250: " + set_up + "220 231 242 252 262 272 282 302 pad 0 272 0 m 1 0 clip 1/46 at 279",
                      "skip 324: " + set_up + "220 260 270 280 300 pad 0 272 0 m 1 0 clip 1/0 at 327",
                  }));
}

// The count of flyers left and their regrouping: slots renumbered while three
// or more remain, a group of two or one given once to those not yet in one.
TEST_F(BattleTest, RemainingFlyersRegroupOnce) {
  const Ps1Address c = Pool_take_classC0_object();
  const Ps1Address counter = Pool_take_class20_actor();
  ps1_w32(st17::kTargetCounterWord, counter);
  for (u32 i = 0; i < st17::kFlyers; ++i) {
    const Ps1Address f = Pool_take_class20_actor();
    ps1_w32(st17::kFlyerWords + 4 * i, f);
    ps1_w8(f + 0x0C, c_u8(i));
    ps1_w8(f + 0x0D, c_u8(i));
    ps1_w8(f + 0x0E, 5);
  }
  const auto slots = [] {
    std::string s;
    for (u32 i = 0; i < st17::kFlyers; ++i) {
      const Ps1Address f = st17::flyer(i);
      s += std::to_string(ps1_r8(f + 0x0D)) + std::to_string(ps1_r8(f + 0x0E)) + std::to_string(ps1_r8(f + 0x0F)) + " ";
    }
    return s;
  };
  struct Step {
    u8 mask;
    i32 result;
    std::string slots;
    u8 formation, count;
  };
  ps1_w8(c + 0x0F, 5);
  const std::vector<Step> steps = {
      {0x01, 0, "050 040 140 240 340 ", 5, 4},
      {0x05, 0, "050 030 140 130 230 ", 5, 3},
      {0x0D, 0, "050 021 140 130 121 ", 2, 2},
      {0x0D, 0, "050 021 140 130 121 ", 2, 2},  // a second look rewrites neither
      {0x0F, 0, "050 021 140 130 121 ", 0, 1},  // the last one keeps its slot of the pair
      {0x1F, 1, "050 021 140 130 121 ", 0, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.mask);
    ps1_w8(c + kCtlMask, s.mask);
    kit_take_sounds();
    EXPECT_EQ(st17::St17_update_air_battle_remaining_targets(c), s.result);
    EXPECT_EQ(slots(), s.slots);
    EXPECT_EQ(ps1_r8(c + 0x0F), s.formation);
    EXPECT_EQ(ps1_r8(counter + 0x0C), s.count);
    EXPECT_EQ(kit_take_sounds(), s.result ? std::vector<i32>{387} : std::vector<i32>{});
  }
  // A counter the pool refused is left alone.
  ps1_w32(st17::kTargetCounterWord, 0);
  ps1_w8(c + kCtlMask, 0x1E);
  EXPECT_EQ(st17::St17_update_air_battle_remaining_targets(c), 0);
}

// Each step starts its scene and moves on in that frame, even when the start
// is refused (the player's life below 0); flags of later battles wait.
TEST_F(BattleTest, TransitionsStepWhetherOrNotTheSceneStarted) {
  const Ps1Address area = kAreaWorkAddr;
  struct Case {
    u8 step;
    u32 flag;  // 0: none set
    bool refused;
    u8 after;
    i32 scene;  // -1: none started
  };
  const Case cases[] = {{0, 0, false, 1, 52}, {0, 0, true, 1, -1},     {1, 0, false, 1, -1},
                        {1, 0x605, false, 2, 53}, {1, 0x606, false, 1, -1}, {2, 0x606, true, 3, -1},
                        {3, 0x607, false, 4, 55}, {4, 0x607, false, 4, -1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.step) + "/" + std::to_string(k.flag) + (k.refused ? " refused" : ""));
    for (const u32 f : {0x605u, 0x606u, 0x607u}) Sce_flag_clear(f);
    if (k.flag) func_8001DA8C(k.flag);
    ps1_w8(kSceneWorkAddr, 0);
    ps1_w8(kSceneWorkAddr + 1, 0);
    ps1_store<i16>(kPlayerRecordAddr + 0x6E, k.refused ? -1 : 10);
    ps1_w8(area + 4, k.step);
    st17::St17_step_air_battle_transitions(area);
    EXPECT_EQ(ps1_r8(area + 4), k.after);
    EXPECT_EQ(ps1_r8(kSceneWorkAddr) ? ps1_r8(kSceneWorkAddr + 1) : -1, k.scene);
  }
}

TEST_F(BattleTest, TileRowScrollerCyclesAndUndoesItsShift) {
  constexpr Ps1Address kRows = 0x8015C010;
  for (u32 i = 0; i < 3; ++i) {
    ps1_store<i16>(kRows + 12 * i, c_s16(100 * static_cast<i32>(i)));
    ps1_w32(kRows + 12 * i + 4, 0x80160000 + i);
  }
  ps1_w32(kRows + 36 + 4, 0);
  ps1_store<i16>(kRows + 36, 777);
  const auto rows = [&] {
    std::vector<i32> v;
    for (u32 i = 0; i < 4; ++i) v.push_back(ps1_load<i16>(kRows + 12 * i));
    return v;
  };
  const auto offset = [] { return ps1_load<i16>(st17::kTileScrollOffset); };
  const Ps1Address s = Pool_take_classC0_object();
  ps1_w8(s, 1);
  ps1_w8(s + 2, kScrollerKind);
  std::vector<i32> offsets;
  for (int f = 0; f < 18; ++f) {
    kit_stage_frame();
    offsets.push_back(offset());
  }
  EXPECT_EQ(offsets, (std::vector<i32>{-512, -448, -384, -320, -256, -192, -128, -64, 0, 64, 128, 192, 256, 320, 384,
                                       448, -512, -448}));
  EXPECT_EQ(rows(), (std::vector<i32>{-448, -348, -248, 777})) << "the row that ends the list stays";
  // A second scroller finds the rows moved and only joins in.
  const Ps1Address joined = Pool_take_classC0_object();
  ps1_w8(joined, 1);
  ps1_w8(joined + 2, kScrollerKind);
  ps1_w8(s, 0);
  kit_stage_frame();
  EXPECT_EQ(offset(), -448);
  EXPECT_EQ(ps1_r8(joined + 8), 1);
  st17::St17_undo_record_scroll_and_free(joined);
  EXPECT_EQ(offset(), 0);
  EXPECT_EQ(rows(), (std::vector<i32>{0, 100, 200, 777}));
}

// A flyer the full pool refused counts as gone, so the others can still win
// the battle.
TEST_F(BattleTest, FlyersThePoolRefusedCountAsGone) {
  for (u32 i = 0; i < 10; ++i) {
    const Ps1Address r = Pool_take_class20_actor();
    ps1_w8(r, 1);
    ps1_w8(r + 2, 0x70);
  }
  auto kit = play();
  kit->each_frame = shoot_down_flyers;
  const Ps1Address c = controller();
  ASSERT_LE(kit->play_until([&] { return ps1_r8(c + 9) == 2; }, 30), 30u);
  EXPECT_NE(st17::flyer(2), 0u);
  EXPECT_EQ(st17::flyer(3), 0u);
  EXPECT_EQ(st17::flyer(4), 0u);
  EXPECT_EQ(ps1_r8(c + kCtlMask), 0x18);
  ASSERT_LE(kit->play_until([] { return flag(0x605); }, 3000), 3000u);
}

// A full pool skips the carrier or the boss and the battle goes on: without
// a carrier the player is not carried and the health is still set, and a
// refused boss counts as gone, as the refused flyers do, so the battle is
// still won.
TEST_F(BattleTest, ABattleWithoutItsCarrierOrBossGoesOnAndIsWon) {
  struct Case {
    u8 step;
    bool fill20;
    u32 won_flag;
  };
  for (const Case k : {Case{1, true, 0x605}, Case{3, false, 0x607}}) {
    SCOPED_TRACE(k.step);
    SetUp();
    ps1_w8(st17::kBattleStepByte, k.step);
    if (k.fill20) {
      while (const Ps1Address r = Pool_take_class20_actor()) {
        ps1_w8(r, 1);
        ps1_w8(r + 2, 0x70);
      }
    } else {
      while (Pool_take_class40_actor() != 0) {}
    }
    auto kit = play();
    const Ps1Address c = controller();
    ASSERT_LE(kit->play_until([&] { return ps1_r8(c + 8) == 1; }, 30), 30u);
    EXPECT_EQ(k.fill20 ? carrier() : boss(), 0u);
    if (k.fill20) EXPECT_EQ(ps1_r8(kPlayerRecordAddr + st17::kPlayerCarried), 0) << "not carried by address 0";
    ASSERT_LE(kit->play_until([&] { return flag(k.won_flag); }, 3000), 3000u);
  }
}

}  // namespace
}  // namespace air_battle
