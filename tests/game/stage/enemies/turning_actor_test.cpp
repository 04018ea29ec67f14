// The turning actor as the player meets it on the kit's stage: waiting until
// it sees him, turning its turret onto him and firing bursts, driving at him
// until a wall sends it back, throwing fragments, taking hits read one frame
// late (knocked back, or only sounding while it carries him) and defeated into
// a flying wreck with its pickups.
#include "bind/st0a.h"
#include "bind/st10.h"
#include "game/stage/enemies/turning_actor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tests/game/stage/enemies/foe_fixture.h"

namespace {

constexpr u32 kKind = 4;
constexpr u32 kRelease = 0x80030150, kShell = 0x80030160, kFragment = 0x80030170;
constexpr u32 kSlot = 3;

std::string at(Ps1Address r) {
  return std::to_string(ps1_load<i16>(r + 0x14)) + "," + std::to_string(ps1_load<i16>(r + 0x16)) + "," +
         std::to_string(ps1_load<i16>(r + 0x18));
}
i32 release(Ps1Address r) {
  foe_log().add("release");
  func_80031824(r);
  return 0;
}
// The shells' and fragments' own flight is their kinds' work: here each notes
// its start values and goes.
i32 shell(Ps1Address r) {
  foe_log().add("shell " + std::to_string(ps1_r8(r + 0x0F)) + " @" + at(r) + " v" +
                std::to_string(ps1_load<i16>(r + 0x44)) + "," + std::to_string(ps1_load<i16>(r + 0x46)) + "," +
                std::to_string(ps1_load<i16>(r + 0x48)));
  func_800318D8(r);
  return 0;
}
i32 fragment(Ps1Address r) {
  foe_log().add("fragment " + std::to_string(ps1_r8(r + 3)) + " @" + at(r) + " pitch " +
                std::to_string(ps1_load<i16>(r + 0x66)));
  func_800318D8(r);
  return 0;
}

struct TurnerOverlay {
  u32 stage;
  Ps1Address collision, table;
  i32 (*run)(Ps1Address), (*init)(Ps1Address), (*update)(Ps1Address);
  i32 (*states[7])(Ps1Address);
};
// The state rows as the module's table holds them, state 6 the overlay's defeat.
#define TURNER_OVERLAY(ns, stage, collision, table, defeat)                                                         \
  TurnerOverlay {                                                                                                    \
    stage, collision, table, &ns::Stg_turning_actor_run, &ns::Stg_turning_actor_init,                                \
        &ns::Stg_turning_actor_update,                                                                               \
        {&ns::Stg_turning_actor_wait, &ns::Stg_turning_actor_step, &ns::Stg_turning_actor_approach,                  \
         &ns::Stg_turning_actor_fire_burst, &ns::Stg_timed_retreat_step, &ns::Stg_turning_actor_recoil, &ns::defeat} \
  }
const TurnerOverlay kSt10 = TURNER_OVERLAY(st10, 0x10, 0x80114698, 0x801146A4, Stg_launch_from_second_point);
const TurnerOverlay kSt0a = TURNER_OVERLAY(st0a, 0x0A, 0x80116188, 0x80116194, Stg_launch_from_third_point);

Ps1Address turner() { return kPool20.first + kSlot * kPool20.size; }
u32 g_hit_value;
i32 g_hit_dx, g_hit_dz;
// The weapon's sphere beside the body sphere's centre, (g_hit_dx, g_hit_dz) off it.
void hit_it() {
  const Ps1Address r = turner();
  FoeTest::weapon_sphere(ps1_load<i16>(r + 0x14) + g_hit_dx, ps1_load<i16>(r + 0x16) - 140,
                         ps1_load<i16>(r + 0x18) + g_hit_dz, 60, g_hit_value);
}

}  // namespace

