// The air battle's multi-part boss on stage 0x17 (class 0x40, kind 18,
// subtype 1), run by the object frames through the overlay's routine and
// motion tables: its parts' lives and hits, debris and regrowth, the motion
// states and their transitions, the drones, the core phase and the messages.
#include <string>
#include <vector>

#include "tests/game/stages/st17/boss_fixture.h"

namespace {

using namespace st17;

constexpr u8 kKind = 18;
constexpr u32 kWork = 0x3C0;
constexpr Ps1Address kShieldOffset = 0x8011BEC8, kMessages = 0x8011BED0;
constexpr Ps1Address kKinds40 = 0x801C0080, kEffectRowsList = 0x801C01C0;

// What the motion stand-in sets when it runs (see PartsBossTest::stand_in_motion).
u16 g_motion_flags = 0;

class PartsBossTest : public AirBossTest {
 protected:
  void SetUp() override {
    AirBossTest::SetUp();
    kit_words(0x8011BE00, {kIdleRow, game_fn_addr(St17_step_point_actor_state_and_clip),
                           game_fn_addr(St17_init_point_life_and_attachments),
                           game_fn_addr(St17_step_point_motion_phases), game_fn_addr(St17_step_timed_path_to_left_offset)});
    real_motion();
    // Points j at (10 j, -20 j, 30 j) from the boss with radius 100 + j;
    // the row drones' launch offset and the shield offset; messages 20-26.
    for (u32 j = 0; j < 16; ++j)
      kit_words(0x8011BE40 + 8 * j, {c_u16(10 * j) | u32(c_u16(-20 * i32(j))) << 16, c_u16(30 * j) | (100 + j) << 16});
    kit_words(0x8011BEC0, {0x00000040u, 0x00000000u});
    kit_words(kShieldOffset, {u32(c_u16(-100)) << 16 | 300u, 50u});
    for (u8 n = 0; n < 7; ++n) ps1_w8(kMessages + n, 20 + n);
    // The row tables it makes are class-0x40 kind 3 and class-0x20 kind 18
    // records that idle here.
    class20_kind(18, kIdleRow);
    g_motion_flags = 0;
  }
  void add_rows(KitRows& rows) override {
    rows.add(kMotionStandIn, +[](Ps1Address, Ps1Address wk) -> i32 {
      ps1_w16(wk + 0x14, c_u16(ps1_r16(wk + 0x14) | g_motion_flags));
      return 0;
    }, "motion");
  }
  static void real_motion() {
    const u32 path0 = game_fn_addr(St17_step_timed_depth_and_height_path), mirrored = game_fn_addr(St17_step_mirrored_actor_path),
              paired = game_fn_addr(St17_step_paired_motion_path), hover = game_fn_addr(St17_step_timed_effect_bob),
              row = game_fn_addr(St17_step_effect_bob_in_24_tick_intervals), core = game_fn_addr(St17_step_bobbing_linked_effects);
    kit_words(0x8011BE14, {path0, mirrored, paired, mirrored, paired, paired, paired, hover, row, hover, core});
  }
  // Every motion state runs the stand-in, which sets g_motion_flags.
  static void stand_in_motion() {
    for (u32 s = 0; s < 11; ++s) ps1_w32(0x8011BE14 + 4 * s, kMotionStandIn);
  }
  // The boss taken as battle 2 takes it (kind row from byte 8: core 6,
  // drone value 9, pairs 4 and 5, point 2 3, small parts 2; x 16 each),
  // after its first (init) frame.
  Ps1Address started() {
    const Ps1Address r = boss(kKind, 1, game_fn_addr(St17_group_12_dispatch_f03_variant), {6, 9, 4, 5, 3, 2}, 0, -6656,
                              1536, 0);
    // Its kind effect (kind 3) idles.
    ps1_w32(kKinds40 + 4 * 3, kEffectRowsList);
    ps1_w32(kEffectRowsList, kIdleRow);
    kit_object_frame();
    return r;
  }
  static Ps1Address wk(Ps1Address r) { return r + kWork; }
  static i32 life(Ps1Address r, u32 i) { return hs(wk(r) + 0xA0 + 2 * i); }
  static u8 mark(Ps1Address r, u32 i) { return ps1_r8(wk(r) + 0x130 + i); }
  static u16 flags(Ps1Address r) { return ps1_r16(wk(r) + 0x14); }
  static void set_flags(Ps1Address r, u16 f) { ps1_w16(wk(r) + 0x14, c_u16(flags(r) | f)); }
  static void hit(Ps1Address r, u32 i, u32 word) { ps1_w32(wk(r) + 0xD0 + 8 * i, word); }
  static u8 state(Ps1Address r) { return ps1_r8(r + 9); }
  static u8 step(Ps1Address r) { return ps1_r8(r + 10); }
  static bool joint_hidden(Ps1Address r, u32 j) { return ps1_r8(r + 0xF8 + 4 * j + 3) == 0xFF; }

