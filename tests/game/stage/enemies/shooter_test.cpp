// The shooter on the kit's stage: watching, firing salvos of three aimed
// shots, keeping a lost player in mind for 180 frames, raising its barrel to
// the launch pitch in steps of 32, and hits read one frame late.
#include "bind/st0c.h"
#include "bind/st11.h"
#include "game/stage/enemies/shooter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tests/game/stage/enemies/foe_fixture.h"

namespace {

constexpr u32 kKind = 5;
constexpr u32 kRelease = 0x80030180, kShell = 0x80030190, kDefeat = 0x800301A0;
constexpr u32 kSlot = 2;

i32 release(Ps1Address r) {
  foe_log().add("release");
  func_80031824(r);
  return 0;
}
i32 defeat(Ps1Address r) {
  foe_log().add("defeat");
  func_80031824(r);
  return 0;
}
i32 shell(Ps1Address r) {
  foe_log().add("shell " + std::to_string(ps1_r8(r + 0x0F)) + " v" + std::to_string(ps1_load<i16>(r + 0x44)) + "," +
                std::to_string(ps1_load<i16>(r + 0x46)) + "," + std::to_string(ps1_load<i16>(r + 0x48)));
  func_800318D8(r);
  return 0;
}

struct ShooterOverlay {
  u32 stage;
  Ps1Address table;
  i32 (*run)(Ps1Address), (*init)(Ps1Address), (*step)(Ps1Address);
  i32 (*states[3])(Ps1Address);
};
#define SHOOTER_OVERLAY(ns, stage, table)                                                           \
  ShooterOverlay {                                                                                   \
    stage, table, &ns::Stg_shooter_run, &ns::Stg_shooter_init, &ns::Stg_shooter_step,                \
        {&ns::Stg_shooter_watch, &ns::Stg_shooter_fire, &ns::Stg_shooter_wait_next_shot}            \
  }
const ShooterOverlay kSt0c = SHOOTER_OVERLAY(st0c, 0x0C, 0x8010D674);
const ShooterOverlay kSt11 = SHOOTER_OVERLAY(st11, 0x11, 0x8010A41C);

Ps1Address shooter() { return kPool20.first + kSlot * kPool20.size; }
u32 g_hit_value;
void hit_it() {
  const Ps1Address r = shooter();
  FoeTest::weapon_sphere(ps1_load<i16>(r + 0x190), ps1_load<i16>(r + 0x192), ps1_load<i16>(r + 0x194), 40,
                         g_hit_value);
}
// Frames (from 1) at which a shell was logged.
std::vector<int> shell_frames(int frames) {
  std::vector<int> out;
  for (int f = 1; f <= frames; ++f) {
    const std::size_t before = foe_log().calls.size();
    kit_object_frame();
    for (std::size_t i = before; i < foe_log().calls.size(); ++i)
      if (foe_log().calls[i].rfind("shell", 0) == 0) out.push_back(f);
  }
  return out;
}

}  // namespace

class Shooter : public FoeTest {
 public:
  void SetUp() override {
    FoeTest::SetUp();
    rows_.add(kRelease, &release, "release");
    rows_.add(kShell, &shell, "shell");
    rows_.add(kDefeat, &defeat, "defeat");
    rows_.install();
    load(kSt0c);
  }
  // The module's table (the shooter's modes from entry 10, its states from
  // 13, state 3 the table's defeat), 3 hit points (48), contact damage 7.
  void load(const ShooterOverlay& o) {
    stage(o.stage);
    kit_words(o.table + 40, {game_fn_addr(o.init), game_fn_addr(o.step), kRelease});
    kit_words(o.table + 52,
              {game_fn_addr(o.states[0]), game_fn_addr(o.states[1]), game_fn_addr(o.states[2]), kDefeat});
    class20_kind(kKind, game_fn_addr(o.run));
    kind_params(kKind, {{3, 0, 7}});
    foe_model(kKind, {Clip{}});
    sight_row(12, 30, 1, 16);
    classes_meet(2, 4);
    kit_stage_table(kScratchKindTable60, 0x801C0600, {0, kShell});
  }
  static Ps1Address spawn(i32 x, i32 z, i32 yaw) {
    const Ps1Address r = kit_place(kPool20, kSlot, 1, kKind);
    put(r, x, -1, z);
    ps1_store<i16>(r + 0x56, c_s16(yaw));
    return r;
  }
  KitRows rows_;
};

