// The kind actor on the kit's stage: standing, spotting the player while it
// backs off and looks round, chasing and leaping, hits read one frame late,
// thrown by heavy hits, defeated a few frames after the killing hit, and the
// hidden spawn that drops in once its story flag is set.
#include "bind/st09.h"
#include "game/stage/enemies/kind_actor.h"

#include <algorithm>
#include <set>

#include "bind/st00.h"
#include "tests/game/stage/enemies/foe_fixture.h"

namespace {

constexpr u32 kKind = 6;
constexpr u32 kRelease = 0x800301B0;
constexpr u32 kSlot = 3;
constexpr u32 kStoryFlag = 0x40;

i32 release(Ps1Address r) {
  foe_log().add("release");
  func_80031824(r);
  return 0;
}

struct KindOverlay {
  u32 stage;
  Ps1Address block;
  i32 (*step)(Ps1Address), (*init)(Ps1Address), (*update)(Ps1Address), (*pick)(Ps1Address);
  u32 release;
  i32 (*states[6])(Ps1Address);
};
#define KIND_OVERLAY(ns, stage, block, rel)                                                                    \
  KindOverlay {                                                                                               \
    stage, block, &ns::Stg_kind_actor_step, &ns::Stg_kind_actor_init, &ns::Stg_kind_actor_update,            \
        &ns::Stg_react_pick_weighted, rel,                                                                    \
    {                                                                                                         \
      &ns::Stg_kind_actor_wait, &ns::Stg_kind_actor_wander, &ns::Stg_kind_actor_chase,                        \
          &ns::Stg_kind_actor_back_off_advance, &ns::Stg_kind_actor_fall, &ns::Stg_kind_actor_leap            \
    }                                                                                                         \
  }
const KindOverlay kSt00 = KIND_OVERLAY(st00, 0, 0x8011BF2C, 0);  // its own release row
const KindOverlay kSt09 = KIND_OVERLAY(st09, 9, 0x8011DF88, kRelease);

class KindActor : public FoeTest {
 protected:
  void SetUp() override {
    FoeTest::SetUp();
    rows_.add(kRelease, &release, "release");
    rows_.install();
    load(kSt00, {0, 16, 0, 0});
  }
  // The overlay's family data block as its stage data holds it, with the
  // reaction weights `weights`; the kind's routine list and parameter row:
  // 20 hit points, knock-back at 12 accumulated, leap contact 7, sight row 5.
  void load(const KindOverlay& o, std::array<u8, 4> weights) {
    o_ = &o;
    stage(o.stage);
    const Ps1Address m = o.block;
    kit_words(m, {game_fn_addr(o.init), game_fn_addr(o.update),
                  o.release ? o.release : game_fn_addr(&st00::Stg_kind_actor_release)});
    for (u32 i = 0; i < 6; ++i) ps1_w32(m + 0x0C + 4 * i, game_fn_addr(o.states[i]));
    kit_box(m + 0x24, -40, 40, -40, 40, -100, 0);
    kit_bytes(m + 0x30, weights.data(), 4);
    class20_kind(kKind, game_fn_addr(o.step));
    kind_params(kKind, {{20, 12, 7, 0, 0, 0, 0, 5}});
    // Clip 2 (the chase) strides 6 units on even frames and 2 on odd ones.
    std::vector<Clip> clips(18);
    clips[2] = {8, {{0, 96}, {1, 32}, {2, 96}, {3, 32}, {4, 96}, {5, 32}, {6, 96}, {7, 32}}, true};
    for (u32 c : {0u, 1u}) clips[c].loop = true;
    foe_model(kKind, clips);
    sight_row(5, 30, 30, 16);
    classes_meet(2, 4);
  }
  Ps1Address spawn(i32 x, i32 z, i32 yaw, u8 subtype = 0) {
    const Ps1Address r = kit_place(kPool20, kSlot, 1, kKind);
    ps1_w8(r + 3, subtype);
    put(r, x, -1, z);
    ps1_store<i16>(r + 0x56, c_s16(yaw));
    return r;
  }
  // The distinct states the record passes through in `frames` frames.
  static std::string states(Ps1Address r, int frames, void (*before_pairs)() = nullptr) {
    std::string out;
    int last = -1;
    for (int f = 0; f < frames; ++f) {
      kit_object_frame(before_pairs);
      if (!(ps1_r8(r) & 1)) return out + " freed";
      const int s = ps1_r8(r + 9);
      if (s != last) out += (out.empty() ? "" : " ") + std::to_string(s);
      last = s;
    }
    return out;
  }
  static Ps1Address actor() { return kPool20.first + kSlot * kPool20.size; }
  const KindOverlay* o_ = nullptr;
  KitRows rows_;
};

u32 g_value;
i32 g_dx, g_dz;
// The weapon's sphere beside the actor's body, wherever it is.
void hit_it() {
  const Ps1Address r = kPool20.first + kSlot * kPool20.size;
  FoeTest::weapon_sphere(ps1_load<i16>(r + 0x180) + g_dx, ps1_load<i16>(r + 0x182), ps1_load<i16>(r + 0x184) + g_dz,
                         40, g_value);
}

TEST_F(KindActor, TheReactionPickWalksTheCumulativeWeightsOfItsOverlaysBlock) {
  load(kSt00, {3, 4, 5, 2});  // sums 3, 7, 12, 14
  const Ps1Address r = spawn(256, 256, 0);
  kit_object_frame();
  for (u16 n = 0; n < 32; ++n) {
    SCOPED_TRACE(n);
    ps1_w16(r + 0x34A, n);
    ps1_store<i16>(r + 0x66, 99);
    EXPECT_EQ(o_->pick(r), 1);
    const u32 k = n & 15;
    EXPECT_EQ(ps1_r8(r + 9), k < 3 ? 3 : 1);
    EXPECT_EQ(ps1_load<i16>(r + 0x66), k < 3 ? 99 : k < 12 ? 16 : k < 14 ? -16 : 99);
  }
}

TEST_F(KindActor, ItStandsThenWandersInStridesThatAccelerateAndTurnsAtTheWall) {
  player_at(1800, -1, 1800, 0);
  const Ps1Address r = spawn(1200, 256, 3072);  // facing +x, the wall cell 336 units on
  kit_object_frame();
  EXPECT_EQ(ps1_r16(r + 0x348), 0x000E);
  EXPECT_EQ(ps1_load<i16>(r + 0x6E), 20);
  EXPECT_EQ(ps1_load<i16>(r + 0xB0), 20);
  EXPECT_EQ(ps1_r32(r + 0x78), kSt00.block + 0x24);
  EXPECT_EQ(ps1_r8(r + 0x36C + 6), 5);  // sight row
  EXPECT_EQ(run(r, 61).substr(0, 14), "1:1/0/1 61:1/1");  // stands 60 frames, then the pick: wander
  // The stride grows by 4 sixteenths a frame from 48 and restarts every 25.
  const i32 x0 = pos(r)[0];
  kit_object_frame();
  kit_object_frame();
  EXPECT_EQ(ps1_load<i16>(r + 0x44), 48 + 2 * 4);
  EXPECT_EQ(ps1_load<i16>(r + 0x66), 16);
  EXPECT_EQ(pos(r)[0], x0 + 6);  // 48 + 52 sixteenths
  // Walking into the wall it turns round and walks back west.
  for (int f = 0; f < 40 && pos(r)[0] < 1500; ++f) kit_object_frame();
  EXPECT_LT(pos(r)[0], 1536 - 40);
  const i32 before = ps1_load<i16>(r + 0x56);
  for (int f = 0; f < 10; ++f) kit_object_frame();
  EXPECT_LT(pos(r)[0], 1536 - 40);
  EXPECT_NE(ps1_load<i16>(r + 0x56), before);
  EXPECT_EQ(pos(r)[1], -1);
}

TEST_F(KindActor, SeenWhileBackingOffItChasesAndLeapsAndAStrikeFlingsItBackWithoutTheContactValue) {
  load(kSt00, {16, 0, 0, 0});  // every pick backs off
  player_at(256, -1, 600, 0);  // facing the actor
  const Ps1Address r = spawn(256, 300, 2048);
  // Wait, back off and look (the probe on from its step 2), chase, leap.
  EXPECT_EQ(states(r, 120).substr(0, 7), "0 3 2 5");
  EXPECT_EQ(ps1_r16(r + 0x350), 7);  // the leap's contact value, byte 10
  static u32 value;
  int f = 0;
  while (ps1_r8(r + 10) != 3 && ++f < 40) kit_object_frame([] { value = ps1_r32(kNearObjectValuesAddr); });
  ASSERT_EQ(ps1_r8(r + 10), 3);
  EXPECT_EQ(value, 0x04880007u);
  const std::vector<i32> sounds = kit_take_sounds();
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), kSoundKindActorLeap), sounds.end());
  EXPECT_LT(pos(r)[1], -1);  // off the ground
  // The player's body meets its sphere in the air: it reads the strike next frame.
  classes_meet(1, 4);
  const i32 heading = ps1_load<i16>(r + 0x56);
  kit_object_frame([] {
    const Ps1Address a = kPool20.first + kSlot * kPool20.size;
    FoeTest::weapon_sphere(ps1_load<i16>(a + 0x180), ps1_load<i16>(a + 0x182), ps1_load<i16>(a + 0x184), 40,
                           0x02000000, 1);
  });
  EXPECT_EQ(ps1_r8(r + 9), 5);
  kit_object_frame([] { value = ps1_r32(kNearObjectValuesAddr); });
  EXPECT_EQ(ps1_r8(r + 9), 4);
  EXPECT_EQ(ps1_load<i16>(r + 0x56), (heading + 2048) & 0xFFF);
  EXPECT_EQ(value, 0x04880000u);
  EXPECT_EQ(ps1_load<i16>(r + 0x6E), 20);  // no damage in the strike
}

