// The ruin chaser as the player fights it on the kit's stage: it waits, wakes,
// runs him down and attacks while on screen, loses interest when it cannot see
// him, is thrown back when hits fill its stun memory, and is defeated when a
// throw leaves it no life.
#include "game/stage/enemies/ruin_chaser.h"

#include <algorithm>
#include "bind/st13.h"
#include "bind/st1a.h"
#include "tests/game/stage/enemies/foe_fixture.h"

namespace {

constexpr u32 kKind = 2;
constexpr u32 kRelease = 0x80030130, kSpark = 0x80030140;
constexpr u32 kSlot = 1;

i32 release(Ps1Address r) {
  foe_log().add("release");
  Pool_defer_class40_free(r);
  return 0;
}
// The spark's own flight is the enemy shots' work: here it notes itself and goes.
i32 spark(Ps1Address r) {
  foe_log().add("spark " + std::to_string(ps1_r8(r + 0x0F)) + " @" + std::to_string(ps1_load<i16>(r + 0x14)) + "," +
                std::to_string(ps1_load<i16>(r + 0x16)) + "," + std::to_string(ps1_load<i16>(r + 0x18)));
  func_800318D8(r);
  return 0;
}

struct ChaserOverlay {
  u32 stage;
  Ps1Address block;
  i32 (*dispatch)(Ps1Address), (*init)(Ps1Address), (*update)(Ps1Address);
  i32 (*states[7])(Ps1Address);
  i32 (*throws[3])(Ps1Address);
};
// The state rows as each overlay's data names them: the trampolines bound to
// the chaser's steps and, for state 6, the one over the knock-back steps.
#define CHASER_OVERLAY(ns, stage, block, Dispatch, S0, S1, S5, S6)                                               \
  ChaserOverlay {                                                                                                 \
    stage, block, &ns::Dispatch, &ns::Stg_actor_chaser_init, &ns::Stg_actor_chaser_frame_update,                 \
        {&ns::S0, &ns::S1, &ns::Stg_actor_walk_toward_player, &ns::Stg_step_actor_chaser_mode_03_idle,            \
         &ns::Stg_actor_spark_attack_run, &ns::S5, &ns::S6},                                                      \
        {&ns::Stg_fall_arc_then_check_life, &ns::Stg_actor_wait_anim_end_start_clip_0D,                           \
         &ns::Stg_actor_get_up_turn_then_chase},                                                                  \
  }
const ChaserOverlay kSt13 = CHASER_OVERLAY(st13, 0x13, 0x80117500, St13_dispatch_actor_chaser,
                                           Stg_dispatch_zero_or_other_state, Stg_dispatch_zero_or_other_state_b,
                                           Stg_dispatch_zero_or_other_state_c, Stg_dispatch_state);
const ChaserOverlay kSt1a = CHASER_OVERLAY(st1a, 0x1A, 0x80132AD4, St1a_dispatch_actor_chaser,
                                           Stg_dispatch_zero_or_other_state_b, Stg_dispatch_zero_or_other_state_c,
                                           Stg_dispatch_zero_or_other_state_d, Stg_dispatch_state_b);

Ps1Address chaser() { return kPool40.first + kSlot * kPool40.size; }
u16 g_frame;
bool g_on_screen = true;
u32 g_hit_value;
// What the draw pass and the frame loop leave: the chaser marked on screen,
// the frame counted.
void frame_marks() {
  ps1_w16(kScratchFrameCounter, ++g_frame);
  const Ps1Address r = chaser();
  ps1_w8(r + 6, g_on_screen ? ps1_r8(r + 6) | 0x80 : ps1_r8(r + 6) & 0x7F);
}
void hit_it() {
  frame_marks();
  const Ps1Address r = chaser();
  FoeTest::weapon_sphere(ps1_load<i16>(r + 0x14), ps1_load<i16>(r + 0x16) - 128, ps1_load<i16>(r + 0x18), 40,
                         g_hit_value);
}

}  // namespace

