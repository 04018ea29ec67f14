// Sprite row tables on stage 0x0A (and the writer copies of stage 0x17): the
// creators, the growth and switching of rows by their group routines, the
// health bar's rows, the five spark motions and the three writers, and the
// full sprite queue.
#include <cstring>
#include <vector>

#include "game/stage/objects/spark_rows.h"
#include "game/stages/st0a/st0a.h"
#include "game/stages/st17/st17.h"
#include "tests/game/kit/actor_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

// Checks the sprite row tables at three levels: whole stage frames, single spark steps and single
// writer calls. A creator makes a pool record holding a table of up to six rows of eight sparks;
// per frame, a group routine picks the rows to run and ages them, a motion steps the grown sparks
// from random numbers, and a writer queues their sprites. SetUp lays the routine, cell and
// source-point tables in emulated memory for the tests to share. The sprite queue adds up across
// direct calls, so a test empties it through run() or new_frame() before it counts.
constexpr Ps1Address kRoutines = 0x80116144, kCells = 0x80116174;
constexpr Ps1Address kPoints = 0x801C0000;  // the rows' source points, 8 bytes each
constexpr Ps1Address kCreator = 0x8009CF88;  // a class-0x60 record (id 0x60)

class SparkRowsTest : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    kit_stage(0x0A, 0);
    // Group routines stand in order of table type: 0 by health, 1 six, 2 switched, 3 six always.
    // The motions follow at +0x10 and the writers at +0x24, and a table's motion and writer fields
    // are indexes into those lists, so reordering an entry here changes what the creators'
    // expected numbers mean.
    kit_words(kRoutines, {game_fn_addr(st0a::Stg_spark_groups_step_by_health),
                          game_fn_addr(st0a::Stg_spark_groups_step_six), game_fn_addr(st0a::Stg_spark_groups_step),
                          game_fn_addr(st0a::Stg_spark_groups_step_six_always)});
    kit_words(kRoutines + 0x10,
              {game_fn_addr(st0a::Stg_spark_step_rise_drift_z), game_fn_addr(st0a::Stg_spark_step_rise_drift_neg_x_z),
               game_fn_addr(st0a::Stg_spark_step_rise_drift_x_z), game_fn_addr(st0a::Stg_spark_step_rise),
               game_fn_addr(st0a::Stg_spark_step_slow_rise)});
    kit_words(kRoutines + 0x24,
              {game_fn_addr(st0a::Stg_spark_write_sprite_packet), game_fn_addr(st0a::Stg_spark_write_aged_sprite_packet),
               game_fn_addr(st0a::Stg_spark_write_aged_sprite_packet_early)});
    // Seventeen cells, because life starts at 64 at most and 64 >> 2 is index 16. Life 64 reads u
    // 0x90, life 5 reads index 1 and u 0x18, life 3 reads index 0 and u 0x10.
    for (u32 i = 0; i < 17; ++i) ps1_w8(kCells + i, c_u8(0x10 + 8 * i));  // cell u by life >> 2
    // Hooks the class routine into the pool's kind table, so that run() reaches the group routines
    // through the stage frame instead of a direct call.
    stage_kind(kScratchKindTable20, kSpriteRowKind, game_fn_addr(st0a::Stg_spark_class_run));
    // Row i gets its own x of 100 * i, which lets a test tell from a sprite's x which row drew it.
    for (u32 i = 0; i < kSparkRows; ++i) point(i, c_s16(100 * i), c_s16(-200), c_s16(300 + i));
  }
  static void point(u32 i, i16 x, i16 y, i16 z) {
    ps1_store<i16>(kPoints + 8 * i, x);
    ps1_store<i16>(kPoints + 8 * i + 2, y);
    ps1_store<i16>(kPoints + 8 * i + 4, z);
  }
  // An empty sprite queue and primitive area, as each frame starts.
  static void new_frame() {
    // Sprites pile up until this count is zeroed; the motion test makes use of that when it reads
    // its second sprite as q[1].
    ps1_w32(kEffectSpriteCountAddr, 0);
    scratch<u32>(kScratchPrimNext) = kKitPrimArea;
  }
  // One frame of the stage pools; the sprites it queued.
  static std::vector<KitSprite> run() {
    new_frame();
    kit_stage_frame();
    return kit_queued_sprites();
  }
  static Ps1Address make(u8 type) {
    // Takes the type straight, but type 2 is refused here: a switched table comes only from
    // create(), which needs a row count from 1 to 6.
    return static_cast<Ps1Address>(st0a::Stg_row_table_alloc(kCreator, type, static_cast<i32>(kPoints)));
  }
  static Ps1Address create(i32 count) {
    return static_cast<Ps1Address>(st0a::Stg_rowtab_create(kCreator, count, static_cast<i32>(kPoints)));
  }
  static SpriteRowTable& table(Ps1Address r) { return ps1_rec<SpriteRowTable>(r + kSpriteRowTableAt); }
  // A 0x14-byte header comes first, then rows of 0x80 bytes, eight sparks of 16 bytes each. Row 1,
  // spark 2 lies 0x14 + 0x80 + 0x20 = 0xB4 bytes into the table.
  static Ps1Address spark_at(Ps1Address r, u32 row, u32 e) { return r + kSpriteRowTableAt + 0x14 + 0x80 * row + 16 * e; }
};