class TurningActor : public FoeTest {
 public:
  void SetUp() override {
    FoeTest::SetUp();
    rows_.add(kRelease, &release, "release");
    rows_.add(kShell, &shell, "shell");
    rows_.add(kFragment, &fragment, "fragment");
    rows_.install();
    load(kSt10);
  }
  // The module's routine table, the kind's routine list and its parameter
  // row: 4 hit points (64), knock-back at 20 accumulated. Clips 10 frames.
  void load(const TurnerOverlay& o) {
    stage(o.stage);
    kit_words(o.table, {game_fn_addr(o.init), game_fn_addr(o.update), kRelease});
    for (u32 i = 0; i < 7; ++i) ps1_w32(o.table + 12 + 4 * i, game_fn_addr(o.states[i]));
    kit_box(o.collision, -60, 60, -60, 60, -120, 0);
    class20_kind(kKind, game_fn_addr(o.run));
    kind_params(kKind, {{4, 20, 0}});
    foe_model(kKind, std::vector<Clip>(4, Clip{10}));
    sight_row(11, 30, 250, 16);
    classes_meet(2, 4);
    kit_stage_table(kScratchKindTable60, 0x801C0600, {0, kShell});
    ps1_w32(0x801C0600 + 4 * 0x2E, kFragment);
  }
  // A turning actor as its spawn row leaves it (mode 0).
  static Ps1Address spawn(i32 x, i32 z, i32 yaw, u8 subtype, u8 approach = 0, bool on_screen = false) {
    const Ps1Address r = kit_place(kPool20, kSlot, 1, kKind, on_screen ? 0x83 : 3);
    ps1_w8(r + 3, subtype);
    put(r, x, -1, z);
    ps1_store<i16>(r + 0x56, c_s16(yaw));
    ps1_w8(r + 0x0D, approach);
    return r;
  }
  KitRows rows_;
};

TEST_F(TurningActor, UnseenItWaitsThenTurnsItsTurretOntoThePlayerAndFiresBurstsThirtyFramesApart) {
  player_at(1000, -1, 200, 0);  // behind it: never seen
  const Ps1Address r = spawn(1000, 1000, 2048 - 200, 0, 0, true);
  EXPECT_EQ(run(r, 30), "1:1/0/0");
  const auto& a = ps1_rec<ActorRecord>(r);
  EXPECT_EQ(a.scale[1], 0x300);
  EXPECT_EQ(ps1_r8(r + 0x332), kTurnerSolid);
  EXPECT_EQ(ps1_load<i16>(r + 0x6E), 64);
  EXPECT_EQ(ps1_load<i16>(r + 0xB2), 64);
  EXPECT_EQ(ps1_r32(r + 0x78), 0x80114698u);
  EXPECT_EQ(ps1_r8(r + 0x300 + 6), 11);
  EXPECT_EQ(ps1_load<i16>(r + 0x56), 2048 - 200);
  static u32 value, y, radius;
  kit_object_frame([] {
    value = ps1_r32(kNearObjectValuesAddr);
    const auto& e = ps1_rec<NearObjectEntry>(kNearObjectQueueAddr);
    y = e.centre[1];
    radius = (e.flags & 0x1FF) * 4u;
  });
  EXPECT_EQ(value, 0x04080000u);
  EXPECT_EQ(static_cast<i16>(y), ps1_load<i16>(r + 0x182) - 140);
  EXPECT_EQ(radius, 280u);

  // Seen, the body turns 6 a frame and the turret 6 more on top of it until
  // the turret points at him; only then the burst.
  player_at(1000, -1, 1800, 0);
  kit_take_sounds();
  const std::string s = run(r, 80);
  const std::size_t burst = s.find(":1/3/0");
  ASSERT_NE(burst, std::string::npos) << s;
  const i32 aim = c_angle(ps1_load<i16>(r + 0x56) + ps1_load<i16>(r + 0x32C));
  EXPECT_NEAR(aim, 2048, 64);
  // By now the body faces him and the turret has settled back over it.
  EXPECT_NEAR(ps1_load<i16>(r + 0x56), 2048, 1);
  EXPECT_EQ(ps1_load<i16>(r + 0x32C), 0);
  const std::vector<std::string> shells = [] {
    std::vector<std::string> v;
    for (const std::string& c : foe_log().calls)
      if (c.rfind("shell", 0) == 0) v.push_back(c);
    return v;
  }();
  ASSERT_EQ(shells.size(), 2u) << s;
  // Each burst: one shell 192 along the turret from joint 1, 65 up, flying
  // at 48 a frame toward the point 512 further on and 80 lower.
  i32 x, sy, z, vx, vy, vz;
  ASSERT_EQ(std::sscanf(shells[0].c_str(), "shell 3 @%d,%d,%d v%d,%d,%d", &x, &sy, &z, &vx, &vy, &vz), 6) << shells[0];
  const i16* j1 = reinterpret_cast<const i16*>(a.joint_pos[1]);
  EXPECT_NEAR(std::hypot(x - j1[0], z - j1[2]), 192, 1.5);
  EXPECT_EQ(sy, j1[1] - 65);
  EXPECT_NEAR(std::hypot(vx, vy, vz), 48 * 256, 128);
  EXPECT_NEAR(std::atan2(double(vy), std::hypot(vx, vz)), std::atan2(80.0, 512.0), 0.01);
  std::vector<i32> sounds = kit_take_sounds();
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), kSoundTurnerShell), 2);
  // The clip reaches its last (tenth) frame 9 frames after it began, which
  // ends the burst with a cooldown of 30; then the next.
  int f0 = 0, f1 = 0, f2 = 0;
  ASSERT_EQ(std::sscanf(s.c_str() + s.rfind(' ', burst) + 1, "%d:1/3/0 %d:1/1/0 %d:1/3/0", &f0, &f1, &f2), 3) << s;
  EXPECT_EQ(f2 - f1, 31) << s;
  EXPECT_EQ(f1 - f0, 9) << s;
}