class RuinChaser : public FoeTest {
 public:
  void SetUp() override {
    FoeTest::SetUp();
    g_frame = 0;
    g_on_screen = true;
    rows_.add(kRelease, &release, "release");
    rows_.add(kSpark, &spark, "spark");
    rows_.install();
    load(kSt13);
  }
  // The overlay's ChaserDataBlock, the kind's routine list and its parameter
  // row: 5 hit points (80), stun threshold 3 (48), charge contact 20. Clips
  // 10 frames long (the walk and the runs loop over 20), the spark's kind in
  // the class-0x60 table.
  void load(const ChaserOverlay& o) {
    stage(o.stage);
    const Ps1Address m = o.block;
    kit_words(m, {game_fn_addr(o.init), game_fn_addr(o.update), kRelease});
    kit_box(m + 0x0C, -60, 60, -60, 60, -200, 0);
    for (u32 i = 0; i < 7; ++i) ps1_w32(m + 0x18 + 4 * i, game_fn_addr(o.states[i]));
    for (u32 i = 0; i < 3; ++i) ps1_w32(m + 0x34 + 4 * i, game_fn_addr(o.throws[i]));
    class40_kind(kKind, game_fn_addr(o.dispatch));
    kind_params(kKind, {{5, 3, 20}}, kKindParamTable40);
    std::vector<Clip> clips(16, Clip{10});
    for (u32 c : {1, 2, 7, 8}) clips[c] = Clip{20, {}, true};
    foe_model(kKind, clips, 0, 0x40);
    sight_row(7, 30, 30, 16);
    classes_meet(2, 4);
    kit_stage_table(kScratchKindTable60, 0x801C0600, {0, 0, 0, 0, 0, kSpark});
  }
  // A chaser as its spawn row leaves it (mode 0): sight and hits by the spawn bytes.
  static Ps1Address spawn(i32 x, i32 z, i32 yaw, u8 sight, u8 hits) {
    const Ps1Address r = kit_place(kPool40, kSlot, 1, kKind);
    put(r, x, -1, z);
    ps1_store<i16>(r + 0x56, c_s16(yaw));
    ps1_w8(r + 0x0C, sight);
    ps1_w8(r + 0x0D, hits);
    return r;
  }
  static std::string frames(int n) { return run(chaser(), n, &frame_marks); }
  KitRows rows_;
};

TEST_F(RuinChaser, SpawnedItWaitsWithItsBodyQueuedAndWakesWhenItSeesThePlayerOrIsStruck) {
  for (bool struck : {false, true}) {
    SCOPED_TRACE(struck);
    SetUp();
    sight_row(7, 30, 30, 1);  // sees within 1,024 units
    player_at(1000, -1, struck ? 1900 : 1300, 0);
    const Ps1Address r = spawn(1000, 300, 2048, 1, 1);
    static u32 value, y;
    frames(1);  // the init
    kit_object_frame([] {
      frame_marks();
      value = ps1_r32(kNearObjectValuesAddr);
      y = ps1_rec<NearObjectEntry>(kNearObjectQueueAddr).centre[1];
    });
    const auto& a = ps1_rec<BigActorRecord>(r);
    EXPECT_EQ(a.scale[2], 512);
    EXPECT_EQ(ps1_load<i16>(r + 0x6E), 80);
    EXPECT_EQ(ps1_load<i16>(r + 0xB0), 80);
    EXPECT_EQ(ps1_r32(r + 0x78), 0x8011750Cu);
    EXPECT_EQ(ps1_r8(r + 0x4E0 + 6), 7);
    EXPECT_EQ(ps1_r8(r + 0xAC), 3);
    EXPECT_EQ(value, 0x04080000u);  // harmless until it charges
    EXPECT_EQ(static_cast<i16>(y), -129);
    kit_take_sounds();
    if (!struck) {
      // The probe flies 100 a frame to the player 1,000 units away.
      const std::string woke = frames(40);
      EXPECT_EQ(woke.substr(0, 7), "1:1/0/0");
      EXPECT_NE(woke.find(":1/0/1"), std::string::npos) << woke;
      EXPECT_EQ(ps1_load<i16>(r + 0x6E), 80);
      continue;
    }
    EXPECT_EQ(frames(40), "1:1/0/0");  // too far to be seen
    // A hit (damage 16) read in the next frame wakes it: the waking clip, then the chase.
    g_hit_value = 0x08000010;
    EXPECT_EQ(run(r, 1, &hit_it), "1:1/0/0");
    EXPECT_EQ(frames(1), "1:1/0/1");
    EXPECT_EQ(ps1_load<i16>(r + 0x6E), 64);
    EXPECT_EQ(ps1_r8(r + 0xAC), 4);
    EXPECT_EQ(a.colour, 0x7FFF);
    EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kSoundEnemyHit});
    EXPECT_EQ(frames(12), "1:1/0/1 10:1/1/0");
    EXPECT_EQ(ps1_r8(r + 0xAC), 15);
    EXPECT_EQ(ps1_load<i16>(r + 0x44), 512);
    EXPECT_EQ(ps1_load<i16>(r + 0x514), 60);
  }
}