TEST_F(SparkRowsTest, CreatorsBuildTheirTypesAndRefuseBadOnes) {
  struct Case { const char* what; bool by_count; i32 arg; u8 rows, motion, writer; u32 colour; };
  const Case cases[] = {
      {"by health", false, 0, 3, 0, 1, 0x2E808080}, {"six", false, 1, 6, 1, 1, 0x2E404040},
      {"six always", false, 3, 6, 4, 2, 0x2E404040}, {"switched, one row", true, 1, 1, 3, 0, 0x2E808080},
      {"switched, six rows", true, 6, 6, 3, 0, 0x2E808080},
  };
  for (const Case& c : cases) {
    const Ps1Address r = c.by_count ? create(c.arg) : make(c_u8(c.arg));
    ASSERT_NE(r, 0u) << c.what;
    const auto& a = ps1_rec<ActorRecord>(r);
    EXPECT_EQ(a.flags, 1) << c.what;
    EXPECT_EQ(a.kind, kSpriteRowKind) << c.what;
    EXPECT_EQ(a.subtype, c.by_count ? kRowsSwitched : c.arg) << c.what;
    EXPECT_EQ(a.enable & 0x20, c.by_count ? 0x20 : 0) << c.what;  // the switched table outlives an area
    const auto& t = table(r);
    EXPECT_EQ(t.rows, c.rows) << c.what;
    EXPECT_EQ(t.motion, c.motion) << c.what;
    EXPECT_EQ(t.writer, c.writer) << c.what;
    EXPECT_EQ(t.colour, c.colour) << c.what;
    // The mask starts with all six row bits set even when the table has fewer rows.
    EXPECT_EQ(t.draw_mask, 0x3F) << c.what;
    EXPECT_EQ(t.owner, ps1_r8(kCreator + 1)) << c.what;
    for (u32 i = 0; i < c.rows; ++i) {
      // A row shows age >> 3 sparks, so age 7 means none yet, with the first one due after a
      // single step.
      EXPECT_EQ(t.age[i], 7) << c.what << i;
      EXPECT_EQ(t.spark[i][7].source, kPoints + 8 * i) << c.what << i;
      EXPECT_EQ(t.spark[i][3].state, 0) << c.what << i;
    }
  }
  // A bad type or count gives null and frees its record at the frame's end.
  for (const i32 bad : {2, 4, 255}) {
    // Occupancy is compared only after the flush, since a refused creation may hold its record's
    // slot until pending frees are carried out.
    const u32 before = ps1_r32(kPool20.occupancy);
    EXPECT_EQ(make(c_u8(bad)), 0u) << bad;
    Pool_flush_pending_frees();
    EXPECT_EQ(ps1_r32(kPool20.occupancy), before) << bad;
  }
  for (const i32 bad : {0, 7, -1}) {
    const u32 before = ps1_r32(kPool20.occupancy);
    EXPECT_EQ(create(bad), 0u) << bad;
    Pool_flush_pending_frees();
    EXPECT_EQ(ps1_r32(kPool20.occupancy), before) << bad;
  }
  // No free record: nothing is made.
  while (Pool_take_class20_actor() != 0) {
  }
  EXPECT_EQ(make(0), 0u);
  EXPECT_EQ(create(2), 0u);
}

