// The subcity's troop carrier as the object frames run it: its set-up with
// rider and door parts, the drops through the parts' doors and its own up to
// its limits, the path round its straights and turns with their branches,
// the dash after a knock-back, the hits that only ping, and its destruction
// part by part.
#include <gtest/gtest.h>

#include "tests/game/stages/st1d/carrier_fixture.h"

namespace {

using namespace st1d;

TEST_F(CarrierTest, SetUpTakesRiderAndPartsAndTheFirstFrameStartsADrop) {
  const Ps1Address r = carrier();
  EXPECT_EQ(hf(r, kCarrierLife), kCarrierLifeFull);
  EXPECT_EQ(hf(r, kCarrierMaxLife), kCarrierLifeFull);
  EXPECT_EQ(bf(r, kCarrierHitValue), 7);
  EXPECT_EQ(bf(r, kCarrierFlags), kCarrierGuarded);
  EXPECT_EQ(bf(r, kCarrierLimit), 7);
  const Ps1Address a = rider(r);
  ASSERT_NE(a, 0u);
  EXPECT_EQ(bf(a, 2), kKindRider);
  EXPECT_EQ(bf(a, 0x0C), bf(r, 1));
  for (u32 s = 0; s < 2; ++s) {
    const Ps1Address p = part(r, s);
    ASSERT_NE(p, 0u) << s;
    EXPECT_EQ(bf(p, 2), kKindDoorPart);
    EXPECT_EQ(bf(p, 3), s);
    EXPECT_EQ(bf(a, kRiderParts + s), bf(p, 1));
    EXPECT_EQ(bf(p, kPartCarrier), bf(r, 1));
    EXPECT_EQ(bf(p, kPartRider), bf(a, 1));
    EXPECT_EQ(hf(p, 0x6E), kPartLifeFull);
    EXPECT_EQ(bf(p, kPartFlags), kPartGuarded);
  }
  // Its first frame of play stops it at once for a drop through the
  // subtype-1 part, the other part ordered to idle.
  const std::vector<i32> before = pos(r);
  frame();
  EXPECT_EQ(bf(r, kCarrierFlags) & kCarrierStopped, kCarrierStopped);
  EXPECT_EQ(bf(r, kRecStep), 1);
  EXPECT_EQ(bf(r, kCarrierDoor), bf(part(r, 1), 1));
  EXPECT_EQ(bf(part(r, 1), kPartFlags), kPartGuarded | kPartOpen);
  EXPECT_EQ(bf(part(r, 0), kPartFlags), kPartGuarded | kPartIdle);
  EXPECT_EQ(pos(r), before);
}

// The kind of the dropped soldier: the rarer kind, or with as many of each
// the random bit; it stands at the door part's joint 7 raised by its kind's
// height, facing away from the door.
TEST_F(CarrierTest, DropChoosesTheSoldierKindAndStandsItAtTheDoor) {
  struct Case {
    u32 small, large;
    bool bit;
    u8 kind, subtype, spawn;
    i32 raise;
  } cases[] = {
      {0, 0, false, kKindSoldier, 0x41, 0x10, 256},
      {0, 0, true, kKindSoldierLarge, 1, 0, 192},
      {1, 0, false, kKindSoldierLarge, 1, 0, 192},
      {0, 1, true, kKindSoldier, 0x41, 0x10, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.small) + "/" + std::to_string(c.large) + " bit " + std::to_string(c.bit));
    SetUp();
    std::vector<Ps1Address> had;
    for (u32 i = 0; i < c.small; ++i) had.push_back(soldier(kKindSoldier));
    for (u32 i = 0; i < c.large; ++i) had.push_back(soldier(kKindSoldierLarge));
    const Ps1Address r = carrier();
    const u32 was = soldiers();
    ASSERT_GT(until([&] { return soldiers() > was; }, 200, c.bit), 0);
    Ps1Address s = 0;
    for (Ps1Address a : live20(c.kind))
      if (std::find(had.begin(), had.end(), a) == had.end()) s = a;
    ASSERT_NE(s, 0u);
    EXPECT_EQ(bf(s, 3), c.subtype);
    EXPECT_EQ(bf(s, 0x0C), c.spawn);
    const Ps1Address door = part(r, 1);
    EXPECT_EQ(pos(s), (std::vector<i32>{600, -150 - c.raise, 700}));
    EXPECT_EQ(hf(s, 0x56), (hf(door, 0x56) + 2048) & 0xFFF);
  }
}