TEST_F(RuinChaser, OutOfSightItSlowsToAWalkAndSeenAgainItThrowsASparkOrChases) {
  sight_row(7, 30, 30, 0);  // never sees
  player_at(1000, -1, 1900, 0);
  const Ps1Address r = spawn(1000, 300, 2048, 1, 1);
  frames(1);
  g_hit_value = 0x08000001;
  run(r, 1, &hit_it);
  g_on_screen = false;  // off screen it never attacks
  // Waking (10 frames), the lead-in (10), then 60 frames of interest unseen.
  EXPECT_EQ(frames(30), "1:1/0/1 11:1/1/0 21:1/1/1");
  kit_take_sounds();
  EXPECT_EQ(frames(60), "1:1/1/1 51:1/2/0");
  EXPECT_EQ(ps1_r8(r + 0xAC), 1);
  EXPECT_EQ(ps1_load<i16>(r + 0x44), 256);
  EXPECT_EQ(ps1_load<i16>(r + 0x514), 120);
  const std::vector<i32> sounds = kit_take_sounds();
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), kSoundChaserRun), sounds.end());
  frames(20);
  EXPECT_EQ(ps1_r8(r + 9), 2);
  EXPECT_EQ(kit_take_sounds(), (std::vector<i32>{kSoundChaserWalk, kSoundChaserWalk}));  // frames 5 and 19
  // Seen while on screen it throws a spark (odd draw) or goes back to the chase (even).
  sight_row(7, 30, 30, 16);
  g_on_screen = true;
  player_at(pos(r)[0] + 300, -1, pos(r)[2], 0);
  bool spark = false, chase = false;
  std::vector<u8> saved(static_cast<const u8*>(ps1_to_host(r)), static_cast<const u8*>(ps1_to_host(r)) + 1444);
  for (u32 seed = 1; seed < 20 && !(spark && chase); ++seed) {
    std::memcpy(ps1_to_host(r), saved.data(), saved.size());
    psyq_srand(seed);
    for (int f = 0; f < 40 && ps1_r8(r + 9) == 2; ++f) frames(1);
    if (ps1_r8(r + 9) == 4) {
      spark = true;
      EXPECT_EQ(ps1_r8(r + 0xAC), 6);
      EXPECT_EQ(ps1_load<i16>(r + 0x44), 0);
    } else {
      chase = true;
      EXPECT_EQ(ps1_r8(r + 9), 1);
      EXPECT_EQ(ps1_r8(r + 0xAC), 15);
      EXPECT_EQ(ps1_load<i16>(r + 0x44), 512);
    }
  }
  EXPECT_TRUE(spark && chase);
}