  static constexpr Ps1Address kMotionStandIn = 0x80008300;
};

TEST_F(PartsBossTest, StartsWithItsPartLivesAndMakesItsRowTables) {
  const Ps1Address r = started();
  EXPECT_EQ(ps1_r8(r + 8), 1);
  const i32 want[12] = {64, 80, 48, 32, 32, 32, 32, 32, 32, 96, 64, 80};
  for (u32 i = 0; i < 12; ++i) {
    EXPECT_EQ(life(r, i), want[i]) << i;
    EXPECT_EQ(hs(wk(r) + 0xB8 + 2 * i), want[i]) << i;
    EXPECT_EQ(mark(r, i), 0xFF) << i;
  }
  EXPECT_EQ(hs(r + 0x6E), 64 + 80 + 48 + 96);
  EXPECT_EQ(hs(r + 0xB0), 64 + 80 + 48 + 96);
  EXPECT_EQ(ps1_r8(wk(r) + 0x1E), 9);
  EXPECT_EQ(flags(r), 0x02);
  const Ps1Address effect = ps1_r32(wk(r) + 0x0C), rows = ps1_r32(wk(r) + 0x10);
  ASSERT_NE(effect, 0u);
  ASSERT_NE(rows, 0u);
  EXPECT_EQ(ps1_r8(effect + 2), 3) << "a class-0x40 row table";
  EXPECT_EQ(ps1_r8(rows + 2), 18) << "a class-0x20 sprite-row table";
}

// Each hit word costs its part's life only when the part is there and the
// hit is a weapon's; the pair points add their damage first; the core takes
// damage only while it is open.
TEST_F(PartsBossTest, HitsCountOnLivePartsAndThePairsAddTheirDamageFirst) {
  struct Case {
    const char* what;
    std::vector<std::pair<u32, u32>> hits;  // point, hit word
    u16 extra_flags;
    std::vector<std::pair<u32, i32>> lives;  // point, life after
    std::vector<i32> sounds;
    u16 flags_after;  // bits that must be set
  };
  const Case cases[] = {
      {"a weapon on a small part", {{4, 0x38000005}}, 0, {{4, 27}}, {160}, 0},
      {"a touch only pings", {{4, 0x00000005}}, 0, {{4, 32}}, {155}, 0},
      {"both pair points add up before the life", {{0, 0x38000028}, {10, 0x38000028}}, 0, {{0, 0}, {10, 0}}, {160}, 0},
      {"one pair point", {{10, 0x38000028}}, 0, {{0, 24}, {10, 24}}, {160}, 0},
      {"the closed core pings", {{9, 0x38000040}}, 0, {{9, 96}}, {155}, 0},
      {"the open core", {{9, 0x38000040}}, 0x80, {{9, 32}}, {160}, 0},
      {"the open core destroyed", {{9, 0x380000FF}}, 0x80, {{9, 0}}, {160}, 0x100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    stand_in_motion();
    const Ps1Address r = started();
    set_flags(r, c.extra_flags);
    for (auto [i, word] : c.hits) hit(r, i, word);
    kit_take_sounds();
    kit_object_frame();
    for (auto [i, l] : c.lives) EXPECT_EQ(life(r, i), l) << i;
    EXPECT_EQ(kit_take_sounds(), c.sounds);
    EXPECT_EQ(flags(r) & c.flags_after, c.flags_after);
    EXPECT_EQ(hs(r + 0x6E), life(r, 0) + life(r, 1) + life(r, 2) + life(r, 9));
  }
}

// The pair of points 0 and 10 shot down: both marks fall, the kind effect
// shows the part's smoke, the debris of the part is made and, with all three
// main parts down, the boss enters its core phase flag.
TEST_F(PartsBossTest, MainPartsDownSetTheirBitsAndTheCorePhaseFlag) {
  stand_in_motion();
  const Ps1Address r = started();
  const Ps1Address effect = ps1_r32(wk(r) + 0x0C);
  hit(r, 0, 0x380000FF);
  kit_object_frame();
  EXPECT_EQ(mark(r, 0), 1) << "shot off, its debris made";
  EXPECT_EQ(mark(r, 10), 0);
  EXPECT_EQ(ps1_r8(effect + 0x0C), 0x02);
  EXPECT_EQ(ps1_r8(wk(r) + 0x140) & 0x08, 0x08) << "one part down: message 3";
  hit(r, 1, 0x380000FF);
  hit(r, 2, 0x380000FF);
  kit_object_frame();
  EXPECT_EQ(ps1_r8(effect + 0x0C), 0x07);
  EXPECT_EQ(flags(r) & 0x40, 0) << "set once the marks are 1, on the next frame";
  EXPECT_EQ(ps1_r8(wk(r) + 0x140) & 0x10, 0x10) << "three parts down: message 4";
  kit_object_frame();
  EXPECT_EQ(flags(r) & 0x40, 0x40);
  EXPECT_EQ(ps1_r8(wk(r) + 0x141) & 0x0F, 0x0F) << "messages 0-3 dropped";
  hit(r, 0, 0x38000001);
  kit_take_sounds();
  kit_object_frame();
  EXPECT_EQ(kit_take_sounds(), (std::vector<i32>{155})) << "a part that is gone only pings";
}

// A small part shot off counts even when the effect pool (or its row table)
// could not be had: its joint hides with sound 161, its bit goes into the
// row table when there is one, and 508 frames later it grows back.
TEST_F(PartsBossTest, ASmallPartShotOffCountsAndGrowsBack) {
  struct Case {
    bool full_effects, no_row_table;
  };
  for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}}) {
    SCOPED_TRACE(std::to_string(c.full_effects) + "/" + std::to_string(c.no_row_table));
    SetUp();
    stand_in_motion();
    if (c.no_row_table)
      while (Pool_take_class20_actor() != 0) {
      }
    const Ps1Address r = started();
    const Ps1Address rows = ps1_r32(wk(r) + 0x10);
    ASSERT_EQ(rows == 0, c.no_row_table);
    if (c.full_effects) fill_effects();
    kit_object_frame();  // the shot-off frame's count even: the regrowth counts from the next
    const std::size_t effects_before = kit_live_effects().size();
    hit(r, 7, 0x38000030);
    kit_take_sounds();
    kit_object_frame();
    EXPECT_EQ(mark(r, 7), 1);
    EXPECT_EQ(life(r, 7), 0);
    EXPECT_TRUE(joint_hidden(r, 8));
    EXPECT_EQ(kit_take_sounds(), (std::vector<i32>{160, 161}));
    if (rows) EXPECT_EQ(ps1_r8(rows + 0x0D), 0x02) << "point 7: bit 1 of +0x0D";
    EXPECT_EQ(kit_live_effects().size(), effects_before + (c.full_effects ? 0 : 1)) << "the debris burst";
    int grown = -1;
    for (int f = 2; f <= 600 && grown < 0; ++f) {
      kit_object_frame();
      if (mark(r, 7) == 0xFF) grown = f;
    }
    EXPECT_EQ(grown, 508);
    EXPECT_FALSE(joint_hidden(r, 8));
    EXPECT_EQ(life(r, 7), 32);
    if (rows) EXPECT_EQ(ps1_r8(rows + 0x0D), 0);
  }
}

