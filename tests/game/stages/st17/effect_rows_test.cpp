// The air battle's effect row tables: the creator's four types and their
// sources, the type-0 row groups switched by the owner, the rows of types
// 1-3 growing through the class-0x40 kind routine, the six glow-spark
// motions, the retiring sparks' 180-frame limit and the early glow writer,
// all through the sprites they queue.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "game/stage/objects/spark_rows.h"
#include "game/stages/st17/st17.h"
#include "tests/game/kit/actor_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

// The four tables lie end to end: five row-step words from 0x8011B4F8 reach 0x8011B50C, six spark
// words reach 0x8011B524, and four writer words reach 0x8011B534. Writing one word too many into a
// table would overwrite the start of the next.
constexpr Ps1Address kRowSteps = 0x8011B4F8, kSparkSteps = 0x8011B50C, kWriters = 0x8011B524, kCells = 0x8011B534;
constexpr Ps1Address kPoints = 0x801C0000;   // the owner's points, 8 bytes each
constexpr Ps1Address kOwner = 0x8009CF88;    // a class-0x60 record
constexpr u32 kRows = 9;

// The helpers read the table inside the record: its header starts at +0x88 with the spark routine
// index, the row ages start at +0x8B, and the entries fill 0x80 bytes a row from +0xA0.
class EffectRowsTest : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    kit_stage(0x17, 0);
    // Filling starts at the table's second word, so the first one keeps whatever the base set-up
    // left there.
    kit_words(kRowSteps + 4, {game_fn_addr(st17::St17_step_selected_effect_rows),
                              game_fn_addr(st17::St17_step_kind_1_effect_rows),
                              game_fn_addr(st17::St17_step_kind_2_effect_rows),
                              game_fn_addr(st17::St17_step_kind_3_effect_rows)});
    kit_words(kSparkSteps, {game_fn_addr(st17::St17_step_slow_growing_glow_spark),
                            game_fn_addr(st17::St17_step_glow_spark_rise_neg_x),
                            game_fn_addr(st17::St17_step_glow_spark_rise_pos_x),
                            game_fn_addr(st17::St17_step_drifting_glow_spark),
                            game_fn_addr(st17::St17_step_retiring_glow_spark),
                            game_fn_addr(st17::St17_step_fast_growing_glow_spark)});
    kit_words(kWriters, {game_fn_addr(st17::Stg_spark_write_sprite_packet_B524),
                         game_fn_addr(st17::Stg_spark_write_aged_sprite_packet_B524_slot1),
                         game_fn_addr(st17::St17_spark_write_aged_sprite_packet_early),
                         game_fn_addr(st17::Stg_spark_write_aged_sprite_packet_B524_slot3)});
    // Seventeen cells are needed because a full life of 64 gives index 64 >> 2 = 16, whose u is
    // 0x10 + 8 * 16 = 0x90.
    for (u32 i = 0; i < 17; ++i) ps1_w8(kCells + i, c_u8(0x10 + 8 * i));  // cell u by life >> 2
    // Kind 3 is the kind the creator writes into its records, so a stage frame reaches the rows
    // through this entry.
    stage_kind(kScratchKindTable40, 3, game_fn_addr(st17::St17_effect_rows_run));
    // Each point has its own x, y and z, so a spark's position shows which point it came from.
    // Sixteen are needed because type 0 uses points up to 14 and 15.
    for (u32 i = 0; i < 16; ++i) point(i, c_s16(1000 * i), c_s16(-200 - i), c_s16(300 + i));
  }
  static void point(u32 i, i16 x, i16 y, i16 z) {
    ps1_store<i16>(kPoints + 8 * i, x);
    ps1_store<i16>(kPoints + 8 * i + 2, y);
    ps1_store<i16>(kPoints + 8 * i + 4, z);
  }
  // Empties the sprite queue and rewinds the primitive area. Tests that step an entry directly
  // call this themselves; without it the sprites of successive steps add up.
  static void new_frame() {
    ps1_w32(kEffectSpriteCountAddr, 0);
    scratch<u32>(kScratchPrimNext) = kKitPrimArea;
  }
  static std::vector<KitSprite> run() {
    new_frame();
    kit_stage_frame();
    return kit_queued_sprites();
  }
  // Returns the new record's address, or 0 when the type is refused or the pool is full.
  static Ps1Address make(i32 type) {
    return static_cast<Ps1Address>(st17::St17_alloc_kind_effect(kOwner, type, static_cast<i32>(kPoints)));
  }
  // One age byte per row. The number of entries a row works on is its age >> 3, up to 8 at age 64.
  static u8 age(Ps1Address r, u32 row) { return ps1_r8(r + 0x8B + row); }
  static void set_age(Ps1Address r, u32 row, u8 a) { ps1_w8(r + 0x8B + row, a); }
  // Eight entries of 16 bytes make a row of 0x80 bytes; row 1, entry 2 is at r + 0xA0 + 0x80 +
  // 0x20 = r + 0x140.
  static Ps1Address entry_at(Ps1Address r, u32 row, u32 e) { return r + 0xA0 + 0x80 * row + 16 * e; }
  static SparkEntry& entry(Ps1Address r, u32 row, u32 e) { return ps1_rec<SparkEntry>(entry_at(r, row, e)); }
  static u16 frames(Ps1Address r) { return ps1_load<u16>(r + 0x9A); }
};