TEST_F(SparkRowsTest, ASwitchedRowGrowsOneSparkEveryEightFramesAndRestsWhenOff) {
  const Ps1Address r = create(2);
  ps1_w8(r + 0x0C, 1);  // row 0 on, row 1 off
  std::vector<size_t> counts, want;
  for (u32 f = 0; f < 70; ++f) {
    counts.push_back(run().size());
    // The sprites follow the age before the frame's increment: frame 0 sees 7 >> 3 = 0, frame 1
    // sees 8 >> 3 = 1, frame 9 sees 16 >> 3 = 2, and from frame 57 on the age stays at 64 with all
    // eight sparks drawn.
    want.push_back(std::min<u32>(7 + f, 64) >> 3);
  }
  EXPECT_EQ(counts, want);
  EXPECT_EQ(table(r).age[0], 64);
  EXPECT_EQ(table(r).age[1], 7);

  // Off after 30 frames: rested to age 7 with its sparks idle; on again it
  // rebuilds from no spark.
  const Ps1Address q = create(1);
  ps1_w8(q + 0x0C, 1);
  // Both records are stepped by the same frames and share one queue, so r has to be switched off
  // for the later counts to speak for q alone.
  ps1_w8(r + 0x0C, 0);
  for (u32 f = 0; f < 30; ++f) run();
  // Thirty running frames from age 7 give 37, enough for four sparks, so the rest that follows has
  // something to clear.
  EXPECT_EQ(table(q).age[0], 37);
  ps1_w8(q + 0x0C, 0);
  EXPECT_TRUE(run().empty());
  EXPECT_EQ(table(q).age[0], 7);
  for (const SparkEntry& e : table(q).spark[0]) EXPECT_EQ(e.state | e.age | e.life, 0);
  EXPECT_TRUE(run().empty());  // a rested row stays as it is
  EXPECT_EQ(table(q).age[0], 7);
  ps1_w8(q + 0x0C, 1);
  // The first frame back on still sees age 7 and draws nothing; it raises the age to 8, which
  // gives the next frame its one spark.
  EXPECT_EQ(run().size(), 0u);
  EXPECT_EQ(run().size(), 1u);
}

TEST_F(SparkRowsTest, HealthBarChoosesTheRowsAndLeavesTheOthersAlone) {
  struct Case { i16 health; u32 rows; };
  // The bar's maximum is 1000, and the cases sit on both sides of each quarter: a row is added at
  // exactly 750, 500 and 250, not one point below.
  const Case cases[] = {{1000, 0}, {751, 0}, {750, 1}, {501, 1}, {500, 2}, {251, 2}, {250, 3}, {0, 3}};
  for (const Case& c : cases) {
    // Zeroes the slot that the next table will take, so that the spark marked in row 2 by one case
    // can't be mistaken for the next case's own.
    std::memset(ps1_to_host(kPool20.first), 0, kPool20.size);
    Pool_reset_actor_pools(1);
    const Ps1Address r = make(kRowsByHealth);
    ASSERT_EQ(r, kPool20.first);
    for (u32 i = 0; i < 3; ++i) table(r).age[i] = 20;  // two sparks each once running
    table(r).spark[2][0].state = kSparkLive;           // left alone when not run
    table(r).spark[2][0].life = 9;
    ps1_store<i16>(kStageHealthBarAddr, c.health);
    ps1_store<i16>(kStageHealthBarAddr + 2, 1000);
    EXPECT_EQ(run().size(), 2 * c.rows) << c.health;
    // A row not chosen keeps its age of 20. This differs from a switched row that is off, which
    // falls back to 7 and loses its sparks.
    for (u32 i = 0; i < 3; ++i) EXPECT_EQ(table(r).age[i], i < c.rows ? 21 : 20) << c.health << " row " << i;
    if (c.rows < 3) {
      EXPECT_EQ(table(r).spark[2][0].life, 9) << c.health;
      EXPECT_EQ(table(r).spark[2][0].state, kSparkLive) << c.health;
    }
  }
}

