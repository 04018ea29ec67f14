// The villager's own behaviours run frame by frame over a loaded overlay:
// idle with its gesture, walking out and back, the loop with its arcs and
// the wander in its box, with the stage data's tables and the draws they take.
#include <gtest/gtest.h>

#include "tests/game/stage/town/town_fixture.h"

namespace {

class VillagerWalks : public TownTest {
 protected:
  void SetUp() override {
    TownTest::SetUp();
    player_at(1000, -1, 3000, 0);  // in the activity box, out of the way
  }
  static void put(Ps1Address r, i32 x, i32 z) {
    act(r).pos[0] = c_s16(x);
    act(r).pos[2] = c_s16(z);
    act(r).pos_fx[0] = c_sll(x, 16);
    act(r).pos_fx[2] = c_sll(z, 16);
  }
};

// Standing-time row 2 holds 5 frames; kind 5's action clip 8 ends on its
// tenth frame, kind 73's clips 8 (held 120 frames at least) and 9 (seven).
TEST_F(VillagerWalks, IdleStandsThenPlaysItsActionClipOnce) {
  struct Case {
    u8 kind;
    int frames;
    const char* trace;
    u32 draws;
  } cases[] = {
      {5, 40, "1:0/1 6:0/2 16:0/0 17:0/1 22:0/2 32:0/0 33:0/1 38:0/2", 3},
      {73, 140, "1:0/1 6:0/2 126:0/3 133:0/0 134:0/1 139:0/2", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    SetUp();
    overlay(3);
    fill_table(0x59C + 32, 5);
    const Ps1Address r = villager(c.kind, {0, 0x00, 0x06, 0}, 1000, -1, 1000);  // row 6 & 3 = 2
    const u32 calls = psyq_rand_calls();
    EXPECT_EQ(trace(r, c.frames), c.trace);
    EXPECT_EQ(clip(r), 8);
    EXPECT_EQ(draws_since(calls), c.draws);  // one standing time a round
  }
  // Kind 83 draws its action clip, 8 or 9 by the draw's lowest bit.
  SetUp();
  overlay(3);
  fill_table(0x59C, 2);
  const Ps1Address k83 = villager(83, {0, 0x00, 0x00, 0}, 1000, -1, 1000);
  frame();
  const u32 calls = psyq_rand_calls();
  const u32 low = rand_ahead() & 1;
  frames(2);
  EXPECT_EQ(step(k83), 2);
  EXPECT_EQ(clip(k83), 8 + low);
  EXPECT_EQ(draws_since(calls), 1u);
}

// QUIRK kept: a standing time of 0 counts through the whole 16-bit range.
TEST_F(VillagerWalks, AStandingTimeOf0Lasts65535Frames) {
  overlay(3, 0);
  const Ps1Address r = villager(5, {0, 0x00, 0, 0}, 1000, -1, 1000);
  frame();
  for (int f = 0; f < 65535; ++f) st03::Stg_idle_wait(r);
  EXPECT_EQ(step(r), 1);
  st03::Stg_idle_wait(r);
  EXPECT_EQ(step(r), 2);
}

// Legs of 16 frames at two units a frame; the outward leg ends facing 2048
// (+0x0F high nibble 8), the return leg facing 1024 (low nibble 4).
TEST_F(VillagerWalks, WalkOutAndBackEndsExactlyHome) {
  overlay(3, 200);
  fill_table(0x648, 200);
  const Ps1Address r = villager(5, {0, 0x01, 2, 0x84}, 1000, -1, 1000);
  EXPECT_EQ(trace(r, 149), "1:1/1 2:1/2 18:1/5 51:1/6 71:1/7 141:1/8 142:1/1 143:1/2");
  EXPECT_EQ(pos(r), (std::vector<i32>{1000, -1, 980}));
  act(r).pos[0] += 3;  // drift
  act(r).pos_fx[0] += 3 << 16;
  EXPECT_EQ(trace(r, 133), "10:1/5 27:1/6 47:1/7 117:1/8");
  EXPECT_EQ(pos(r), (std::vector<i32>{1003, -1, 1000}));
  EXPECT_EQ(yaw(r), 0);
  // The return leg's end puts it back exactly on its home point and heading.
  npc(r).home[3] = 0x77;
  frame();
  EXPECT_EQ(step(r), 1);
  EXPECT_EQ(pos(r), (std::vector<i32>{1000, -1, 1000}));
  EXPECT_EQ(act(r).unk_1a, 0x77);
  EXPECT_EQ(act(r).pos_fx[0], 1000 << 16);
  EXPECT_EQ(act(r).pos_fx[2], 1000 << 16);
  EXPECT_EQ(yaw(r), 0);
  EXPECT_EQ(npc(r).words[kPaceLeg], 0);
}

// The player stands ahead from the start; the villager walking at two units a
// frame enters the way-blocked square on its sixth (or fifth) walking frame.
TEST_F(VillagerWalks, ABlockedWalkerTurnsBackOnlyPastFiveFramesOfItsLeg) {
  struct Case {
    i32 player_z;
    const char* trace;
    i16 left_after;
  } cases[] = {
      {826, "1:1/1 2:1/2 8:1/9 68:1/4 101:1/1 102:1/2", 6},
      {828, "1:1/1 2:1/2 7:1/9", 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.player_z);
    SetUp();
    overlay(3, 200);
    player_at(1000, -1, c.player_z, 0);
    const Ps1Address r = villager(5, {0, 0x01, 2, 0x84}, 1000, -1, 1000);
    EXPECT_EQ(trace(r, 102), c.trace);
    EXPECT_EQ(npc(r).words[kPaceLeft], c.left_after);
  }
}

TEST_F(VillagerWalks, WalkOutPicksAndTheirDraws) {
  struct Case {
    u8 entry;
    bool at_leg_start;
    u8 step, clip;
    i16 target, timer;
  } cases[] = {
      {0, true, 2, 1, 0, 21},     // walk: a walk time
      {1, false, 3, 0, 0, 22},    // stand: a stand time
      {2, true, 1, 0, 0, 21},     // a turn pick at the leg's start only draws a walk time
      {2, false, 4, 1, 2048, 23}, // turn around, with a time of the turn table
      {4, false, 6, 1, 2048, 23}, // the action after the time
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.entry) * 10 + c.at_leg_start);
    SetUp();
    overlay(3);
    fill_table(0x628, c.entry);  // row 2: bits 0x20
    fill_table(0x648, 21);
    fill_table(0x658, 22);
    fill_table(0x668, 23);
    const Ps1Address r = villager(5, {0, 0x21, 2, 0x84}, 1000, -1, 1000);
    frame();
    if (!c.at_leg_start) npc(r).words[kPaceLeft] = 9;
    const u32 calls = psyq_rand_calls();
    frame();
    EXPECT_EQ(draws_since(calls), 2u);
    EXPECT_EQ(step(r), c.step);
    EXPECT_EQ(clip(r), c.clip);
    EXPECT_EQ(target(r), c.target);
    EXPECT_EQ(npc(r).timer, c.timer);
  }
}