// With the class-0x40 and 0x20 pools full at its start the boss has no
// kind effect and no sprite-row table: its parts still go down and grow
// back, and no part bit is written anywhere.
TEST_F(PartsBossTest, WithoutItsRowTablesThePartsStillGoDown) {
  stand_in_motion();
  while (Pool_take_class20_actor() != 0) {
  }
  const Ps1Address r = boss(kKind, 1, game_fn_addr(St17_group_12_dispatch_f03_variant), {6, 9, 4, 5, 3, 2}, 0, -6656,
                            1536, 0);
  while (Pool_take_class40_actor() != 0) {
  }
  kit_object_frame();
  ASSERT_EQ(ps1_r32(wk(r) + 0x0C), 0u);
  ASSERT_EQ(ps1_r32(wk(r) + 0x10), 0u);
  for (const u32 i : {0u, 1u, 2u, 4u, 7u}) hit(r, i, 0x380000FF);
  kit_object_frame();
  for (const u32 i : {0u, 1u, 2u}) EXPECT_EQ(mark(r, i), 1) << i;
  for (const u32 i : {4u, 7u}) EXPECT_TRUE(joint_hidden(r, i + 1)) << i;
  EXPECT_EQ(life(r, 10), 0);
  for (int f = 0; f < 520; ++f) kit_object_frame();
  EXPECT_EQ(mark(r, 4), 0xFF);
  EXPECT_FALSE(joint_hidden(r, 5));
  EXPECT_EQ(flags(r) & 0x40, 0x40);
}