TEST_F(TurningActor, SeenItApproachesDrivesAtThePlayerUntilTheSlabStopsItThenBacksOffForSixtyFrames) {
  player_at(256, -41, 1800, 0);  // on the slab, beyond its side
  const Ps1Address r = spawn(256, 300, 2048, 0x11, 2);
  const std::string s = run(r, 200);
  // Waiting, the one approach frame (it sees him at once), then the drive.
  int seen = 0, drive = 0, wall = 0, turn = 0;
  ASSERT_EQ(std::sscanf(s.c_str(), "1:1/0/0 %d:1/2/0 %d:1/1/0 %d:1/4/0 %d:1/1/0", &seen, &drive, &wall, &turn), 4) << s;
  EXPECT_EQ(drive, seen + 1);
  EXPECT_EQ(turn, wall + 61);  // 60 frames backing off, then the timer's end
  EXPECT_EQ(ps1_load<i16>(r + 0x44), 160);
  // 10 a frame from z 300 until the box met the slab's side at 1536.
  EXPECT_NEAR(wall - drive, (1536 - 60 - 300) / 10, 2);
  SetUp();
  player_at(256, -41, 1800, 0);
  const Ps1Address q = spawn(256, 300, 2048, 0x11, 2);
  run(q, wall);
  const i32 stopped = pos(q)[2];
  EXPECT_LE(stopped, 1536 - 60);
  EXPECT_GT(stopped, 1536 - 60 - 10);
  run(q, 61);
  EXPECT_EQ(pos(q)[2], stopped - 600);
  EXPECT_EQ(pos(q)[1], -1);
}

namespace {
bool g_carried;
void hit_carried() {
  hit_it();
  ps1_w8(kPlayerRecordAddr + 0x76, g_carried ? 1 : 0);
  ps1_w32(kPlayerRecordAddr + 0xC0, g_carried ? turner() : 0);
}
}  // namespace

