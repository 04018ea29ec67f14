// The dash-and-hop walker as the player meets it on the kit's stage: spawned
// idle, seeing the player, chasing and dashing into the wall, stunned by hits
// read one frame late, thrown, lying stunned and defeated with its pickups.
#include "bind/st09.h"
#include "bind/st14.h"
#include "tests/game/stage/enemies/foe_fixture.h"

namespace {

constexpr u32 kRelease = 0x80030120;
constexpr u32 kKind = 3;
i32 release(Ps1Address r) {
  foe_log().add("release");
  func_80031824(r);
  return 0;
}

struct DashOverlay {
  u32 stage;
  Ps1Address block;
  i32 (*run)(Ps1Address), (*init)(Ps1Address), (*update)(Ps1Address);
  i32 (*states[9])(Ps1Address);
  i32 (*dash[3])(Ps1Address);
};
const DashOverlay kSt09{9,
                        0x8011E09C,
                        &st09::Stg_actor_run,
                        &st09::Stg_actor_init,
                        &st09::Stg_actor_update,
                        {&st09::Stg_actor_idle_wait, &st09::Stg_actor_walk_step, &st09::Stg_actor_turn_to_heading,
                         &st09::Stg_actor_chase_until_dash_range, &st09::Stg_dispatch_state_b,
                         &st09::Stg_actor_back_off_facing_player, &st09::Stg_dispatch_zero_or_other_state,
                         &st09::Stg_idle_chase_actor_7, &st09::Stg_dispatch_zero_or_other_state},
                        {&st09::Stg_actor_dash_windup, &st09::Stg_actor_dash_until_blocked,
                         &st09::Stg_actor_dash_recover_wait}};
const DashOverlay kSt14{0x14,
                        0x80115BD4,
                        &st14::Stg_actor_run,
                        &st14::Stg_actor_init,
                        &st14::Stg_actor_update,
                        {&st14::Stg_actor_idle_wait, &st14::Stg_actor_walk_step, &st14::Stg_actor_turn_to_heading,
                         &st14::Stg_actor_chase_until_dash_range, &st14::Stg_dispatch_state_b,
                         &st14::Stg_actor_back_off_facing_player, &st14::Stg_dispatch_zero_or_other_state,
                         &st14::Stg_idle_chase_actor_7, &st14::Stg_dispatch_zero_or_other_state},
                        {&st14::Stg_actor_dash_windup, &st14::Stg_actor_dash_until_blocked,
                         &st14::Stg_actor_dash_recover_wait}};

class DashWalker : public FoeTest {
 protected:
  void SetUp() override {
    FoeTest::SetUp();
    rows_.add(kRelease, &release, "release");
    rows_.install();
    load(kSt09);
  }
  // The overlay's DashWalkerDataBlock as its stage data holds it, the kind's
  // routine list and parameter row: 2 hit points, stun threshold 1 (16), dash
  // contact 30, other contact 5.
  void load(const DashOverlay& o) {
    stage(o.stage);
    const Ps1Address m = o.block;
    kit_words(m, {game_fn_addr(o.init), game_fn_addr(o.update), kRelease});
    kit_box(m + 0x0C, -40, 40, -40, 40, -100, 0);
    for (u32 i = 0; i < 9; ++i) ps1_w32(m + 0x18 + 4 * i, game_fn_addr(o.states[i]));
    for (u32 i = 0; i < 3; ++i) ps1_w32(m + 0x3C + 4 * i, game_fn_addr(o.dash[i]));
    class20_kind(kKind, game_fn_addr(o.run));
    kind_params(kKind, {{2, 1, 30, 5}});
    foe_model(kKind, {{}, {}, {}, {}, {}, {}});
    sight_row(4, 30, 30, 16);
    classes_meet(2, 4);
  }
  // A walker as its spawn row leaves it (mode 0), at a point, facing `yaw`.
  Ps1Address spawn(i32 x, i32 z, i32 yaw) {
    const Ps1Address r = kit_place(kPool20, 2, 1, kKind);
    put(r, x, -1, z);
    ps1_store<i16>(r + 0x56, c_s16(yaw));
    return r;
  }
  static Ps1Address walker() { return kPool20.first + 2 * kPool20.size; }
  KitRows rows_;
};

TEST_F(DashWalker, SpawnedItIdlesAndQueuesItsHarmlessBodyAboveItsFeet) {
  player_at(300, -1, 1800, 0);
  const Ps1Address r = spawn(1000, 1000, 0);
  EXPECT_EQ(run(r, 3), "1:1/0/0");
  const auto& a = ps1_rec<ActorRecord>(r);
  EXPECT_EQ(a.scale[0], 512);
  EXPECT_EQ(a.colour, 0x4210);
  EXPECT_EQ(ps1_load<i16>(r + 0x6E), 32);
  EXPECT_EQ(ps1_load<i16>(r + 0x37C), 254);  // 256 at the init, then two idle frames
  EXPECT_EQ(ps1_r32(r + 0x78), 0x8011E0A8u);
  EXPECT_EQ(ps1_r8(r + 0x348 + 6), 4);    // sight row
  EXPECT_EQ(ps1_load<i8>(r + 0x348 + 15), -6);  // eye height -96 / 16
  EXPECT_EQ(pos(r), (std::vector<i32>{1000, -1, 1000}));
  static u32 value, y;
  static std::string shadows;
  kit_object_frame([] {
    value = ps1_r32(kNearObjectValuesAddr);
    y = ps1_rec<NearObjectEntry>(kNearObjectQueueAddr).centre[1];
    shadows = kit_shadows();
  });
  EXPECT_EQ(value, 0x05080005u);  // contact byte 11 | 0x1000000 | 0x04080000
  EXPECT_EQ(static_cast<i16>(y), -81);
  EXPECT_NE(shadows.find("1000,-1,1000 120/512/0"), std::string::npos) << shadows;
}

TEST_F(DashWalker, ItChasesOnlyWhatItsProbeSeesAndDashesIntoTheWallAfterASixteenFrameWindUp) {
  for (bool blocked : {true, false}) {
    SCOPED_TRACE(blocked);
    SetUp();
    player_at(256, -1, 1300, 0);  // facing the walker across the floor
    const Ps1Address r = spawn(256, 300, 2048);  // facing +z, toward the player and the slab's side beyond
    if (blocked) {
      wall_cell(0, 1);  // between them
      EXPECT_EQ(run(r, 40), "1:1/0/0");
      continue;
    }
    // The probe flies 100 a frame: 1,000 units to the player's eye.
    const int seen = frames_until_state(r, 3);
    EXPECT_GE(seen, 10);
    EXPECT_LE(seen, 13);
  }
  const Ps1Address r = walker();
  // Seen and in range, it winds up for 16 frames and dashes at 32 a frame
  // (512 sixteenths) until the slab's side stops it.
  const std::string dash = run(r, 17 + 13);
  EXPECT_EQ(dash.substr(0, 16), "1:1/4/0 17:1/4/1") << dash;
  EXPECT_EQ(ps1_load<i16>(r + 0x44), 512);
  EXPECT_EQ(ps1_r32(r + 0x378), 0x0100001Eu);  // the dash contact, byte 10
  while (!(ps1_r16(r + 0x35C) & kDashGroundWall)) run(r, 1);
  EXPECT_EQ(pos(r)[2], 1536 - 40);  // the last move met the slab's side: held off by the box
  EXPECT_EQ(ps1_r8(r + 0x0A), 1);
  EXPECT_EQ(ps1_rec<CameraRecord>(kCameraRecordAddr).shake, 0);
  ps1_w8(r + 6, ps1_r8(r + 6) | 0x80);  // drawn this frame: the blocked dash shakes the camera
  EXPECT_EQ(run(r, 1), "1:1/4/2");
  EXPECT_EQ(pos(r)[2], 1536 - 40);
  EXPECT_GT(ps1_rec<CameraRecord>(kCameraRecordAddr).shake, 0);
  EXPECT_EQ(ps1_r32(r + 0x378), 0x01000005u);
  EXPECT_EQ(run(r, 60), "1:1/4/2 48:1/5/0 60:1/1/0");  // 48 frames of recovery, 12 backing off
}

namespace {
u32 g_hit_value;
// The weapon's sphere at the walker's body, wherever it is.
void hit_it() {
  const Ps1Address r = kPool20.first + 2 * kPool20.size;
  FoeTest::weapon_sphere(ps1_load<i16>(r + 0x14), ps1_load<i16>(r + 0x16) - 60, ps1_load<i16>(r + 0x18), 40, g_hit_value);
}
}  // namespace

TEST_F(DashWalker, PlainHitsOnlyStunUntilTheMemoryReachesTheThresholdThenItLiesStunnedAndIsDefeated) {
  player_at(300, -1, 1800, 0);
  const Ps1Address r = spawn(1000, 1000, 0);
  kit_object_frame();
  kit_take_sounds();
  // Damage 8 (threshold 16): read in the next frame, it only sounds 163.
  g_hit_value = 0x08000008;
  EXPECT_EQ(run(r, 1, &hit_it), "1:1/0/0");
  EXPECT_EQ(ps1_load<i16>(r + 0xB2), 0);
  EXPECT_EQ(run(r, 1), "1:1/0/0");
  EXPECT_EQ(ps1_load<i16>(r + 0xB2), 8);
  EXPECT_EQ(ps1_load<i16>(r + 0x6E), 32);
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kSoundEnemyNoDamage});
  // A second 8 after the memory decayed to 7 stays below 16; 9 more reaches it.
  run(r, 1, &hit_it);
  run(r, 1);
  EXPECT_EQ(ps1_load<i16>(r + 0xB2), 14);
  g_hit_value = 0x08000004;
  run(r, 1, &hit_it);
  EXPECT_EQ(run(r, 1), "1:1/6/0");  // decayed to 12, + 4 = 16: thrown
  EXPECT_EQ(ps1_r8(r + 0xAC), 3);
  EXPECT_EQ(ps1_load<i16>(r + 0xB2), 0);
  EXPECT_EQ(ps1_load<i16>(r + 0x6E), 32);  // no life taken
  EXPECT_EQ(kit_take_sounds().back(), kSoundDashStun);
  // Two hops: the flight of the hit, the second hop (step 1), then lying stunned.
  const std::string hops = run(r, 80);
  EXPECT_EQ(hops.substr(0, 7), "1:1/6/0");
  EXPECT_NE(hops.find(":1/6/1"), std::string::npos) << hops;
  EXPECT_EQ(hops.substr(hops.size() - 5), "1/7/0") << hops;
  EXPECT_EQ(ps1_r8(r + 0xAC), 4);
  EXPECT_EQ(pos(r)[1], -1);  // back on the floor
  // Lying stunned, hits take life: 10 leaves 22 (memory 10, below the threshold), then 30 defeats it.
  const std::vector<i32> at = pos(r);
  g_hit_value = 0x0800000A;
  run(r, 1, &hit_it);
  kit_take_sounds();
  EXPECT_EQ(run(r, 1), "1:1/7/0");
  EXPECT_EQ(ps1_load<i16>(r + 0x6E), 22);
  EXPECT_EQ(ps1_rec<ActorRecord>(r).colour, 0x7FFF);
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kSoundEnemyHit});
  g_hit_value = 0x0800001E;
  run(r, 1, &hit_it);
  EXPECT_EQ(run(r, 1), "1:2/0/0");
  const std::string here = std::to_string(at[0]) + "," + std::to_string(at[1]) + "," + std::to_string(at[2]);
  EXPECT_EQ(effects_but_drops(), std::vector<std::string>{"128/0 f5 @" + here});
  EXPECT_EQ(foe_drops(), "drop row 0 " + here);
  EXPECT_EQ(foe_logged("release"), "");
  kit_object_frame();  // mode 2: the release frees the record at the frame's end
  EXPECT_EQ(foe_logged("release"), "release");
  EXPECT_EQ(ps1_r32(kPool20.occupancy) & pool_bit(2), 0u);
}

