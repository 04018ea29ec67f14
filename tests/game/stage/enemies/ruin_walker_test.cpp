// The ruin walker as the player meets it on the kit's stage: its set-up and
// life product, the wait and the weighted wander, its probe blocked or not,
// the approach, lunge and back-off shot, drops, tumbles, hops and the defeat
// with its burst and pickups, under overlay 0x09's and 0x14's data blocks.
#include <algorithm>
#include <cmath>

#include "bind/st09.h"
#include "bind/st14.h"
#include "tests/game/stage/enemies/foe_fixture.h"

#define WALKER_OVERLAY(ns, stage, block)                                                                          \
  WalkerOverlay {                                                                                                 \
    stage, block, &ns::Stg_actor_frame_update, &ns::Stg_actor_setup, &ns::Stg_actor_mode_update, {               \
      &ns::Stg_actor_wait_or_wake, &ns::Stg_actor_turn_to_player, &ns::Stg_actor_wander_walk,                     \
          &ns::Stg_actor_charge_at_player, &ns::Stg_actor_back_off_and_fire, &ns::Stg_bounce_update,             \
          &ns::Stg_actor_drop_to_floor, &ns::Stg_actor_hops_back, &ns::Stg_actor_hops_forward,                   \
          &ns::Stg_actor_approach_pick_attack, &ns::Stg_actor_walk_at_player_timed                                \
    }                                                                                                             \
  }

