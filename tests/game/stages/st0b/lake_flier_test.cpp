// The lake flier on the kit's stage: its set-up, the height it holds inside
// the lake's box and the climb out of sight beyond it, the straight run that
// ends in a turn with its roll, the lean while it sees the player, and the
// fall when shot down: smoke, the burst, bursts where it lands, then gone.
#include <cstdlib>

#include "bind/st0b.h"
#include "tests/game/stage/enemies/foe_fixture.h"

namespace {

constexpr u8 kKind = 0x32;
// Four tables lie end to end: three words fill each of the first two (0x8011B43C + 12 =
// 0x8011B448), and the probe box runs up to the sway table at 0x8011B460. An entry added to one
// would overwrite the start of the next.
constexpr Ps1Address kModes = 0x8011B43C, kStates = 0x8011B448, kProbe = 0x8011B454, kSway = 0x8011B460;
constexpr u32 kFlags = 0x31C;

// Builds the tables, kind record, model and flat map that the flier's routines read, then lets
// tests run it through whole object frames or call one step routine directly. Byte 8 of the actor
// is its mode, byte 9 its state in kStates order (0 run, 1 turn, 2 fall) and byte 10 the step
// within a state. Direct calls pass the actor and its work block at +0x308, which also holds the
// flags at +0x31C. Height is negative upwards, with the ground at 0.
class LakeFlier : public FoeTest {
 protected:
  void SetUp() override {
    FoeTest::SetUp();
    stage(0x0B);
    kit_words(kModes, {game_fn_addr(&st0b::St0b_init_ground_probe_actor),
                       game_fn_addr(&st0b::St0b_step_flagged_substates),
                       game_fn_addr(&st0b::St0b_defer_record_3C0_free_E34C)});
    kit_words(kStates, {game_fn_addr(&st0b::St0b_step_lake_advance_and_turn_flags),
                        game_fn_addr(&st0b::St0b_step_timed_contact_advance),
                        game_fn_addr(&st0b::Stg_step_lake_actor_descent_burst)});
    kit_box(kProbe, -30, 30, -30, 30, -30, 30);
    for (u32 i = 0; i < 36; ++i) ps1_store<i16>(kSway + 2 * i, c_s16(3 * static_cast<i32>(i) - 50));
    class20_kind(kKind, game_fn_addr(&st0b::St0b_step_ground_probe_actor_dispatch));
    kind_params(kKind, {{0, 0, 5, 1}});  // hit-volume flags 5, 16 hit points
    foe_model(kKind, std::vector<Clip>(4, Clip{4}));
    sight_row(11, 0, 0, 0);  // a probe that never spots the player
    classes_meet(2, 4);
    // A 16 x 16-cell map (0-8191 on x and z) of flat ground at 0.
    ps1_rec<StageSubgridRow>(kStageSubgridTableAddr) = {64, 64, 16, 16, kKitAreaCells};
    KitMap(16, 16, kKitAreaCells, kStageTileArray, kKitAreaTileData).terrain_all(0);
    kit_stage(0x0B, 0);
  }
  // SetUp runs once per test, not once per loop pass, so a test that loops over cases calls this
  // to drop the previous actor, its sounds and the random state.
  static void fresh() {
    Pool_reset_actor_pools(1);
    Nearobj_state_clear();
    kit_take_sounds();
    psyq_srand(1);
  }
  // The four parameter bytes go to +0x0C to +0x0F before the first frame, because the set-up
  // routine reads them there.
  static Ps1Address flier(std::array<u8, 4> p, i32 x, i32 y, i32 z, i32 yaw) {
    const Ps1Address r = kit_place(kPool20, 1, 1, kKind);
    for (u32 i = 0; i < 4; ++i) ps1_w8(r + 0x0C + i, p[i]);
    put(r, x, y, z);
    ps1_store<i16>(r + 0x56, c_s16(yaw));
    return r;
  }
  static u16 flags(Ps1Address r) { return ps1_r16(r + kFlags); }
  static i16 y(Ps1Address r) { return ps1_load<i16>(r + 0x16); }
};

TEST_F(LakeFlier, SetUpTakesItsCruiseHeightRunAndKindParameters) {
  struct Case {
    std::array<u8, 4> p;
    i16 budget, cruise;
  } cases[] = {{{1, 0x83, 4, 0}, 3 * 512, -900}, {{2, 5, 0, 0}, 0, -1700}, {{0, 9, 10, 1}, 0, 300}};
  // The cruise height follows the third byte as 200 * p[2] - 1700: 4 gives -900, 0 gives -1700, 10
  // gives 300. The budget is set only in the case whose first byte is 1, where 0x83 gives 3 * 512
  // = 1536, so the top bit adds nothing to the length.
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.p[0]));
    fresh();
    player_at(3000, 0, 3000, 0);
    const Ps1Address r = flier(c.p, 2000, -1000, 2000, 0);
    kit_object_frame();
    EXPECT_EQ(ps1_r8(r + 8), 1);
    EXPECT_EQ(ps1_load<i16>(r + 0x32E), c.budget) << "the run's budget once the first frame took its 48";
    EXPECT_EQ(ps1_load<i16>(r + 0x330), c.cruise);
    EXPECT_EQ(ps1_load<i16>(r + 0x326), 5);
    EXPECT_EQ(ps1_load<i16>(r + 0x6E), 16);
    EXPECT_EQ(ps1_load<i16>(r + 0xB0), 16);
    EXPECT_EQ(ps1_r32(r + 0x78), kProbe);
    EXPECT_EQ(ps1_load<i16>(r + 0x332), -1);
  }
}