TEST_F(SparkRowsTest, SixRowsTakeTheirMotionsAndSwitchBitsAndTheDrawMaskHidesRows) {
  const Ps1Address r = make(kRowsSix);
  for (u32 i = 0; i < kSparkRows; ++i) table(r).age[i] = 8;  // one spark each
  // The switches are split over two bytes, three rows to each: bit n of 0x0C is row n, and bit n
  // of 0x0D is row 3 + n.
  ps1_w8(r + 0x0C, 0x05);  // rows 0 and 2
  ps1_w8(r + 0x0D, 0x02);  // row 4
  // 0xFB & 0x3F is 0x3B, which clears only bit 2. Hiding is separate from switching: row 2 still
  // spawns its spark and ages, but queues no sprite.
  st0a::Stg_set_f89_low6(r, 0xFB);  // row 2 hidden; the top bits do not count
  EXPECT_EQ(table(r).draw_mask, 0x3B);
  const auto s = run();
  // Rows 0 and 4 drawn, row 2 moved but hidden, the others rested.
  ASSERT_EQ(s.size(), 2u);
  for (u32 i = 0; i < kSparkRows; ++i) {
    const bool on = i == 0 || i == 2 || i == 4;
    EXPECT_EQ(table(r).spark[i][0].state, on ? kSparkLive : kSparkIdle) << i;
    EXPECT_EQ(table(r).age[i], on ? 9 : 7) << i;
  }
  // Rows 0-2 drift to negative x, rows 3-5 to positive x, from 189-196.
  EXPECT_LE(s[0].x, 0);
  EXPECT_GE(s[1].x, 400);
  for (const KitSprite& k : s) {
    EXPECT_GE(k.half_size, 189u);
    EXPECT_LE(k.half_size, 196u);
  }
  EXPECT_LE(table(r).spark[2][0].pos[0], 200);
  // The table has a single motion field for all rows. It was created as 1 for rows 0-2 and is left
  // at 2 by rows 3-5, so its value between frames doesn't describe every row.
  EXPECT_EQ(table(r).motion, 2);
}