// The drop through a part door: the part opens (its guard dropped on the
// cue), holds, the soldier drops at the hold's end, the part closes and the
// carrier drives on; the sounds come from the door's cues.
TEST_F(CarrierTest, DropThroughAPartDoorOpensHoldsAndClosesIt) {
  const Ps1Address r = carrier();
  const Ps1Address door = part(r, 1);
  std::string trace;
  u8 last = 0xFF;
  int unguarded = 0;
  std::vector<i32> sounds;
  for (int f = 1; f <= 200; ++f) {
    frame();
    if (!(bf(r, kCarrierFlags) & kCarrierStopped)) {
      trace += std::to_string(bf(r, kRecStep)) + (soldiers() ? "+" : "");
      break;
    }
    if (!(bf(door, kPartFlags) & kPartGuarded)) ++unguarded;
    for (i32 s : kit_take_sounds()) sounds.push_back(s);
    if (bf(r, kRecStep) != last) {
      last = bf(r, kRecStep);
      trace += std::to_string(last) + (soldiers() ? "+" : "") + " ";
    }
  }
  EXPECT_EQ(trace, "1 2 3+ 4+ 0+");
  EXPECT_EQ(soldiers(), 1u);
  EXPECT_EQ(bf(r, kCarrierFlags) & kCarrierStopped, 0);
  EXPECT_EQ(hf(r, kCarrierDropTimer), 0);
  EXPECT_EQ(bf(door, kPartFlags), kPartGuarded);
  EXPECT_EQ(bf(part(r, 0), kPartFlags), kPartGuarded);  // its idle order taken back
  EXPECT_GT(unguarded, 60);                               // open from its cue to the close
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 452), 1);
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 453), 1);
  // The next drop stops it once 60 frames have counted with fewer soldiers
  // than the limit.
  EXPECT_EQ(until([&] { return (bf(r, kCarrierFlags) & kCarrierStopped) != 0; }, 100), 61);
}

// With both parts standing the drops stop at seven soldiers; one fewer and
// the next drop comes once the timer has counted again.
TEST_F(CarrierTest, DropsStopAtTheLimitOfSeven) {
  const Ps1Address r = carrier();
  ASSERT_GT(until([&] { return soldiers() == 7; }, 2500), 0);
  frames(600);
  EXPECT_EQ(soldiers(), 7u);
  EXPECT_EQ(bf(r, kCarrierLimit), 7);
  EXPECT_LT(hf(r, kCarrierDropTimer), 60);
  func_80031824(live20(kKindSoldier).empty() ? live20(kKindSoldierLarge)[0] : live20(kKindSoldier)[0]);
  EXPECT_GT(until([&] { return soldiers() == 7; }, 400), 0);
}

// Round the path: each straight run ends on its row's mark with the turn's
// centre and start angle, each turn ends on its row's point with the table's
// yaw, and the carrier comes back onto row 0 going +z.
TEST_F(CarrierTest, DrivesRoundItsPath) {
  for (int i = 0; i < 9; ++i) soldier(kKindSoldier);  // no drop after the first
  const Ps1Address r = carrier();
  const Ps1Address a = rider(r);
  ASSERT_GT(until([&] { return !(bf(r, kCarrierFlags) & kCarrierStopped); }, 200), 0);
  EXPECT_EQ(soldiers(), 9u);
  struct Seen {
    u8 row, state;
    i32 x, z, yaw, angle;
  };
  std::vector<Seen> seen;
  std::vector<u8> rider_clips;
  u8 row = bf(r, kCarrierRow), st = 0;
  for (int f = 0; f < 4000; ++f) {
    frame();
    if (bf(a, 0xAC) != (rider_clips.empty() ? 0xFF : rider_clips.back())) rider_clips.push_back(bf(a, 0xAC));
    if (bf(r, kCarrierRow) == row && bf(r, kRecState) == st) continue;
    row = bf(r, kCarrierRow);
    st = bf(r, kRecState);
    seen.push_back({row, st, hf(r, 0x14), hf(r, 0x18), hf(r, 0x56), hf(r, kCarrierTurnAngle)});
    EXPECT_EQ(pos(a), pos(r));
    if (seen.size() == 8) break;
  }
  ASSERT_EQ(seen.size(), 8u);
  const Seen want[8] = {
      {1, 1, 0, 1000, 2048, 3072},   {2, 0, 2560, 3560, 3072, 0},     {3, 1, 4560, 3560, 3072, 0},
      {4, 0, 7120, 1000, 0, 1024},   {5, 1, 7120, -1000, 0, 1024},    {6, 0, 4560, -3560, 1024, 2048},
      {7, 1, 2560, -3560, 1024, 2048}, {0, 0, 0, -1000, 2048, 3076},
  };
  for (u32 i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].row, want[i].row);
    EXPECT_EQ(seen[i].state, want[i].state);
    EXPECT_EQ(seen[i].x, want[i].x);
    EXPECT_EQ(seen[i].z, want[i].z);
    EXPECT_EQ(seen[i].yaw, want[i].yaw);
    EXPECT_EQ(seen[i].angle, want[i].angle);
  }
  // The rider's clips: a turn's start, its two halves, and back to idle 64
  // frames into the next straight run.
  ASSERT_GE(rider_clips.size(), 5u);
  EXPECT_EQ(std::vector<u8>(rider_clips.begin(), rider_clips.begin() + 5), (std::vector<u8>{0, 1, 2, 3, 0}));
}

