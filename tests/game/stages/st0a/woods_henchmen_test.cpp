// The woods boss's henchman (class 0x20 kind 0, slot 6) and homing bombs
// (class 0x60 kind 3) on stage 0x0A, run by the object frames through the
// overlay's mode and state tables: the walk out with the bomb, the throw and
// the walk back, knock-backs and hits, and the bombs' rise, turn, homing and
// drop, bursting on hits and walls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/stages/st0a/st0a.h"
#include "game/stages/st0a/woods_boss.h"
#include "game/stages/st0a/woods_henchmen.h"
#include "tests/game/stage/enemies/foe_fixture.h"

namespace {

using namespace st0a;

constexpr Ps1Address kIdleRow = 0x80008200, kKinds60 = 0x801C0400, kList20 = 0x801C0100;
constexpr u32 kWeapon = 0x08000000, kKnockBack = 0x20000000;
constexpr u8 kLife = 30, kStunLimit = 20;
// The henchman starts at x 512 facing +x (heading 3072), the boss behind him
// facing the same way; the player stands ahead.
constexpr i32 kHomeX = 512, kZ = 1024, kAhead = 3072;

class WoodsHenchmenTest : public FoeTest {
 protected:
  void SetUp() override {
    FoeTest::SetUp();
    stage(0x0A);
    rows_ = std::make_unique<KitRows>();
    rows_->add(kIdleRow, +[](Ps1Address) -> i32 { return 0; }, "idle");
    rows_->install();
    // Every class-0x60 kind idles (the throwable stays where it is put) but
    // the homing bomb.
    for (u32 k = 0; k < 0x20; ++k) ps1_w32(kKinds60 + 4 * k, kIdleRow);
    ps1_w32(kKinds60 + 4 * 3, fn(St0a_woods_homing_object_obj_call));
    ps1_w32(kScratchKindTable60, kKinds60);
    kit_words(kHenchModes, {fn(St0a_brunnik_init), fn(St0a_brunnik_run), fn(St0a_defer_record_3C0_free_43B8)});
    kit_words(kHenchStates, {fn(Stg_advance_from_state_0_clear_fAC), fn(Stg_step_brunnik_hit_reaction),
                             fn(Stg_step_brunnik_bomb_throw)});
    kit_words(kHomingModes,
              {fn(Stg_init_woods_homing_object), fn(Stg_step_woods_homing_object_launch),
               fn(Stg_step_woods_homing_object_turn), fn(Stg_step_woods_homing_object),
               fn(St0a_step_homing_object_fall)});
    class20_kind(0, kIdleRow);
    ps1_w32(kList20 + 4 * 6, fn(St0a_brunnik_obj_call));
    class40_kind(1, kIdleRow);
    // Life and stun threshold are in the kind's third row.
    kind_params(0, {{}, {}, {kLife, kStunLimit}});
    // 49 clips of 4 frames; the walk (clip 9) marks its frame 2.
    std::vector<Clip> clips(49, Clip{4, {}, true});
    clips[9].cues = {{2, 0x01}};
    foe_model(0, clips);
    for (u8 sub = 0; sub < 4; ++sub) bomb_model(sub);
    player_at(1400, -1, kZ, 0);
  }
  void TearDown() override {
    rows_.reset();
    FoeTest::TearDown();
  }
  template <class F>
  static u32 fn(F* f) {
    return game_fn_addr(f);
  }
  std::unique_ptr<KitRows> rows_;
  static void bomb_model(u8 subtype) {
    const u32 n = ps1_r32(kStageModelEntryTableAddr);
    ps1_w32(kStageModelEntryTableAddr, n + 1);
    ps1_rec<ModelEntryRow>(kStageModelEntryTableAddr + 4 + 16 * n) = {0x60, 3, subtype, 0, 0x801C0800u + 0x40 * subtype,
                                                                      0, 0};
  }
  static i16 hs(Ps1Address a) { return ps1_load<i16>(a); }
  static u16 flags(Ps1Address r) { return ps1_r16(r + kHenchFlags); }
  static bool live(Ps1Address r) { return (ps1_r8(r) & 1) != 0; }