TEST_F(SparkRowsTest, EachMotionDrawsOneNumberThenSpawnsOrSteps) {
  // What a spawn adds to the source and what a live step adds, from r.
  struct Case {
    const char* what;
    u8 motion;
    // One random number feeds all of these through overlapping bit fields. With r = 85, motion 0
    // gives life 64 - 5 = 59, half size 64 - 5 = 59, x offset -5 and z offset -1.
    i32 (*life)(i32), (*half)(i32), (*sx)(i32), (*sy)(i32), (*sz)(i32);
    u8 age_step;
    i32 half_step;
    i32 (*dx)(i32), (*dy)(i32), (*dz)(i32);
  };
  const Case cases[] = {
      {"rise with z drift", 0, [](i32 r) { return 64 - (r & 7); }, [](i32 r) { return 64 - ((r >> 2) & 7); },
       [](i32 r) { return -((r >> 4) & 31); }, [](i32) { return 0; }, [](i32 r) { return -((r >> 6) & 31); }, 2, 2,
       [](i32) { return 0; }, [](i32 r) { return -(8 + (r & 7)); }, [](i32 r) { return 16 + ((r >> 2) & 7); }},
      {"rise with negative x drift", 1, [](i32 r) { return 64 - (r & 7); },
       [](i32 r) { return 196 - ((r >> 1) & 7); }, [](i32 r) { return -((r >> 2) & 63); }, [](i32) { return 0; },
       [](i32 r) { return -((r >> 4) & 63); }, 1, 3, [](i32 r) { return -(12 + (r & 7)); },
       [](i32 r) { return -(12 + ((r >> 2) & 7)); }, [](i32 r) { return 16 + ((r >> 4) & 7); }},
      {"rise with x drift", 2, [](i32 r) { return 64 - (r & 7); }, [](i32 r) { return 196 - ((r >> 2) & 7); },
       [](i32 r) { return (r >> 4) & 63; }, [](i32) { return 0; }, [](i32 r) { return -((r >> 6) & 63); }, 1, 3,
       [](i32 r) { return 12 + (r & 7); }, [](i32 r) { return -(12 + ((r >> 2) & 7)); },
       [](i32 r) { return 16 + ((r >> 4) & 7); }},
      {"rise", 3, [](i32 r) { return 64 - (r & 7); }, [](i32 r) { return 64 - ((r >> 2) & 7); },
       [](i32 r) { return -((r >> 4) & 31); }, [](i32) { return 0; }, [](i32 r) { return -((r >> 6) & 31); }, 2, 2,
       [](i32) { return 0; }, [](i32 r) { return -(8 + (r & 7)); }, [](i32) { return 0; }},
      {"slow rise", 4, [](i32 r) { return 64 - (r & 3); }, [](i32 r) { return 7 - ((r >> 2) & 1); },
       [](i32 r) { return -((r >> 4) & 3); }, [](i32 r) { return -((r >> 6) & 3); },
       [](i32 r) { return -((r >> 8) & 3); }, 1, 0, [](i32) { return 0; }, [](i32) { return -1; },
       [](i32) { return 0; }},
  };
  const Ps1Address r = create(1);
  const Ps1Address t = r + kSpriteRowTableAt, e = spark_at(r, 0, 0);
  for (const Case& c : cases) {
    table(r).motion = c.motion;
    auto& sp = ps1_rec<SparkEntry>(e);
    // The old age of 9 is there to show that a spawn resets it to 0.
    sp = SparkEntry{kPoints, kSparkIdle, 9, 0, 0, {0, 0, 0}};
    new_frame();
    const u32 calls = psyq_rand_calls();
    // Looks at the next two numbers without using them up. The spawn takes r0 and the live step
    // r1, so a motion that drew twice would break both the draw count and the second step's
    // values.
    const i32 r0 = static_cast<i32>(rand_ahead(0)), r1 = static_cast<i32>(rand_ahead(1));
    st0a::Stg_spark_entry_step_and_draw(t, 0, 0);
    EXPECT_EQ(draws_since(calls), 1u) << c.what;
    EXPECT_EQ(sp.state, kSparkLive) << c.what;
    EXPECT_EQ(sp.age, 0) << c.what;
    EXPECT_EQ(sp.life, c.life(r0)) << c.what;
    EXPECT_EQ(sp.half_size, c.half(r0)) << c.what;
    const i16 at[3] = {c_s16(0 + c.sx(r0)), c_s16(-200 + c.sy(r0)), c_s16(300 + c.sz(r0))};
    EXPECT_EQ(sp.pos[0], at[0]) << c.what;
    EXPECT_EQ(sp.pos[1], at[1]) << c.what;
    EXPECT_EQ(sp.pos[2], at[2]) << c.what;
    // The spawn frame draws the spark where it spawned, unfaded.
    auto q = kit_queued_sprites();
    ASSERT_EQ(q.size(), 1u) << c.what;
    EXPECT_EQ(q[0].x, at[0]) << c.what;
    EXPECT_EQ(q[0].z, at[2]) << c.what;
    EXPECT_EQ(q[0].colour, 0x2E808080u) << c.what;

    st0a::Stg_spark_entry_step_and_draw(t, 0, 0);
    EXPECT_EQ(sp.age, c.age_step) << c.what;
    EXPECT_EQ(sp.life, c.life(r0) - 1) << c.what;
    EXPECT_EQ(sp.half_size, c.half(r0) + c.half_step) << c.what;
    EXPECT_EQ(sp.pos[0], at[0] + c.dx(r1)) << c.what;
    EXPECT_EQ(sp.pos[1], at[1] + c.dy(r1)) << c.what;
    EXPECT_EQ(sp.pos[2], at[2] + c.dz(r1)) << c.what;
    q = kit_queued_sprites();
    ASSERT_EQ(q.size(), 2u) << c.what;
    // Fading takes the age off each colour byte: an age of 2 turns 0x2E808080 into 0x2E7E7E7E and
    // leaves the top byte as it is.
    EXPECT_EQ(q[1].colour, 0x2E808080u - c.age_step * 0x010101u) << c.what;

    // The last frame of life idles it: it respawns on its next step.
    sp.life = 1;
    st0a::Stg_spark_entry_step_and_draw(t, 0, 0);
    EXPECT_EQ(sp.life, 0) << c.what;
    EXPECT_EQ(sp.state, kSparkIdle) << c.what;
  }
}

