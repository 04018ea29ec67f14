// The lake creature on the kit's stage: its set-up from the spawn
// parameters, the surfacing, the dash and its turns, the sinking away once
// the player is far, the defeat that keeps it up while he is near, and the
// sweeping shot that fires only when the aim lines up within its frames.
#include <cstdlib>
#include <memory>

#include "bind/st0b.h"
#include "tests/game/stage/enemies/foe_fixture.h"

namespace {

constexpr u8 kKind = 0x2C;
// The tables lie back to back: three mode words from 0x8011B404 end at 0x8011B410, and five state
// words from there end at 0x8011B424, where the thresholds start. One entry too many in a table
// overwrites the head of the next.
constexpr Ps1Address kModes = 0x8011B404, kStates = 0x8011B410, kThresholds = 0x8011B424, kWave = 0x800BBCF8;
constexpr Ps1Address kIdleRow = 0x80008200, kKinds60 = 0x801C0400;
// Both are offsets from the start of the record. The state functions also take the block at r +
// 0x308, in which these halfwords lie at 0x14 and 0x1A.
constexpr u32 kFlags = 0x31C, kAim = 0x322;

// Fixture that wires a class 0x20 record of kind 0x2C to its dispatcher, modes and states. The
// tests follow its progress through the mode byte at +8, the state byte at +9 and the step byte at
// +10.
class LakeCreature : public FoeTest {
 protected:
  void SetUp() override {
    FoeTest::SetUp();
    stage(0x0B);
    kit_words(kModes, {game_fn_addr(&st0b::St0b_init_actor_chase_group),
                       game_fn_addr(&st0b::St0b_step_lake_actor_states),
                       game_fn_addr(&st0b::St0b_defer_record_3C0_free_CC38)});
    kit_words(kStates, {game_fn_addr(&st0b::St0b_step_lake_actor_rise_through_y0),
                        game_fn_addr(&st0b::St0b_step_lake_actor_chase),
                        game_fn_addr(&st0b::St0b_step_lake_actor_shoot),
                        game_fn_addr(&st0b::Stg_step_lake_actor_rise),
                        game_fn_addr(&st0b::Stg_step_lake_actor_rise_fade)});
    for (u32 k = 0; k < 4; ++k) ps1_store<i16>(kThresholds + 2 * k, c_s16(100 + 50 * static_cast<i32>(k)));
    // A straight ramp from -2048 at entry 0 to 1984 at entry 63.
    for (u32 i = 0; i < 64; ++i) ps1_store<i16>(kWave + 2 * i, c_s16(64 * (static_cast<i32>(i) - 32)));
    class20_kind(kKind, game_fn_addr(&st0b::St0b_step_lake_actor_dispatch));
    kind_params(kKind, {{1}});  // 4 hit points
    foe_model(kKind, std::vector<Clip>(3, Clip{4}));
    // The same model for subtypes 1 and 2 (the set-up binds by subtype).
    const u32 n = ps1_r32(kStageModelEntryTableAddr);
    // The new rows are copies of the last one, at index n - 1, and go to indices n and n + 1. The
    // count in front of the rows must then grow by two to take them in.
    for (u8 v : {1, 2}) {
      auto row = ps1_rec<ModelEntryRow>(kStageModelEntryTableAddr + 4 + 16 * (n - 1));
      row.variant = v;
      ps1_rec<ModelEntryRow>(kStageModelEntryTableAddr + 4 + 16 * (n + v - 1)) = row;
    }
    ps1_w32(kStageModelEntryTableAddr, n + 2);
    sight_row(10, 0, 0, 0);  // a probe that never spots the player
    classes_meet(2, 4);
    rows_ = std::make_unique<KitRows>();
    rows_->add(kIdleRow, +[](Ps1Address) -> i32 { return 0; }, "idle");
    rows_->install();
    // Kinds 0 to 0x20 of class 0x60 get a routine that returns at once, so a fired shot stays
    // where it was spawned and its position can be compared exactly.
    for (u32 k = 0; k < 0x21; ++k) ps1_w32(kKinds60 + 4 * k, kIdleRow);
    ps1_w32(kScratchKindTable60, kKinds60);
  }
  void TearDown() override {
    // The rows are dropped before the base fixture is torn down, the reverse of the order in
    // SetUp.
    rows_.reset();
    FoeTest::TearDown();
  }
  // A fresh lake for the next case of a table.
  static void fresh() {
    Pool_reset_actor_pools(1);
    Nearobj_state_clear();
    kit_take_sounds();
    // SetUp runs once per test, not once per case, so the random sequence is restarted here too;
    // otherwise a case would depend on the ones before it.
    psyq_srand(1);
  }
  // A creature spawned with its parameters at a point (set up in its first frame).
  static Ps1Address creature(u8 subtype, std::array<u8, 4> p, i32 x, i32 y, i32 z, i32 yaw) {
    const Ps1Address r = kit_place(kPool20, 1, 1, kKind);
    ps1_w8(r + 3, subtype);
    // These bytes must be in place before the first frame, because the set-up scales them there:
    // byte 0 by 16 into +0x326, byte 1 by 100 into +0x324 and byte 3 by 20 into +0x330. Byte 2
    // carries the turn bits.
    for (u32 i = 0; i < 4; ++i) ps1_w8(r + 0x0C + i, p[i]);
    put(r, x, y, z);
    ps1_store<i16>(r + 0x56, c_s16(yaw));
    return r;
  }
  static u16 flags(Ps1Address r) { return ps1_r16(r + kFlags); }
  static i16 y(Ps1Address r) { return ps1_load<i16>(r + 0x16); }
  static u32 count(const std::vector<i32>& v, i32 id) { return static_cast<u32>(std::count(v.begin(), v.end(), id)); }
  // The live class-0x60 records of kind `kind`.
  static std::vector<Ps1Address> shots(u8 kind) {
    std::vector<Ps1Address> out;
    for (u32 i = 0; i < kPool60.slots; ++i) {
      const Ps1Address s = kPool60.first + i * kPool60.size;
      // Bit 0 of the first byte marks a live record; the kind is compared just for those.
      if ((ps1_r8(s) & 1) && ps1_r8(s + 2) == kind) out.push_back(s);
    }
    return out;
  }
  // Frames until the record's state byte is `s`.
  static int until_state(Ps1Address r, u8 s, int limit = 600) { return frames_until_state(r, s, limit); }
  std::unique_ptr<KitRows> rows_;
};

TEST_F(LakeCreature, SetUpReadsTheDashAndSinkParametersAndTheKindsLife) {
  struct Case {
    u8 subtype;
    std::array<u8, 4> p;
    u16 flags;
    i16 turn_kind, turn_frames;
  } cases[] = {
      {0, {4, 2, 1, 3}, 0x88, 2, 256},   // bit 0: turns the positive way
      {1, {0, 0, 2, 0}, 0x108, 2, 256},  // bit 1: turns the negative way
      {2, {0, 0, 7, 0}, 0x88, 1, 512},   // bit 0 wins; bit 2 the wide turn
      {1, {5, 0, 4, 9}, 0x08, 1, 512},   // no turn bit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.p[2]));
    fresh();
    player_at(5000, 0, 5000, 0);
    const Ps1Address r = creature(c.subtype, c.p, 100, 400, -300, 1000);
    kit_object_frame();
    EXPECT_EQ(ps1_r8(r + 8), 1);
    EXPECT_EQ(flags(r) & ~0x2, c.flags) << "flag 2 only while drawn";
    EXPECT_EQ(ps1_load<i16>(r + 0x328), c.turn_kind);
    EXPECT_EQ(ps1_load<i16>(r + 0x32A), c.turn_frames);
    EXPECT_EQ(ps1_load<i16>(r + 0x324), c.p[1] * 100);
    EXPECT_EQ(ps1_load<i16>(r + 0x326), c.p[0] * 16);
    EXPECT_EQ(ps1_load<i16>(r + 0x330), c.p[3] * 20);
    // The aim starts half a turn from the yaw: 1000 + 2048 = 3048, with 4096 units to a full turn.
    EXPECT_EQ(ps1_load<i16>(r + kAim), 3048);
    EXPECT_EQ(ps1_load<i16>(r + 0x6E), 4);
    EXPECT_EQ(ps1_load<i16>(r + 0xB0), 4);
    // The word at +0x20 keeps the height with 16 fraction bits, so its upper half has to agree
    // with the halfword at +0x16.
    EXPECT_EQ(ps1_load<i32>(r + 0x20) >> 16, y(r));
    EXPECT_EQ(ps1_r8(r + 0x107), c.subtype == 1 ? 255 : 0) << "joint 3 hidden on subtype 1";
  }
}

TEST_F(LakeCreature, SurfacingTintsTheJointsByTheirDepth) {
  const Ps1Address r = creature(1, {0, 0, 0, 0}, 0, 0, 0, 0);
  // State and step are set by hand and the state function is called directly, so no set-up frame
  // runs and the joint heights written below are the ones it reads.
  ps1_w8(r + 9, 0);
  ps1_w8(r + 10, 1);
  ps1_store<i16>(r + 0x16, 500);
  const struct {
    i16 y;
    // Heights grow downward: -40 is above the surface and gets the same tint as 0, while 320 and
    // 1000 are under it and get their own.
    u16 colour;
  } joints[] = {{-40, 0x8210}, {0, 0x8210}, {320, 0xD54A}, {1000, 0x8000}};
  for (u32 k = 0; k < 4; ++k) ps1_store<i16>(r + 0x182 + 8 * k, joints[k].y);
  st0b::St0b_step_lake_actor_rise_through_y0(r, r + 0x308);
  for (u32 k = 0; k < 4; ++k) EXPECT_EQ(ps1_r16(r + 0x186 + 8 * k), joints[k].colour) << k;
  EXPECT_EQ(y(r), 484);
}

TEST_F(LakeCreature, WithoutDashParametersTheDashEndsAtOnceAndItSinksOnlyOnceThePlayerIsFar) {
  player_at(500, 0, 0, 0);  // near
  const Ps1Address r = creature(1, {0, 0, 0, 1}, 0, 32, 0, 0);  // surfaces from 288, waits 20 frames
  kit_take_sounds();
  const int up = until_state(r, 1);
  ASSERT_GT(up, 0);
  // From 288, 18 frames of 16 reach exactly 0, which is not yet below the surface, so a 19th is
  // needed. With the two frames before the rise that makes 21.
  EXPECT_EQ(up, 2 + 288 / 16 + 1) << "set-up, splash, then 16 a frame to below 0";
  EXPECT_EQ(y(r), -1);
  EXPECT_EQ(flags(r) & 0x42, 0x42);
  EXPECT_EQ(count(kit_take_sounds(), 329), 1u);
  EXPECT_EQ(kit_live_effects(), std::vector<std::string>{"16/5 f5 @0,0,0"});
  EXPECT_EQ(until_state(r, 3), 2) << "the dash's set-up, then its end with the state change";
  EXPECT_EQ(flags(r) & 0x240, 0x200);
  EXPECT_EQ(pos(r)[0], 0);
  EXPECT_EQ(pos(r)[2], 0);
  // The delay is 1 * 20 frames, so after 200 just the player's distance can still hold the
  // creature up.
  for (int f = 0; f < 200; ++f) kit_object_frame();
  EXPECT_EQ(ps1_r8(r + 9), 3);
  EXPECT_EQ(ps1_r8(r + 10), 1) << "the delay is over, the player still near";
  EXPECT_EQ(flags(r) & 0x402, 0x002);
  const i16 waiting = y(r);
  player_at(2000, 0, 0, 0);
  kit_object_frame();
  EXPECT_EQ(flags(r) & 0x402, 0x400) << "damage off as it leaves";
  kit_object_frame();
  EXPECT_EQ(y(r), waiting + 36);
  EXPECT_EQ(kit_live_effects().size(), 2u) << "a second splash as it goes under";
  int left = 0;
  while (ps1_r8(r) != 0 && left < 100) {
    kit_object_frame();
    ++left;
  }
  EXPECT_EQ(ps1_r8(r), 0) << "freed once it is deep";
  // With waiting at -1, for example, the count starts from 35: 31 steps of 18 reach 593, a 32nd
  // passes 600, and two more frames release and free it, 34 in all.
  EXPECT_EQ(left, (600 - (waiting + 36)) / 18 + 3) << "on up to past 600, then the release and the free";
}

TEST_F(LakeCreature, TheDashRunsItsBudgetThenTurnsItsWayAndComesToAStop) {
  struct Case {
    u8 bits;
    i32 turn_step;  // yaw change a turning frame
    i32 frames;
  } cases[] = {{0, 0, 0}, {1, 8, 256}, {2, -8, 256}, {5, 2, 512}, {6, -2, 512}};
  // The narrow turn is 256 frames of 8, or 2048 units, half a circle; the wide one is 512 frames
  // of 2, or 1024 units, a quarter.
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.bits));
    fresh();
    player_at(9000, 0, 9000, 0);
    const Ps1Address r = creature(2, {4, 2, c.bits, 0}, 0, -300, 0, 0);
    ASSERT_GT(until_state(r, 1), 0);
    kit_object_frame();  // the dash starts
    std::vector<std::string> sprays;
    for (const std::string& e : kit_live_effects())
      if (e.rfind("21/", 0) == 0) sprays.push_back(e.substr(0, 4));
    EXPECT_EQ(sprays, (std::vector<std::string>{"21/0", "21/2"}));
    i32 max_speed = 0, turned = 0;
    i16 last_yaw = ps1_load<i16>(r + 0x56);
    int frames = 0;
    while (ps1_r8(r + 9) == 1 && frames < 2000) {
      kit_object_frame();
      ++frames;
      max_speed = std::max<i32>(max_speed, ps1_load<i16>(r + 0x44));
      const i16 yaw_now = ps1_load<i16>(r + 0x56);
      if (yaw_now != last_yaw) {
        // Adding 4096 before the remainder keeps the difference positive across the wrap: a step
        // from 4088 to 0 gives 8, and one from 0 to 4088 gives 4088, which is also what -8
        // becomes.
        EXPECT_EQ((yaw_now - last_yaw + 4096) % 4096, (c.turn_step + 4096) % 4096);
        ++turned;
      }
      last_yaw = yaw_now;
    }
    EXPECT_EQ(ps1_r8(r + 9), 3) << "a finished dash sinks away";
    EXPECT_EQ(turned, c.frames);
    // The straight dash peaks at its parameter, 4 * 16 = 64; the turning ones go faster, the wide
    // turn most of all.
    EXPECT_EQ(max_speed, c.bits == 0 ? 64 : (c.bits & 4) ? 251 : 151);
    EXPECT_NE(pos(r)[2], 0) << "it moved along its heading";
  }
}