  // The boss (class 0x40 kind 1), heading as the henchman.
  static Ps1Address boss() {
    const Ps1Address b = kit_place(kPool40, 0, 1, 1);
    put(b, kHomeX - 200, -1, kZ);
    ps1_store<i16>(b + 0x56, kAhead);
    return b;
  }
  // The henchman as the boss launches him, before his first frame.
  static Ps1Address henchman(Ps1Address boss) {
    const Ps1Address r = Pool_take_class20_actor();
    ps1_w8(r, 1);
    ps1_w8(r + 4, 6);
    ps1_w8(r + 0x0C, ps1_r8(boss + 1));
    put(r, kHomeX, -1, kZ);
    ps1_store<i16>(r + 0x56, kAhead);
    return r;
  }
  static Ps1Address bomb_of(Ps1Address r) { return ps1_r32(r + kHenchBomb); }
  // The next frame reads the hit word as the pair pass would have left it.
  static void hit(Ps1Address r, u32 word) { ps1_w32(r + kHenchHit, word); }
};

TEST_F(WoodsHenchmenTest, WalksOutWithTheBombThrowsItAndWalksBackHome) {
  const Ps1Address b = boss(), r = henchman(b);
  kit_object_frame();  // set-up and the walk's first frame
  const Ps1Address t = bomb_of(r);
  ASSERT_NE(t, 0u);
  EXPECT_EQ(ps1_r8(r + 9), 2);
  EXPECT_EQ(hs(r + 0x6E), kLife);
  EXPECT_EQ(hs(r + 0xB0), kLife);
  EXPECT_EQ(ps1_r32(r + kHenchBoss), b);
  EXPECT_EQ(flags(r) & kHenchCarrying, kHenchCarrying);
  EXPECT_EQ(ps1_r8(t + 2), 6);
  EXPECT_EQ(ps1_r8(t + 3), 0x81);
  EXPECT_EQ(ps1_r8(t + 8), 4);
  std::vector<i32> walk_sounds;
  for (int f = 2; f <= 11; ++f) {
    kit_object_frame();
    for (i32 s : kit_take_sounds()) walk_sounds.push_back(s);
    // The bomb rides 100 units above his head.
    EXPECT_EQ(hs(t + 0x14), hs(r + 0x14)) << f;
    EXPECT_EQ(hs(t + 0x16), -101) << f;
  }
  EXPECT_NE(std::find(walk_sounds.begin(), walk_sounds.end(), 215), walk_sounds.end());
  // Eleven frames of 12 units: the timer of 10 runs below 0.
  EXPECT_EQ(hs(r + 0x14), kHomeX + 11 * 12);
  EXPECT_EQ(hs(r + kHenchWalked), 11);
  EXPECT_EQ(ps1_r8(r + 10), 2);
  // Facing the player already: the wind-up of 15 frames, then the throw.
  const std::string trace = run(r, 17);
  EXPECT_EQ(trace, "1:1/2/3 16:1/2/4") << trace;
  EXPECT_EQ(ps1_r8(r + 0xAC), 9);
  EXPECT_EQ(ps1_r8(t + 3), 0x80);
  EXPECT_EQ(ps1_r8(t + 8), 0);
  EXPECT_EQ(hs(t + 0x64), kAhead);
  EXPECT_EQ(ps1_r32(t + 0x9C), 32u);
  EXPECT_EQ(ps1_r32(t + 0xA0), 12u);
  EXPECT_EQ(flags(r) & kHenchCarrying, 0);
  // He turns home and walks the same way back, then is gone.
  for (int f = 0; f < 60 && live(r); ++f) kit_object_frame();
  EXPECT_FALSE(live(r));
  EXPECT_NEAR(hs(r + 0x14), kHomeX, 12);
  EXPECT_EQ(ps1_r8(b + kWoodsBossSignals), 2);
  EXPECT_TRUE(live(t)) << "the thrown bomb flies on";
}

TEST_F(WoodsHenchmenTest, KnockedBackHeWalksBackAsManyFramesAsHeWalkedOut) {
  struct Case {
    int frames_out;     // walk frames before the hit lands
    bool after_throw;   // hit once the bomb has gone
    u8 signals;         // the boss's byte at the end
  };
  for (const Case c : {Case{4, false, 6}, Case{14, false, 6}, Case{30, true, 2}}) {
    SCOPED_TRACE(c.frames_out);
    Pool_reset_actor_pools(1);
    Nearobj_state_clear();
    player_at(1400, -1, kZ, 0);
    const Ps1Address b = boss(), r = henchman(b);
    for (int f = 0; f < c.frames_out; ++f) kit_object_frame();
    const Ps1Address t = bomb_of(r);
    const i16 walked = hs(r + kHenchWalked);
    EXPECT_EQ(flags(r) & kHenchCarrying, c.after_throw ? 0 : kHenchCarrying);
    kit_take_sounds();
    hit(r, kKnockBack | kWeapon | 1);
    kit_object_frame();
    EXPECT_EQ(kit_take_sounds(), std::vector<i32>({162, 218}));
    EXPECT_EQ(ps1_r8(r + 9), 1);
    EXPECT_EQ(hs(r + 0x56), (kAhead + 2048) & 0xFFF);
    EXPECT_EQ(ps1_r8(r + kHenchKnocked), 7);
    EXPECT_EQ(flags(r) & kHenchStuns, 0);
    if (!c.after_throw) {
      // The stagger of 4 frames lets the bomb go.
      for (int f = 0; f < 5; ++f) kit_object_frame();
      EXPECT_EQ(ps1_r8(r + 0xAC), 38);
      EXPECT_EQ(ps1_r8(t + 8), 0);
      EXPECT_EQ(hs(t + 0x64), kAhead);
      EXPECT_EQ(ps1_r32(t + 0xA0), 4u);
    }
    int moves = 0;
    i16 x = hs(r + 0x14);
    const i16 x0 = x;
    for (int f = 0; f < 80 && live(r); ++f) {
      kit_object_frame();
      if (hs(r + 0x14) != x) ++moves;
      x = hs(r + 0x14);
    }
    EXPECT_FALSE(live(r));
    if (!c.after_throw) {
      EXPECT_EQ(moves, walked);
      // Backward from a heading toward the boss: 11 units a frame.
      EXPECT_EQ(x - x0, 11 * walked);
      EXPECT_FALSE(live(t)) << "the dropped bomb goes with him";
    } else {
      EXPECT_TRUE(live(t)) << "the thrown bomb flies on";
    }
    EXPECT_EQ(ps1_r8(b + kWoodsBossSignals), c.signals);
  }
}

TEST_F(WoodsHenchmenTest, HitsPingFlashStunAndKnockBack) {
  const Ps1Address b = boss(), r = henchman(b);
  kit_object_frame();
  kit_take_sounds();
  struct Case {
    u32 word;
    std::vector<i32> sounds;
    u16 colour;
    i16 stun;  // the total after the frame's count-down
    u8 state;
  };
  const Case cases[] = {
      {0, {}, 0x4210, 0, 2},
      {12, {163}, 0x4210, 0, 2},                      // a touch without class bits
      {kWeapon | 12, {160}, 0x7FFF, 11, 2},           // 12 of 20
      {kWeapon | 9, {162, 218}, 0x7FFF, 0, 1},        // 11 + 9 reaches the threshold
      {kKnockBack | kWeapon | 30, {160}, 0x7FFF, 0, 1},  // knocked back: no stun totals
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    hit(r, c.word);
    kit_object_frame();
    std::vector<i32> sounds = kit_take_sounds();
    std::erase(sounds, 215);  // his footfalls
    EXPECT_EQ(sounds, c.sounds);
    EXPECT_EQ(ps1_rec<ActorRecord>(r).colour, c.colour);
    EXPECT_EQ(hs(r + kHenchStun), c.stun);
    EXPECT_EQ(ps1_r8(r + 9), c.state);
    EXPECT_EQ(hs(r + 0x6E), kLife) << "hits never lower his life";
  }
}

TEST_F(WoodsHenchmenTest, WithNoBombFreeHeWalksOutAndBackAllTheSame) {
  for (u32 i = 0; i < 32; ++i) kit_place(kPool60, i, 1, 0x10);
  const Ps1Address b = boss(), r = henchman(b);
  int frames = 0;
  while (live(r) && frames < 100) {
    kit_object_frame();
    EXPECT_EQ(flags(r) & kHenchCarrying, 0);
    ++frames;
  }
  EXPECT_FALSE(live(r));
  EXPECT_EQ(bomb_of(r), 0u);
  EXPECT_EQ(ps1_r8(b + kWoodsBossSignals), 2);
}

class WoodsHomingBombTest : public WoodsHenchmenTest {
 protected:
  // A bomb as the boss scatters it, before its first frame.
  static Ps1Address bomb(i32 x, i32 y, i32 z, i32 heading) {
    const Ps1Address r = func_80031518();
    ps1_w8(r, 1);
    ps1_w8(r + 2, 3);
    put(r, x, y, z);
    ps1_store<i16>(r + 0x56, c_s16(heading));
    return r;
  }
  static void aim_at(i32 x, i32 y, i32 z) {
    const i16 p[3] = {c_s16(x), c_s16(y), c_s16(z)};
    for (u32 a = 0; a < 3; ++a) ps1_store<i16>(kPlayerAimPoint + 2 * a, p[a]);
  }
  static bool bursts() {
    for (const std::string& e : kit_live_effects())
      if (e.rfind("128/66 f5", 0) == 0) return true;
    return false;
  }
};

TEST_F(WoodsHomingBombTest, ClimbsHoversHomesInAndDropsNearThePlayer) {
  player_at(1024, -1, 300, 0);
  aim_at(1024, -60, 300);
  const Ps1Address r = bomb(1024, -1, 1800, 0);
  kit_object_frame();
  EXPECT_EQ(ps1_r8(r + 8), 1);
  EXPECT_EQ(ps1_r8(r + 3), 3);
  EXPECT_EQ(ps1_r32(r + kHomingModels + 4 * 2), 0x801C0880u);
  const i8 p = static_cast<i8>(ps1_r8(r + kHomingNear));
  EXPECT_GE(p, 10);
  EXPECT_LE(p, 41);
  EXPECT_EQ(hs(r + kHomingVel + 4), -5120) << "heading 0 flies toward -z";
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{249});
  // The rise: ever faster up.
  i32 last_y = hs(r + 0x16), last_climb = -1, rise = 1;
  while (ps1_r8(r + 8) == 1) {
    kit_object_frame();
    const i32 climb = last_y - hs(r + 0x16);
    if (ps1_r8(r + 8) == 1) EXPECT_GT(climb, last_climb) << rise;
    last_climb = climb;
    last_y = hs(r + 0x16);
    ++rise;
  }
  EXPECT_GE(rise, 20);
  EXPECT_LE(rise, 28);
  // The hover: no move, turns of at most 64 toward the aim point.
  const std::vector<i32> at = pos(r);
  while (ps1_r8(r + 8) == 2) {
    const i16 before = hs(r + 0x56);
    kit_object_frame();
    if (ps1_r8(r + 8) == 2) {
      EXPECT_EQ(pos(r), at);
      EXPECT_LE(std::abs(static_cast<i16>((hs(r + 0x56) - before) << 4) >> 4), 64);
    }
  }
  ASSERT_EQ(ps1_r8(r + 8), 3);
  // Homing until the player is within 4p: then the drop.
  while (ps1_r8(r + 8) == 3) kit_object_frame();
  ASSERT_EQ(ps1_r8(r + 8), 4);
  EXPECT_LT(ps1_r32(r + 0x80), static_cast<u32>(16 * p * p));
  EXPECT_LT(std::abs(hs(r + 0x14) - 1024), 4 * p);
  EXPECT_EQ(hs(r + kHomingVel), 0);
  EXPECT_EQ(hs(r + kHomingVel + 4), 0);
  for (int f = 0; f < 300 && live(r); ++f) {
    kit_object_frame();
    if (live(r)) EXPECT_EQ(ps1_r8(r + kHomingFrame), 3);
  }
  EXPECT_FALSE(live(r));
  EXPECT_TRUE(bursts());
}