TEST_F(KindActor, TheChaseStridesByTheClipFramesLengthByte) {
  player_at(256, -1, 1400, 0);
  const Ps1Address r = spawn(256, 300, 2048);
  kit_object_frame();
  ps1_w16(r + 0x348, ps1_r16(r + 0x348) | kKindActorSpotted);
  ps1_w8(r + 9, 2);
  ps1_w8(r + 10, 0);
  std::vector<i32> strides;
  for (int f = 0; f < 6; ++f) {
    const i32 z = pos(r)[2];
    kit_object_frame();
    strides.push_back(pos(r)[2] - z);
    ps1_w16(r + 0x348, ps1_r16(r + 0x348) | kKindActorSpotted);  // the probe is off: keep it spotted
  }
  // The frame byte of the frame showing when it moves: the wait clip's 0 in
  // the first frame, then 96 and 32 sixteenths in turn.
  EXPECT_EQ(strides, (std::vector<i32>{0, 6, 2, 6, 2, 6}));
  EXPECT_EQ(ps1_r8(r + 9), 2);
}

TEST_F(KindActor, HitsAreReadAFrameLateAndTheirKindDecidesTheReaction) {
  struct Case {
    const char* name;
    u32 value;
    i32 dx, dz;
    i32 life;
    std::vector<i32> sounds;
    u8 state;
    u16 colour;
    i32 yaw;  // -1: unchanged
  };
  const Case cases[] = {
      {"no attacker bits", 0x00000005, 0, 0, 20, {kSoundEnemyNoDamage}, 0, 0x4210, -1},
      {"below the threshold", 0x08000005, 0, 0, 15, {kSoundEnemyHit}, 0, 0x7FFF, -1},
      {"accumulated, source ahead", 0x0800000C, 60, 30, 8, {kSoundEnemyKnockBack}, 4, 0x7FFF, 2770},
      {"accumulated, source behind", 0x0800000C, 60, -30, 8, {kSoundEnemyKnockBack}, 4, 0x7FFF, 1326},
      {"knock-back bit", 0x28000001, 0, 40, 19, {kSoundEnemyKnockBack}, 4, 0x7FFF, 2048},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    player_at(1800, -1, 1800, 0);
    const Ps1Address r = spawn(600, 600, 2048);
    kit_object_frame();
    kit_take_sounds();
    g_value = c.value;
    g_dx = c.dx;
    g_dz = c.dz;
    kit_object_frame(&hit_it);
    EXPECT_EQ(ps1_load<i16>(r + 0x6E), 20);  // not yet
    kit_object_frame();
    EXPECT_EQ(ps1_load<i16>(r + 0x6E), c.life);
    EXPECT_EQ(kit_take_sounds(), c.sounds);
    EXPECT_EQ(ps1_r8(r + 9), c.state);
    EXPECT_EQ(ps1_rec<ActorRecord>(r).colour, c.colour);
    if (c.yaw >= 0) EXPECT_NEAR(ps1_load<i16>(r + 0x56), c.yaw, 2);
  }
}