// With the class-0x60 pool full no shield is made: the core phase waits on
// nothing, and once the core is gone it ends without freeing a record.
TEST_F(PartsBossTest, TheCorePhaseRunsWithoutShieldsWhenThePoolIsFull) {
  const Ps1Address r = started();
  ps1_w8(r + 9, 10);
  ps1_w8(r + 10, 0);
  while (func_80031518() != 0) {
  }
  for (int f = 0; f < 180; ++f) kit_object_frame();
  ASSERT_EQ(flags(r) & 0x80, 0x80);
  EXPECT_EQ(ps1_r32(wk(r) + 0x04), 0u);
  EXPECT_EQ(ps1_r32(wk(r) + 0x08), 0u);
  EXPECT_EQ(step(r), 3);
  const u32 occupied = ps1_r32(kPool60.occupancy);
  hit(r, 9, 0x380000FF);
  for (int f = 0; f < 70 && ps1_r8(r + 8) == 1; ++f) kit_object_frame();
  EXPECT_EQ(ps1_r8(r + 8), 2);
  EXPECT_EQ(ps1_r32(kPool60.occupancy), occupied) << "nothing freed";
}

// The next motion state from the state that ended and the flags it left.
TEST_F(PartsBossTest, TheNextStateFollowsTheFlags) {
  struct Case {
    u8 from;
    u16 flags;  // set with phase done
    i32 next;   // -1: beaten (mode 2)
  };
  const Case cases[] = {
      {0, 0, 9},        {1, 0, 8},        {1, 0x40, 4},     {6, 0, 8},     {6, 0x40, 4},     {2, 0, 9},
      {2, 0x40, 10},    {4, 0x40, 10},    {3, 0, 7},        {3, 0x40, 2},  {5, 0x40, 2},     {7, 0x20, 2},
      {7, 0x10, 1},     {7, 0, 7},        {7, 0x50, 2},     {8, 0x20, 4},  {8, 0x08, 3},     {8, 0, 8},
      {8, 0x48, 4},     {9, 0x08, 5},     {9, 0x10, 6},     {9, 0, 9},     {9, 0x48, 10},    {10, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " with " + std::to_string(c.flags));
    SetUp();
    stand_in_motion();
    const Ps1Address r = started();
    ps1_w8(r + 9, c.from);
    ps1_w8(r + 10, 3);
    g_motion_flags = c.flags & 0x38;
    set_flags(r, 0x01 | (c.flags & 0x40));
    kit_object_frame();
    if (c.next < 0) {
      EXPECT_EQ(ps1_r8(r + 8), 2);
    } else {
      EXPECT_EQ(ps1_r8(r + 8), 1);
      EXPECT_EQ(state(r), c.next);
      EXPECT_EQ(step(r), 0);
    }
    EXPECT_EQ(flags(r) & 0x39, 0) << "phase done and the exit choices cleared";
  }
}