// A pick entry past a step table reads the next table's bytes as a routine.
TEST_F(VillagerWalks, APickPastItsStepTableStopsInTheTablesTrap) {
  overlay(3);
  fill_table(0x608, 9);  // step 11 of an 11-entry table
  const Ps1Address r = villager(5, {0, 0x01, 2, 0x84}, 1000, -1, 1000);
  frame();
  npc(r).words[kPaceLeft] = 3;
  frame();
  ASSERT_EQ(step(r), 11);
  EXPECT_DEATH(frame(), "villager state-1 step table 0x80116EA8 entry 11 holds 0x09090909");
  SetUp();
  overlay(3);
  fill_table(0x6F0, 5);  // step 7 of a 7-entry table
  villager(5, {0, 0x03, 4, 4}, 1000, -1, 1000);
  frame();
  frame();
  EXPECT_DEATH(frame(), "villager state-3 step table 0x80116FA0 entry 7");
}

// Legs of 16 frames, an arc limit of 64: the U-turns turn toward increasing
// yaw, 32 frames each, and the loop's first frame puts it back on home.
TEST_F(VillagerWalks, TheLoopWalksLegsAndArcsAndStartsAgainFromHome) {
  overlay(3, 200);
  const Ps1Address r = villager(5, {0, 0x02, 2, 64}, 1000, -1, 1000);
  EXPECT_EQ(trace(r, 35), "1:2/1 2:2/2 18:2/1 19:2/3");
  EXPECT_EQ(yaw(r), 64 * 16);
  EXPECT_EQ(trace(r, 69), "17:2/1 18:2/2 34:2/1 35:2/3 68:2/1 69:2/2");
  EXPECT_EQ(npc(r).words[kLoopLeg], 0);
  frame();
  EXPECT_EQ(yaw(r), 0);
  EXPECT_EQ(pos(r), (std::vector<i32>{1000, -1, 998}));  // home, then one step
}