namespace {

constexpr u32 kRelease = 0x80030130;
constexpr u32 kKind = 4;
i32 release(Ps1Address r) {
  foe_log().add("release");
  func_80031824(r);
  return 0;
}
// The shot kinds' frame routine: the shots fly elsewhere.
constexpr u32 kShotKindRow = 0x80030140;
i32 shot_kind(Ps1Address) { return 0; }

struct WalkerOverlay {
  u32 stage;
  Ps1Address block;
  i32 (*frame)(Ps1Address), (*setup)(Ps1Address), (*update)(Ps1Address);
  i32 (*states[11])(Ps1Address);
};
const WalkerOverlay kSt09 = WALKER_OVERLAY(st09, 9, 0x8011DE3C);
const WalkerOverlay kSt14 = WALKER_OVERLAY(st14, 0x14, 0x80115A80);

class RuinWalker : public FoeTest {
 protected:
  void SetUp() override {
    FoeTest::SetUp();
    rows_.add(kRelease, &release, "release");
    rows_.add(kShotKindRow, &shot_kind, "shot_kind");
    rows_.install();
    load(kSt09);
  }
  // The overlay's WalkerDataBlock: hop tables of five hops (start 6, peak 3),
  // wander weights, the push origin; the kind's rows 0 and 1 (4 hit points,
  // knock-back at 20, contact 12, ledge contact 9, fire cool-down 40, sight
  // row 6) and its model; a cut in the sight probe's range.
  void load(const WalkerOverlay& o, std::array<u8, 4> weights = {16, 0, 0, 0}) {
    stage(o.stage);
    const Ps1Address m = o.block;
    kit_words(m, {game_fn_addr(o.setup), game_fn_addr(o.update), kRelease});
    for (u32 i = 0; i < 11; ++i) ps1_w32(m + 0x0C + 4 * i, game_fn_addr(o.states[i]));
    kit_box(m + 0x38, -40, 40, -40, 40, -100, 0);
    for (u32 t = 0; t < 3; ++t)
      for (u32 hop = 0; hop < 5; ++hop) {
        ps1_w8(m + 0x44 + 12 * t + 2 * hop, 6);
        ps1_w8(m + 0x45 + 12 * t + 2 * hop, 3);
      }
    kit_bytes(m + 0x68, weights.data(), 4);
    class20_kind(kKind, game_fn_addr(o.frame));
    kind_params(kKind, {{4, 20, 12, 9, 40, 0, 0, 6}, {4, 20, 12, 9, 40, 0, 0, 6}});
    foe_model(kKind, std::vector<Clip>(23));
    sight_row(6, 30, 30, 16);
    classes_meet(2, 4);
  }
  Ps1Address spawn(i32 x, i32 z, i32 yaw, u8 subtype = 0, u8 row_bits = 0, u8 life_mult = 0) {
    const Ps1Address r = kit_place(kPool20, 3, 1, kKind);
    put(r, x, -1, z);
    ps1_store<i16>(r + 0x56, c_s16(yaw));
    ps1_w8(r + 3, subtype);
    ps1_w8(r + 0x0C, row_bits);
    ps1_w8(r + 0x0F, life_mult);
    return r;
  }
  KitRows rows_;
};

Ps1Address g_walker;
u32 g_value;

TEST_F(RuinWalker, ItsLifeIsHitPointsTimesSixteenTimesTheMultiplierKeptInSixteenBits) {
  struct Case {
    u8 hit_points, mult;
    i16 life;
  } cases[] = {
      {4, 0x00, 64},
      {4, 0x82, 192},      // bit 7 of the spawn byte is not part of the multiplier
      {255, 0x7F, -2048},  // 522,240 stored in 16 bits
      {128, 0x1F, 0},      // 65,536 wraps to 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hit_points * 1000 + c.mult);
    SetUp();
    kind_params(kKind, {{c.hit_points, 20, 12, 9, 40, 0, 0, 6}});
    const Ps1Address r = spawn(1000, 1000, 0, 0, 0, c.mult);
    kit_object_frame();
    EXPECT_EQ(ps1_load<i16>(r + 0x6E), c.life);
    EXPECT_EQ(ps1_load<i16>(r + 0xB0), c.life);
  }
}

TEST_F(RuinWalker, SpawnedItPausesThirtyFramesThenItsWeightsPickTheWander) {
  player_at(1000, -1, 100, 0);  // behind it: the probe never starts
  const Ps1Address r = spawn(1000, 600, 2048);
  EXPECT_EQ(run(r, 1), "1:1/0/0");
  EXPECT_EQ(ps1_r16(r + 0x328), 0x0E);
  EXPECT_EQ(ps1_r32(r + 0x78), 0x8011DE74u);
  EXPECT_EQ(ps1_rec<ActorRecord>(r).scale[1], 512);
  EXPECT_EQ(ps1_load<i16>(r + 0x360), 4);
  // Step 0, then 30 frames of the pause: the weights (16, 0, 0) always wander straight on.
  EXPECT_EQ(run(r, 32), "1:1/0/1 31:1/2/0 32:1/2/1");
  EXPECT_EQ(ps1_load<i16>(r + 0x66), 0);
  const i32 z = ps1_load<i32>(r + 0x24);
  run(r, 10);
  EXPECT_EQ(ps1_load<i32>(r + 0x24), z + 10 * 52 * 4096);  // 52 sixteenths a frame toward +z
}
TEST_F(RuinWalker, ItApproachesOnlyWhatItsProbeSeesThenBacksOffAndFiresFromInFrontOfThePlayer) {
  for (bool blocked : {true, false}) {
    SCOPED_TRACE(blocked);
    SetUp();
    kit_stage_table(kScratchKindTable60, 0x801C0900, {0, 0, 0, 0, 0, 0, kShotKindRow});
    player_at(700, -1, 1400, 0);  // facing -z, toward the walker
    const Ps1Address r = spawn(700, 300, 2048);
    if (blocked) {
      wall_cell(1, 1);  // between them
      const std::string trace = run(r, 60);
      EXPECT_EQ(trace, "1:1/0/0 2:1/0/1 32:1/2/0 33:1/2/1");
      EXPECT_EQ(ps1_r16(r + 0x328) & kWalkerSeen, 0);
      continue;
    }
    // Seen before the pause ends: the pick goes to the approach, and within
    // 0x11FFFF of the player, straight ahead of him, it backs off.
    EXPECT_EQ(frames_until_state(r, 9), 32);
    const int to_back_off = frames_until_state(r, 4);
    ASSERT_GT(to_back_off, 0);
    EXPECT_LE(ps1_r32(r + 0x80), 0x11FFFFu);
    kit_take_sounds();
    const i32 z0 = ps1_load<i32>(r + 0x24);
    // Step 0 and 13 frames backing off at 112 sixteenths, then (row 0) 15 frames before the shot.
    EXPECT_EQ(run(r, 14), "1:1/4/1 14:1/4/2");
    EXPECT_EQ(kit_take_sounds().front(), kSoundWalkerBackOff);
    EXPECT_EQ(ps1_load<i32>(r + 0x24), z0 - 13 * 112 * 4096);
    EXPECT_EQ(ps1_r32(kPool60.occupancy), 0u);
    EXPECT_EQ(run(r, 15), "1:1/4/2 15:1/4/3");  // the old timer compared with 1
    EXPECT_EQ(ps1_r8(r + 0xAC), 22);
    const Ps1Address shot = ps1_r32(r + 0x374);
    ASSERT_NE(shot, 0u);
    const auto& o = ps1_rec<ObjectRecord>(shot);
    EXPECT_EQ(o.kind, 6);
    EXPECT_EQ(o.subtype, 0);
    EXPECT_EQ(ps1_load<i16>(shot + 0x64), ps1_load<i16>(r + 0x56));
    EXPECT_EQ(o.pos_fx[1], c_sub(ps1_load<i32>(r + 0x20), 0x3C0000));  // 60 up
    EXPECT_EQ(ps1_r32(shot + 0x9C), 32u);
    EXPECT_EQ(ps1_r32(shot + 0xA0), 16u);
    const double ahead = std::hypot(o.pos[0] - ps1_load<i16>(r + 0x14), o.pos[2] - ps1_load<i16>(r + 0x18));
    EXPECT_NEAR(ahead, 110, 1.5);  // 1,760 sixteenths along its heading
    const auto sounds = kit_take_sounds();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), kSoundWalkerShot), sounds.end());
  }
}