TEST_F(TurningActor, HitsAreReadAFrameLateAndKnockItBackByTheSideTheyCameFromOnceTheyReachTheThreshold) {
  struct Case {
    const char* what;
    u32 value;
    i32 dx, dz;
    bool carried;
    const char* after;  // state change in the frame the hit is read
    i32 sound, life, accumulated, clip;
  };
  const Case cases[] = {
      {"below the threshold", 0x0800000C, 0, -100, false, "", kSoundEnemyHit, 52, 12, 0},
      {"carrying the player", 0x08000018, 0, -100, true, "", kSoundEnemyHit, 40, 0, 0},
      {"from the front", 0x08000018, 0, -100, false, "1:1/5/0", kSoundEnemyKnockBack, 40, 0, 0},
      {"from behind", 0x08000018, 0, 100, false, "1:1/5/1", kSoundEnemyKnockBack, 40, 0, 0},
      {"from its left", 0x08000018, -100, 0, false, "1:1/5/2", kSoundEnemyKnockBack, 40, 0, 3},
      {"from its right", 0x08000018, 100, 0, false, "1:1/5/2", kSoundEnemyKnockBack, 40, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    player_at(1000, -1, 1900, 0);
    const Ps1Address r = spawn(1000, 1000, 0, 0);
    run(r, 1);
    g_hit_value = c.value;
    g_hit_dx = c.dx;
    g_hit_dz = c.dz;
    g_carried = c.carried;
    kit_take_sounds();
    EXPECT_EQ(run(r, 1, &hit_carried), "1:1/0/0");
    EXPECT_EQ(ps1_load<i16>(r + 0x6E), 64);
    const std::vector<i32> from = pos(r);
    EXPECT_EQ(run(r, 1), std::string(c.after).empty() ? "1:1/0/0" : c.after);
    EXPECT_EQ(kit_take_sounds(), std::vector<i32>{c.sound});
    EXPECT_EQ(ps1_load<i16>(r + 0x6E), c.life);
    EXPECT_EQ(ps1_load<i16>(r + 0xB2), 64);
    EXPECT_EQ(ps1_load<i16>(r + 0x328), c.accumulated);
    EXPECT_EQ(ps1_rec<ActorRecord>(r).colour, 0x7FFF);
    if (c.after[0] == 0) continue;
    EXPECT_EQ(ps1_r8(r + 0x332), kTurnerSolid | kTurnerKnocked);
    EXPECT_EQ(ps1_r8(r + 0xAC), c.clip);
    // Recoils from the frame the hit is read: 8 frames of slide at 140 less
    // 10 a frame (840 sixteenths), or the knocked clip played once; then it
    // turns and drives again.
    const std::string rest = run(r, 20);
    const i32 moved = pos(r)[2] - from[2];
    if (c.clip == 0) {
      EXPECT_EQ(rest.substr(7), " 7:1/1/0") << rest;
      EXPECT_NEAR(moved, c.dz < 0 ? 52 : -52, 1);
    } else {
      EXPECT_EQ(moved, 0);
      EXPECT_NE(rest.find(":1/1/0"), std::string::npos) << rest;
      EXPECT_EQ(ps1_r8(r + 0xAC), 0);
    }
    EXPECT_EQ(ps1_r8(r + 0x332), kTurnerSolid);
  }
}

TEST_F(TurningActor, ALifeTakenToZeroBlowsItUpAtItsTurretAndLeavesAWreckThatDropsTheRider) {
  player_at(1000, -1, 1900, 0);
  const Ps1Address r = spawn(1000, 1000, 0, 0);
  run(r, 1);
  g_hit_value = 0x08000050;
  g_hit_dx = 0;
  g_hit_dz = -100;
  g_carried = true;
  ps1_w32(kPlayerPresenceMaskAddr, pool_bit(0));
  run(r, 1, &hit_carried);
  kit_take_sounds();
  const i16* j = reinterpret_cast<const i16*>(ps1_rec<ActorRecord>(r).joint_pos[1]);
  const std::vector<i32> j1{j[0], j[1], j[2]};
  const std::string j0 = std::to_string(ps1_load<i16>(r + 0x180)) + "," + std::to_string(ps1_load<i16>(r + 0x182)) +
                         "," + std::to_string(ps1_load<i16>(r + 0x184));
  EXPECT_EQ(run(r, 1), "1:0/6/0");
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{});
  EXPECT_EQ(effects_but_drops(), std::vector<std::string>{"128/64 f5 @" + std::to_string(j1[0]) + "," +
                                                         std::to_string(j1[1]) + "," + std::to_string(j1[2])});
  EXPECT_EQ(foe_drops(), "drop row 0 " + j0);
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0x76), 0);  // the rider's carry link is gone
  const auto& h = ps1_rec<ObjectHeader>(r);
  EXPECT_EQ(h.flags, 1);
  EXPECT_EQ(h.kind, 0);
  EXPECT_EQ(h.subtype, 1);
  EXPECT_EQ(h.slot, 1);
  EXPECT_EQ(ps1_r8(r + 0x332) & kTurnerSolid, 0);
  // Put at the turret point and thrown 48 back (yaw 0 faces -z) and 64 up.
  EXPECT_EQ(pos(r), (std::vector<i32>{j1[0], j1[1] - 64, j1[2] + 48}));
  EXPECT_EQ(ps1_r32(kPool20.occupancy) & pool_bit(kSlot), pool_bit(kSlot));
}