TEST_F(KindActor, ThrownItFliesLandsSlidesBouncesOnceAndCanBeHitAgain) {
  player_at(1800, -1, 1800, 0);
  const Ps1Address r = spawn(600, 600, 2048);
  kit_object_frame();
  g_value = 0x28000001;
  g_dx = 0;
  g_dz = -40;  // behind: it is thrown facing away, forward 512 along +z
  kit_object_frame(&hit_it);
  const std::string s = run(r, 60);
  EXPECT_EQ(s.substr(0, 7), "1:1/4/1") << s;
  EXPECT_NE(s.find("/4/2"), std::string::npos) << s;
  EXPECT_NE(s.find("1/3/0"), std::string::npos) << s;  // the fall hands over to the back-off
  EXPECT_GT(pos(r)[2], 600 + 100);
  EXPECT_EQ(pos(r)[1], -1);
  EXPECT_EQ(ps1_r16(r + 0x348) & (kKindActorTakesHits | kKindActorSphere | kKindActorKnockBack), 0x000E);
  kit_take_sounds();
  g_value = 0x08000003;
  g_dz = 0;
  kit_object_frame(&hit_it);
  kit_object_frame();
  EXPECT_EQ(ps1_load<i16>(r + 0x6E), 16);
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kSoundEnemyHit});
}