TEST_F(RuinWalker, HitsReadAFrameLateDropItTumbleItHopItAwayOrDefeatIt) {
  struct Case {
    const char* what;
    u32 value;
    std::string states;  // the state after the hit is read, then where it goes
    bool bursts;
  } cases[] = {
      {"plain hit: drops, then at 49 life tumbles and bursts", 0x0800000F, "6 5", true},
      {"knock-back attack from ahead: backward hops, then the pick", 0x28000005, "7 2", false},
      {"killing hit: backward hops and the burst 5 frames later", 0x08000040, "7", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    player_at(1000, -1, -4000, 0);  // behind it, beyond its sight range
    const Ps1Address r = spawn(1000, 700, 2048);
    g_walker = r;
    g_value = c.value;
    kit_object_frame();
    run(r, 1, [] {
      FoeTest::weapon_sphere(ps1_load<i16>(g_walker + 0x14), -40, ps1_load<i16>(g_walker + 0x18) + 40, 40, g_value);
    });
    EXPECT_EQ(ps1_r8(r + 9), 0);  // read one frame late
    kit_take_sounds();
    run(r, 1);
    std::string seen = std::to_string(ps1_r8(r + 9));
    const i16 life = ps1_load<i16>(r + 0x6E);
    EXPECT_EQ(ps1_rec<ActorRecord>(r).colour, 0x7FFF);
    const auto sounds = kit_take_sounds();
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds.front(), c.value & 0x20000000 || life <= 0 ? kSoundEnemyKnockBack : kSoundEnemyHit);
    for (int f = 0; f < 300 && (ps1_r8(r) & 1); ++f) {
      kit_object_frame();
      if (!(ps1_r8(r) & 1)) break;
      const std::string now = std::to_string(ps1_r8(r + 9));
      if (seen.substr(seen.rfind(' ') + 1) != now) seen += " " + now;
      if (!c.bursts && now == "2") break;
    }
    EXPECT_EQ(seen, c.states);
    if (c.bursts) {
      EXPECT_EQ(ps1_r8(r), 0);  // freed
      const auto fx = effects_but_drops();
      ASSERT_EQ(fx.size(), 1u);
      EXPECT_EQ(fx[0].substr(0, 9), "128/65 f5");
      EXPECT_EQ(foe_drops().substr(0, 10), "drop row 0");
      EXPECT_EQ(ps1_r32(r + 0x368), kEffectBank0.first);
    }
  }
}

TEST_F(RuinWalker, UnderOverlay14ItSetsUpFromThatOverlaysBlock) {
  load(kSt14);
  const Ps1Address r = spawn(1000, 700, 2048, 0, 0x10);
  EXPECT_EQ(run(r, 1), "1:1/0/0");
  EXPECT_EQ(ps1_r32(r + 0x78), 0x80115AB8u);
  EXPECT_EQ(ps1_load<i16>(r + 0x32E), 1);  // spawn byte bit 4: parameter row 1
}
TEST_F(RuinWalker, ASleeperWakesAtASquaredDistanceOf0x31FFFFOrOnAHitAndAScriptedOneOnItsFlag) {
  struct Case {
    u8 subtype;
    u32 dist, hit;
    bool flag, wakes;
  } cases[] = {
      {0x80, 0x31FFFF, 0, false, true},  {0x80, 0x320000, 0, false, false}, {0x80, 0x320000, 0x08000001, false, true},
      {0xA0, 0x100, 0x08000001, false, false}, {0xA0, 0x320000, 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dist + c.subtype + c.hit);
    SetUp();
    const Ps1Address r = spawn(1000, 700, 2048, c.subtype);
    ps1_store<i16>(r + 0x1A, 0x123);  // the waking story flag
    kit_object_frame();               // the set-up
    st09::Stg_actor_wait_or_wake(r);  // step 0: asleep
    EXPECT_EQ(ps1_r8(r + 0x0A), 2);
    EXPECT_EQ(ps1_r8(r + 3) & 0x80, 0);
    if (c.flag) func_8001DA8C(0x123);
    ps1_w32(r + 0x80, c.dist);
    ps1_w32(r + 0x33C, c.hit);
    st09::Stg_actor_wait_or_wake(r);
    EXPECT_EQ(ps1_r8(r + 9), c.wakes ? 3 : 0);
    EXPECT_EQ(ps1_r16(r + 0x328) & kWalkerWoken, kWalkerWoken);
  }
}
}  // namespace