// Mid-turn the carrier stays on its arc about the turn's centre.
TEST_F(CarrierTest, TurnsOnItsArc) {
  for (int i = 0; i < 9; ++i) soldier(kKindSoldier);
  const Ps1Address r = carrier();
  ASSERT_GT(until([&] { return bf(r, kRecState) == 1; }, 400), 0);
  frames(128);
  const i32 dx = hf(r, 0x14) - hf(r, kCarrierCentreX), dz = hf(r, 0x18) - hf(r, kCarrierCentreZ);
  EXPECT_NEAR(dx * dx + dz * dz, kR * kR, 2 * kR * 2);
  EXPECT_EQ(hf(r, kCarrierCentreX), 2560);
  EXPECT_EQ(hf(r, kCarrierCentreZ), 1000);
  EXPECT_EQ(ps1_load<i32>(r + 0x1C), hf(r, 0x14) << 16);
  EXPECT_EQ(ps1_load<i32>(r + 0x20), -100 << 16);
}

// The turn rows: how long each turn runs from its start angle, its end yaw
// and the row it hands on to.
TEST_F(CarrierTest, TurnRowsEndByTheirTests) {
  struct Case {
    bool backward;
    u8 type;
    i16 start;
    int frames;
    i16 yaw;
    u8 next;
  } cases[] = {
      {false, 0, 0, 256, 0, 5},      {false, 1, 2048, 257, 2048, 0}, {false, 2, 3072, 256, 3072, 5},
      {false, 3, 1024, 256, 1024, 5}, {false, 4, 3072, 256, 3072, 3}, {false, 5, 1024, 257, 1024, 3},
      {false, 6, 0, 257, 0, 15},     {false, 7, 2048, 257, 2048, 3}, {true, 0, 1024, 257, 1024, 3},
      {true, 1, 3072, 257, 3072, 3}, {true, 2, 0, 257, 0, 7},        {true, 3, 2048, 257, 2048, 3},
      {true, 4, 0, 257, 0, 5},       {true, 5, 2048, 257, 2048, 8},  {true, 6, 1024, 257, 1024, 5},
      {true, 7, 3072, 257, 3072, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.backward) + " type " + std::to_string(c.type));
    SetUp();
    for (int i = 0; i < 9; ++i) soldier(kKindSoldier);
    const Ps1Address r = carrier();
    ps1_store<i16>(r + kCarrierDropTimer, 0);
    kit_bytes(kCarrierPath + 10 * 4, row_bytes({-1234, 4321, 0, 0, c.type}).data(), 10);
    ps1_w8(r + kCarrierRow, 4);
    ps1_w8(r + kRecState, 1);
    ps1_store<i16>(r + kCarrierDirection, c.backward);
    ps1_store<i16>(r + kCarrierTurnAngle, c.start);
    EXPECT_EQ(until([&] { return bf(r, kRecState) == 0; }, 400), c.frames);
    EXPECT_EQ(hf(r, 0x56), c.yaw);
    EXPECT_EQ(bf(r, kCarrierRow), c.next);
    EXPECT_EQ(pos(r), (std::vector<i32>{-1234, -100, 4321}));
  }
}