// The fight to its end: hits fill the stun memory (draining 1 every fourth
// frame) until one throws the chaser; thrown, hits only sound; it lands, gets
// up a quarter turn off and chases again; the hit that leaves it 0 life throws
// it too, and the landing defeats it, leaving the pools empty.
void fight(const ChaserOverlay& o, RuinChaser& t) {
  t.load(o);
  FoeTest::player_at(1000, -1, 1900, 0);
  const Ps1Address r = RuinChaser::spawn(1000, 1000, 2048, 0, 1);
  RuinChaser::frames(1);
  EXPECT_EQ(ps1_r32(r + 0x78), o.block + 0x0C);
  g_on_screen = false;
  g_frame = 2;  // the walks see the counter the frame before left: 1, 3, 4 (drains), 5, ...
  g_hit_value = 0x08000020;  // 32 of 48
  FoeTest::run(r, 1, &hit_it);
  kit_take_sounds();
  RuinChaser::frames(1);  // frame 4 reads the hit
  EXPECT_EQ(ps1_load<i16>(r + 0xB2), 32);
  EXPECT_EQ(ps1_load<i16>(r + 0x6E), 48);
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kSoundEnemyHit});
  RuinChaser::frames(8);  // counters 4 and 8 drain one each
  EXPECT_EQ(ps1_load<i16>(r + 0xB2), 30);
  g_hit_value = 0x08000013;  // 12 drains to 29, + 19 reaches 48
  FoeTest::put(r, 1024, -1, 1024);
  FoeTest::run(r, 1, &hit_it);
  kit_take_sounds();
  EXPECT_EQ(RuinChaser::frames(1), "1:1/6/0");
  EXPECT_EQ(ps1_load<i16>(r + 0x6E), 29);
  EXPECT_EQ(ps1_load<i16>(r + 0xB2), 0);
  EXPECT_EQ(ps1_r8(r + 0xAC), 11);
  EXPECT_EQ(ps1_load<i16>(r + 0x4E), 64);
  EXPECT_LT(FoeTest::pos(r)[1], -1);  // thrown up
  EXPECT_EQ(ps1_r32(r + 0x510), 0u);
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kSoundEnemyHit});
  // Thrown, a hit only sounds.
  g_hit_value = 0x08000040;
  FoeTest::run(r, 1, &hit_it);
  RuinChaser::frames(1);
  EXPECT_EQ(ps1_load<i16>(r + 0x6E), 29);
  std::vector<i32> s = kit_take_sounds();
  EXPECT_NE(std::find(s.begin(), s.end(), kSoundEnemyNoDamage), s.end());
  // It lands, plays its landing and getting-up clips and runs again a quarter turn off.
  std::string up;
  i16 yaw = 0;
  for (int f = 0; f < 80 && ps1_r8(r + 9) == 6; ++f) {
    yaw = ps1_load<i16>(r + 0x56);
    up += RuinChaser::frames(1).substr(1) + " ";
  }
  EXPECT_NE(up.find(":1/6/1"), std::string::npos) << up;
  EXPECT_NE(up.find(":1/6/2"), std::string::npos) << up;
  EXPECT_EQ(ps1_r8(r + 9), 1);
  EXPECT_EQ(ps1_load<i16>(r + 0x56), c_angle(yaw - 1024));
  s = kit_take_sounds();
  EXPECT_NE(std::find(s.begin(), s.end(), kSoundChaserLanding), s.end());
  EXPECT_EQ(FoeTest::pos(r)[1], -1);
  // The killing hit: 30 of 29 (the life stops at 0) throws with the stun memory
  // empty; the landing defeats it.
  g_hit_value = 0x0800001E;
  FoeTest::put(r, 1024, -1, 1024);  // room on every side for the flight
  FoeTest::run(r, 1, &hit_it);
  EXPECT_EQ(RuinChaser::frames(1), "1:1/6/0");
  EXPECT_EQ(ps1_load<i16>(r + 0x6E), 0);
  const std::string end = RuinChaser::frames(60);
  EXPECT_NE(end.find(":2/0/0"), std::string::npos) << end;
  EXPECT_EQ(foe_logged("release"), "release");
  const std::vector<std::string> fx = FoeTest::effects_but_drops();
  ASSERT_EQ(fx.size(), 1u);
  EXPECT_EQ(fx[0].substr(0, 8), "128/0 f5");
  EXPECT_EQ(FoeTest::foe_drops().substr(0, 10), "drop row 0");
  EXPECT_EQ(ps1_r32(kPool40.occupancy), 0u);
  EXPECT_EQ(ps1_r32(kPool60.occupancy), 0u);
}

TEST_F(RuinChaser, HitsFillItsStunMemoryUntilItIsThrownAndAThrowWithNoLifeLeftDefeatsIt) {
  for (const ChaserOverlay* o : {&kSt13, &kSt1a}) {
    SCOPED_TRACE(o->stage);
    SetUp();
    fight(*o, *this);
  }
}