TEST_F(LakeFlier, InsideTheLakesBoxItEasesToItsCruiseHeightOutsideItClimbsOutOfSight) {
  struct Case {
    // The cases sit one unit either side of each edge. The edges themselves count as outside: x
    // must lie strictly within 4608 - 11264 and 4608 + 11264, z strictly between -12288 and 9216.
    i32 x, z, target;
  } cases[] = {
      {4608, 0, -900},      {4608 + 11263, 0, -900}, {4608 - 11263, 9215, -900}, {4608, -12287, -900},
      {4608 + 11264, 0, -2000}, {4608 - 11264, 0, -2000}, {4608, -12288, -2000}, {4608, 9216, -2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.z));
    const Ps1Address r = flier({0, 0, 4, 0}, c.x, -400, c.z, 0);
    ps1_store<i16>(r + 0x330, -900);
    ps1_store<i16>(r + 0x328, 8);
    ps1_store<i16>(r + 0x32A, 8);
    std::vector<i32> steps;
    for (int f = 0; f < 200 && y(r) != c.target; ++f) {
      const i32 before = y(r);
      // Called directly, so only the height changes and x and z stay on the edge under test.
      st0b::St0b_step_vertical_toward_limit(r, r + 0x308);
      steps.push_back(before - y(r));
    }
    // From -400 to -900 is 500, which steps growing by 8 from 16 cannot add up to, so the last
    // step has to be cut short to land exactly.
    ASSERT_EQ(y(r), c.target);
    // The height is kept twice, as a halfword at +0x16 and as 16.16 fixed point at +0x20, and the
    // two must agree.
    EXPECT_EQ(ps1_load<i32>(r + 0x20) >> 16, c.target);
    ASSERT_GE(steps.size(), 3u);
    // The speed starts at 8 and is raised before it is applied, so the first step is already 16.
    EXPECT_EQ(steps[0], 16) << "the climb speeds up by 8 a frame";
    EXPECT_EQ(steps[1], 24);
    EXPECT_EQ(steps[2], 32);
    st0b::St0b_step_vertical_toward_limit(r, r + 0x308);
    EXPECT_EQ(y(r), c.target) << "it holds there";
    EXPECT_EQ(ps1_load<i16>(r + 0x328), 8);
  }
}