TEST_F(EffectRowsTest, CreatorFillsEachTypeAndRefusesBadTypesAndAFullPool) {
  // The point array gives, for each row, the index of the owner's point that all eight entries of
  // the row must use as their source.
  struct Case { i32 type; u8 routine; u16 writer; u32 colour; std::array<u32, kRows> point; };
  const Case cases[] = {
      {0, 0, 1, 0x2E404040, {2, 0, 1, 14, 10, 11, 15, 12, 13}},
      {1, 3, 1, 0x2E404040, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {2, 4, 2, 0x2E808080, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {3, 5, 3, 0x2E808080, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
  };
  for (const Case& c : cases) {
    std::memset(ps1_to_host(kPool40.first), 0xA5, kPool40.size);  // what a previous user left
    Pool_reset_actor_pools(1);
    // Presets two bits that the creator must keep: the 0x23 expected below is this 0x03 with 0x20
    // added, where a plain store would leave 0x20.
    ps1_w8(kPool40.first + 0x06, 0x03);
    const Ps1Address r = make(c.type);
    ASSERT_EQ(r, kPool40.first) << c.type;
    const auto& a = ps1_rec<BigActorRecord>(r);
    EXPECT_EQ(a.flags, 1) << c.type;
    EXPECT_EQ(a.kind, 3) << c.type;
    EXPECT_EQ(a.slot, 0) << c.type;
    EXPECT_EQ(a.subtype, c.type) << c.type;
    EXPECT_EQ(a.enable, 0x23) << c.type;  // kept across area changes, its own bits kept
    // Byte 0x0C holds the group switches of type 0, so clearing this range means a new type-0
    // table starts with its groups off.
    for (u32 i = 0x0C; i < 0x14; ++i) EXPECT_EQ(ps1_r8(r + i), 0) << c.type << " byte " << i;
    EXPECT_EQ(ps1_r8(r + 0x88), c.routine) << c.type;
    EXPECT_EQ(ps1_r8(r + 0x89), ps1_r8(kOwner + 1)) << c.type;
    EXPECT_EQ(ps1_r8(r + 0x8A), kRows) << c.type;
    EXPECT_EQ(ps1_load<u16>(r + 0x94), 0x3FF) << c.type;
    EXPECT_EQ(ps1_load<u16>(r + 0x96), c.writer) << c.type;
    EXPECT_EQ(frames(r), 0) << c.type;
    EXPECT_EQ(ps1_r32(r + 0x9C), c.colour) << c.type;
    for (u32 row = 0; row < kRows; ++row) {
      // Age 7 is one short of the first spark: 7 >> 3 is 0, and one more frame of growth gives 8
      // >> 3 = 1.
      EXPECT_EQ(age(r, row), 7) << c.type << " row " << row;
      for (u32 e = 0; e < 8; ++e) {
        const SparkEntry& s = entry(r, row, e);
        EXPECT_EQ(s.source, kPoints + 8 * c.point[row]) << c.type << " row " << row;
        EXPECT_EQ(s.state | s.age | s.life, 0) << c.type << " row " << row;
      }
    }
  }
  // A bad type takes no record.
  for (const i32 bad : {4, 255, -1}) {
    // Comparing the occupancy word shows that a refused type leaves no slot taken behind it.
    const u32 before = ps1_r32(kPool40.occupancy);
    EXPECT_EQ(make(bad), 0u) << bad;
    EXPECT_EQ(ps1_r32(kPool40.occupancy), before) << bad;
  }
  // Drains the pool, so that the valid type below can fail only for want of a record.
  while (Pool_take_class40_actor() != 0) {
  }
  EXPECT_EQ(make(1), 0u);
}

TEST_F(EffectRowsTest, DrawMaskSetterKeepsTenBitsAndTheWriterIndex) {
  const Ps1Address r = make(1);
  // The low ten bits of 0xFFFFFDFE are 0x1FE: rows 1 to 8 drawn, row 0 hidden. The set upper half
  // would spill into the writer index at +0x96 if the setter stored a whole word.
  st17::func_80105CF8(r, static_cast<i32>(0xFFFFFDFE));
  EXPECT_EQ(ps1_load<u16>(r + 0x94), 0x1FE);
  EXPECT_EQ(ps1_load<u16>(r + 0x96), 1);
  // Row 0 hidden: it still moves but queues nothing; row 1 draws.
  set_age(r, 0, 8);
  // Age 8 gives rows 0 and 1 exactly one entry each, while age 0 keeps the other rows out, so the
  // single sprite can only be row 1's.
  set_age(r, 1, 8);
  for (u32 row = 2; row < kRows; ++row) set_age(r, row, 0);
  const auto s = run();
  ASSERT_EQ(s.size(), 1u);
  // The hidden row's entry has left the idle state, which shows that the mask stops the drawing
  // and not the stepping.
  EXPECT_EQ(entry(r, 0, 0).state, kSparkLive);
  EXPECT_GE(s[0].x, 1000);  // row 1's point
}

TEST_F(EffectRowsTest, TypeZeroShowsNothingUntilAGroupIsOnAndAGroupSwitchedOffFreezes) {
  const Ps1Address r = make(0);
  for (u32 f = 0; f < 20; ++f) EXPECT_TRUE(run().empty()) << f;
  for (u32 row = 0; row < kRows; ++row) EXPECT_EQ(age(r, row), 7) << row;

  // Group 0 (rows 0, 3, 6) on: one sprite each from the first frame, one more every eight.
  ps1_w8(r + 0x0C, 0x01);
  std::vector<size_t> counts, want;
  for (u32 f = 0; f < 60; ++f) {
    counts.push_back(run().size());
    // Three rows with age >> 3 sparks each: f = 0 gives 3 * (7 >> 3) = 0, f = 1 gives 3, f = 9
    // gives 6, and from f = 57 the age stays at 64 for 24 sprites.
    want.push_back(3 * (std::min<u32>(7 + f, 64) >> 3));
  }
  EXPECT_EQ(counts, want);
  for (u32 row = 0; row < kRows; ++row) EXPECT_EQ(age(r, row), row % 3 == 0 ? 64 : 7) << row;

  // Group 1 on as well: its rows rise to negative x with routine 1 (the
  // slow-growing sparks of group 0 never move in x).
  ps1_w8(r + 0x0C, 0x03);
  run();
  // The rows of group 1 were still at age 7 when this frame began, so no entry was stepped; the
  // age it gained starts the first spark a frame later.
  EXPECT_TRUE(entry(r, 1, 0).state == kSparkIdle);
  run();  // its first spark starts at its point
  EXPECT_EQ(ps1_r8(r + 0x88), 1);
  const SparkEntry& g0 = entry(r, 0, 0);
  EXPECT_EQ(g0.pos[0], 2000);  // row 0 follows point 2
  const i16 x1 = entry(r, 1, 0).pos[0];
  run();
  EXPECT_LT(entry(r, 1, 0).pos[0], x1);  // row 1 follows point 0 and drifts to -x
  EXPECT_EQ(entry(r, 1, 0).source, kPoints);

  // Group 0 off: its rows keep their age and entries, and queue nothing.
  ps1_w8(r + 0x0C, 0x02);
  std::vector<u8> before(0x80);
  // Copies all eight entries of row 3, a row of group 0, to show that switching the group off
  // leaves them untouched byte for byte.
  std::memcpy(before.data(), ps1_to_host(entry_at(r, 3, 0)), before.size());
  const auto s = run();
  EXPECT_EQ(s.size(), 3u);  // rows 1, 4, 7: one spark each
  EXPECT_EQ(age(r, 3), 64);
  EXPECT_EQ(std::memcmp(before.data(), ps1_to_host(entry_at(r, 3, 0)), before.size()), 0);
  // Group 2 uses routine 2: rows to +x.
  ps1_w8(r + 0x0C, 0x04);
  run();
  run();
  // The start frame places the spark exactly on its point, without an offset; the movement begins
  // with the next step.
  EXPECT_EQ(entry(r, 2, 0).pos[0], 1000);  // row 2 follows point 1
  const i16 x2 = entry(r, 2, 0).pos[0];
  run();
  EXPECT_GT(entry(r, 2, 0).pos[0], x2);
  EXPECT_EQ(ps1_r8(r + 0x88), 2);
  // Type 0 leaves the frame count at 0 however many frames it runs, unlike types 1 to 3.
  EXPECT_EQ(frames(r), 0);
}

TEST_F(EffectRowsTest, TypesOneToThreeGrowEveryRowAndCountFrames) {
  struct Case { i32 type; u32 rows; };
  // Type 3 grows only its first seven rows, so it peaks at 7 * 8 = 56 sprites against 72 for the
  // others, and rows 7 and 8 keep age 7.
  for (const Case c : {Case{1, 9}, Case{2, 9}, Case{3, 7}}) {
    std::memset(ps1_to_host(kPool40.first), 0, kPool40.size * kPool40.slots);
    // The records are cleared and the pool reset for each type; a table left from the previous
    // pass would also run and add its sprites to the counts.
    Pool_reset_actor_pools(1);
    const Ps1Address r = make(c.type);
    ASSERT_NE(r, 0u);
    std::vector<size_t> counts, want;
    for (u32 f = 0; f < 60; ++f) {
      counts.push_back(run().size());
      want.push_back(c.rows * (std::min<u32>(7 + f, 64) >> 3));
    }
    EXPECT_EQ(counts, want) << c.type;
    EXPECT_EQ(frames(r), 60) << c.type;
    for (u32 row = 0; row < kRows; ++row) EXPECT_EQ(age(r, row), row < c.rows ? 64 : 7) << c.type << " row " << row;
  }
}

TEST_F(EffectRowsTest, EachGlowSparkDrawsOneNumberThenStartsOrSteps) {
  using F = i32 (*)(i32);
  // Each function predicts a value from a random number: size, sx, sy and sz from the draw that
  // starts the spark, dx, dy and dz from the draw of the following step. The fade is added to the
  // age and grow to the half size.
  struct Case {
    const char* what;
    u8 routine;
    F size, sx, sy, sz;
    u8 fade;
    i32 grow;
    F dx, dz;
    // Takes the life as well because the slow-growing spark moves in y only while its life,
    // already counted down, is above 52. A start life of 57 to 64 steps to 56 or more and moves;
    // 53 steps to 52 and does not.
    i32 (*dy)(i32 r, i32 life);
  };
  const auto zero = [](i32) { return 0; };
  const Case cases[] = {
      {"slow growing", 0, [](i32 r) { return 256 - ((r >> 2) & 7); }, zero, zero, zero, 1, 3, zero,
       [](i32 r) { return 16 + ((r >> 6) & 7); }, [](i32 r, i32 life) { return life > 52 ? 8 + ((r >> 4) & 3) : 0; }},
      {"rise to -x", 1, [](i32 r) { return 256 - ((r >> 2) & 7); }, zero, zero, zero, 1, 3,
       [](i32 r) { return -(12 + (r & 7)); }, [](i32 r) { return 16 + ((r >> 4) & 7); },
       [](i32 r, i32) { return -(12 + ((r >> 2) & 7)); }},
      {"rise to +x", 2, [](i32 r) { return 256 - ((r >> 2) & 7); }, zero, zero, zero, 1, 3,
       [](i32 r) { return 12 + (r & 7); }, [](i32 r) { return 16 + ((r >> 4) & 7); },
       [](i32 r, i32) { return -(12 + ((r >> 2) & 7)); }},
      {"drifting", 3, [](i32 r) { return 300 - ((r >> 2) & 31); }, [](i32 r) { return (r & 0xFF) / 16; },
       [](i32 r) { return -((r >> 6) & 31); }, [](i32 r) { return (r >> 8) & 31; }, 1, 3,
       [](i32 r) { return 10 + ((r >> 2) & 7); }, [](i32 r) { return 42 + ((r >> 6) & 15); },
       [](i32 r, i32) { return -(10 + ((r >> 4) & 7)); }},
      {"retiring", 4, [](i32 r) { return 200 - ((r >> 2) & 31); }, zero, [](i32 r) { return -((r >> 6) & 31); },
       [](i32 r) { return -((r >> 8) & 31); }, 2, 2, zero, [](i32 r) { return 24 + ((r >> 6) & 15); },
       [](i32 r, i32) { return -(2 + ((r >> 4) & 7)); }},
      {"fast growing", 5, [](i32 r) { return 80 - ((r >> 2) & 31); }, zero, zero, zero, 2, 4, zero,
       [](i32) { return 24; }, [](i32 r, i32) { return -(2 + ((r >> 4) & 7)); }},
  };
  const Ps1Address r = make(1);
  const Ps1Address t = r + 0x88;
  auto& sp = entry(r, 0, 0);
  for (const Case& c : cases) {
    for (const i16 life_at : {i16(0), i16(53)}) {  // a fresh start, and a step to life 52
      ps1_w8(t, c.routine);
      // Starts idle on point 1, at (1000, -201, 301), with a leftover age of 9 so that the check
      // for age 0 proves the start resets it.
      sp = SparkEntry{kPoints + 8, kSparkIdle, 9, 0, 0, {0, 0, 0}};
      new_frame();
      u32 calls = psyq_rand_calls();
      // Both numbers must be predicted before the first step: r0 is used by the start and r1 by
      // the step after it, one draw each.
      const i32 r0 = static_cast<i32>(rand_ahead(0)), r1 = static_cast<i32>(rand_ahead(1));
      st17::St17_step_and_draw_effect_entry(static_cast<i32>(t), 0, 0);
      EXPECT_EQ(draws_since(calls), 1u) << c.what;
      EXPECT_EQ(sp.state, kSparkLive) << c.what;
      EXPECT_EQ(sp.age, 0) << c.what;
      EXPECT_EQ(sp.life, 64 - (r0 & 7)) << c.what;
      EXPECT_EQ(sp.half_size, c.size(r0)) << c.what;
      const i16 at[3] = {c_s16(1000 + c.sx(r0)), c_s16(-201 + c.sy(r0)), c_s16(301 + c.sz(r0))};
      EXPECT_EQ(sp.pos[0], at[0]) << c.what;
      EXPECT_EQ(sp.pos[1], at[1]) << c.what;
      EXPECT_EQ(sp.pos[2], at[2]) << c.what;
      auto q = kit_queued_sprites();
      ASSERT_EQ(q.size(), 1u) << c.what;
      EXPECT_EQ(q[0].x, at[0]) << c.what;
      EXPECT_EQ(q[0].colour, 0x2E404040u) << c.what;

      if (life_at != 0) sp.life = life_at;
      // Read before the step, since the step counts the life down in place.
      const i32 life = sp.life - 1;
      st17::St17_step_and_draw_effect_entry(static_cast<i32>(t), 0, 0);
      EXPECT_EQ(sp.age, c.fade) << c.what;
      EXPECT_EQ(sp.life, life) << c.what;
      EXPECT_EQ(sp.half_size, c.size(r0) + c.grow) << c.what;
      EXPECT_EQ(sp.pos[0], at[0] + c.dx(r1)) << c.what;
      EXPECT_EQ(sp.pos[1], at[1] + c.dy(r1, life)) << c.what << " life " << life;
      EXPECT_EQ(sp.pos[2], at[2] + c.dz(r1)) << c.what;
      q = kit_queued_sprites();
      ASSERT_EQ(q.size(), 2u) << c.what;
      // The age is taken off each colour channel and the top byte stays: a fade of 2 turns
      // 0x2E404040 into 0x2E3E3E3E. The queue was not emptied, so this is the second sprite.
      EXPECT_EQ(q[1].colour, 0x2E404040u - c.fade * 0x010101u) << c.what;
    }
    // The last frame of life: it starts again on its next step.
    sp.life = 1;
    st17::St17_step_and_draw_effect_entry(static_cast<i32>(t), 0, 0);
    // A life of 1 runs out in this step and leaves the entry idle. The retiring routine does the
    // same here because this table's frame count is still 0.
    EXPECT_EQ(sp.state, kSparkIdle) << c.what;
    st17::St17_step_and_draw_effect_entry(static_cast<i32>(t), 0, 0);
    EXPECT_EQ(sp.state, kSparkLive) << c.what;
    EXPECT_EQ(sp.age, 0) << c.what;  // the fade starts over
  }
}

TEST_F(EffectRowsTest, RetiringSparksRestartOnlyInTheTablesFirst180Frames) {
  const Ps1Address r = make(2);
  const Ps1Address t = r + 0x88;
  auto& sp = entry(r, 0, 0);
  // The two sides of the limit: at 180 a spark whose life runs out goes idle and can start again,
  // at 181 it is finished for good.
  for (const u16 f : {u16(180), u16(181)}) {
    ps1_store<u16>(r + 0x9A, f);
    // With a life of 1 the very next step ends the spark, so the frame count alone decides which
    // state follows.
    sp = SparkEntry{kPoints, kSparkLive, 0, 1, 150, {0, 0, 0}};
    new_frame();
    st17::St17_step_and_draw_effect_entry(static_cast<i32>(t), 0, 0);
    EXPECT_EQ(sp.state, f <= 180 ? kSparkIdle : kSparkFinished) << f;
    EXPECT_EQ(kit_queued_sprites().size(), f <= 180 ? 1u : 0u) << f;  // the early writer skips it
  }
  // Retired: one draw a step, no move, no restart.
  const SparkEntry was = sp;
  const u32 calls = psyq_rand_calls();
  new_frame();
  st17::St17_step_and_draw_effect_entry(static_cast<i32>(t), 0, 0);
  // A finished spark still takes its random number, so it goes on shifting the sequence for
  // whatever draws after it.
  EXPECT_EQ(draws_since(calls), 1u);
  EXPECT_EQ(std::memcmp(&was, &sp, sizeof sp), 0);
  EXPECT_TRUE(kit_queued_sprites().empty());

  // A whole type-2 table through its kind routine: sparks cycle while young,
  // then all retire and the table queues nothing more.
  std::memset(ps1_to_host(kPool40.first), 0, kPool40.size * kPool40.slots);
  Pool_reset_actor_pools(1);
  const Ps1Address q = make(2);
  size_t most = 0;
  for (u32 f = 0; f < 180; ++f) most = std::max(most, run().size());
  // All nine rows of eight entries are showing at the peak.
  EXPECT_EQ(most, 72u);
  // A spark lives at most 64 frames, so 70 more are enough for the last ones started to run out.
  for (u32 f = 0; f < 70; ++f) run();
  EXPECT_TRUE(run().empty());
  for (u32 row = 0; row < kRows; ++row)
    for (u32 e = 0; e < 8; ++e) EXPECT_EQ(entry(q, row, e).state, kSparkFinished) << row << " " << e;
}

TEST_F(EffectRowsTest, EarlyGlowWriterFillsTheSpriteFromTheGlowCells) {
  struct Case { u8 state; i16 life; u8 u; bool drawn; };
  // The cell comes from life >> 2: 64 gives index 16 and u 0x90, 12 gives 3 and 0x28, 3 gives 0
  // and 0x10. States 0 and 1 are drawn, state 2 is not.
  const Case cases[] = {{1, 64, 0x90, true}, {0, 12, 0x28, true}, {1, 3, 0x10, true}, {2, 12, 0x28, false}};
  // A free-standing entry beyond the sixteen points, which end at 0x801C0080, because the writer
  // is called directly and needs no table.
  const Ps1Address e = 0x801C0100;
  for (const Case& c : cases) {
    ps1_rec<SparkEntry>(e) = SparkEntry{kPoints, c.state, 0x20, c.life, 150, {-5, -600, -7000}};
    new_frame();
    st17::St17_spark_write_aged_sprite_packet_early(e, static_cast<i32>(0x2E808080u));
    const auto q = kit_queued_sprites();
    ASSERT_EQ(q.size(), c.drawn ? 1u : 0u) << c.life;
    if (!c.drawn) continue;
    const u16 u = c.u, v = 0x1F00;
    // The age 0x20 lowers each channel from 0x80 to 0x60. The corners span a 32 x 32 cell with v
    // in the high byte: for u 0x28 they are 0x0028, 0x0047, 0x1F28 and 0x1F47.
    const KitSprite want{0x2E606060, -5, -600, -7000, 0x3D48, 0x4E,
                         {u, c_u16(u + 31), c_u16(v | u), c_u16(v | (u + 31))}, 150, 8};
    EXPECT_EQ(q[0], want) << c.life;
  }
}

}  // namespace