TEST_F(RuinChaser, OnScreenAndFacingThePlayerItChargesOrThrowsASparkFromItsHand) {
  bool charged = false, sparked = false, no_slot = false;
  for (u32 seed = 1; seed < 40 && !(charged && sparked && no_slot); ++seed) {
    SetUp();
    psyq_srand(seed);
    player_at(1000, -1, 1800, 0);
    const Ps1Address r = spawn(1000, 200, 2048, 0, 1);
    if (sparked) ps1_w32(kPool60.occupancy, 0xFFFFFFFF);  // no record for the spark
    // Seen at once: waking 10 frames, the lead-in 10, then 30 frames on screen.
    int f = 0;
    while (f < 200 && ps1_r8(r + 9) != 4 && ps1_r8(r + 9) != 5) {
      frames(1);
      ++f;
    }
    EXPECT_EQ(f, 1 + 10 + 11 + 30) << seed;
    EXPECT_LE(ps1_r32(r + 0x80), 640000u);
    if (ps1_r8(r + 9) == 5) {
      if (charged) continue;
      charged = true;
      EXPECT_EQ(ps1_r8(r + 0xAC), 9);
      EXPECT_EQ(ps1_load<i16>(r + 0x44), 1024);
      EXPECT_EQ(ps1_load<i16>(r + 0x516), 60);
      EXPECT_EQ(ps1_r32(r + 0x510), 0x01000014u);
      static u32 value;
      kit_object_frame([] {
        frame_marks();
        value = ps1_r32(kNearObjectValuesAddr);
      });
      EXPECT_EQ(value, 0x05080014u);  // the charge hurts
      // To the clip's end, then the turn of +-32 a frame, then the chase with the cool-down running.
      const std::string c = frames(30);
      EXPECT_NE(c.find(":1/5/1"), std::string::npos) << c;
      EXPECT_NE(c.find(":1/1/0"), std::string::npos) << c;
      EXPECT_EQ(ps1_r32(r + 0x510), 0u);
      EXPECT_EQ(std::abs(ps1_load<i16>(r + 0x51A)), 32);
      EXPECT_GT(ps1_load<i16>(r + 0x516), 0);
      continue;
    }
    const bool full = sparked;
    if (!full) sparked = true;
    else no_slot = true;
    EXPECT_EQ(ps1_r8(r + 0xAC), 6);
    kit_take_sounds();
    // The back-step clip, then the throw from joint 1.
    const std::string t = frames(12);
    EXPECT_NE(t.find(":1/4/1"), std::string::npos) << t;
    EXPECT_NE(t.find(":1/4/2"), std::string::npos) << t;
    std::vector<i32> s = kit_take_sounds();
    EXPECT_NE(std::find(s.begin(), s.end(), kSoundChaserSpark), s.end());
    if (!full) {
      const std::string at = std::to_string(ps1_load<i16>(r + 0x188)) + "," + std::to_string(ps1_load<i16>(r + 0x18A)) +
                             "," + std::to_string(ps1_load<i16>(r + 0x18C));
      EXPECT_EQ(foe_logged("spark"), "spark " + std::to_string(ps1_r8(r + 1)) + " @" + at);
    } else {
      EXPECT_EQ(foe_logged("spark"), "");
    }
    EXPECT_EQ(frames(12).find(":1/1/0") != std::string::npos, true);
  }
  EXPECT_TRUE(charged && sparked && no_slot);
}

TEST_F(RuinChaser, WithoutItsHitByteItHasNoBodyAndTakesNoHits) {
  player_at(1000, -1, 1900, 0);
  const Ps1Address r = spawn(1000, 300, 2048, 0, 0);
  frames(2);
  static u32 count;
  g_hit_value = 0x08000050;
  kit_object_frame([] {
    hit_it();
    count = ps1_r32(kNearObjectCountAddr);
  });
  EXPECT_EQ(count, 1u);  // only the weapon
  frames(2);
  EXPECT_EQ(ps1_load<i16>(r + 0x6E), 80);
  EXPECT_NE(ps1_r8(r + 9), 6);
}