TEST_F(KindActor, TheKillingHitThrowsItAndItBurstsInTheFifthUpdateWithItsPickups) {
  for (const KindOverlay* o : {&kSt00, &kSt09}) {
    SCOPED_TRACE(o->stage);
    SetUp();
    load(*o, {0, 16, 0, 0});
    player_at(1800, -1, 1800, 0);
    const Ps1Address r = spawn(600, 600, 2048);
    kit_object_frame();
    EXPECT_EQ(ps1_r32(r + 0x78), o->block + 0x24);
    kit_take_sounds();
    g_value = 0x08000019;  // 25 against 20 hit points
    g_dx = g_dz = 0;
    kit_object_frame(&hit_it);
    kit_object_frame();  // the hit: thrown, the countdown from 4 already at 3
    EXPECT_EQ(ps1_r8(r + 9), 4);
    EXPECT_EQ(ps1_load<i16>(r + 0x6E), -5);
    EXPECT_EQ(ps1_r16(r + 0x348) & (kKindActorTakesHits | kKindActorDefeated), kKindActorDefeated);
    EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kSoundEnemyKnockBack});
    // Hits are no longer taken.
    g_value = 0x08000005;
    kit_object_frame(&hit_it);
    EXPECT_EQ(kit_take_sounds(), std::vector<i32>{});
    kit_object_frame();
    kit_object_frame();
    EXPECT_TRUE(ps1_r8(r) & 1);
    EXPECT_EQ(foe_drops(), "");
    const auto joint0 = ps1_rec<GteVectorShort>(r + 0x180);
    kit_object_frame();  // the fifth update: it moves on in its fall, then bursts
    EXPECT_FALSE(ps1_r8(r) & 1);
    const std::vector<i32> at = pos(r);
    const std::string here = std::to_string(at[0]) + "," + std::to_string(at[1]) + "," + std::to_string(at[2]);
    EXPECT_EQ(effects_but_drops(), std::vector<std::string>{"128/65 f5 @" + here});
    EXPECT_EQ(foe_drops(), "drop row 0 " + std::to_string(joint0.vx) + "," + std::to_string(joint0.vy) + "," +
                                      std::to_string(joint0.vz));
    EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kSoundEnemyDefeat});
    EXPECT_EQ(ps1_r32(kPool20.occupancy) & pool_bit(kSlot), 0u);
  }
}