TEST_F(WoodsHomingBombTest, DropsOnceThePlayerIsWithinFourTimesItsParameter) {
  struct Case {
    i8 p;
    i32 distance;
    bool drops;
  };
  for (const Case c : {Case{41, 163, true}, Case{41, 164, false}, Case{10, 39, true}, Case{10, 40, false}}) {
    SCOPED_TRACE(std::to_string(c.p) + " at " + std::to_string(c.distance));
    Pool_reset_actor_pools(1);
    Nearobj_state_clear();
    player_at(1024 - c.distance, -1, 1024, 0);
    aim_at(1024 - c.distance, -200, 1024);
    const Ps1Address r = bomb(1024, -200, 1024, 1024);
    kit_object_frame();
    ps1_w8(r + 8, 3);
    ps1_w8(r + kHomingTimer, 200);
    ps1_w8(r + kHomingNear, static_cast<u8>(c.p));
    kit_take_sounds();
    kit_object_frame();
    EXPECT_EQ(ps1_r8(r + 8), c.drops ? 4 : 3);
    EXPECT_EQ(kit_take_sounds(), c.drops ? std::vector<i32>{251} : std::vector<i32>{});
  }
}

TEST_F(WoodsHomingBombTest, BurstsAtOnceOnAHitOrAWallEvenWhileRising) {
  struct Case {
    const char* what;
    u32 near_result;
    i16 hit_result;
    i32 x, heading;  // a start beside the wall cell flies into it
  };
  const Case cases[] = {
      {"weapon sphere", 0x08000000, 0, 1024, 0},
      {"hit result", 0, 1, 1024, 0},
      {"wall", 0, 0, 1400, kAhead},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pool_reset_actor_pools(1);
    Nearobj_state_clear();
    const Ps1Address r = bomb(c.x, -1, 256 + 1024 * (c.x == 1024), c.heading);
    kit_object_frame();
    kit_object_frame();
    ASSERT_EQ(ps1_r8(r + 8), 1);
    ps1_w32(r + kHomingNearResult, c.near_result);
    ps1_store<i16>(r + kHomingHitResult, c.hit_result);
    int frames = 0;
    while (live(r) && frames < 15) {
      kit_object_frame();
      ++frames;
    }
    EXPECT_FALSE(live(r));
    EXPECT_EQ(ps1_r8(r + 8), 1) << "still rising";
    EXPECT_TRUE(bursts());
    if (c.near_result || c.hit_result) EXPECT_EQ(frames, 1);
  }
}

// The burst frees the bomb at the frame's end only: that frame still runs its
// mode (the rise moves it on), queues its sphere and its shadow.
TEST_F(WoodsHomingBombTest, TheFrameItBurstsStillRunsItsModeSphereAndShadow) {
  const Ps1Address r = bomb(1024, -1, 1024, 0);
  kit_object_frame();
  kit_object_frame();
  ASSERT_EQ(ps1_r8(r + 8), 1);
  const i32 y = static_cast<i32>(ps1_r32(r + 0x20)), vy = hs(r + kHomingVel + 2);
  ps1_w32(r + kHomingNearResult, 0x08000000);
  ps1_w32(kShadowCountAddr, 0);
  const u32 spheres = ps1_r32(kNearObjectCountAddr);
  St0a_woods_homing_object_obj_call(r);
  EXPECT_TRUE(bursts());
  EXPECT_EQ(ps1_r8(r), 0) << "freed";
  EXPECT_EQ(static_cast<i32>(ps1_r32(r + 0x20)), y + vy * 256) << "the rise ran";
  EXPECT_EQ(ps1_r32(kNearObjectCountAddr), spheres + 1);
  EXPECT_EQ(ps1_r32(kShadowCountAddr), 1u);
}

}  // namespace