TEST_F(DashWalker, AKnockBackHitThrowsItAtOnceAndHitsDuringTheHopsOnlySound) {
  player_at(300, -1, 1800, 0);
  const Ps1Address r = spawn(1000, 1000, 0);
  kit_object_frame();
  g_hit_value = 0x28000001;
  run(r, 1, &hit_it);
  kit_take_sounds();
  EXPECT_EQ(run(r, 1), "1:1/6/0");
  kit_take_sounds();
  g_hit_value = 0x08000050;
  run(r, 1, &hit_it);
  run(r, 1);
  EXPECT_EQ(ps1_load<i16>(r + 0x6E), 32);
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kSoundEnemyNoDamage});
}

TEST_F(DashWalker, UnderOverlay14ItReadsThatOverlaysBlockAndLaunchesItsSecondHopInPlace) {
  load(kSt14);
  player_at(300, -1, 1800, 0);
  const Ps1Address r = spawn(1000, 1000, 0);
  EXPECT_EQ(run(r, 2), "1:1/0/0");
  EXPECT_EQ(ps1_r32(r + 0x78), 0x80115BE0u);
  g_hit_value = 0x28000001;
  run(r, 1, &hit_it);
  const std::string hops = run(r, 80);
  EXPECT_NE(hops.find(":1/6/1"), std::string::npos) << hops;
  EXPECT_EQ(hops.substr(hops.size() - 5), "1/7/0") << hops;
}
}  // namespace