TEST_F(VillagerWalks, ArcLimitsOf0AndBelow) {
  struct Case {
    u8 limit;
    int frames;
    const char* trace;
    i16 yaw, u_turn;
  } cases[] = {
      {0, 21, "1:2/1 2:2/2 18:2/1 19:2/3 20:2/1 21:2/2", 0, 0},  // no U-turn at all
      // QUIRK kept: a negative limit never reaches the heading; only the timer ends the arc.
      {0xC0, 220, "1:2/1 2:2/2 18:2/1 19:2/3 219:2/1 220:2/3", 512, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.limit));
    SetUp();
    overlay(3, 200);
    const Ps1Address r = villager(5, {0, 0x02, 2, c.limit}, 1000, -1, 1000);
    EXPECT_EQ(trace(r, c.frames), c.trace);
    EXPECT_EQ(npc(r).words[kLoopUTurn], c.u_turn);
    EXPECT_EQ(yaw(r), c.yaw);
  }
}

// A turn-around in the middle of the first leg: the loop is walked
// backwards, the arcs then turn toward decreasing yaw, and the leg ends at home.
TEST_F(VillagerWalks, TurningAroundWalksTheLoopBackwards) {
  overlay(3, 200);
  fill_table(0x6A4, 8);  // the first walk ends by its time, 8 frames into the leg
  const Ps1Address r = villager(5, {0, 0x02, 2, 64}, 1000, -1, 1000);
  EXPECT_EQ(trace(r, 10), "1:2/1 2:2/2 10:2/1");
  fill_table(0x694, 2);
  fill_table(0x6C4, 128);
  frame();
  EXPECT_EQ(step(r), 5);
  fill_table(0x694, 0);
  fill_table(0x6A4, 200);
  EXPECT_EQ(trace(r, 62), "17:2/1 18:2/2 27:2/1 28:2/3 61:2/1 62:2/2");
  EXPECT_EQ(npc(r).words[kLoopReversed], 1);
  EXPECT_EQ(npc(r).words[kLoopLeg], 1);
}

TEST_F(VillagerWalks, LoopPicksAndTheirDraws) {
  struct Case {
    u8 entry;
    bool u_turn;
    u8 step, clip;
    i16 timer, turn_target;
  } cases[] = {
      {0, false, 2, 1, 21, 0},    // walk a leg
      {0, true, 3, 1, 21, 0},     // walk on into the pending arc
      {1, false, 4, 0, 22, 0},    // stand
      {2, false, 5, 1, 23, 2148}, // turn round at a rate of the rate table
      {3, false, 1, 0, 21, 0},    // only a new walk time
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.entry) * 10 + c.u_turn);
    SetUp();
    overlay(3);
    fill_table(0x694, c.entry);
    fill_table(0x6A4, 21);
    fill_table(0x6B4, 22);
    fill_table(0x6C4, 23);
    const Ps1Address r = villager(5, {0, 0x02, 2, 64}, 1000, -1, 1000, 100);
    frame();
    npc(r).words[kLoopUTurn] = c.u_turn;
    const u32 calls = psyq_rand_calls();
    frame();
    EXPECT_EQ(draws_since(calls), 2u);
    EXPECT_EQ(step(r), c.step);
    EXPECT_EQ(clip(r), c.clip);
    EXPECT_EQ(npc(r).timer, c.timer);
    EXPECT_EQ(npc(r).words[kLoopTurnTarget], c.turn_target);
  }
}

TEST_F(VillagerWalks, TheLoopRunsWithBit3) {
  overlay(3, 200);
  const Ps1Address r = villager(5, {0, 0x0A, 2, 64}, 1000, -1, 1000);
  frames(3);
  EXPECT_EQ(clip(r), 2);
  EXPECT_EQ(act(r).vel[0], 320);
  EXPECT_EQ(pos(r)[2], 980);  // 20 units a frame
}

// A box of 64 each way round home; the walk is two units a frame.
TEST_F(VillagerWalks, AWandererBouncesOffItsBoxEdges) {
  struct Case {
    const char* what;
    i16 yaw;
    int hit_frame;
    i32 x, z;
    i16 target, timer;
  } cases[] = {
      {"+x", 3072, 35, 1064, 1000, 1024, 177},
      {"-x", 1024, 35, 936, 1000, 3072, 177},
      {"+z", 2048, 35, 1000, 1064, 0, 177},
      {"-z", 0, 35, 1000, 936, 2048, 177},
      // Diagonally it carries no fraction: a unit on each axis a frame; both
      // edges at once keep the z edge's mirror and add 20.
      {"corner", 2560, 67, 1064, 1064, 3584, 155},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    overlay(3, 200);
    const Ps1Address r = villager(5, {0, 0x03, 4, 4}, 1000, -1, 1000, c.yaw);
    const int f = frames_until([&] { return step(r) == 5; });
    EXPECT_EQ(f, c.hit_frame);
    EXPECT_EQ(pos(r), (std::vector<i32>{c.x, -1, c.z}));
    EXPECT_EQ(act(r).pos_fx[0], c.x << 16);
    EXPECT_EQ(act(r).pos_fx[2], c.z << 16);
    EXPECT_EQ(target(r), c.target);
    EXPECT_EQ(npc(r).timer, c.timer);
    // It turns at 64 a frame to the mirrored heading, then walks on.
    const int turn = frames_until([&] { return step(r) == 2; });
    EXPECT_EQ(yaw(r), c_angle(c.target));
    EXPECT_EQ(turn, std::abs(static_cast<i32>(func_80031D5C(c.target, c.yaw, 4096))) / 64 + 1);
  }
}

