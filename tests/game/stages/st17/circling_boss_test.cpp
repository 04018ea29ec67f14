// The air battle's circling boss on stage 0x17 (class 0x40, kind 15), run by
// the object frames through the overlay's mode, state and step tables: its
// circle and shot bursts, the two runs, its hits and its destruction.
#include <cmath>
#include <string>
#include <vector>

#include "game/stage/objects/debris.h"
#include "tests/game/stages/st17/boss_fixture.h"

namespace {

using namespace st17;

constexpr u8 kKind = 15;
constexpr Ps1Address kHitWords = 0x80122AC8, kHitPoints = 0x80122A88;
constexpr Ps1Address kSpreadAngles = 0x8011BD64;

class CirclingBossTest : public AirBossTest {
 protected:
  void SetUp() override {
    AirBossTest::SetUp();
    kit_words(0x8011BCD4, {game_fn_addr(St17_init_group_orbit_actor), game_fn_addr(St17_step_orbit_actor), kIdleRow});
    kit_words(0x8011BCE0, {game_fn_addr(St17_step_actor_orbit_with_effects), game_fn_addr(Stg_dispatch_state),
                           game_fn_addr(Stg_dispatch_state_b), game_fn_addr(St17_step_orbit_actor_defeated)});
    kit_words(0x8011BD08, {game_fn_addr(St17_step_orbit_approach_and_set_center),
                           game_fn_addr(St17_step_orbit_to_sound_cue),
                           game_fn_addr(St17_step_orbit_spread_and_set_center),
                           game_fn_addr(St17_step_orbit_to_exit_pause), game_fn_addr(St17_step_orbit_exit_pause)});
    kit_words(0x8011BD1C, {game_fn_addr(St17_step_orbit_rise_until_cue), game_fn_addr(St17_step_orbit_turn_countdown),
                           game_fn_addr(St17_start_orbit_descent_on_cue),
                           game_fn_addr(St17_step_orbit_descent_countdown),
                           game_fn_addr(St17_step_orbit_height_and_spawn_pair),
                           game_fn_addr(St17_step_orbit_return_move_countdown),
                           game_fn_addr(St17_step_orbit_turn_to_pose_restore)});
    // Stage data: emitters at joints 11-14 raised by 10, 20, 30, 40; hit
    // points on joints 1-8 with radii 100-800; bob +4 / -4; blast gaps 3;
    // blasts at joints 1-16; spread muzzles at joints 2 and 3, angles 64,
    // 128, 192, 256, offsets (+/-160, 320); pair table entries n = 16 n.
    for (u8 k = 0; k < 4; ++k) kit_bytes(0x8011BCC8 + 2 * k, std::array<u8, 2>{u8(11 + k), u8(10 * (k + 1))}.data(), 2);
    for (u8 i = 0; i < 8; ++i) {
      ps1_w8(0x8011BCF0 + i, 1 + i);
      ps1_w16(0x8011BCF8 + 2 * i, 100 * (i + 1));
      ps1_w8(0x8011BD48 + i, 3);
      ps1_w16(0x8011BDAC + 2 * i, 0x100 * (i + 1));
    }
    for (u8 i = 0; i < 16; ++i) {
      ps1_w8(0x8011BD38 + i, i < 8 ? 4 : u8(-4));
      ps1_w8(0x8011BD50 + i, 1 + i);
    }
    kit_bytes(0x8011BD60, std::array<u8, 2>{2, 3}.data(), 2);
    for (u32 i = 0; i < 4; ++i) ps1_w16(kSpreadAngles + 2 * i, 64 * (i + 1));
    kit_words(0x8011BD6C, {0x0140FF60u, 0x014000A0u});
    for (u32 e = 0; e < 28; ++e) ps1_w16(0x8011BD74 + 2 * e, 16 * e);
    // The emitters' particle states (start, fade, the slot's free).
    kit_words(0x8011B0AC, {game_fn_addr(Stg_particle_start), game_fn_addr(Stg_particle_fade_step),
                           game_fn_addr(::StgFx_spray_release)});
    player_at(0, -2048, 0, 0);
  }
  // The boss taken as battle 3 takes it, with life row byte 8 = `life16`
  // (a life of 16 x that), after its first (init) frame.
  Ps1Address started(u8 life16 = 8) {
    const Ps1Address r = boss(kKind, 0, game_fn_addr(St17_dispatch_group_orbit_actor), {life16}, 0, -2048, 2048, 1024);
    joints(r, 24);
    kit_object_frame();
    return r;
  }
  // Starts a run from the circle as the circling frame does: the main
  // counter out, no shot due, and psyq_rand seeded so that the frame's first
  // draw is one in 64 and the second picks the climb or the dash.
  void run_from_circle(Ps1Address r, bool climb) {
    ps1_w16(r + 0x4E2, 0);
    ps1_w16(r + 0x4E4, 100);
    for (u32 seed = 1;; ++seed) {
      const u32 a = seed * 1103515245u + 12345u, b = a * 1103515245u + 12345u;
      if (((a >> 16) & 63) == 0 && ((b >> 16) & 1) == (climb ? 1u : 0u)) {
        psyq_srand(seed);
        break;
      }
    }
  }
  static u8 state(Ps1Address r) { return ps1_r8(r + 9); }
  static u8 step(Ps1Address r) { return ps1_r8(r + 10); }
  static i32 life(Ps1Address r) { return hs(r + 0x6E); }
};

TEST_F(CirclingBossTest, StartsOnTheCircleWithItsLifeAndHitPoints) {
  const Ps1Address r = started(9);
  EXPECT_EQ(ps1_r8(r + 8), 1);
  EXPECT_EQ(life(r), 144);
  EXPECT_EQ(hs(r + 0xB0), 144);
  EXPECT_EQ(point(r + 0x14), (std::vector<i32>{0, -2048, -3584}));
  EXPECT_EQ(hs(r + 0x56), 1024);
  EXPECT_EQ(hs(r + 0x4E2), 128) << "main counter";
  EXPECT_EQ(hs(r + 0x4E4), 60) << "shot interval";
  EXPECT_EQ(ps1_r8(r + 0x74), 1);
  EXPECT_EQ(ps1_r8(r) & 2, 2);
  // The second frame registers the eight points at their joints.
  kit_object_frame();
  for (u32 i = 0; i < 8; ++i) EXPECT_EQ(point(kHitPoints + 8 * i), point(r + 0x180 + 8 * (1 + i))) << i;
}

// A turn in 341 frames on a circle of 3,584 round the carrier at y -2048,
// and bursts of three homing shots 16 frames apart with 201 frames between
// the bursts, each a homing record aimed at the player's point from joint 10.
TEST_F(CirclingBossTest, CirclesTheCarrierFiringBurstsOfThree) {
  const Ps1Address r = started();
  ps1_w16(r + 0x4E2, 1000);  // no run in this test
  kit_take_sounds();
  std::vector<int> shot_frames;
  i32 yaw = hs(r + 0x56);
  for (int f = 2; f <= 400; ++f) {
    kit_object_frame();
    yaw = (yaw - 12) & 0xFFF;
    ASSERT_EQ(hs(r + 0x56), yaw) << f;
    const double radius = std::hypot(hs(r + 0x14), hs(r + 0x18));
    ASSERT_NEAR(radius, 3584, 2) << f;
    ASSERT_EQ(hs(r + 0x16), -2048);
    const std::vector<i32> sounds = kit_take_sounds();
    if (has(sounds, 419)) shot_frames.push_back(f);
  }
  EXPECT_EQ(shot_frames, (std::vector<int>{62, 78, 94, 295, 311, 327}));
  const std::vector<Ps1Address> shots = records60(0);
  ASSERT_EQ(shots.size(), 6u);
  for (const Ps1Address s : shots) {
    EXPECT_EQ(ps1_r8(s + 3), 6);
    EXPECT_EQ(ps1_r32(s + 0xB8), 0x800B5558u);
    EXPECT_EQ(point(s + 0x14), (std::vector<i32>{1000, -1010 - 256, 500}));
  }
  // Scaled by 512: each row of the rotation is an eighth of a unit long.
  const auto& m = ps1_rec<GteMatrix>(shots[0] + 0x8C);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(std::hypot(m.m[i][0], m.m[i][1], m.m[i][2]), 512, 4) << i;
}

// No run before the main counter is out (128 frames of circling); then each
// frame one draw in 64 starts a run, the next draw's bit 0 choosing the climb.
TEST_F(CirclingBossTest, ARunStartsOnlyAfterTheCounterRunsOut) {
  for (const u32 seed : {1u, 7u, 99u}) {
    SCOPED_TRACE(seed);
    SetUp();
    psyq_srand(seed);
    const Ps1Address r = started();
    int f = 2;
    u32 before = 0;
    for (; f < 3000 && state(r) == 0; ++f) {
      before = psyq_rand_calls();
      kit_object_frame();
    }
    ASSERT_LT(f, 3000);
    const int started_at = f - 1;
    EXPECT_GE(started_at, 130) << "the counter ran 128 frames";
    // Replay the frame's draws: the last two started the run.
    u32 x = seed;
    std::vector<i32> draws;
    for (u32 i = 0; i < psyq_rand_calls() - seed_calls_; ++i) {
      x = x * 1103515245u + 12345u;
      draws.push_back(static_cast<i32>((x >> 16) & 0x7FFF));
    }
    ASSERT_GE(psyq_rand_calls() - before, 2u);
    const i32 chance = draws[draws.size() - 2], pick = draws.back();
    EXPECT_EQ(chance & 63, 0);
    EXPECT_EQ(state(r), (pick & 1) ? 2 : 1);
  }
}

// The dash: 64 frames out, a half circle in 64 frames, 88 frames back with
// spread shots every third frame, the second half circle, 24 frames on and
// then back on the circle where it left it.
TEST_F(CirclingBossTest, TheDashRunTurnsTwiceAndRejoinsTheCircle) {
  const Ps1Address s = started();
  for (int f = 0; f < 40; ++f) kit_object_frame();
  const i32 left_yaw = (hs(s + 0x56) - 12) & 0xFFF;  // after the frame that starts the run
  run_from_circle(s, false);
  kit_object_frame();
  const std::vector<i32> left_after = point(s + 0x14);
  ASSERT_EQ(state(s), 1);
  ps1_w16(s + 0x4E4, 0);
  kit_take_sounds();
  u32 spread_sounds = 0, turn_sounds = 0;
  i32 yaw_after_turn = 0;
  std::string steps;
  u8 last = 0xFF;
  for (int f = 1; f <= 304; ++f) {
    player_at(hs(s + 0x14), hs(s + 0x16), hs(s + 0x18), 0);  // close enough for the spread shots
    kit_object_frame();
    const std::vector<i32> sounds = kit_take_sounds();
    spread_sounds += count(sounds, 421);
    turn_sounds += count(sounds, 420);
    const u8 now = u8(state(s) << 4 | step(s));
    if (now != last) {
      steps += (steps.empty() ? "" : " ") + std::to_string(f) + ":" + std::to_string(state(s)) + "/" +
               std::to_string(step(s));
      if (now == 0x12) yaw_after_turn = hs(s + 0x56);
      last = now;
    }
  }
  EXPECT_EQ(steps, "1:1/0 64:1/1 128:1/2 216:1/3 280:1/4 304:0/0");
  EXPECT_EQ(yaw_after_turn, (left_yaw - 2048) & 0xFFF) << "a half circle";
  EXPECT_EQ(turn_sounds, 1u);
  EXPECT_EQ(spread_sounds, 30u) << "every third of the 88 frames";
  EXPECT_EQ(point(s + 0x14), left_after);
  EXPECT_EQ(hs(s + 0x56), left_yaw);
  EXPECT_EQ(hs(s + 0x4E2), 128);
  EXPECT_EQ(hs(s + 0x4E4), 30) << "shot interval";
  const std::vector<Ps1Address> shots = records60(1);
  ASSERT_GE(shots.size(), 2u);
  for (const Ps1Address shot : {shots[0], shots[1]}) {
    EXPECT_EQ(ps1_r8(shot), 3);
    EXPECT_EQ(ps1_r8(shot + 0x0F), 4);
    EXPECT_EQ(hs(shot + 0x46), 0x3000);
    EXPECT_NEAR(std::hypot(hs(shot + 0x44), hs(shot + 0x48)), 16384, 300);
  }
}

// The climb: up until its clip ends, a quarter turn, the dive, 90 frames of
// bobbing with a shot pair every third frame, the pull-out and the turn
// until its clip ends; it rejoins the circle on the far side.
TEST_F(CirclingBossTest, TheClimbRunRejoinsTheCircleOnTheFarSide) {
  const Ps1Address s = started();
  for (int f = 0; f < 40; ++f) kit_object_frame();
  const i32 left_yaw = (hs(s + 0x56) - 12) & 0xFFF;
  run_from_circle(s, true);
  kit_take_sounds();
  kit_object_frame();
  ASSERT_EQ(state(s), 2);
  const std::vector<i32> left_at = point(s + 0x14);
  EXPECT_EQ(kit_take_sounds(), (std::vector<i32>{422}));
  std::string steps;
  u8 last = 0xFF;
  u32 pair_sounds = 0;
  int f = 1;
  for (; f <= 400 && !(state(s) == 0 && f > 1); ++f) {
    kit_object_frame();
    pair_sounds += count(kit_take_sounds(), 425);
    const u8 now = u8(state(s) << 4 | step(s));
    if (now != last) {
      steps += (steps.empty() ? "" : " ") + std::to_string(f) + ":" + std::to_string(state(s)) + "/" +
               std::to_string(step(s));
      last = now;
    }
  }
  EXPECT_EQ(steps, "1:2/0 6:2/1 40:2/2 46:2/3 78:2/4 168:2/5 232:2/6 238:0/0");
  EXPECT_EQ(pair_sounds, 30u);
  EXPECT_EQ(hs(s + 0x56), (left_yaw + 2048) & 0xFFF);
  EXPECT_NEAR(hs(s + 0x14), -left_at[0], 2);
  EXPECT_NEAR(hs(s + 0x18), -left_at[2], 2);
  EXPECT_EQ(hs(s + 0x16), -2048);
  // The first pair: from joint 5 at pair indices 0 and 4, lowered by entry
  // 16's 256, each falling at a speed of the table.
  const std::vector<Ps1Address> shots = records60(1);
  ASSERT_GE(shots.size(), 2u);
  for (const Ps1Address shot : {shots[0], shots[1]}) {
    EXPECT_EQ(ps1_r8(shot + 0x0F), 4);
    EXPECT_EQ(hs(shot + 0x46) % 0x100, 0);
    EXPECT_NEAR(std::hypot(hs(shot + 0x44), hs(shot + 0x48)), 16384, 300);
  }
}

// Only the first hit word that carries damage costs life, whatever the
// others carry; a word without damage bits is passed over.
TEST_F(CirclingBossTest, OnlyTheFirstHitWordWithDamageCostsLife) {
  struct Case {
    std::vector<u32> words;  // hit words 0-7
    i32 lost;
  };
  const Case cases[] = {
      {{0x38000005, 0x38000007, 0, 0, 0, 0, 0, 0x3800000F}, 5},
      {{0, 0, 0x38000000, 0x20000009, 0x3800000B, 0, 0, 0}, 9},
      {{0, 0, 0, 0, 0, 0, 0, 0x00000003}, 3},
      {{0, 0, 0, 0, 0, 0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    const Ps1Address r = started();
    ps1_w16(r + 0x4E2, 1000);
    kit_object_frame();
    for (u32 i = 0; i < 8; ++i) ps1_w32(kHitWords + 8 * i, c.words[i]);
    kit_take_sounds();
    kit_object_frame();
    EXPECT_EQ(life(r), 128 - c.lost);
    EXPECT_EQ(has(kit_take_sounds(), 160), c.lost != 0);
    EXPECT_EQ(ps1_r16(r + 0x15E), c.lost ? 0x7FFF : 0x4210) << "the frame's hit colour";
    for (u32 i = 0; i < 8; ++i) EXPECT_EQ(ps1_r32(kHitWords + 8 * i), 0u) << "cleared as the points register";
  }
}

// The last hit starts the destruction: voices off, four trailing emitters
// at their joints, explosions for 150 frames; the music fade is asked for
// once no other fade runs, and the beaten mark waits until it is done.
TEST_F(CirclingBossTest, TheBeatenMarkWaitsForTheMusicFade) {
  struct Case {
    int other_fade_until;  // frames after the last hit a fade already running stops (0: none)
    int fade_done_at;      // frames after the last hit the music fade finishes
    // The mark comes 150 frames after the last hit (the hit's frame counted)
    // or with the fade's end, whichever is later.
    int beaten_at;
  };
  for (const Case c : {Case{0, 20, 150}, Case{0, 200, 200}, Case{40, 160, 160}}) {
    SCOPED_TRACE(std::to_string(c.other_fade_until) + "/" + std::to_string(c.fade_done_at));
    SetUp();
    const Ps1Address r = started(1);
    kit_object_frame();
    ps1_w8(kSoundFadeByte, c.other_fade_until ? 4 : 0);
    ps1_w32(kHitWords + 8 * 3, 0x38000010);
    kit_object_frame();
    ASSERT_EQ(state(r), 3);
    EXPECT_EQ(ps1_r8(r + 0xAC), 9);
    for (u32 k = 0; k < 4; ++k) {
      const Ps1Address e = ps1_r32(r + 0x504 + 4 * k);
      ASSERT_NE(e, 0u);
      EXPECT_EQ(point(e + 0x1C), (std::vector<i32>{100 * (11 + i32(k)), -1000 - 11 - i32(k) - 10 * (i32(k) + 1), 50 * (11 + i32(k))}));
    }
    int beaten = -1;
    bool asked = false;
    for (int f = 1; f <= 300 && beaten < 0; ++f) {
      if (c.other_fade_until && f == c.other_fade_until) ps1_w8(kSoundFadeByte, 0);
      if (f == c.fade_done_at) ps1_w8(kSoundFadeByte, 0);
      kit_object_frame();
      if (!asked && ps1_r8(kSoundFadeByte) == 16) {
        asked = true;
        EXPECT_GE(f, c.other_fade_until) << "asked only once the other fade stopped";
      }
      if (ps1_r8(r + 0x0C) == 1) beaten = f;
    }
    EXPECT_TRUE(asked);
    EXPECT_EQ(beaten, c.beaten_at);
    EXPECT_EQ(ps1_r8(r + 8), 2);
    EXPECT_GT(kit_live_effects().size(), 4u) << "explosions";
  }
}

// With the effect pool full the emitters are not taken; the trail runs on
// and nothing is written through the empty words.
TEST_F(CirclingBossTest, AFullEffectPoolLeavesTheEmittersOut) {
  const Ps1Address r = started(1);
  fill_effects();
  ps1_w32(kHitWords, 0x38000010);
  kit_object_frame();
  ASSERT_EQ(state(r), 3);
  for (u32 k = 0; k < 4; ++k) EXPECT_EQ(ps1_r32(r + 0x504 + 4 * k), 0u);
  for (int f = 0; f < 160; ++f) {
    kit_object_frame();
    ps1_w8(kSoundFadeByte, 0);  // the music fade done at once
  }
  EXPECT_EQ(ps1_r8(r + 0x0C), 1);
}

}  // namespace