TEST_F(SparkRowsTest, SlowRiseSparksFinishAfterFrame300AndTheEarlyWriterSkipsThem) {
  const Ps1Address r = create(1);
  table(r).motion = 4;
  table(r).writer = 2;
  const Ps1Address t = r + kSpriteRowTableAt, e = spark_at(r, 0, 0);
  auto& sp = ps1_rec<SparkEntry>(e);
  // Frame 300 is still inside the limit, so a spark dying there goes idle and may respawn; from
  // 301 on it is finished for good. The counter is set by hand because the entry step is called
  // directly.
  for (const u32 frames : {300u, 301u}) {
    table(r).frames = frames;
    sp = SparkEntry{kPoints, kSparkLive, 0, 1, 7, {0, 0, 0}};
    new_frame();
    st0a::Stg_spark_entry_step_and_draw(t, 0, 0);
    EXPECT_EQ(sp.state, frames > 300 ? kSparkFinished : kSparkIdle) << frames;
    EXPECT_EQ(kit_queued_sprites().size(), frames > 300 ? 0u : 1u) << frames;
  }
  // Finished: still one draw a step, but it neither moves nor respawns.
  const u32 calls = psyq_rand_calls();
  new_frame();
  st0a::Stg_spark_entry_step_and_draw(t, 0, 0);
  EXPECT_EQ(draws_since(calls), 1u);
  EXPECT_EQ(sp.state, kSparkFinished);
  // The -1 comes from the last live step at frame 301, which rose by one from y 0; the finished
  // step adds nothing to it.
  EXPECT_EQ(sp.pos[1], -1);
  EXPECT_TRUE(kit_queued_sprites().empty());
}

TEST_F(SparkRowsTest, SixAlwaysCountsItsFramesAndItsSparksEndAfterThe300th) {
  const Ps1Address r = make(kRowsSixAlways);
  size_t most = 0;
  for (u32 f = 0; f < 300; ++f) most = std::max(most, run().size());
  // Six rows of eight sparks, reached although the test sets no switch bit.
  EXPECT_EQ(most, 48u);
  EXPECT_EQ(table(r).frames, 300u);
  // A spark that respawns right at the limit lives 64 frames at most, so 70 frames outlast every
  // one. The frame counter doesn't stop with them: 300 + 70 + the checking frame make 371.
  for (u32 f = 0; f < 70; ++f) run();
  EXPECT_TRUE(run().empty());
  EXPECT_EQ(table(r).frames, 371u);
  for (const auto& row : table(r).spark)
    for (const SparkEntry& e : row) EXPECT_EQ(e.state, kSparkFinished);
}