TEST_F(Shooter, ItFiresThreeShotsAtTheSpottedPlayerThenWaitsBeforeTheNextSalvo) {
  player_at(1000, -1, 1800, 0);
  const Ps1Address r = spawn(1000, 1000, 2048);
  kit_object_frame();
  EXPECT_EQ(ps1_rec<ActorRecord>(r).scale[0], 0x200);
  EXPECT_EQ(ps1_r8(r + 0x366), 40);
  EXPECT_EQ(ps1_r8(r + 0x36A), kTurnerSolid);
  EXPECT_EQ(ps1_r8(r + 0x364), 7);
  EXPECT_EQ(ps1_load<i16>(r + 0x6E), 48);
  EXPECT_EQ(ps1_r32(r + 0x78), 0u);
  EXPECT_EQ(ps1_r8(r + 0x338 + 6), 12);
  static u32 value;
  kit_object_frame([] { value = ps1_r32(kNearObjectValuesAddr); });
  EXPECT_EQ(value, 0x04080007u);
  kit_take_sounds();
  // Seen at once: the first shot, then one each time the 70-frame timer has
  // run out and the next frame fires; after the third the timer runs out
  // into watching with a cooldown of 60, counted before the next salvo.
  const std::vector<int> shots = shell_frames(400);
  ASSERT_GE(shots.size(), 4u);
  EXPECT_EQ(shots[1] - shots[0], 71);
  EXPECT_EQ(shots[2] - shots[1], 71);
  EXPECT_EQ(shots[3] - shots[2], 70 + 61);
  std::vector<i32> sounds = kit_take_sounds();
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), kSoundShooterShot), static_cast<long>(shots.size()));
  // Each shot starts at the muzzle with the aim with lead's velocity, 3 in
  // its +0x0F, and a muzzle flash at joint 3 stays live.
  i32 vx, vy, vz;
  ASSERT_EQ(std::sscanf(foe_logged("shell").c_str(), "shell 3 v%d,%d,%d", &vx, &vy, &vz), 3);
  EXPECT_EQ(vx, 0);
  EXPECT_GT(vz, 0);
  const auto fx = effects_but_drops();
  EXPECT_NE(std::find_if(fx.begin(), fx.end(), [](const std::string& e) { return e.rfind("131/0 f3", 0) == 0; }),
            fx.end());
}

TEST_F(Shooter, WithThePlayerBehindTheBarrelAShotAimsStraightAheadAtHisDistanceEightyAboveHim) {
  player_at(1000, -41, 1800, 0);
  const Ps1Address r = spawn(1000, 1000, 0);
  kit_object_frame();
  ps1_w8(r + 9, 1);  // firing, a salvo of 3
  ps1_w8(r + 0x36D, 3);
  static u32 dist;
  kit_object_frame([] { dist = ps1_r32(shooter() + 0x80); });
  EXPECT_NEAR(dist, 800u, 1);  // the square root, stored back
  EXPECT_EQ(ps1_r8(r + 9), 2);
  EXPECT_EQ(ps1_r8(r + 0x36D), 2);
  EXPECT_EQ(ps1_r8(r + 0x36E), 70);
  // The barrel first turned 16 toward him; ahead of it (bearing yaw + aim +
  // 2048, a bearing b pointing along (-sin b, -cos b)) at his distance.
  const i32 turned = ps1_load<i16>(r + 0x322);
  EXPECT_EQ(std::abs(turned), 16);
  const double b = (turned + 2048) * 2 * M_PI / 4096;
  EXPECT_NEAR(ps1_load<i16>(kPlayerRecordAddr + 0xC4), 1000 - std::sin(b) * dist, 1);
  EXPECT_EQ(ps1_load<i16>(kPlayerRecordAddr + 0xC6), -41 - 80);
  EXPECT_NEAR(ps1_load<i16>(kPlayerRecordAddr + 0xC8), 1000 - std::cos(b) * dist, 1);
}

TEST_F(Shooter, ALostPlayerIsKeptInMindFor180Frames) {
  player_at(1000, -1, 1150, 0);  // ahead, seen, but too near to fire at
  const Ps1Address r = spawn(1000, 1000, 2048);
  run(r, 40);
  ASSERT_TRUE(ps1_r8(r + 0x36A) & kTurnerSpotted);
  EXPECT_EQ(ps1_r8(r + 9), 0);
  player_at(1000, -1, 5600, 0);  // beyond its sight range
  int lost = 0;
  for (int f = 1; f <= 400 && !lost; ++f) {
    kit_object_frame();
    if (!(ps1_r8(r + 0x36A) & kTurnerSpotted)) lost = f;
  }
  // The probe itself holds him a frame or two; then the memory's 180.
  EXPECT_GE(lost, 181);
  EXPECT_LE(lost, 183);
}