// The straight run's special rows: a branch to another row (no snap, it
// keeps driving) or a swap of direction onto another row's turn.
TEST_F(CarrierTest, SpecialRowsBranchOrSwapByTheRandomBit) {
  struct Case {
    bool backward, bit;
    u8 type;
    u8 row, state, direction;
    i16 angle;
    u8 rider_clip;
    bool snapped;  // onto the row the swap names
    u8 onto;
  } cases[] = {
      {false, true, 1, 13, 0, 0, 0, 0, false, 0},     {false, false, 1, 5, 1, 0, 2048, 1, true, 4},
      {false, true, 2, 9, 1, 1, 1024, 4, true, 8},    {false, true, 5, 6, 1, 1, 3072, 4, true, 7},
      {false, false, 6, 2, 0, 0, 0, 0, false, 0},     {false, true, 6, 3, 1, 0, 0, 1, true, 4},
      {true, true, 1, 14, 1, 0, 1024, 1, true, 15},   {true, false, 2, 10, 0, 1, 0, 0, false, 0},
      {true, false, 5, 5, 0, 1, 0, 0, false, 0},      {true, true, 6, 1, 1, 0, 3072, 1, true, 0},
      {true, false, 6, 5, 1, 1, 1024, 4, true, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.backward) + " type " + std::to_string(c.type) + " bit " + std::to_string(c.bit));
    SetUp();
    for (int i = 0; i < 9; ++i) soldier(kKindSoldier);
    const Ps1Address r = carrier(100, 200, 0);
    const Ps1Address a = rider(r);
    ps1_store<i16>(r + kCarrierDropTimer, 0);
    ps1_store<i16>(r + kCarrierSpeed, 0);  // standing on the mark: every test passes
    func_800322A8(a, 0, 0);
    for (u32 n = 0; n < 16; ++n)
      kit_bytes(kCarrierPath + 10 * n,
                row_bytes({c_s16(1000 + 10 * static_cast<i32>(n)), c_s16(-2000 - 10 * static_cast<i32>(n)),
                           c_s16(static_cast<i32>(n)), c_s16(-static_cast<i32>(n)), 0})
                    .data(),
                10);
    kit_bytes(kCarrierPath + 10 * 4, row_bytes({100, 200, 30, 40, c.type}).data(), 10);
    ps1_w8(r + kCarrierRow, 4);
    ps1_store<i16>(r + kCarrierDirection, c.backward);
    frame(c.bit);
    EXPECT_EQ(bf(r, kCarrierRow), c.row);
    EXPECT_EQ(bf(r, kRecState), c.state);
    EXPECT_EQ(hf(r, kCarrierDirection), c.direction);
    EXPECT_EQ(bf(a, 0xAC), c.rider_clip);
    if (c.state == 1) EXPECT_EQ(hf(r, kCarrierTurnAngle), c.angle);
    if (c.snapped) {
      const i32 x = c.onto == 4 ? 100 : 1000 + 10 * c.onto, z = c.onto == 4 ? 200 : -2000 - 10 * c.onto;
      const i32 cx = c.onto == 4 ? 30 : c.onto, cz = c.onto == 4 ? 40 : -c.onto;
      EXPECT_EQ(hf(r, 0x14), x);
      EXPECT_EQ(hf(r, 0x18), z);
      EXPECT_EQ(hf(r, kCarrierCentreX), x + cx);
      EXPECT_EQ(hf(r, kCarrierCentreZ), z + cz);
    } else {
      EXPECT_EQ(pos(r), (std::vector<i32>{100, -100, 200}));
    }
  }
}

