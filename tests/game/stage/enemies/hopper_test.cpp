// The hopper on the kit's stage: spawned by subtype, waiting until struck,
// hits read one frame late, hopping back and running from the player, downed
// with its bursts and bounced by kicks for its pickups, and the distance
// despawn; then the small actor routines of the stage scripts.
#include "bind/st05.h"
#include "bind/st0c.h"
#include "tests/game/stage/enemies/foe_fixture.h"

namespace {

constexpr u32 kKind = 5;
constexpr u32 kSlot = 3;

struct HopperOverlay {
  u32 stage;
  Ps1Address states;
  i32 (*frame)(Ps1Address);
  i32 (*modes[3])(Ps1Address);
  i32 (*states_fn[5])(Ps1Address);
};
#define HOPPER_OVERLAY(ns, stage, table)                                                                     \
  HopperOverlay {                                                                                            \
    stage, table, &ns::Stg_run_state_clear_f35C,                                                             \
        {&ns::Stg_hopper_init, &ns::Stg_actor_shadow_step, &ns::Stg_actor_shadow_release},                  \
        {&ns::Stg_hopper_wait_hit, &ns::Stg_hopper_hop_short, &ns::Stg_hopper_hop_back,                      \
         &ns::Stg_hopper_bounce_drop, &ns::Stg_hopper_chase_player},                                        \
  }
const HopperOverlay kSt05 = HOPPER_OVERLAY(st05, 5, 0x80130AB8);
const HopperOverlay kSt0c = HOPPER_OVERLAY(st0c, 0xC, 0x8010CE80);

// The down state's burst counter values, its joint sets and the defeat joints.
constexpr u8 kBurstAt[4] = {2, 10, 20, 30};
constexpr u8 kJointSets[16] = {1, 2, 3, 4, 4, 3, 2, 1, 0, 1, 0, 1, 2, 2, 2, 2};
constexpr u8 kDefeatJoints[4] = {3, 1, 4, 2};

class Hopper : public FoeTest {
 protected:
  void SetUp() override {
    FoeTest::SetUp();
    load(kSt05);
  }
  // The overlay's hopper block as its stage data holds it, the kind's routine
  // list, its parameter rows (row 1: 3 hit points, knock-back at 10) and a
  // model whose five joints stand apart; the weapon's class meets the foe's.
  void load(const HopperOverlay& o) {
    stage(o.stage);
    for (u32 i = 0; i < 3; ++i) ps1_w32(o.states - 12 + 4 * i, game_fn_addr(o.modes[i]));
    for (u32 i = 0; i < 5; ++i) ps1_w32(o.states + 4 * i, game_fn_addr(o.states_fn[i]));
    kit_box(o.states + 0x14, -30, 30, -30, 30, -60, 0);
    kit_bytes(o.states + 0x20, kBurstAt, 4);
    kit_bytes(o.states + 0x24, kJointSets, 16);
    kit_bytes(o.states + 0x34, kDefeatJoints, 4);
    class20_kind(kKind, game_fn_addr(o.frame));
    kind_params(kKind, {{9, 9}, {3, 10}});
    std::vector<Clip> clips(41, Clip{4});
    clips[4] = Clip{6, {}, true};  // the bounce loops
    foe_model(kKind, clips);
    for (u32 j = 1; j < 5; ++j) {  // joint j hangs 20 j above the root by offset j
      ps1_w8(kKitAnimData + 0x100 + 16 + 4 * j + 2, c_u8(j));
      kit_words(kKitAnimData + 0x80 + 8 * j, {u32(c_u16(-20 * static_cast<i32>(j))) << 16, 0});
    }
    classes_meet(2, 4);
  }
  // A hopper as its spawn row leaves it (mode 0), at a point, facing `yaw`.
  static Ps1Address spawn(u8 subtype, i32 x, i32 z, i32 yaw) {
    const Ps1Address r = kit_place(kPool20, kSlot, 1, kKind);
    ps1_w8(r + 3, subtype);
    put(r, x, -1, z);
    ps1_store<i16>(r + 0x56, c_s16(yaw));
    return r;
  }
  // Object frames until the record's step byte is `s` (at most `limit`); the frames run.
  static int frames_until_step(Ps1Address r, u8 s, int limit = 200) {
    for (int f = 1; f <= limit; ++f) {
      kit_object_frame();
      if (ps1_r8(r + 10) == s) return f;
    }
    return -1;
  }
  static u16 flags(Ps1Address r) { return ps1_r16(r + 0x348); }
  static i16 life(Ps1Address r) { return ps1_load<i16>(r + 0x6E); }
  static i32 dist2(Ps1Address r) {
    const i32 dx = ps1_load<i16>(r + 0x14) - ps1_load<i16>(kPlayerRecordAddr + 0x14);
    const i32 dz = ps1_load<i16>(r + 0x18) - ps1_load<i16>(kPlayerRecordAddr + 0x18);
    return dx * dx + dz * dz;
  }
};

u32 g_hit_value;
i32 g_hit_dx, g_hit_dz;
// The weapon's sphere at the hopper's body (offset by the test's dx, dz: the
// side the hit comes from).
void hit_it() {
  const Ps1Address r = kPool20.first + kSlot * kPool20.size;
  FoeTest::weapon_sphere(ps1_load<i16>(r + 0x14) + g_hit_dx, ps1_load<i16>(r + 0x16) - 40,
                         ps1_load<i16>(r + 0x18) + g_hit_dz, 40, g_hit_value);
}
void hit(u32 value, i32 dx = 0, i32 dz = 20) {
  g_hit_value = value;
  g_hit_dx = dx;
  g_hit_dz = dz;
}

TEST_F(Hopper, TheSubtypeChoosesTheFirstStateAndTheBodyIsAHarmlessSphereAboveItsFeet) {
  struct Case {
    u8 subtype;
    const char* first;  // mode/state/step after the spawn frame
    u16 flags;
  } cases[] = {
      {0, "1:1/0/1", 0x010E},
      {1, "1:1/2/1", 0x0006},  // the hop back, no hits until it ends (knock-back off while hopping)
      {2, "1:1/3/1", 0x0122},  // placed down: bouncing at once
      {3, "1:0/0/1", 0x010E},  // no state: the init runs again (and its run the state byte's)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.subtype));
    SetUp();
    player_at(300, -1, 1800, 0);
    const Ps1Address r = spawn(c.subtype, 1000, 1000, 0);
    static u32 value, sphere;
    static i32 y;
    static std::string shadows;
    value = sphere = 0;
    EXPECT_EQ(run(r, 1, [] {
                value = ps1_r32(kNearObjectValuesAddr);
                const auto& e = ps1_rec<NearObjectEntry>(kNearObjectQueueAddr);
                y = e.centre[1];
                sphere = e.flags;
                shadows = kit_shadows();
              }),
              c.first);
    EXPECT_EQ(flags(r), c.flags);
    EXPECT_EQ(life(r), 3);
    EXPECT_EQ(ps1_load<i16>(r + 0xB0), 3);
    EXPECT_EQ(ps1_r32(r + 0x78), kSt05.states + 0x14);
    EXPECT_EQ(ps1_load<i16>(r + 0x37E), 299);  // the init's own run counted one frame
    EXPECT_EQ(value, 0x04000000u);
    EXPECT_EQ(sphere, 0x8000u | 40 / 4);
    EXPECT_EQ(y, pos(r)[1] - 40);
    EXPECT_NE(shadows.find("48/512/0"), std::string::npos) << shadows;
  }
}

TEST_F(Hopper, HitsReadAFrameLate) {
  struct Case {
    const char* what;
    u32 value;
    i32 dz;  // the weapon's side: + in front of a hopper facing +z
    const char* after;  // mode/state/step once the hit is read
    i16 life;
    std::vector<i32> sounds;
  } cases[] = {
      // Damage in the word wakes the waiting hopper even so.
      {"a touch without attacker bits only sounds", 0x00000005, 20, "1:1/4/0", 3, {kSoundEnemyNoDamage}},
      {"a plain hit below the knock-back sum restarts the state silently", 0x08000002, 20, "1:1/0/1", 1, {}},
      {"a knock-back hit from the front hops it back", 0x28000001, 20, "1:1/2/1", 2, {kSoundEnemyKnockBack}},
      {"a knock-back hit from behind hops it forward", 0x28000001, -20, "1:1/1/1", 2, {kSoundEnemyKnockBack}},
      {"an overkill hit downs it and it bounces at once", 0x08000007, 20, "1:1/3/1", -1,
       {kSoundEnemyHit, kSoundEnemyKnockBack}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    player_at(300, -1, 300, 0);
    const Ps1Address r = spawn(0, 1000, 1000, 2048);  // facing +z
    run(r, 2);
    kit_take_sounds();
    hit(c.value, 0, c.dz);
    EXPECT_EQ(run(r, 1, &hit_it), "1:1/0/1");
    EXPECT_EQ(life(r), 3);
    EXPECT_EQ(run(r, 1), c.after);
    EXPECT_EQ(life(r), c.life);
    EXPECT_EQ(kit_take_sounds(), c.sounds);
    EXPECT_EQ(ps1_rec<ActorRecord>(r).colour, c.life == -1 ? 0x190C : c.life == 3 ? 0x4210 : 0x7FFF);
  }
}

TEST_F(Hopper, ADownedHopperBurstsAtItsJointsAndLiesWithoutDroppingOnTheFirstBounce) {
  player_at(300, -1, 300, 0);
  const Ps1Address r = spawn(0, 1000, 1000, 2048);
  run(r, 2);
  hit(0x08000003);
  run(r, 1, &hit_it);
  std::vector<std::string> expect;
  for (u32 i = 0; i < 4; ++i) {
    const Ps1Address j = r + 0x180 + 8 * kDefeatJoints[i];
    expect.push_back("131/3 f1 @" + std::to_string(ps1_load<i16>(j)) + "," +
                     std::to_string(ps1_load<i16>(j + 2) - 12 * static_cast<i32>(i)) + "," +
                     std::to_string(ps1_load<i16>(j + 4)));
  }
  kit_take_sounds();
  run(r, 1);
  EXPECT_EQ(effects_but_drops(), expect);
  EXPECT_EQ(ps1_load<i16>(r + 0xB2), -1);
  EXPECT_EQ(flags(r) & (kHopperHits | kHopperKnockBack | kHopperDown), kHopperDown);
  // Two bounces (a landing sound each), then it lies (clip 5) once the bounce clip wraps.
  const std::string lie = run(r, 60);
  EXPECT_NE(lie.find(":1/3/2"), std::string::npos) << lie;
  EXPECT_NE(lie.find(":1/3/4"), std::string::npos) << lie;
  EXPECT_EQ(kit_take_sounds(), (std::vector<i32>{kSoundEnemyHit, kSoundEnemyKnockBack, kSoundHopperLanding,
                                                 kSoundHopperLanding}));
  EXPECT_EQ(ps1_r8(r + 0xAC), 5);
  EXPECT_EQ(pos(r)[1], -1);
  EXPECT_EQ(foe_drops(), "");
  EXPECT_EQ(flags(r) & (kHopperLanded | kHopperBounced), kHopperLanded | kHopperBounced);
  // Lying, it puts out four smoke bursts (flags 3) at each counter value of its 64-frame cycle.
  const std::size_t before = effects_but_drops().size();
  run(r, 64);
  const auto fx = effects_but_drops();
  EXPECT_EQ(fx.size(), before + 16);
  EXPECT_EQ(fx.back().substr(0, 8), "131/0 f3");
}

TEST_F(Hopper, KicksBounceADownedHopperForAPickupOnEachFirstLandingAtMostThreeTimes) {
  player_at(300, -1, 300, 0);
  const Ps1Address r = spawn(2, 1000, 1000, 2048);  // placed down
  for (int kick = 1; kick <= 4; ++kick) {
    SCOPED_TRACE(kick);
    ASSERT_GT(frames_until_step(r, 4), 0);
    hit(0x20000000, 0, 20);  // a kick: knock-back, no damage
    run(r, 1, &hit_it);
    EXPECT_EQ(run(r, 1), "1:1/3/1");
    ASSERT_GT(frames_until_step(r, 2), 0);  // the first landing
    // Each drop is row 1's two crystals, sprayed from where it landed.
    EXPECT_EQ(drop_count(), static_cast<u32>(2 * std::min(kick, 3)));
    if (kick <= 3) EXPECT_EQ(last_drop(), pos(r));
  }
  EXPECT_EQ(ps1_load<i16>(r + 0x37C), 3);
  // After the third drop the lying bursts stop.
  ASSERT_GT(frames_until_step(r, 4), 0);
  const std::size_t before = effects_but_drops().size();
  run(r, 64);
  EXPECT_EQ(effects_but_drops().size(), before);
}

TEST_F(Hopper, KnockedBackItHopsBackThenRunsFromThePlayerOnTheGround) {
  player_at(1000, -1, 300, 0);
  const Ps1Address r = spawn(0, 1000, 800, 0);  // facing -z, the player in front
  run(r, 2);
  hit(0x28000001, 0, -20);
  run(r, 1, &hit_it);
  // Turned away from the hit's side, it hops back (toward the player's side) and lands.
  const std::string hop = run(r, 80);
  EXPECT_EQ(hop.substr(0, 7), "1:1/2/1") << hop;
  EXPECT_NE(hop.find(":1/2/3"), std::string::npos) << hop;
  EXPECT_NE(hop.find(":1/2/4"), std::string::npos) << hop;
  EXPECT_NE(hop.find(":1/4/1"), std::string::npos) << hop;
  EXPECT_EQ(flags(r) & (kHopperKnockBack | kHopperHitsOn), kHopperKnockBack | kHopperHitsOn);
  EXPECT_EQ(ps1_r8(r + 0x110), 6);
  // Running, it turns its back on the player by 24 a frame, then gains
  // distance on the floor.
  EXPECT_EQ(run(r, 90), "1:1/4/1");
  const i32 away = Bearing_between_svec(kPlayerRecordAddr + 0x14, r + 0x14);
  EXPECT_LE(std::abs(ps1_load<i16>(r + 0x56) - away), 24) << away;
  const i32 d0 = dist2(r);
  EXPECT_EQ(run(r, 10), "1:1/4/1");
  EXPECT_GT(dist2(r), d0);
  EXPECT_EQ(pos(r)[1], -1);
}

TEST_F(Hopper, FarFromThePlayerItIsFreedOnlyAfterItsFirst300FramesAndNeverWhenKept) {
  for (bool kept : {false, true}) {
    SCOPED_TRACE(kept);
    SetUp();
    player_at(6000, -1, 6000, 0);
    const Ps1Address r = spawn(0, 1000, 1000, 0);
    if (kept) ps1_w8(r + 6, ps1_r8(r + 6) | 0x80);
    run(r, 300);
    EXPECT_NE(ps1_r32(kPool20.occupancy) & pool_bit(kSlot), 0u);
    run(r, 1);
    EXPECT_EQ((ps1_r32(kPool20.occupancy) & pool_bit(kSlot)) != 0, kept);
  }
}

TEST_F(Hopper, UnderOverlay0CItReadsThatOverlaysBlock) {
  load(kSt0c);
  player_at(300, -1, 300, 0);
  const Ps1Address r = spawn(0, 1000, 1000, 2048);
  run(r, 2);
  EXPECT_EQ(ps1_r32(r + 0x78), kSt0c.states + 0x14);
  hit(0x08000009);
  run(r, 1, &hit_it);
  EXPECT_EQ(run(r, 1), "1:1/3/1");
  EXPECT_EQ(effects_but_drops().size(), 4u);
}

TEST_F(Hopper, TheSecondInstancesHitRoutineBurstsAtItsOwnJoints) {
  const Ps1Address r = spawn(0, 1000, 1000, 0);
  run(r, 1);
  constexpr u8 joints_b[4] = {4, 4, 4, 4};
  kit_bytes(0x80130B88, joints_b, 4);
  ps1_w32(r + 0x35C, 0x08000009);
  EXPECT_EQ(st05::Stg_actor_shadow_take_hit_b(r), 1);
  const auto fx = effects_but_drops();
  ASSERT_EQ(fx.size(), 4u);
  const Ps1Address j = r + 0x180 + 8 * 4;
  EXPECT_EQ(fx[3], "131/3 f1 @" + std::to_string(ps1_load<i16>(j)) + "," + std::to_string(ps1_load<i16>(j + 2) - 36) +
                       "," + std::to_string(ps1_load<i16>(j + 4)));
}

TEST_F(Hopper, StageScriptActorsFaceThePlayerByAPlainDifference) {
  const Ps1Address r = kit_place(kPool20, 4, 3);
  put(r, 1000, -1, 1000);
  struct Case {
    i32 px, pz;  // the player
    i32 turn;    // the yaw against the bearing to him
    i32 faces;
  } cases[] = {
      {1000, 2000, 0, 1}, {1000, 2000, 79, 1}, {1000, 2000, -79, 1}, {1000, 2000, 80, 0}, {1000, 2000, -80, 0},
      // Across the wrap of the turn the difference is not wrapped: a yaw a few
      // units round from the bearing does not face it.
      {1000, 0, 4096 - 5, 0}, {1000, 0, -5, 1},
  };
  for (const Case& c : cases) {
    player_at(c.px, -1, c.pz, 0);
    const i32 bearing = Bearing_between_vec(r + 0x1C, kPlayerRecordAddr + 0x1C);
    const i32 turn = bearing > 2048 && c.turn > 2048 ? c.turn - 8192 : c.turn;
    ps1_store<i16>(r + 0x56, c_s16(bearing + turn));
    EXPECT_EQ(st05::Stg_actor_faces_player(r), c.faces) << c.px << "," << c.pz << " turn " << c.turn;
  }
}

i32 script_mode(Ps1Address r) {
  foe_log().add("mode " + std::to_string(ps1_r8(r + 8)));
  return 0;
}

TEST_F(Hopper, StageScriptActorsStartTheirSpawnClipAndListThemselvesAsContacts) {
  KitRows rows;
  rows.add(0x80030200, &script_mode, "script mode");
  rows.install();
  const Ps1Address r = kit_place(kPool20, 4, 1, kKind);
  ps1_store<i16>(r + 0x14, 700);
  ps1_store<i16>(r + 0x16, -1);
  ps1_store<i16>(r + 0x18, 900);
  ps1_store<i16>(r + 0x56, 1024);
  ps1_w8(r + 0x0D, 9);
  ps1_w8(r + 0x0E, 2);
  ps1_w32(r + 0x44, 77);
  st05::Stg_actor_init_with_anim_f0E(r);
  EXPECT_EQ(ps1_r8(r), 3);
  EXPECT_EQ(ps1_r8(r + 8), 1);
  EXPECT_EQ(ps1_r8(r + 0x0D), 0);
  EXPECT_EQ(ps1_load<i32>(r + 0x20), -1 * 65536);
  EXPECT_EQ(ps1_load<i32>(r + 0x3C), 900 * 65536);
  EXPECT_EQ(ps1_load<i16>(r + 0x30), 900);
  EXPECT_EQ(ps1_load<i16>(r + 0x5E), 1024);
  EXPECT_EQ(ps1_r32(r + 0x44), 0u);
  EXPECT_EQ(ps1_r32(r + 0x94), ps1_r32(ps1_r32(r + 0x90) + 8));  // clip 2 at its frame 0
  // Its frame routine runs the mode table's routine and lists it for contacts:
  // type 1 in state 0, 3 in any other.
  ps1_w32(0x80131974 + 4, 0x80030200);
  ps1_w32(kContactQueueWriteAddr, kContactQueueAddr);
  st05::Stg_actor_step_shadow_and_hit(r);
  ps1_w8(r + 9, 2);
  st05::Stg_actor_step_shadow_and_hit(r);
  EXPECT_EQ(foe_logged("mode"), "mode 1 mode 1");
  const auto& q = ps1_rec<ContactRequest>(kContactQueueAddr);
  const auto& q2 = ps1_rec<ContactRequest>(kContactQueueAddr + 12);
  EXPECT_EQ(q.source, r);
  EXPECT_EQ(q.type, 1);
  EXPECT_EQ(q.part, -1);
  EXPECT_EQ(q2.type, 3);
}

}  // namespace