TEST_F(Shooter, ThePitchStepsThirtyTwoTowardItsTargetAndSnapsWithinThirtyTwo) {
  const Ps1Address r = spawn(1000, 1000, 0);
  struct Case {
    i32 w, t, expect;
  };
  const Case cases[] = {
      {80, 100, 100},       // 20 away: onto it
      {60, 100, 92},        // 40 away, low: toward
      {3000, 100, 3032},    // not low: away
      {0xEF0, 0xF00, 0xF00},  // a target with bit 11, within 32
      {0xF28, 0xF00, 0xF08},  // bit 11 on both: toward
      {0x100, 0xF00, 0xE0},   // the old word without bit 11: away
      {0x100, 0xFFF, 0x100},  // target 0xFFF: left alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    ps1_store<i16>(r + 0x328, c_s16(c.w));
    ps1_store<i16>(r + 0x368, c_s16(c.t));
    ps1_w32(r + 0x80, 5000);
    ps1_w32(r + 0x348, 5000);
    st0c::Stg_track_player_pitch(r);
    EXPECT_EQ(ps1_load<i16>(r + 0x328), c_s16(c.expect));
  }
  // A new distance: the launch pitch from the muzzle (upward, so above 2048)
  // becomes the target and the word moves 32 toward it, across 0.
  player_at(1000, -1, 2600, 0);
  ps1_store<i16>(r + 0x198, 1000);
  ps1_store<i16>(r + 0x19A, -60);
  ps1_store<i16>(r + 0x19C, 1000);
  ps1_store<i16>(r + 0x328, 0);
  ps1_w32(r + 0x80, 1600 * 1600);
  st0c::Stg_track_player_pitch(r);
  const i32 l = Math_compute_launch_pitch(r + 0x198, kPlayerRecordAddr + 0x14, 40, 0, 172) & 0xFFF;
  ASSERT_GT(l, 3072);
  EXPECT_EQ(ps1_load<i16>(r + 0x368), l);
  EXPECT_EQ(ps1_load<i16>(r + 0x328), -32);
  EXPECT_EQ(ps1_r32(r + 0x348), 1600u * 1600u);
}

TEST_F(Shooter, TheAngleSteppersMoveThePitchWordBy32OrSnapWithin32) {
  const Ps1Address r = spawn(1000, 1000, 0);
  struct Case {
    i32 (*fn)(Ps1Address, i32, i32);
    const char* what;
    i32 x, y, start, expect;
  };
  const Case cases[] = {
      {&st0c::Stg_retarget_angle_toward, "retarget toward, near", 100, 120, 7, 7},
      {&st0c::Stg_retarget_angle_toward, "retarget toward, below", 100, 40, 7, 68},
      {&st0c::Stg_retarget_angle_toward, "retarget toward, above", 100, 200, 7, 132},
      {&st0c::Stg_retarget_angle_away, "retarget away", 100, 40, 7, 132},
      {&st0c::Stg_step_angle_toward, "step toward, near", 100, 120, 7, 100},
      {&st0c::Stg_step_angle_toward, "step toward", 100, 40, 7, 72},
      {&st0c::Stg_step_angle_away, "step away", 100, 40, 7, 8},
      {&st0c::Stg_step_angle_away, "step away, near", 100, 80, 7, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ps1_store<i16>(r + 0x328, c_s16(c.start));
    c.fn(r, c.x, c.y);
    EXPECT_EQ(ps1_load<i16>(r + 0x328), c.expect);
  }
}

TEST_F(Shooter, HitsReadAFrameLateSoundUntilTheLifeIsGoneThenItsDefeatRuns) {
  player_at(1000, -1, 1800, 0);
  const Ps1Address r = spawn(1000, 1000, 0);
  kit_object_frame();
  kit_take_sounds();
  g_hit_value = 0x08000014;
  EXPECT_EQ(run(r, 1, &hit_it), "1:1/0/0");
  EXPECT_EQ(ps1_load<i16>(r + 0x6E), 48);
  kit_object_frame();
  EXPECT_EQ(ps1_load<i16>(r + 0x6E), 28);
  EXPECT_EQ(ps1_load<i16>(r + 0xB2), 48);
  EXPECT_EQ(ps1_rec<ActorRecord>(r).colour, 0x7FFF);
  EXPECT_TRUE(ps1_r8(r + 0x36A) & kTurnerKnocked);
  // Hit, it turns its barrel toward him, which sounds too.
  EXPECT_EQ(kit_take_sounds(), (std::vector<i32>{kSoundEnemyHit, kSoundShooterBarrel}));
  g_hit_value = 0x08000020;
  run(r, 1, &hit_it);
  EXPECT_EQ(foe_logged("defeat"), "");
  kit_object_frame();
  EXPECT_EQ(foe_logged("defeat"), "defeat");
  EXPECT_EQ(ps1_r8(r + 9), 3);
  EXPECT_EQ(ps1_r8(r + 0x36A) & kTurnerSolid, 0);
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{});
}

TEST_F(Shooter, UnderOverlay11ItRunsFromThatOverlaysTable) {
  load(kSt11);
  player_at(1000, -1, 1800, 0);
  spawn(1000, 1000, 2048);
  const std::vector<int> shots = shell_frames(120);
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(shots[1] - shots[0], 71);
}