// A hover launches drones from parts 6-8 that are there; once the main
// parts are down it ends at its next multiple of 64 frames (at once when it
// starts so), and the transition takes it toward the core phase.
TEST_F(PartsBossTest, AHoverEndsOnAMultipleOf64OnceTheMainPartsAreDown) {
  struct Case {
    int down_at;  // hover frame that sets the flag (0 before it starts)
    int ends_at;
    u32 drones;  // from parts 6 and 8 at hover frames 20, 60 and 116
  };
  for (const Case c : {Case{0, 1, 0}, Case{10, 65, 2}, Case{64, 65, 2}, Case{65, 129, 3}}) {
    SCOPED_TRACE(c.down_at);
    SetUp();
    const Ps1Address r = started();
    ps1_w8(r + 9, 7);
    ps1_w8(r + 10, 0);
    ps1_w8(wk(r) + 0x130 + 7, 0x80);  // part 7 growing back: no drone from it
    int ended = -1;
    for (int f = 1; f <= 200 && ended < 0; ++f) {
      if (f == c.down_at + 1) set_flags(r, 0x40);
      kit_object_frame();
      if (state(r) != 7) ended = f;
    }
    EXPECT_EQ(ended, c.ends_at);
    EXPECT_EQ(state(r), 2);
    EXPECT_EQ(records60(7).size(), c.drones) << "none from part 7 while it grows back";
  }
}

// The core phase: the approach, the core opened with the boss snapped in
// front of the carrier, two shields that come back 90 frames after one is
// hit, and, once the core is gone, the shields freed on the next multiple
// of 64 of the bob and the drift away that marks the boss beaten.
TEST_F(PartsBossTest, TheCorePhaseOpensTheCoreBetweenShieldsUntilItIsGone) {
  const Ps1Address r = started();
  ps1_w8(r + 9, 10);
  ps1_w8(r + 10, 0);
  kit_take_sounds();
  int f = 0;
  while (!(flags(r) & 0x80) && f < 400) {
    kit_object_frame();
    ++f;
  }
  EXPECT_EQ(f, 177);
  EXPECT_EQ(point(r + 0x14), (std::vector<i32>{0, -512, 6656}));
  EXPECT_EQ(ps1_r8(wk(r) + 0x140) & 0x20, 0x20) << "message 5";
  kit_object_frame();
  std::vector<Ps1Address> shields = records60(2);
  ASSERT_EQ(shields.size(), 2u);
  EXPECT_EQ(ps1_r32(wk(r) + 0x04), shields[0]);
  EXPECT_EQ(ps1_r32(wk(r) + 0x08), shields[1]);
  EXPECT_EQ(hs(shields[0] + 0x14), -300);
  EXPECT_EQ(hs(shields[1] + 0x14), 300);
  EXPECT_EQ(hs(shields[0] + 0x18), 6656 + 50);
  EXPECT_EQ(ps1_r8(wk(r) + 0x140) & 0x40, 0x40) << "message 6";
  for (int n = 0; n < 5; ++n) {
    kit_object_frame();
    EXPECT_EQ(hs(shields[0] + 0x16), hs(r + 0x16) - 100) << "the shields follow the bob";
  }
  // A shield hit (its spawn byte set by its own routine) drops both.
  ps1_w8(shields[1] + 0x0C, 1);
  kit_object_frame();
  kit_object_frame();
  EXPECT_EQ(ps1_r32(wk(r) + 0x04), 0u);
  EXPECT_EQ(ps1_r8(shields[0] + 0x0C) & 0x80, 0x80);
  EXPECT_EQ(ps1_r8(shields[1] + 0x0C), 0x81);
  int back = 0;
  while (ps1_r32(wk(r) + 0x04) == 0 && back < 200) {
    kit_object_frame();
    ++back;
  }
  EXPECT_EQ(back, 91);
  // The core destroyed; the shields go and the phase ends with the bob.
  hit(r, 9, 0x380000FF);
  kit_object_frame();
  ASSERT_EQ(flags(r) & 0x100, 0x100);
  const Ps1Address a = ps1_r32(wk(r) + 0x04), b = ps1_r32(wk(r) + 0x08);
  int gone = 0;
  while (ps1_r8(r + 8) == 1 && gone < 100) {
    kit_object_frame();
    ++gone;
  }
  EXPECT_EQ(ps1_r8(r + 8), 2);
  EXPECT_EQ((hs(wk(r) + 0x1A) - 1) & 63, 0) << "on a multiple of 64 of the bob";
  EXPECT_EQ(ps1_r8(a), 0);
  EXPECT_EQ(ps1_r8(b), 0);
  int beaten = 0;
  while (ps1_r8(r + 0x0C) == 0 && beaten < 100) {
    kit_object_frame();
    ++beaten;
  }
  EXPECT_EQ(beaten, 17) << "16 frames into its drift";
}

