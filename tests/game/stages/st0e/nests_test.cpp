// The ruin gate's nests and their creatures: releases while the player is
// near and fewer than eight live, the break that drops pickups and fills up
// to eight (stopping at a full pool), the one-frame flash; a creature's climb,
// circle and swoop, its hits and fall, and its release once far and unseen.
#include <algorithm>

#include "game/core/core.h"
#include "tests/game/stages/st0e/ruin_gate_fixture.h"

namespace {

using namespace st0e;

// Checks nests and creatures through a shared live count that a release raises and a creature's
// own release lowers. Nests run by whole object frames after one init frame, while several
// creature tests call a single routine on a prepared record to see its effect alone. Cases that
// need a crowd write the count directly, so it can differ from the number of creature records in
// the pool. The fixture's clip lengths and tables fix the timings that the tests compare with.
constexpr i32 kNestAt[3] = {1024, -1, 1024};

class Nests : public RuinGateTest {
 protected:
  static Ps1Address nest() {
    const Ps1Address r = object60(2, kNestKind, kNestAt[0], kNestAt[1], kNestAt[2]);
    // Leaves the nest in its running state; a hit or a distance set by a test is then handled on
    // the following frame.
    frame();  // the init
    return r;
  }
  static void frame() { kit_object_frame(); }
  // The damage sits in the low bits and 0x08000000 marks an attacker, without which a touch does
  // no harm in the creature's hit test.
  static void hit_nest(Ps1Address r, u32 damage) { ps1_w32(r + 0xE8, 0x08000000u | damage); }
  static i16 countdown(Ps1Address r) { return ps1_load<i16>(r + 0xF0); }
};

TEST_F(Nests, ANearNestReleasesACreatureWithBurstsEachTimeItsDrawnDelayRunsOut) {
  player_at(kNestAt[0] + 900, -1, kNestAt[2] + 900, 0);  // 1,273 away
  const Ps1Address r = nest();
  EXPECT_EQ(ps1_r8(r + 8), 1);
  // Empties the sound log so that the check below sees the release alone.
  kit_take_sounds();
  frame();
  ASSERT_EQ(live(), 1);
  ASSERT_EQ(actors(kCreatureKind).size(), 1u);
  EXPECT_EQ(pos(actors(kCreatureKind)[0]).size(), 3u);
  EXPECT_EQ(effects_of("17/0"), 6u);  // two bursts each of types 7, 8 and 9
  EXPECT_EQ(kit_take_sounds(), (std::vector<i32>{343}));
  // The delay is an entry of the table (10, 12, ... 24); the next release
  // comes when it has run out.
  const i16 delay = countdown(r);
  ASSERT_GE(delay, 10);
  ASSERT_LE(delay, 24);
  ASSERT_EQ(delay % 2, 0);
  // Plays one frame less than the delay. With a delay of 10, nine frames leave the count at 1 and
  // the tenth brings the second creature.
  for (i16 f = 1; f < delay; ++f) frame();
  EXPECT_EQ(live(), 1);
  frame();
  EXPECT_EQ(live(), 2);
  EXPECT_EQ(actors(kCreatureKind).size(), 2u);
}

TEST_F(Nests, NoReleaseWithThePlayerFarOrEightCreaturesAlive) {
  struct Case {
    const char* what;
    i32 dx;
    i16 alive;
  };
  // Each case blocks the release by one condition alone: 1100 on both axes is about 1,556 away
  // with none alive, while 500 is about 707 away with the count already at eight.
  for (const Case& c : {Case{"far", 1100, 0}, Case{"eight alive", 500, 8}}) {
    SCOPED_TRACE(c.what);
    SetUp();
    player_at(kNestAt[0] + c.dx, -1, kNestAt[2] + c.dx, 0);
    ps1_store<i16>(kLiveCreatures, c.alive);
    const Ps1Address r = nest();
    // Sixty frames outlast the longest delay in the table, 24, so a release that was merely late
    // would still be caught.
    for (int f = 0; f < 60; ++f) frame();
    EXPECT_EQ(live(), c.alive);
    EXPECT_TRUE(actors(kCreatureKind).empty());
    EXPECT_EQ(countdown(r), 0);
  }
}

TEST_F(Nests, AHitFlashesForOneFrameAndTheBreakFillsUpToEightStoppingAtAFullPool) {
  struct Case {
    const char* what;
    i16 alive;
    u32 free_slots;  // class-0x20 slots left free
    i16 alive_after;
  };
  // The break adds the smaller of what is missing to eight and what the pool can hold: from 2
  // alive, 16 free slots give 6 more, but 3 free slots give 3 and end at 5.
  const Case cases[] = {
      {"room for all", 2, 16, 8},
      {"eight alive", 8, 16, 8},
      {"three slots free", 2, 3, 5},
      {"pool full", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    player_at(kNestAt[0] + 1100, -1, kNestAt[2] + 1100, 0);  // too far for releases
    ps1_store<i16>(kLiveCreatures, c.alive);
    const Ps1Address r = nest();
    // Starting at free_slots makes the loop take all but that many slots. The records get kind
    // 0x50, which idles and is not counted as a creature.
    for (u32 s = c.free_slots; s < kPool20.slots; ++s) {
      const Ps1Address t = Pool_take_class20_actor();
      ps1_w8(t, 1);
      ps1_w8(t + 2, 0x50);
    }
    hit_nest(r, 30);
    kit_take_sounds();
    frame();
    EXPECT_EQ(ps1_r32(r + 0xB4), 0xFFFFFFu);
    EXPECT_EQ(ps1_load<i16>(r + 0x6E), 30);
    EXPECT_EQ(kit_take_sounds(), (std::vector<i32>{160}));
    frame();
    EXPECT_EQ(ps1_r32(r + 0xB4), 0x808080u);
    // Still running after a second frame proves that the hit was counted once: 30 taken twice
    // would be 60, past the limit of 48, and would have broken the nest.
    EXPECT_EQ(ps1_r8(r + 8), 1);
    // 30 + 18 reaches 16 x 3.
    hit_nest(r, 18);
    frame();
    EXPECT_EQ(ps1_r8(r + 8), 2);
    EXPECT_EQ(live(), c.alive_after);
    // The starting count has no records behind it, so the pool holds just the newcomers: 8 - 2 = 6
    // in the first case.
    EXPECT_EQ(actors(kCreatureKind).size(), static_cast<std::size_t>(c.alive_after - c.alive));
    for (Ps1Address a : actors(kCreatureKind)) EXPECT_EQ(pos(a), (std::vector<i32>{1024, -1, 1024}));
    EXPECT_EQ(effects_of("128/0"), 1u);
    EXPECT_EQ(effects_of("17/0"), 12u);
    EXPECT_EQ(drop_count(), 1u);
    EXPECT_EQ(kit_take_sounds(), (std::vector<i32>{160, 343}));
    frame();
    EXPECT_EQ(ps1_r8(r) & 1, 0);  // released
  }
}

class Creatures : public RuinGateTest {
 protected:
  // Raises the live count as a nest's release would, so that the creature's own release brings it
  // back to where it was.
  static Ps1Address creature(i32 x, i32 z) {
    const Ps1Address r = Pool_take_class20_actor();
    ps1_w8(r, 1);
    ps1_w8(r + 2, kCreatureKind);
    put(r, x, -1, z);
    ps1_store<i16>(kLiveCreatures, c_s16(live() + 1));
    return r;
  }
  // Frames until the state byte reads `s`; the frames played (-1 never).
  static int until_state(Ps1Address r, u8 s, int limit) {
    // A frame is played before the state is first read, so the result is at least 1 even if the
    // record was already in the state asked for.
    for (int f = 1; f <= limit; ++f) {
      kit_object_frame();
      if (ps1_r8(r + 9) == s) return f;
    }
    return -1;
  }
};

TEST_F(Creatures, ItClimbsToTheCeilingCirclesFor128FramesThenRisesAndComesBackToClimbing) {
  player_at(1024, -1, 1024, 0);
  const Ps1Address r = creature(1024, 1024);
  kit_object_frame();  // the init
  EXPECT_EQ(ps1_load<i16>(r + 0x16), -512);
  EXPECT_EQ(ps1_load<i16>(r + 0x6E), 32);
  EXPECT_EQ(ps1_load<i16>(r + 0x56) % 128, 0);
  const i16 swoop = ps1_load<i16>(r + 0x374);
  // The four speeds are the halfwords that the fixture packs in pairs into two words, low half
  // first.
  EXPECT_TRUE(swoop == 300 || swoop == 320 || swoop == 340 || swoop == 360) << swoop;
  // Replaces the randomly drawn heading, so the climb does not depend on the seed.
  ps1_store<i16>(r + 0x56, 0);
  ps1_store<i16>(r + 0x5E, 0);
  const int climbed = until_state(r, 1, 60);
  // The climb lasts as long as its clip, which the fixture ends on frame 30.
  EXPECT_EQ(climbed, kClimbFrames);
  EXPECT_EQ(ps1_load<i16>(r + 0x16), -812);  // held at the ceiling
  EXPECT_EQ(ps1_load<i16>(r + 0x46), 0);
  EXPECT_EQ(ps1_r8(r + 0xAC), 0);
  const i16 yaw = ps1_load<i16>(r + 0x56);
  EXPECT_EQ(until_state(r, 2, 200), 128);
  // The yaw was read on the first circling frame, so 127 turns of 32 remain over the 128 frames:
  // 4064 in all, wrapped by c_angle.
  EXPECT_EQ(ps1_load<i16>(r + 0x56), c_angle(yaw + 127 * 32));
  EXPECT_EQ(ps1_load<i16>(r + 0x44), swoop);
  EXPECT_EQ(ps1_r8(r + 0xAC), 1);
  EXPECT_GT(until_state(r, 0, 200), 0);
  EXPECT_EQ(ps1_r8(r + 0xAC), 3);
  EXPECT_EQ(ps1_load<i16>(r + 0x44), 256);
  EXPECT_EQ(ps1_load<i16>(r + 0x46), -240);
}

TEST_F(Creatures, TheSwoopStartsOnlyWhileChasingAndByItsState) {
  struct Case {
    u8 state;
    u32 chase;
    u8 state_after, step_after, clip_after;
    i16 x_speed, y_speed;
    u32 near_flags;
    bool sound;
  };
  // In the first row a chase from state 1 starts the swoop with a climb speed and a sound. In the
  // second, already in state 3, it moves on to step 1, stops the climb, sets the near-object flags
  // and keeps the clip. Without a chase nothing may change.
  const Case cases[] = {
      {1, 1, 3, 0, 1, 384, -240, 0, true},
      {3, 1, 3, 1, 9, 384, 0, 0x21, false},
      {1, 0, 1, 7, 9, 100, 50, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << int(c.state) << " chase " << c.chase);
    SetUp();
    const Ps1Address r = creature(1024, 1024);
    ps1_w8(r + 9, c.state);
    // The 7, 9, 100 and 50 written here are values the routine does not set itself, so any field
    // it leaves alone can be recognised afterwards.
    ps1_w8(r + 0x0A, 7);
    ps1_w8(r + 0xAC, 9);
    ps1_store<i16>(r + 0x44, 100);
    ps1_store<i16>(r + 0x46, 50);
    ps1_w32(r + 0x358, c.chase);
    kit_take_sounds();
    St0e_start_child_move_substate_3(r);
    EXPECT_EQ(ps1_r8(r + 9), c.state_after);
    EXPECT_EQ(ps1_r8(r + 0x0A), c.step_after);
    EXPECT_EQ(ps1_r8(r + 0xAC), c.clip_after);
    EXPECT_EQ(ps1_load<i16>(r + 0x44), c.x_speed);
    EXPECT_EQ(ps1_load<i16>(r + 0x46), c.y_speed);
    EXPECT_EQ(ps1_r32(r + 0x370), c.near_flags);
    EXPECT_EQ(ps1_load<i16>(r + 0x378), c.chase ? 60 : 0);
    EXPECT_EQ(kit_take_sounds(), c.sound ? std::vector<i32>{344} : std::vector<i32>{});
  }
}

TEST_F(Creatures, HitsFlashAndTheEmptyingHitSendsItIntoItsFall) {
  const Ps1Address r = creature(1024, 1024);
  // The init gives the creature its 32 life, from which the hits below count: the bare touch
  // leaves 32, then 32 - 20 = 12 and 12 - 12 = 0.
  kit_object_frame();
  struct Hit {
    u32 word;
    i16 life_after;
    bool flash;
  };
  // A touch without attacker bits, then weapon hits of 20 and 12.
  for (const Hit& h : {Hit{0x00000014u, 32, false}, Hit{0x08000014u, 12, true}, Hit{0x1000000Cu, 0, true}}) {
    ps1_w32(r + 0x368, h.word);
    St0e_apply_child_hit_damage(r);
    EXPECT_EQ(ps1_load<i16>(r + 0x6E), h.life_after);
    EXPECT_EQ(ps1_r16(r + 0x15E), h.flash ? 0x7FFF : 0x4210);
    // Puts the plain colour back so that each hit's flash is judged by itself.
    ps1_w16(r + 0x15E, 0x4210);
  }
  EXPECT_EQ(ps1_r8(r + 9), 4);
  EXPECT_EQ(ps1_r8(r + 0xAC), 4);
  EXPECT_EQ(ps1_load<i16>(r + 0x46), -640);
  EXPECT_EQ(ps1_load<i16>(r + 0x4E), 64);
  // Beaten, it takes no more hits.
  ps1_w32(r + 0x368, 0x08000010u);
  St0e_apply_child_hit_damage(r);
  EXPECT_EQ(ps1_load<i16>(r + 0x6E), 0);
  EXPECT_EQ(ps1_r16(r + 0x15E), 0x4210);
}

TEST_F(Creatures, ItsFallSpeedsUpUntilTheMapStopsItThenItBurstsAndDropsItsPickups) {
  const Ps1Address r = creature(1024, 1024);
  kit_object_frame();
  // 0x40 is 64 damage against 32 life, so a single frame is enough to start the fall.
  ps1_w32(r + 0x368, 0x08000040u);
  kit_object_frame();
  ASSERT_EQ(ps1_r8(r + 9), 4);
  for (int f = 0; f < 3; ++f) {
    // Read before each step, so the check holds whatever speed the first frame left. The fall
    // begins upwards at -640 and gains 64 a step.
    const i16 speed = ps1_load<i16>(r + 0x46);
    St0e_step_child_death_fall(r);
    EXPECT_EQ(ps1_load<i16>(r + 0x46), speed + 64);
  }
  EXPECT_EQ(drop_count(), 0u);
  ps1_w32(r + 0x35C, 1);  // the map move met something
  St0e_step_child_death_fall(r);
  EXPECT_EQ(ps1_r8(r + 8), 2);
  EXPECT_EQ(effects_of("128/0"), 1u);
  EXPECT_EQ(drop_count(), 1u);
  kit_object_frame();
  EXPECT_EQ(ps1_r8(r) & 1, 0);
  EXPECT_EQ(live(), 0);
}

TEST_F(Creatures, AFarCreatureIsReleasedOnlyOnceUnseenAndTheLiveCountDrops) {
  player_at(0, -1, 0, 0);
  const Ps1Address r = creature(1900, 1900);  // 2,687 away
  kit_object_frame();
  // Set by hand after the init frame, because the release of a far creature waits for this bit to
  // be clear.
  ps1_w8(r + 6, ps1_r8(r + 6) | 0x80);  // drawn last frame
  for (int f = 0; f < 5; ++f) kit_object_frame();
  EXPECT_EQ(ps1_r8(r) & 1, 1);
  EXPECT_EQ(live(), 1);
  ps1_w8(r + 6, ps1_r8(r + 6) & ~0x80);
  // The release takes two frames: this one moves the creature to state 2, and the next frees the
  // record and lowers the count.
  kit_object_frame();
  EXPECT_EQ(ps1_r8(r + 8), 2);
  kit_object_frame();
  EXPECT_EQ(ps1_r8(r) & 1, 0);
  EXPECT_EQ(live(), 0);
  // A near unseen one stays.
  player_at(1024, -1, 1024, 0);
  // Only 376 away from the moved player, and its drawn bit is not set, so distance alone must keep
  // it alive.
  const Ps1Address near = creature(1024, 1400);
  for (int f = 0; f < 5; ++f) kit_object_frame();
  EXPECT_EQ(ps1_r8(near) & 1, 1);
  EXPECT_EQ(live(), 1);
}

}  // namespace