// Circle picks: only inside the inner half of the box (x and z within
// -32..31 of home); elsewhere a new pick the next frame.
TEST_F(VillagerWalks, AWandererCirclesOnlyInTheInnerBox) {
  struct Case {
    i32 dx, dz;
    bool circles;
  } cases[] = {{0, 0, true}, {31, 0, true}, {32, 0, false}, {-32, 0, true}, {-33, 0, false}, {0, 32, false},
               {5, -32, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dz));
    SetUp();
    overlay(3, 40);
    fill_table(0x6F0, 2);
    const Ps1Address r = villager(5, {0, 0x03, 4, 4}, 1000, -1, 1000, 100);
    frame();
    put(r, 1000 + c.dx, 1000 + c.dz);
    const u32 calls = psyq_rand_calls();
    frame();
    EXPECT_EQ(draws_since(calls), 2u);
    EXPECT_EQ(step(r), c.circles ? 4 : 1);
    EXPECT_EQ(npc(r).timer, 40);
    if (!c.circles) continue;
    EXPECT_EQ(clip(r), 2);
    frame();
    EXPECT_EQ(yaw(r), 228);
    frames(31);
    EXPECT_EQ(yaw(r), 100);  // a circle of 32 frames
  }
}

// The pick's draws in order: the entry, then (walking without bit 3) the
// run choice, or the turn's heading, and last the time.
TEST_F(VillagerWalks, WanderPicksDrawInOrder) {
  struct Case {
    u8 entry, bits;
    u32 draws;
    u8 step, clip;
  } cases[] = {
      {0, 0x03, 3, 2, 1}, {0, 0x0B, 2, 2, 2}, {1, 0x03, 2, 3, 0}, {3, 0x03, 3, 5, 1}, {4, 0x03, 3, 6, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.entry) * 100 + c.bits);
    SetUp();
    overlay(3);
    fill_table(0x6F0, c.entry);
    for (u32 i = 0; i < 16; ++i) ps1_w8(block() + 0x730 + i, c_u8(10 + i));
    const Ps1Address r = villager(5, {0, c.bits, 4, 4}, 1000, -1, 1000);
    frame();
    const u32 calls = psyq_rand_calls();
    const u32 second = rand_ahead(1), last = rand_ahead(c.draws - 1);
    frame();
    EXPECT_EQ(draws_since(calls), c.draws);
    EXPECT_EQ(step(r), c.step);
    EXPECT_EQ(clip(r), c.clip);
    EXPECT_EQ(npc(r).timer, static_cast<i16>(10 + (last & 15)));
    if (c.entry >= 3) EXPECT_EQ(target(r), static_cast<i16>(second & 0xFFF));
  }
}

// The player 100 ahead of a wanderer walking toward -z.
TEST_F(VillagerWalks, ABlockedWandererStopsOrTurnsAway) {
  overlay(3, 200);
  player_at(1000, -1, 900, 0);
  const Ps1Address plain = villager(5, {0, 0x03, 8, 8}, 1000, -1, 1000);
  frames(10);
  EXPECT_EQ(pos(plain), (std::vector<i32>{1000, -1, 1000}));  // back to the pick each walking frame
  EXPECT_EQ(clip(plain), 1);
  EXPECT_EQ(step(plain), 2);

  SetUp();
  overlay(3, 200);
  player_at(1000, -1, 900, 0);
  const Ps1Address sideways = villager(42, {0, 0x03, 8, 8}, 1000, -1, 1000);
  EXPECT_EQ(trace(sideways, 40), "1:3/1 2:3/2 3:3/6 4:3/5 37:3/1 38:3/2");
  EXPECT_EQ(npc(sideways).words[kWanderBlockedStep], 2);
  EXPECT_EQ(yaw(sideways), 2048);

  // A circling villager that meets the player stands and turns away.
  SetUp();
  overlay(3, 200);
  fill_table(0x6F0, 2);
  const Ps1Address circling = villager(5, {0, 0x03, 8, 8}, 1000, -1, 1000, 2048);
  frames(2);
  ASSERT_EQ(step(circling), 4);
  player_at(1000, -1, 1100, 0);
  frame();
  EXPECT_EQ(step(circling), 6);
  EXPECT_EQ(clip(circling), 0);
  EXPECT_EQ(npc(circling).words[kWanderBlockedClip], 2);
}

}  // namespace