// The hook given to kit_object_frame takes no arguments, so the record to hit is passed through
// this global, which must be set before that frame.
Ps1Address g_target;
void hit_creature() {
  // The sphere is centred on the point the creature keeps at +0x334. The low bits of the last
  // argument are the damage, 4, which is its whole life, so one hit defeats it.
  FoeTest::weapon_sphere(ps1_load<i16>(g_target + 0x334), ps1_load<i16>(g_target + 0x336),
                         ps1_load<i16>(g_target + 0x338), 60, 0x08000004);
}

TEST_F(LakeCreature, ADefeatedCreatureStaysUpWhileThePlayerIsNearThenFadesAway) {
  player_at(800, 0, 800, 0);
  const Ps1Address r = creature(0, {4, 20, 0, 0}, 0, -300, 0, 0);
  ASSERT_GT(until_state(r, 1), 0);
  kit_take_sounds();
  g_target = r;
  kit_object_frame(&hit_creature);
  // The hit placed during the frame above takes effect in this one.
  kit_object_frame();
  EXPECT_EQ(ps1_load<i16>(r + 0x6E), 0);
  EXPECT_EQ(flags(r) & 0x803, 0x800) << "beaten, damage off, the state change made";
  EXPECT_EQ(ps1_r16(r + 0x15E), 0x7FFF) << "the hit flash";
  EXPECT_EQ(count(kit_take_sounds(), 160), 1u);
  EXPECT_EQ(ps1_r8(r + 9), 4);
  kit_object_frame();
  const i16 up = y(r);
  for (int f = 0; f < 150; ++f) kit_object_frame();
  EXPECT_EQ(ps1_r8(r + 10), 1);
  EXPECT_EQ(y(r), up) << "it stays on the surface";
  std::vector<std::string> fading;
  for (const std::string& e : kit_live_effects())
    if (e.rfind("16/", 0) == 0 && e.find(" f5 ") != std::string::npos) fading.push_back(e.substr(0, 4));
  EXPECT_EQ(fading, (std::vector<std::string>{"16/5", "16/2", "16/3", "16/4"}));
  const std::vector<i32> sounds = kit_take_sounds();
  EXPECT_EQ(count(sounds, 333), 1u);
  EXPECT_EQ(count(sounds, 334), 0u);
  player_at(3000, 0, 3000, 0);
  kit_object_frame();
  EXPECT_EQ(count(kit_take_sounds(), 334), 1u);
  // Fetched while the creature is still live, because this record is examined again after the loop
  // has seen the creature freed.
  const Ps1Address e2 = ps1_r32(r + 0x30C);
  ASSERT_NE(e2, 0u);
  bool faded = false;
  int f = 0;
  for (; ps1_r8(r) != 0 && f < 200; ++f) {
    // The fade follows the height from before the frame's move. It falls from 127 at 301 through
    // 64 at 450 to 0 at 600.
    const i32 before = y(r);
    const bool fading_now = before > 300 && before <= 600 && ps1_r8(r + 10) == 2;
    kit_object_frame();
    if (fading_now) {
      EXPECT_EQ(ps1_r8(e2 + 8), 4);
      EXPECT_EQ(ps1_r8(e2 + 10), (600 - before) * 128 / 300) << before;
      faded = true;
    }
  }
  // Without this the checks in the loop could pass by never running, if no frame fell in the
  // fading range.
  EXPECT_TRUE(faded);
  EXPECT_EQ(ps1_r8(r), 0) << "freed";
  EXPECT_EQ(ps1_r8(e2 + 8), 5);
  EXPECT_EQ(ps1_r8(e2 + 10), 16);
}