// Hits while guarded, and hits on the body and side volumes, cost no life
// and ping once a hit volume; a part's flash request is spent by a flash.
TEST_F(CarrierTest, GuardedHitsPing) {
  const Ps1Address r = carrier();
  frames(2);
  kit_take_sounds();
  struct Case {
    std::vector<u32> words;
    int pings;
  } cases[] = {
      {{kCarrierBodyHit}, 1},
      {{kCarrierWeakHit}, 1},
      {{kCarrierBodyHit, kCarrierLeftHit, kCarrierRightHit, kCarrierWeakHit}, 4},
  };
  for (const Case& c : cases) {
    for (u32 wd : c.words) hit(r, wd, 50);
    frame();
    const std::vector<i32> s = kit_take_sounds();
    EXPECT_EQ(std::count(s.begin(), s.end(), 163), c.pings);
    EXPECT_EQ(hf(r, kCarrierLife), kCarrierLifeFull);
  }
  // A guarded part pings too and keeps its life.
  hit(part(r, 0), kPartWeakHit, 50);
  hit(part(r, 0), kPartBodyHit, 50);
  frame();
  const std::vector<i32> s = kit_take_sounds();
  EXPECT_EQ(std::count(s.begin(), s.end(), 163), 1);
  EXPECT_EQ(hf(part(r, 0), 0x6E), kPartLifeFull);
  // Two flash frames asked for by a hit part: the carrier and the first
  // guarded part each take one instead of pinging.
  ps1_w8(r + kCarrierFlash, 2);
  hit(r, kCarrierBodyHit, 50);
  hit(part(r, 0), kPartBodyHit, 50);
  frame();
  EXPECT_EQ(bf(r, kCarrierFlash), 0);
  EXPECT_EQ(ps1_r16(r + 0x15E), 0x7FFF);
  EXPECT_EQ(ps1_r16(part(r, 0) + 0x15E), 0x7FFF);
  EXPECT_EQ(ps1_r16(part(r, 1) + 0x15E), 0x4210);
  EXPECT_TRUE(hit_sounds().empty());
}

// A hit on an open door part costs the carrier as much as the part; a
// knock-back sum reaching the part's threshold knocks the carrier into its
// dash, which keeps it stopped until its sub-step 2, runs 90 frames at twice
// the speed and ends back in the drive with the drop timer restarted.
TEST_F(CarrierTest, PartDamageCostsTheCarrierAndAKnockBackStartsTheDash) {
  const Ps1Address r = carrier();
  const Ps1Address door = part(r, 1);
  ASSERT_GT(until([&] { return !(bf(door, kPartFlags) & kPartGuarded); }, 100), 0);
  hit(door, kPartWeakHit, 20);
  frame();
  EXPECT_EQ(hf(door, 0x6E), kPartLifeFull - 20);
  EXPECT_EQ(hf(r, kCarrierLife), kCarrierLifeFull - 20);
  EXPECT_EQ(bf(r, kCarrierFlash), 2);
  EXPECT_EQ(hit_sounds(), (std::vector<i32>{160}));
  EXPECT_EQ(bf(r, kCarrierPhase), 0);
  hit(door, kPartWeakHit, 10);  // the sum reaches 30 less the frames' decay: not yet
  frame();
  EXPECT_EQ(hit_sounds(), (std::vector<i32>{160}));
  hit(door, kPartWeakHit, 12);
  frame();
  EXPECT_EQ(hit_sounds(), (std::vector<i32>{162}));
  EXPECT_EQ(bf(r, kCarrierFlags) & kCarrierKnocked, kCarrierKnocked);
  EXPECT_EQ(hf(r, kCarrierLife), kCarrierLifeFull - 42);

  std::string trace;
  u32 last = 0xFFFF;
  std::vector<i32> moves;
  for (int f = 1; f <= 300; ++f) {
    const std::vector<i32> at = pos(r);
    frame();
    const std::vector<i32> now = pos(r);
    if (bf(r, kRecSubStep) == 3) moves.push_back(std::abs(now[0] - at[0]) + std::abs(now[2] - at[2]));
    const u32 key = bf(r, kCarrierPhase) << 8 | bf(r, kRecSubStep);
    if (key != last) {
      last = key;
      trace += std::to_string(key >> 8) + "." + std::to_string(key & 0xFF) +
               ((bf(r, kCarrierFlags) & kCarrierStopped) ? "s" : "") + " ";
    }
    if (bf(r, kCarrierPhase) == 0 && f > 1) break;
  }
  // Its clip from the drop's start has long ended: the dash's first sub-step
  // passes at once.
  EXPECT_EQ(trace, "1.1s 1.2s 1.3 1.4 0.0 ");
  ASSERT_EQ(moves.size(), 91u);  // the frame it starts, then 90 frames of driving
  EXPECT_EQ(moves[0], 0);
  EXPECT_EQ(std::count(moves.begin() + 1, moves.begin() + 61, 24), 60);  // on its straight run
  EXPECT_EQ(hf(r, kCarrierSpeed), 12);
  EXPECT_EQ(bf(r, kCarrierFlags) & (kCarrierKnocked | kCarrierFast), 0);
  EXPECT_EQ(hf(r, kCarrierDropTimer), 0);
  EXPECT_EQ(bf(r, kRecStep), 0);
  EXPECT_EQ(bf(door, kPartFlags) & kPartDash, 0);
}