TEST_F(TurningActor, ATargetInFrontOfItsBodyDrawsThreeWavesOfFragmentPairsAfterATwentyFrameDelay) {
  for (const bool near : {true, false}) {
    SCOPED_TRACE(near);
    SetUp();
    player_at(1000, -1, near ? 1000 : 1800, 0);
    const Ps1Address r = spawn(1000, 200, 2048, 0, 0);  // off screen: its turret never fires
    // The player's probe point where his frame update leaves it: at him,
    // straight ahead of the body.
    kit_words(kPlayerRecordAddr + 0xC4, {u32(1000) | u32(0xFFFF) << 16, u32(near ? 1000 : 1800)});
    const int stepping = frames_until_state(r, 1);
    ASSERT_GT(stepping, 0);
    kit_take_sounds();
    // Armed in its first stepping frame, which counts the delay's first of
    // 20; then a wave every 6 frames.
    std::vector<int> waves;
    for (int f = 1; f <= 45; ++f) {
      const std::size_t before = foe_log().calls.size();
      kit_object_frame();
      if (foe_log().calls.size() != before) waves.push_back(f);
    }
    EXPECT_EQ(waves, (std::vector<int>{21, 27, 33})) << (near ? "near" : "far");
    std::vector<i32> sounds = kit_take_sounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), kSoundTurnerFragment), 6);
    const i16* j = reinterpret_cast<const i16*>(ps1_rec<ActorRecord>(r).joint_pos[1]);
    const i32 side = near ? 40 : 143, dy = near ? 120 : 34;
    const std::string pitch = near ? " pitch 0" : " pitch 128";
    // Facing +z: 128 ahead, the first to its -x side.
    auto p = [&](i32 dx) {
      return "fragment 66 @" + std::to_string(j[0] - dx) + "," + std::to_string(j[1] + dy) + "," +
             std::to_string(j[2] + 128) + pitch;
    };
    EXPECT_EQ(foe_log().calls[0], p(side));
    EXPECT_EQ(foe_log().calls[1], p(-side));
    EXPECT_EQ(foe_log().calls.size(), 6u);
  }
}

TEST_F(TurningActor, UnderOverlay0AItTakesItsModelFromTheAreaTableAndAThirdPointDefeatReleasesIt) {
  load(kSt0a);
  // The model only in the area's table: the stage table's rows moved there.
  const u32 n = ps1_r32(kStageModelEntryTableAddr);
  std::memcpy(ps1_to_host(kAreaModelEntryTableAddr), ps1_to_host(kStageModelEntryTableAddr), 4 + 16 * n);
  ps1_w32(kStageModelEntryTableAddr, 0);
  player_at(1000, -1, 1900, 0);
  const Ps1Address r = spawn(1000, 1000, 0, 1);
  EXPECT_EQ(run(r, 2), "1:1/0/0");
  EXPECT_EQ(ps1_r32(r + 0x78), 0x80116188u);
  EXPECT_EQ(ps1_load<i16>(r + 0x44), 160);  // a driver
  g_hit_value = 0x08000040;
  g_hit_dx = 0;
  g_hit_dz = -100;
  g_carried = false;
  run(r, 1, &hit_carried);
  const i16* j = reinterpret_cast<const i16*>(ps1_rec<ActorRecord>(r).joint_pos[2]);
  const std::string j2 = std::to_string(j[0]) + "," + std::to_string(j[1]) + "," + std::to_string(j[2]);
  EXPECT_EQ(run(r, 1), "1:2/6/0");
  EXPECT_EQ(effects_but_drops(), std::vector<std::string>{"128/64 f5 @" + j2});
  EXPECT_EQ(foe_logged("release"), "");
  kit_object_frame();
  EXPECT_EQ(foe_logged("release"), "release");
  EXPECT_EQ(ps1_r32(kPool20.occupancy) & pool_bit(kSlot), 0u);
}