TEST_F(LakeCreature, TheSweepFiresOnlyWhenTheAimLinesUpWithin48Frames) {
  struct Case {
    i32 px, pz;
    u16 side;
    bool fires;
    i32 frames_to_line_up;
  } cases[] = {
      {0, 1000, 0, false, 0},        // behind it: out of the sweep's reach
      {1000, -1000, 0, true, 16},    // ahead right: the aim sweeps down to it
      {-1000, -1000, 0x10, true, 16},  // ahead left: the aim sweeps up to it
      {-1000, -1000, 0, false, 0},   // the wrong way round
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.px);
    fresh();
    player_at(c.px, 0, c.pz, 0);
    const Ps1Address r = creature(0, {0, 0, 0, 0}, 0, 0, 0, 0);
    ps1_w8(r + 9, 2);
    ps1_w8(r + 10, 0);
    ps1_w16(r + kFlags, c_u16(0x06 | c.side));
    ps1_store<i16>(r + kAim, 2048);
    ps1_store<i16>(r + 0x320, 0);
    // By the joint layout used in the surfacing test this is joint 3, placed at (0, -100, 0). The
    // shot is expected 40 units above it, at -140.
    for (u32 a = 0; a < 3; ++a) ps1_store<i16>(r + 0x198 + 2 * a, c_s16(a == 1 ? -100 : 0));
    kit_take_sounds();
    int frames = 0;
    int lined_up = 0;
    // Bit 0 marks the end of the state. It can be read here because the function is called without
    // the dispatcher, in whose frames the bit is found cleared again after a state change.
    while (!(ps1_r16(r + kFlags) & 1) && frames < 300) {
      st0b::Stg_step_lake_actor_sweeping_shot(r, r + 0x308);
      ++frames;
      if (lined_up == 0 && ps1_r8(r + 10) == 1) lined_up = frames;
    }
    EXPECT_EQ(ps1_load<i16>(r + kAim), 2048) << "the aim back ahead";
    // Bit 0 is set and 0x02 is kept, while 0x04 and the side flag 0x10 are gone, whether or not a
    // shot was fired.
    EXPECT_EQ(ps1_r16(r + kFlags) & 0x37, 0x03);
    const std::vector<Ps1Address> fired = shots(0);
    EXPECT_EQ(count(kit_take_sounds(), 332), c.fires ? 1u : 0u);
    ASSERT_EQ(fired.size(), c.fires ? 1u : 0u);
    if (!c.fires) {
      EXPECT_EQ(lined_up, 0);
      EXPECT_EQ(frames, 48 + 1 + 48 + 1 + 1) << "48 sweeping frames, back the same way";
      continue;
    }
    EXPECT_EQ(lined_up, c.frames_to_line_up);
    EXPECT_EQ(pos(fired[0]), (std::vector<i32>{0, -140, 0}));
    EXPECT_EQ(ps1_r32(fired[0] + 0xB8), 0x800B5558u);
  }
}

}  // namespace