// Wrecked part by part: the subtype-1 part burst while its door is open ends
// that drop, the limit rises to 8 and the drops go through the other part;
// that one wrecked too, the limit is 9 and the carrier drops through its own
// door, where a hit below 0 starts its bursts, fades, and its release with
// the rider's. Both parts cost the carrier their whole life.
TEST_F(CarrierTest, LimitsRiseAsThePartsAreWreckedAndTheCarrierBurstsLast) {
  const Ps1Address r = carrier();
  const Ps1Address a = rider(r);
  const Ps1Address p1 = part(r, 1), p0 = part(r, 0);
  const u8 id1 = bf(p1, 1);
  ASSERT_GT(until([&] { return !(bf(p1, kPartFlags) & kPartGuarded); }, 100), 0);
  hit(p1, kPartWeakHit, kPartLifeFull + 1);
  frame();
  EXPECT_EQ(bf(p1, kRecState), 2);
  EXPECT_EQ(bf(r, kCarrierParts + 1), 0xFF);
  EXPECT_EQ(bf(a, kRiderParts + 1), 0xFF);
  EXPECT_EQ(hf(r, kCarrierLife), kCarrierLifeFull - kPartLifeFull - 1);
  // It bursts 15 times over 60 frames and is released.
  u32 bursts = 0;
  ASSERT_GT(until([&] {
              bursts = 0;
              for (const std::string& e : kit_live_effects()) bursts += e.rfind("128/64", 0) == 0;
              return !(ps1_r8(p1) & 1) || bf(p1, 2) != kKindDoorPart || bf(p1, 1) != id1;
            },
            100),
            0);
  EXPECT_EQ(bursts, 15u);
  EXPECT_EQ(soldiers(), 0u);  // that drop ended without a soldier
  // Drops through the subtype-0 part up to 8.
  ASSERT_GT(until([&] { return soldiers() == 8; }, 2500), 0);
  EXPECT_EQ(bf(r, kCarrierLimit), 8);
  frames(400);
  EXPECT_EQ(soldiers(), 8u);
  EXPECT_EQ(bf(r, kCarrierFlags) & kCarrierStopped, 0);
  // Kill one soldier: the next drop opens the subtype-0 part, which is wrecked.
  func_80031824(live20(kKindSoldier)[0]);
  ASSERT_GT(until([&] { return !(bf(p0, kPartFlags) & kPartGuarded); }, 200), 0);
  hit(p0, kPartWeakHit, kPartLifeFull + 1);
  frame();
  EXPECT_EQ(hf(r, kCarrierLife), kCarrierLifeFull - 2 * (kPartLifeFull + 1));
  ASSERT_GT(until([&] { return soldiers() == 9; }, 2500), 0);
  EXPECT_EQ(bf(r, kCarrierLimit), 9);
  EXPECT_EQ(bf(r, kCarrierDoor), kOwnDoor);
  frames(400);
  EXPECT_EQ(soldiers(), 9u);
  // Its own door: guarded until the opening cue, then hits count.
  func_80031824(live20(kKindSoldier)[0]);
  ASSERT_GT(until([&] { return !(bf(r, kCarrierFlags) & kCarrierGuarded); }, 200), 0);
  hit_sounds();
  hit(r, kCarrierBodyHit, 40);
  frame();
  EXPECT_EQ(hit_sounds(), (std::vector<i32>{163}));
  const u32 earlier = static_cast<u32>(kit_live_effects().size());
  hit(r, kCarrierWeakHit, 1000);
  frame();
  EXPECT_EQ(bf(r, kCarrierPhase), 2);
  EXPECT_LT(hf(r, kCarrierLife), 0);
  ASSERT_GT(until([&] { return bf(r, kRecStep) == 2; }, 100), 0);
  EXPECT_EQ(kit_live_effects().size() - earlier, 15u);
  EXPECT_EQ(fade_work().level != 0, true);
  EXPECT_FALSE(ps1_r8(a) & 1);  // the rider went with the carrier's life
  frame();
  EXPECT_EQ(bf(r, kRecStep), 2);  // waiting for the fade
  fade_kit::clear();
  frames(2);
  EXPECT_EQ(bf(r, kRecStep), 4);
  EXPECT_EQ(ps1_r8(r) & 2, 0);
  fade_kit::clear();
  frame();
  EXPECT_EQ(bf(r, kRecMode), 2);
  frame();  // its release routine
  EXPECT_EQ(ps1_r32(kPool40.occupancy), 0u);
}