// Messages come out lowest first in window 4, each once; one dropped while
// it waits for the window closes the window with its stream.
TEST_F(PartsBossTest, MessagesComeOutOneAtATimeInWindow4) {
  stand_in_motion();
  const Ps1Address r = started();
  ps1_w8(wk(r) + 0x140, 0x09);  // messages 0 and 3 pending
  const auto window_open = [] { return (ps1_r32(kTextStatusWord) & TextStatus::open_bit(4)) != 0; };
  std::vector<u16> opened;
  for (int f = 0; f < 12; ++f) {
    const bool was_open = window_open();
    kit_object_frame();
    if (!was_open && window_open()) opened.push_back(message_window(4).message);
    if (f == 5) Moji_stop_slot(4);  // the player closes the first
  }
  EXPECT_EQ(opened, (std::vector<u16>{20, 23}));
  EXPECT_EQ(ps1_r8(wk(r) + 0x141), 0x09);
  // Message 5 waits while window 4 shows another's message; dropped
  // meanwhile, it closes that window with its stream.
  Moji_stop_slot(4);
  kit_object_frame();
  func_80053A08(4, 99);
  ps1_w8(wk(r) + 0x140, 0x29);
  kit_object_frame();
  kit_object_frame();
  ASSERT_EQ(ps1_r8(r + 0x0B), 1);
  EXPECT_EQ(message_window(4).message, 99);
  ps1_w8(wk(r) + 0x141, 0x29);
  kit_object_frame();
  EXPECT_FALSE(window_open());
  EXPECT_EQ(ps1_r8(r + 0x0B), 0);
}

// State 0: down the depth path, the snap to the upper point at frame 208,
// the height path and at its end the snap to the far point, message 0
// pending and the first hover, with the boss at rest.
TEST_F(PartsBossTest, TheOpeningPathEndsInTheFirstHover) {
  const Ps1Address r = started();
  int f = 0;
  std::vector<i32> at_snap;
  while (state(r) == 0 && f < 800) {
    kit_object_frame();
    ++f;
    if (step(r) == 2 && at_snap.empty()) at_snap = point(r + 0x14);
  }
  EXPECT_EQ(at_snap, (std::vector<i32>{0, -6656, -1536}));
  EXPECT_EQ(f, 209 + 496) << "frames 0-208 of the first path, 208 being the second's 0, to 496";
  EXPECT_EQ(state(r), 9);
  EXPECT_EQ(point(r + 0x14), (std::vector<i32>{0, -3072, 6144}));
  EXPECT_EQ(point(r + 0x44), (std::vector<i32>{0, 0, 0})) << "velocities";
  EXPECT_EQ(ps1_r8(wk(r) + 0x140) & 1, 1);
}

}  // namespace
