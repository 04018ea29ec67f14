// The hoverer on the kit's stage: spawned at least 130 above the ground,
// bobbing and spinning while idle, chasing the player it sees at his height
// but never lower, mirrored by walls, and destroyed by its first hit.
#include "bind/st05.h"
#include "bind/st14.h"
#include "tests/game/stage/enemies/foe_fixture.h"

namespace {

constexpr u32 kKind = 4;
constexpr u32 kSlot = 6;
constexpr u32 kRelease = 0x80030140;
i32 release(Ps1Address r) {
  foe_log().add("release");
  func_800318D8(r);
  return 0;
}

struct HovererOverlay {
  u32 stage;
  Ps1Address block;
  i32 (*run)(Ps1Address), (*init)(Ps1Address), (*step)(Ps1Address);
  i32 (*states[3])(Ps1Address);
};
#define HOVERER_OVERLAY(ns, stage, block)                                                                  \
  HovererOverlay {                                                                                        \
    stage, block, &ns::Stg_hoverer_run, &ns::Stg_hoverer_init, &ns::Stg_hoverer_step,                     \
        {&ns::Stg_hoverer_idle, &ns::Stg_hoverer_chase_player, &ns::Stg_hoverer_spin_then_release},       \
  }
const HovererOverlay kSt05 = HOVERER_OVERLAY(st05, 5, 0x8013227C);
const HovererOverlay kSt14 = HOVERER_OVERLAY(st14, 0x14, 0x80115E90);

class Hoverer : public FoeTest {
 protected:
  void SetUp() override {
    FoeTest::SetUp();
    rows_.add(kRelease, &release, "release");
    rows_.install();
    load(kSt05);
  }
  // The overlay's hoverer block as its stage data holds it, the kind's
  // frame routine in the class-0x60 table and its parameter record (its
  // drop); sight row 1 reaches far.
  void load(const HovererOverlay& o) {
    stage(o.stage);
    kit_box(o.block, -30, 30, -30, 30, -30, 90);
    for (u32 i = 0; i < 3; ++i) ps1_w32(o.block + 0x0C + 4 * i, game_fn_addr(o.states[i]));
    kit_words(o.block + 0x18, {game_fn_addr(o.init), game_fn_addr(o.step), kRelease});
    kit_stage_table(kScratchKindTable60, 0x801C0600, {0, 0, 0, 0, game_fn_addr(o.run)});
    object_model(0x60, kKind);
    kind_params(kKind, {{}}, kKindParamTable60);
    sight_row(1, 30, 30, 16);
    classes_meet(2, 4);
    // The boot executable's quadrant bases of the heading routine: +x, +x,
    // -x, -x, as the bearings run.
    kit_words(kHeadingQuadrantTableAddr, {3072, 3072, 1024, 1024});
  }
  static Ps1Address spawn(i32 x, i32 y, i32 z) {
    const Ps1Address r = kit_place(kPool60, kSlot, 1, kKind);
    put(r, x, y, z);
    return r;
  }
  static i16 s16(Ps1Address r, u32 off) { return ps1_load<i16>(r + off); }
  static i32 y_fx(Ps1Address r) { return ps1_load<i32>(r + 0x20); }
  // The hoverer's bobbing 16.16 y about its followed ground and offset.
  static i32 expected_y(Ps1Address r) {
    return c_add(c_sll(s16(r, 0xDE) + s16(r, 0xE0), 16), c_mul(rsin(s16(r, 0xDC)), 400));
  }
  KitRows rows_;
};

TEST_F(Hoverer, ItStartsAtLeast130AboveTheGroundAndBobsAndSpinsThere) {
  struct Case {
    i32 y;       // spawned at
    i16 offset;  // its offset from the ground after the init
  } cases[] = {{-1, -130}, {-100, -130}, {-131, -130}, {-400, -399}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    SetUp();
    player_at(1000, -1, 1800, 0);
    wall_cell(1, 2);  // out of sight
    const Ps1Address r = spawn(1000, c.y, 500);
    EXPECT_EQ(run(r, 1), "1:1/0/0");
    EXPECT_EQ(s16(r, 0xDE), -1);
    EXPECT_EQ(s16(r, 0xE0), c.offset);
    EXPECT_EQ(s16(r, 0xE2), -130);
    EXPECT_EQ(ps1_r32(r + 0x78), kSt05.block);
    EXPECT_EQ(ps1_r32(r + 0xB4), 0x808080u);
    const i16 yaw = s16(r, 0x56);
    for (int f = 1; f <= 5; ++f) {
      run(r, 1);
      EXPECT_EQ(y_fx(r), expected_y(r));
      EXPECT_EQ(s16(r, 0x16), fx_round(y_fx(r)));
    }
    EXPECT_EQ(s16(r, 0x56), (yaw + 5 * 20) & 0xFFF);
    EXPECT_EQ(pos(r)[0], 1000);  // at rest: no travel
    EXPECT_EQ(pos(r)[2], 500);
  }
}

TEST_F(Hoverer, SeenItChasesThePlayerAtHisHeightButNeverNearerTheGroundThan130) {
  struct Case {
    const char* what;
    i32 player_y;
    bool climbs;
  } cases[] = {{"the player on the floor", -1, false}, {"the player high above", -700, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    sight_row(1, 30, 255, 16);  // it spins: a long hold keeps the player in mind while he is behind it
    player_at(1000, c.player_y, 1700, 0);
    const Ps1Address r = spawn(1000, -200, 400);
    ASSERT_GT(frames_until_state(r, 1), 0);
    run(r, 30);
    EXPECT_EQ(s16(r, 0x44), 150);  // +5 a frame since the chase began, up to 160
    // Its heading turns by at most 32 a frame: after two more seconds it closes in.
    run(r, 60);
    const i32 d0 = std::abs(pos(r)[2] - 1700);
    EXPECT_EQ(run(r, 5), "1:1/1/0");
    EXPECT_LT(std::abs(pos(r)[2] - 1700), d0);
    EXPECT_EQ(s16(r, 0x44), 160);
    if (c.climbs) {
      EXPECT_LT(s16(r, 0xE0), -300);
      EXPECT_LT(s16(r, 0x46), 0);
    } else {
      // Held at 130: the drift's sixteenths build up to 15 and are dropped at the limit.
      EXPECT_EQ(s16(r, 0xE0), -130);
      EXPECT_GE(s16(r, 0x46), 0);
      EXPECT_LE(s16(r, 0x46), 15);
    }
    EXPECT_EQ(y_fx(r), expected_y(r));
  }
}

TEST_F(Hoverer, OutOfSightItSlowsToAStopOnItsHeading) {
  player_at(1000, -200, 1300, 0);
  const Ps1Address r = spawn(1000, -200, 400);
  ASSERT_GT(frames_until_state(r, 1), 0);
  run(r, 20);
  player_at(1000, -200, 8000, 0);  // gone out of the probe's range
  ASSERT_GT(frames_until_state(r, 0), 0);
  const i16 heading = s16(r, 0x66);
  const i16 slowed = s16(r, 0x44);
  EXPECT_GT(slowed, 20);
  run(r, 4);
  EXPECT_EQ(s16(r, 0x44), std::max(slowed - 20, 0));
  EXPECT_EQ(s16(r, 0x66), heading);
  run(r, 40);
  EXPECT_EQ(s16(r, 0x44), 0);
}

TEST_F(Hoverer, AWallStopsTheFramesHeightFollowAndMirrorsOnlyTheChaseHeading) {
  struct Case {
    u8 state;
    i32 x;        // heading 990 (mostly -x) at 10 a frame: from 530 its box meets the kit's slab (x below 512)
    i16 heading;  // after the frame: the chase first turns 32 toward the player
    i16 ground;   // the followed ground after the frame (20 before, -1 under it)
  } cases[] = {{0, 1000, 990, 10}, {0, 530, 990, 20}, {1, 1000, 958, 10}, {1, 530, 4096 - 958, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.state) + " at " + std::to_string(c.x));
    SetUp();
    player_at(900, -1, 200, 0);
    const Ps1Address r = spawn(c.x, -200, 1800);
    run(r, 1);
    // This frame at 110 above the followed ground, the bob at its middle: the
    // body's foot reaches 20 above the floor, into the slab's side.
    ps1_w8(r + 9, c.state);
    ps1_store<i16>(r + 0x66, 990);
    ps1_store<i16>(r + 0x44, c.state == 0 ? 165 : 155);
    ps1_store<i16>(r + 0xDE, 20);
    ps1_store<i16>(r + 0xE0, -130);
    ps1_store<i16>(r + 0xDC, -34);
    run(r, 1);
    EXPECT_EQ(s16(r, 0x66), c.heading);
    EXPECT_EQ(s16(r, 0xDE), c.ground);
    EXPECT_GE(pos(r)[0] - 30, 512);
  }
}

u32 g_hit_value;
i32 g_hit_dx, g_hit_dz;
void hit_it() {
  const Ps1Address r = kPool60.first + kSlot * kPool60.size;
  FoeTest::weapon_sphere(ps1_load<i16>(r + 0x14) + g_hit_dx, ps1_load<i16>(r + 0x16),
                         ps1_load<i16>(r + 0x18) + g_hit_dz, 40, g_hit_value);
}

TEST_F(Hoverer, QualifyingHitsDestroyItAfterSixFramesOfSwellingAndOnlyKnockBackTumblesIt) {
  struct Case {
    const char* what;
    u32 value;
    bool destroyed, tumbles;
  } cases[] = {
      {"a knock-back hit", 0x20000000, true, true},
      {"its own sphere striking", 0x02000000, true, false},
      {"a weapon hit with damage", 0x08000003, true, false},
      {"a weapon touch without damage", 0x08000000, false, false},
      {"damage without the weapon bit", 0x10000003, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    player_at(1000, -1, 1800, 0);
    wall_cell(1, 2);
    const Ps1Address r = spawn(1000, -200, 1000);
    run(r, 2);
    g_hit_value = c.value;
    g_hit_dx = 10;
    g_hit_dz = 10;
    run(r, 1, &hit_it);
    const Ps1Address fx = ps1_r32(r + 0xF0);  // the hit source's x and z
    const i32 sx = static_cast<i16>(fx), sz = s16(r, 0xF4);
    const std::vector<i32> at = pos(r);
    kit_take_sounds();
    const std::string states = run(r, 6);
    if (!c.destroyed) {
      EXPECT_EQ(states, "1:1/0/0");
      EXPECT_EQ(ps1_r32(r + 0xE4), 0x02000000u);
      continue;
    }
    EXPECT_EQ(states, "1:1/2/0 6:2/2/0");
    EXPECT_EQ(kit_take_sounds(), std::vector<i32>{});
    const std::vector<i32> end = pos(r);
    if (c.tumbles) {
      // 32 units a frame along the bearing from the origin to the hit source.
      EXPECT_EQ(s16(r, 0x66), Math_heading_xz(0, 0, sx, sz));
      const i32 dx = end[0] - at[0], dz = end[2] - at[2];
      EXPECT_NEAR(dx * dx + dz * dz, 192 * 192, 2 * 192 * 4);
      EXPECT_GT(dx, 0);
      EXPECT_GT(dz, 0);
    } else {
      EXPECT_EQ(end, at);
    }
    const std::string here = std::to_string(end[0]) + "," + std::to_string(end[1]) + "," + std::to_string(end[2]);
    EXPECT_EQ(effects_but_drops(), std::vector<std::string>{"128/66 f5 @" + here});
    EXPECT_EQ(foe_drops(), "drop row 0 " + here);
    EXPECT_EQ(run(r, 1), "1:2/2/0");
    EXPECT_EQ(foe_logged("release"), "release");
    EXPECT_EQ(ps1_r32(kPool60.occupancy) & pool_bit(kSlot), 0u);
  }
}

// With no effect slot free neither its burst nor its crystal appears; it is
// released all the same.
TEST_F(Hoverer, WithNoEffectSlotFreeItIsStillReleased) {
  player_at(1000, -1, 1800, 0);
  wall_cell(1, 2);
  const Ps1Address r = spawn(1000, -200, 1000);
  run(r, 2);
  ps1_w32(kEffectBank0.occupancy, 0xFFFFFFFFu);
  ps1_w32(kEffectBank1.occupancy, 0xFFFFFFFFu);
  g_hit_value = 0x02000000;
  run(r, 1, &hit_it);
  EXPECT_EQ(run(r, 6), "1:1/2/0 6:2/2/0");
  EXPECT_EQ(foe_drops(), "");
  run(r, 1);
  EXPECT_EQ(foe_logged("release"), "release");
}

TEST_F(Hoverer, UnderOverlay14ItReadsThatOverlaysBlockAndItsProbeAnswersBothWays) {
  load(kSt14);
  player_at(1000, -200, 1300, 0);
  const Ps1Address r = spawn(1000, -200, 400);
  run(r, 1);
  EXPECT_EQ(ps1_r32(r + 0x78), kSt14.block);
  ASSERT_GT(frames_until_state(r, 1), 0);
  EXPECT_EQ(st14::Stg_hoverer_chase_step_nonzero(r), 1);
  EXPECT_EQ(st14::Stg_hoverer_chase_step_zero(r), 0);
}

}  // namespace