// The row loaders of the overlay's table: the carrier put on its current
// row (both forms of x and z), the first also with the row's turn centre.
TEST_F(CarrierTest, RowLoadersPutTheCarrierOnItsRow) {
  const Ps1Address r = carrier();
  ps1_w8(r + kCarrierRow, 4);
  Stg_path_load_row_position(r);
  EXPECT_EQ(pos(r), (std::vector<i32>{7120, -100, -1000}));
  EXPECT_EQ(ps1_load<i32>(r + 0x24), -1000 << 16);
  EXPECT_EQ(hf(r, kCarrierCentreX), 0);
  ps1_w8(r + kCarrierRow, 6);
  Stg_path_load_row_and_target(r);
  EXPECT_EQ(hf(r, 0x14), 2560);
  EXPECT_EQ(hf(r, 0x18), -3560);
  EXPECT_EQ(ps1_load<i32>(r + 0x1C), 2560 << 16);
  EXPECT_EQ(hf(r, kCarrierCentreX), 2560);
  EXPECT_EQ(hf(r, kCarrierCentreZ), -3560 + kR);
}

// A burst row's joint and offset place each burst.
TEST_F(CarrierTest, BurstRowsPlaceTheEffects) {
  const Ps1Address r = carrier();
  ps1_rec<GteVectorShort>(r + 0x180) = {10, -20, 30, 0};
  for (u16 rnd : {0, 5, 7, 0x7FFE}) {
    ps1_store<u16>(r + kCarrierRandom, rnd);
    carrier_burst(r, kCarrierBursts, kCarrierRandom, kCarrierBurstOffset);
    const i32 n = rnd & 7;
    EXPECT_EQ(hf(r, kCarrierBurstOffset), n);
    EXPECT_EQ(kit_live_effects().back(),
              "128/64 f5 @" + std::to_string(10 + n) + "," + std::to_string(-20 - 10 * n) + "," + std::to_string(30 + 2 * n));
  }
}

// MENDED: with the class-0x20 pool full there is no rider; the carrier keeps
// 0xFF for it, drops through its own door and writes into no other record
// (neither a soldier's nor the prop record that id 0xFF would name).
TEST_F(CarrierTest, WithoutARiderNoRecordIsWrittenInItsPlace) {
  for (u32 i = 0; i < kPool20.slots; ++i) soldier(0x10);
  // What a rider's or a part's writes would change: spawn and flag bytes,
  // position, angles and clip.
  auto fields = [] {
    std::vector<u8> out;
    for (u32 i = 0; i < kPool20.slots; ++i)
      for (auto [at, n] : {std::pair<u32, u32>{0x0C, 4}, {0x14, 8}, {0x54, 8}, {0xAC, 2}}) {
        const u8* p = static_cast<const u8*>(ps1_to_host(kPool20.first + kPool20.size * i + at));
        out.insert(out.end(), p, p + n);
      }
    // Id 0xFF names the last prop record.
    const u8* props = static_cast<const u8*>(ps1_to_host(kPoolE0.first));
    out.insert(out.end(), props, props + kPoolE0.slots * kPoolE0.size);
    return out;
  };
  const std::vector<u8> pool = fields();
  const Ps1Address r = carrier();
  EXPECT_EQ(bf(r, kCarrierRider), 0xFF);
  frames(1200);
  EXPECT_EQ(bf(r, kCarrierDoor), kOwnDoor);
  EXPECT_EQ(bf(r, kCarrierLimit), 9);
  EXPECT_NE(pos(r), (std::vector<i32>{0, -100, -500}));
  EXPECT_EQ(fields(), pool);
}

}  // namespace