TEST_F(KindActor, AHiddenSpawnStaysHiddenAndUnhurtUntilItsFlagThenDropsIn) {
  player_at(1800, -1, 1800, 0);
  const Ps1Address r = spawn(600, 600, 2048, 1);
  put(r, 600, -300, 600);  // above its floor
  ps1_store<i16>(r + 0x1A, kStoryFlag);
  kit_object_frame();
  EXPECT_EQ(ps1_r16(r + 0x37C), kStoryFlag);
  EXPECT_EQ(ps1_load<i16>(r + 0x1A), 0);
  EXPECT_EQ(ps1_r16(r + 0x348), 0x0048);
  g_value = 0x08000005;
  g_dx = g_dz = 0;
  kit_take_sounds();
  for (int f = 0; f < 30; ++f) kit_object_frame(&hit_it);
  EXPECT_EQ(ps1_r8(r + 9), 4);
  EXPECT_EQ(ps1_r8(r + 10), 255);
  EXPECT_FALSE(ps1_r8(r) & 2);
  EXPECT_EQ(ps1_load<i16>(r + 0x6E), 20);
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{});
  func_8001DA8C(kStoryFlag);
  kit_object_frame();
  EXPECT_TRUE(ps1_r8(r) & 2);
  EXPECT_EQ(ps1_r8(r + 10), 1);
  EXPECT_EQ(ps1_r16(r + 0x348) & (kKindActorTakesHits | kKindActorSphere | kKindActorDropIn), 0x0006);
  EXPECT_EQ(states(r, 80).substr(0, 3), "4 3");
}

TEST_F(KindActor, TheDropInLaunchDrawsItsSpeedsFromTheFramesRandomValue) {
  const Ps1Address r = spawn(600, 600, 2048);
  kit_object_frame();
  std::set<i32> forward, vertical, gravity;
  for (u32 n = 0; n < 256; ++n) {
    ps1_w8(r + 9, 4);
    ps1_w8(r + 10, 0);
    ps1_w16(r + 0x348, kKindActorDropIn | kKindActorKnockBack);
    ps1_w16(r + 0x34A, c_u16(n * 0x0101));
    put(r, 600, -500, 600);  // in the air: no landing in the launch frame
    o_->states[4](r);
    forward.insert(ps1_load<i16>(r + 0x44));
    vertical.insert(ps1_load<i16>(r + 0x46) - ps1_load<i16>(r + 0x4E));  // before the first frame's gravity
    gravity.insert(ps1_load<i16>(r + 0x4E));
    EXPECT_EQ(ps1_r16(r + 0x348) & (kKindActorDropIn | kKindActorKnockBack), 0);
  }
  EXPECT_EQ(forward, (std::set<i32>{0, 128, 256, 384}));
  EXPECT_EQ(vertical, (std::set<i32>{16, -240, -496, -752}));
  EXPECT_EQ(gravity, (std::set<i32>{16, 48, 80, 112}));
}

}  // namespace