TEST_F(SparkRowsTest, WritersFillTheSpritePrimitive) {
  // Words are stored low byte first, so cell i reads 0x11 * i here and plain i in the table below.
  // Life 12 is index 3 and gives 0x33 or 0x03. Only 16 cells are laid, so stage 17 cases that read
  // them must keep life below 64.
  kit_words(0x8011AF44, {0x33221100, 0x77665544, 0xBBAA9988, 0xFFEEDDCC});  // stage 17's row-table cells
  kit_words(0x8011B534, {0x03020100, 0x07060504, 0x0B0A0908, 0x0F0E0D0C});  // its glow sparks' cells
  using W = i32 (*)(Ps1Address, i32);
  struct Case { const char* what; W writer; u8 state; i16 life; u8 u; u16 tpage; bool drawn; };
  const Case cases[] = {
      {"plain", st0a::Stg_spark_write_sprite_packet, 1, 64, 0x40, 0x4E, true},
      {"aged, life 64", st0a::Stg_spark_write_aged_sprite_packet, 1, 64, 0x90, 0x4E, true},
      {"aged, life 5", st0a::Stg_spark_write_aged_sprite_packet, 1, 5, 0x18, 0x4E, true},
      {"aged, life 3", st0a::Stg_spark_write_aged_sprite_packet, 1, 3, 0x10, 0x4E, true},
      {"aged early, live", st0a::Stg_spark_write_aged_sprite_packet_early, 1, 8, 0x20, 0x2E, true},
      {"aged early, idle", st0a::Stg_spark_write_aged_sprite_packet_early, 0, 8, 0x20, 0x2E, true},
      {"aged early, finished", st0a::Stg_spark_write_aged_sprite_packet_early, 2, 8, 0x20, 0x2E, false},
      {"stage 17 plain", st17::Stg_spark_write_sprite_packet_AF38, 1, 8, 0x40, 0x4E, true},
      {"stage 17 aged", st17::Stg_spark_write_aged_sprite_packet_AF38, 1, 12, 0x33, 0x4E, true},
      {"stage 17 glow plain", st17::Stg_spark_write_sprite_packet_B524, 1, 12, 0x40, 0x4E, true},
      {"stage 17 glow, entry 1", st17::Stg_spark_write_aged_sprite_packet_B524_slot1, 1, 12, 0x03, 0x4E, true},
      {"stage 17 glow, entry 3", st17::Stg_spark_write_aged_sprite_packet_B524_slot3, 1, 20, 0x05, 0x4E, true},
  };
  // Lies well past the six source points, which end at 0x801C0030, so writing the entry doesn't
  // disturb them.
  const Ps1Address e = 0x801C0100;
  for (const Case& c : cases) {
    // An age of 0x20 darkens the passed 0x2E808080 to 0x2E606060, and the negative coordinates
    // show that their sign survives the trip into the primitive.
    ps1_rec<SparkEntry>(e) = SparkEntry{kPoints, c.state, 0x20, c.life, 150, {-5, -600, -7000}};
    new_frame();
    c.writer(e, static_cast<i32>(0x2E808080u));
    const auto q = kit_queued_sprites();
    ASSERT_EQ(q.size(), c.drawn ? 1u : 0u) << c.what;
    if (!c.drawn) continue;
    // A corner word holds u in its low byte and v in its high byte, and the cell spans 32 by 32
    // texels. For u 0x90 the four corners are 0x0090, 0x00AF, 0x1F90 and 0x1FAF.
    const u16 u = c.u, v = 0x1F00;
    const KitSprite want{0x2E606060, -5, -600, -7000, 0x3D48, c.tpage,
                         {u, c_u16(u + 31), c_u16(v | u), c_u16(v | (u + 31))}, 150, 8};
    EXPECT_EQ(q[0], want) << c.what;
  }
}

TEST_F(SparkRowsTest, AFullQueueLosesTheSpriteAndLeavesTheBottomOfRamAlone) {
  for (u32 i = 0; i < kEffectSpriteQueueCap; ++i) ASSERT_NE(Effect_take_sprite_primitive(), 0u);
  // Lays the pattern A0 to C7 at address 0. A writer that stored through a null primitive would
  // land here, and the final comparison would show it.
  std::vector<u8> low(0x28);
  for (u32 i = 0; i < low.size(); ++i) low[i] = c_u8(0xA0 + i);
  std::memcpy(ps1_to_host_low(0), low.data(), low.size());
  const Ps1Address e = 0x801C0100;
  // The entry is live, so the early writer can't pass merely by skipping a finished spark.
  ps1_rec<SparkEntry>(e) = SparkEntry{kPoints, 1, 0, 8, 150, {1, 2, 3}};
  st0a::Stg_spark_write_sprite_packet(e, 0x2E808080);
  st0a::Stg_spark_write_aged_sprite_packet(e, 0x2E808080);
  st0a::Stg_spark_write_aged_sprite_packet_early(e, 0x2E808080);
  EXPECT_EQ(ps1_r32(kEffectSpriteCountAddr), kEffectSpriteQueueCap);
  EXPECT_EQ(std::memcmp(ps1_to_host_low(0), low.data(), low.size()), 0);
}

}  // namespace