TEST_F(LakeFlier, TheRunOfParameter0Is1EndsInATurnThatRollsAndThenRunsAgain) {
  player_at(7000, 0, 7000, 0);
  const Ps1Address r = flier({1, 1, 4, 0}, 4000, -900, 4000, 0);  // a run of 512
  std::string states;
  i32 max_roll = 0;
  int turning = 0, turned = 0;
  for (int f = 1; f <= 120; ++f) {
    const i16 yaw_before = ps1_load<i16>(r + 0x56);
    kit_object_frame();
    if (ps1_r8(r + 9) == 1) ++turning;
    const i16 yaw_now = ps1_load<i16>(r + 0x56);
    if (yaw_now != yaw_before) {
      EXPECT_EQ(yaw_now, c_angle(yaw_before - 32)) << f;
      ++turned;
    }
    max_roll = std::max<i32>(max_roll, ps1_load<i16>(r + 0x58));
    // Only changes of state are recorded, so a long stay in one state adds a single digit.
    if (states.empty() || states.back() != static_cast<char>('0' + ps1_r8(r + 9)))
      states += static_cast<char>('0' + ps1_r8(r + 9));
  }
  EXPECT_EQ(states, "010") << "run, turn, and the plain run after it";
  EXPECT_EQ(turning, 65) << "a turn of 64 frames, its last ending it";
  // 65 frames of 32 units make 2080, slightly more than half of the 4096-unit circle.
  EXPECT_EQ(turned, 65) << "each turning frame from the one after the run ended";
  EXPECT_GE(max_roll, 128) << "the roll grows by 8 until it reaches 128";
  EXPECT_LT(max_roll, 136);
  EXPECT_EQ(ps1_r8(r + 0x0C), 0) << "the timed run is spent";
  EXPECT_EQ(flags(r) & 0x18, 0);
}

// The frame hook takes no arguments, so the flier to hit is passed through this global, which must
// be set before the hook runs.
Ps1Address g_target;
void hit_flier() {
  FoeTest::weapon_sphere(ps1_load<i16>(g_target + 0x180), ps1_load<i16>(g_target + 0x182),
                         ps1_load<i16>(g_target + 0x184), 60, 0x08000010);
}

// The smoke puffs of the frame, counted and ended as their effect kind would
// end them (the object frames do not step effects).
u32 end_smoke() {
  u32 n = 0;
  for (u32 i = 0; i < kEffectSlots; ++i) {
    // The slots are two banks of 32, each slot 72 bytes: i = 33 is the second slot of bank 1.
    const Ps1Address e = (i < 32 ? kEffectBank0.first : kEffectBank1.first) + 72 * (i % 32);
    if ((ps1_r8(e) & 1) && ps1_r8(e + 2) == 0x0B) {
      func_80031988(e);
      ++n;
    }
  }
  // Flushing the frees here means the next call counts only puffs made since this one.
  Pool_flush_pending_frees();
  return n;
}

TEST_F(LakeFlier, ShotDownItFallsSmokingAndBurstsIntoTheLake) {
  player_at(7000, 0, 7000, 0);
  const Ps1Address r = flier({0, 0, 4, 0}, 4000, -900, 4000, 0);
  kit_object_frame();
  kit_take_sounds();
  g_target = r;
  kit_object_frame(&hit_flier);
  kit_object_frame();
  EXPECT_EQ(ps1_load<i16>(r + 0x6E), 0);
  EXPECT_EQ(flags(r) & 0x81, 0x80);
  EXPECT_EQ(ps1_r8(r + 9), 2);
  EXPECT_EQ(ps1_r16(r + 0x15E), 0x7FFF);
  // Read before the first falling frame, since the shot-down burst appears at this spot and not
  // where the flier has dropped to.
  const std::vector<i32> down = pos(r);
  const std::string burst = "128/65 f5 @" + std::to_string(down[0]) + "," + std::to_string(down[1]) + "," +
                            std::to_string(down[2]);
  EXPECT_EQ(end_smoke(), 0u);
  kit_object_frame();
  EXPECT_EQ(end_smoke(), 1u);
  EXPECT_EQ(flags(r) & 0x100, 0x100) << "falling";
  std::vector<i32> sounds = kit_take_sounds();
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 160), 1);
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 161), 1);
  EXPECT_EQ(kit_live_effects(), std::vector<std::string>{burst});
  kit_object_frame();
  EXPECT_EQ(ps1_r8(r + 0xAC), 2) << "the falling clip";
  // The 1 added is the puff already counted after the previous frame.
  u32 smoke = end_smoke() + 1;
  int frames = 0, hidden_at = 0;
  i32 last_y = y(r);
  for (; ps1_r8(r + 10) == 1 && frames < 300; ++frames) {
    kit_object_frame();
    smoke += end_smoke();
    EXPECT_GE(y(r), last_y);
    last_y = y(r);
  }
  ASSERT_EQ(ps1_r8(r + 10), 2) << "it met the water";
  // The two beyond the loop's frames come from the two falling frames stepped before it; the frame
  // that meets the water still leaves a puff.
  EXPECT_EQ(smoke, static_cast<u32>(frames + 2)) << "a puff every frame until it meets the water";
  // Taken before the loop below frees the actor, for comparison with the splash.
  const std::vector<i32> at = pos(r);
  for (frames = 0; ps1_r8(r) != 0 && frames < 30; ++frames) {
    kit_object_frame();
    EXPECT_EQ(end_smoke(), 0u);
    if (hidden_at == 0 && !(ps1_r8(r) & 2)) hidden_at = frames + 1;
  }
  EXPECT_EQ(ps1_r8(r), 0) << "freed";
  EXPECT_EQ(hidden_at, 3);
  sounds = kit_take_sounds();
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 333), 1);
  // Sound 161 was drained by the earlier kit_take_sounds, so a zero here shows that the landing
  // does not play it again.
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 161), 0);
  // The shot-down burst, the burst where it met the water (scattered 0-63 on
  // each axis, below) and the splash.
  const std::vector<std::string> fx = kit_live_effects();
  ASSERT_EQ(fx.size(), 3u);
  EXPECT_EQ(fx[0], burst);
  // Only the ten characters before the position are compared, because the scatter is random here.
  EXPECT_EQ(fx[1].substr(0, 10), "128/66 f5 ");
  EXPECT_EQ(fx[2], "16/5 f5 @" + std::to_string(at[0]) + ",0," + std::to_string(at[2]));
}

// Where it meets the water, the fall's burst is the same scattered burst as on
// the ground: the flier's position plus (rand & 63) on x, y and z in turn,
// with the splash at (x, 0, z) and sound 333.
TEST_F(LakeFlier, ItsBurstInTheWaterIsScatteredAsOnTheGround) {
  const Ps1Address r = flier({0, 0, 4, 0}, 4000, 40, 4000, 0);
  kit_object_frame();  // set-up
  ps1_w8(r + 9, 2);     // falling
  ps1_w8(r + 0x0A, 2);  // step 2: it has met the water
  ps1_w16(r + 0x320, 0);
  ps1_w32(r + 0x338, 0);  // not on the ground
  kit_take_sounds();
  const i32 at_x = ps1_load<i16>(r + 0x14), at_y = y(r), at_z = ps1_load<i16>(r + 0x18);
  psyq_srand(7);
  const u32 r1 = psyq_rand(), r2 = psyq_rand(), r3 = psyq_rand();
  // Seeding again with 7 replays the three draws just taken, so the routine must draw x, y and z
  // in that order with no other draw before them. A draw of 70 would shift an axis by 70 & 63 = 6.
  psyq_srand(7);
  st0b::Stg_step_lake_actor_descent_burst(r, r + 0x308);
  EXPECT_EQ(kit_live_effects(),
            (std::vector<std::string>{"128/66 f5 @" + std::to_string(at_x + static_cast<i32>(r1 & 63)) + "," +
                                          std::to_string(at_y + static_cast<i32>(r2 & 63)) + "," +
                                          std::to_string(at_z + static_cast<i32>(r3 & 63)),
                                      "16/5 f5 @" + std::to_string(at_x) + ",0," + std::to_string(at_z)}));
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{333});
}

}  // namespace
