// The lake ruin's boss: its spawn and start, the stalk with its footfalls, the
// charge by distance band, the spin, the hits that count and those that are
// deflected, the stun drain, the stagger, the leap home and the defeat.
#include <algorithm>
#include <cmath>
#include <map>

#include "game/core/core.h"
#include "game/render/render.h"
#include "tests/game/stages/st14/lake_boss_fixture.h"

namespace {

using namespace st14;

// Scans the HUD's bar rows for one whose owner is this record and whose flag bit 0 is set. The
// owner alone is not enough, since the flag must be set as well. Returns 0 when no row matches,
// which the defeat test uses to show that the bar was given up.
Ps1Address bar_owned_by(Ps1Address r) {
  for (u32 n = kHudFirstBar; n < kHudFirstBar + kHudBars; ++n)
    if (ps1_rec<HudRow>(hud_row_addr(n)).owner == r && (ps1_rec<HudRow>(hud_row_addr(n)).flags & 1))
      return hud_row_addr(n);
  return 0;
}
u8 life_blink() { return ps1_rec<HudRow>(hud_row_addr(kHudLife)).mode; }
i32 count(const std::vector<i32>& v, i32 id) { return static_cast<i32>(std::count(v.begin(), v.end(), id)); }
// Measured on the ground plane from the 16-bit x and z; height is left out, so a boss in mid-leap
// gives the same distance as one standing below it.
double home_distance(Ps1Address r) {
  const double dx = ps1_load<i16>(r + 0x14) - LakeBossTest::kHome[0], dz = ps1_load<i16>(r + 0x18) - LakeBossTest::kHome[2];
  return std::sqrt(dx * dx + dz * dz);
}

TEST_F(LakeBossTest, ItIsTakenAtTheEntranceWithItsBarAndStartsOnTheGroundFacingTheEntrance) {
  st14::St14_spawn_scene_hud_actor();
  const Ps1Address r = lake_boss();
  ASSERT_NE(r, 0u);
  // A reference into emulated memory, not a copy: the scale read through it after the init frame
  // is the value that frame wrote.
  const auto& a = ps1_rec<BigActorRecord>(r);
  EXPECT_EQ((std::vector<i32>{a.pos[0], a.pos[1], a.pos[2]}), (std::vector<i32>{-260, 0, -5600}));
  // The same position in 16.16 fixed point, with the whole units in the upper half: -260 is 0xFEFC
  // and -5600 is 0xEA20, both with a zero fraction. The integer and fixed forms have to agree.
  EXPECT_EQ(static_cast<u32>(a.pos_fx[0]), 0xFEFC0000u);
  EXPECT_EQ(static_cast<u32>(a.pos_fx[2]), 0xEA200000u);
  // Byte +8 picks the row of the fixture's mode table: 0 init, 1 combat, 2 finish. No frame has
  // run since the spawn, so it is still 0 and the hit points are not checked yet.
  EXPECT_EQ(ps1_r8(r + 8), 0);
  const Ps1Address bar = bar_owned_by(r);
  ASSERT_NE(bar, 0u);
  EXPECT_EQ(ps1_rec<HudRow>(bar).colour, 0x7080u);

  frame();  // the init
  EXPECT_EQ(ps1_r8(r + 8), 1);
  EXPECT_EQ(h(r, 0x6E), 128);
  EXPECT_EQ(h(r, 0xB0), 128);
  EXPECT_EQ(h(r, 0x56), 2048);
  EXPECT_EQ(a.scale[0], 512);
  EXPECT_EQ(ps1_r32(r + 0x78), kBossProbe);
  EXPECT_EQ(h(r, 0x16), func_80048E6C(r));
  EXPECT_EQ((std::vector<i32>{h(r, kBossHome), h(r, kBossHome + 2), h(r, kBossHome + 4)}),
            (std::vector<i32>{-256, -1, -5888}));
  EXPECT_EQ(life_blink(), 2);  // the player's gauge keeps blinking
  frame();
  EXPECT_EQ(state(r), 1);
  EXPECT_EQ(ps1_r8(r + 0xAC), 1);

  // With the pool full nothing is taken and no second bar appears.
  for (u32 s = 0; s < kPool40.slots; ++s)
    if (kPool40.first + kPool40.size * s != r) kit_place(kPool40, s, 1, 0x30);
  // Every other slot was filled above and the boss still holds its own, so the second spawn finds
  // no room. The whole word of taken bars is compared, so any bar claimed before the failure would
  // show.
  const u32 bars = ps1_r32(kHudBarsTaken);
  st14::St14_spawn_scene_hud_actor();
  EXPECT_EQ(ps1_r32(kHudBarsTaken), bars);
}

TEST_F(LakeBossTest, ItStalksTurningSixteenAFrameWithFootfallsAndChargesAfter114Frames) {
  player_at(kHome[0] + 1000, -1, kHome[2], 0);  // due +x: a quarter turn away
  const Ps1Address r = boss();
  boss_at(r, kHome[0], kHome[2]);
  frame();  // state 0 enters the stalk
  ASSERT_EQ(state(r), 1);
  // Drops the sounds queued so far, so that the counts below see just what the stalk plays.
  kit_take_sounds();
  std::vector<u8> footfall_frames;
  i32 stalked = 0;
  while (state(r) == 1 && stalked < 200) {
    const i32 yaw = h(r, 0x56);
    const i32 x = h(r, 0x14);
    // Read before the step because the boss acts on the clip frame it finds; afterwards the byte
    // has already moved on and would name the wrong frame for the footfall.
    const u8 seen = ps1_r8(r + 0xA4);
    frame();
    ++stalked;
    // The frame that leaves the stalk is counted in stalked, so it is the last of the 114, but its
    // yaw and sounds are not checked.
    if (state(r) != 1) break;
    // A quarter turn is 1024 of the circle's 4096 units, which takes 64 frames at 16 a frame, so
    // the first 40 are well inside the turn and must each add the full 16.
    if (stalked <= 40) EXPECT_EQ(h(r, 0x56), yaw + 16) << stalked;  // the turn at its limit
    EXPECT_GE(h(r, 0x14), x);
    if (count(kit_take_sounds(), 408) != 0) footfall_frames.push_back(seen);
  }
  EXPECT_EQ(stalked, 114);
  EXPECT_EQ(state(r), 2);
  EXPECT_EQ(ps1_r8(r + 0xAC), 2);
  EXPECT_EQ(h(r, 0x44), 0);
  ASSERT_FALSE(footfall_frames.empty());
  for (u8 f : footfall_frames) EXPECT_TRUE(f == 12 || f == 42) << int{f};
  // 104 sixteenths are 6.5 units, so 114 frames cover at most 741. The bound of 400 allows for the
  // opening turn, when part of each step goes along z.
  EXPECT_GT(h(r, 0x14), kHome[0] + 400);  // 104 sixteenths a frame
}

// Entering the charge ends only the timer's step: the frame's footfall and
// move still follow.
TEST_F(LakeBossTest, TheFrameTheChargeBeginsStillHasItsFootfall) {
  player_at(kHome[0] + 1000, -1, kHome[2], 0);
  const Ps1Address r = boss();
  boss_at(r, kHome[0], kHome[2]);
  frame();
  ASSERT_EQ(state(r), 1);
  // Stops with clip frame 12, a footfall frame, about to be processed. With the timer then set to
  // 1, the footfall and the change to the charge fall in the same frame. The limit of 100 is two
  // rounds of the 50-frame walk clip.
  for (int f = 0; f < 100 && ps1_r8(r + 0xA4) != 12; ++f) frame();
  ASSERT_EQ(ps1_r8(r + 0xA4), 12);
  ASSERT_EQ(state(r), 1);
  ps1_store<i16>(r + kBossChargeTimer, 1);
  kit_take_sounds();
  frame();
  EXPECT_EQ(state(r), 2);
  EXPECT_EQ(count(kit_take_sounds(), 408), 1);
}

TEST_F(LakeBossTest, TheChargeSpeedFollowsThePlayersDistanceBand) {
  struct Case {
    // The table holds squared distances, and the speed depends on how many of its limits the
    // player is beyond: 450 is past 200 and 400, so band 2 gives 320 x 3 = 960, and 1,300 is past
    // all six and gives 320 x 7 = 2,240.
    i32 distance, speed;
  };
  // Bands at 200, 400, ... 1,200: 320 x (band + 1).
  // The rush at 1,024 before frame 21 brings it 192 units nearer.
  for (const Case& c : {Case{100, 320}, Case{450, 960}, Case{700, 1280}, Case{1150, 1920}, Case{1300, 2240}}) {
    SCOPED_TRACE(c.distance);
    // The framework calls SetUp once per test, so each case calls it again to get fresh memory,
    // timers and pools.
    SetUp();
    // The 192 is three frames, 18 to 20, at 1,024 sixteenths or 64 units each, so the player is at
    // the case's distance when the band is chosen.
    player_at(kHome[0], -1, kHome[2] + c.distance + 192, 0);
    const Ps1Address r = boss();
    boss_at(r, kHome[0], kHome[2]);
    frame();
    kit_take_sounds();
    // Needed for the nearest case: its player starts at 100 + 192 = 292, inside the 300 at which
    // the stalk turns to the spin.
    ps1_store<i16>(r + kBossSpinTimer, 50);  // no spin now, however near
    charge(r);
    ASSERT_EQ(state(r), 2);
    // The speed each clip frame left, by the frame the charge saw.
    std::map<u8, i32> speeds;
    for (int f = 0; f < 60 && state(r) == 2; ++f) {
      const u8 seen = ps1_r8(r + 0xA4);
      frame();
      speeds[seen] = h(r, 0x44);
      if (seen == 22) {
        // The low byte is the charge attack 0x21 from the kind row. The first two attack words
        // carry it and the third stays clear.
        EXPECT_EQ(ps1_r32(r + kBossAttacks), 0x1000021u);
        EXPECT_EQ(ps1_r32(r + kBossAttacks + 4), 0x1000021u);
        EXPECT_EQ(ps1_r32(r + kBossAttacks + 8), 0u);
      }
    }
    // Frame 18 starts the rush at 1,024, frame 21 sets the band's speed and
    // frame 40 stops it; the clip's end hands back to the stalk.
    EXPECT_EQ(speeds[17], 0);
    EXPECT_EQ(speeds[18], 1024);
    EXPECT_EQ(speeds[20], 1024);
    EXPECT_EQ(speeds[21], c.speed);
    EXPECT_EQ(speeds[39], c.speed);
    EXPECT_EQ(speeds[40], 0);
    EXPECT_EQ(ps1_r32(r + kBossAttacks), 0u);
    const std::vector<i32> sounds = kit_take_sounds();
    EXPECT_EQ(count(sounds, 412), 1);
    EXPECT_EQ(count(sounds, 413), 1);
    EXPECT_EQ(state(r), 1);
    EXPECT_EQ(h(r, 0x44), 104);
  }
}

TEST_F(LakeBossTest, AChargeThatMeetsThePlayerStopsAtOnce) {
  player_at(kHome[0], -1, kHome[2] + 900, 0);
  const Ps1Address r = boss();
  frame();
  charge(r);
  while (ps1_r8(r + 0xA4) != 25) frame();
  ASSERT_NE(h(r, 0x44), 0);
  // Clip frame 25 lies between the band speed set at 21 and the normal stop at 40, so a zero speed
  // after the next frame can come from the touch alone.
  hit(r, 1, 0);  // the pair pass's mark of a touch, no damage
  frame();
  EXPECT_EQ(h(r, 0x44), 0);
  EXPECT_EQ(ps1_r32(r + kBossAttacks), 0u);
  EXPECT_EQ(ps1_r32(r + kBossAttacks + 4), 0u);
  EXPECT_EQ(h(r, 0x6E), 128);
}

TEST_F(LakeBossTest, NearThePlayerItSpinsWithItsWideArmThenWaits57FramesBeforeTheNextSpin) {
  player_at(kHome[0], -1, kHome[2] + 250, 0);
  const Ps1Address r = boss();
  boss_at(r, kHome[0], kHome[2]);
  frame();  // state 0
  frame();  // the stalk sees the player within 300
  ASSERT_EQ(state(r), 3);
  EXPECT_EQ(ps1_r8(r + 0xAC), 3);
  kit_take_sounds();
  const i32 yaw = h(r, 0x56);
  int f = 0;
  while (state(r) == 3 && f < 40) {
    frame();
    ++f;
    if (ps1_r8(r + 0xA4) == 14 && state(r) == 3) {
      EXPECT_EQ(ps1_r32(r + kBossAttacks + 20), 0x1000031u);
      // This size sits in the table shared through memory, not in the boss's record. The fixture
      // leaves it 0, so both the 192 here and the 72 after the spin are written by the boss's own
      // steps.
      EXPECT_EQ(ps1_load<i16>(kBossVolumeSizes + 10), 192);
    }
  }
  EXPECT_EQ(f, kClipFrames[3]);
  // 8 units a frame over the clip's 20 frames is 160; both sides are wrapped so the comparison
  // also holds across the end of the circle.
  EXPECT_EQ(c_angle(h(r, 0x56) - yaw), c_angle(8 * f));
  EXPECT_EQ(count(kit_take_sounds(), 409), 1);
  EXPECT_EQ(ps1_r32(r + kBossAttacks + 20), 0u);
  EXPECT_EQ(state(r), 1);
  frame();
  EXPECT_EQ(ps1_load<i16>(kBossVolumeSizes + 10), 72);
  int again = 0;
  while (state(r) != 3 && again < 80) {
    // Held 250 units from the player, the boss is in spin range on every frame, so just the timer
    // can delay it.
    frame_held_at(r, kHome[0], kHome[2]);
    ++again;
  }
  // One stalk frame already ran for the size check above, so 56 more make the 57 of the test's
  // name.
  EXPECT_EQ(again, 56);
}

TEST_F(LakeBossTest, OnlyAHitOnTheOpenCoreAloneDoesDamage) {
  struct Case {
    const char* what;
    std::vector<std::pair<u32, u32>> hits;  // volume, damage
    bool core_closed;
    i32 hit_points, sound;
  };
  for (const Case& c : {Case{"core", {{0, 10}}, false, 118, 160},
                        Case{"core and armour", {{0, 10}, {3, 10}}, false, 128, 163},
                        Case{"core and the arm", {{0, 10}, {5, 10}}, false, 128, 163},
                        Case{"armour", {{2, 10}}, false, 128, 163},
                        Case{"closed core", {{0, 10}}, true, 128, 163}}) {
    SCOPED_TRACE(c.what);
    SetUp();
    const Ps1Address r = boss();
    frame();
    ps1_store<i16>(r + kBossCoreClosed, c.core_closed ? 1 : 0);
    for (auto [v, d] : c.hits) hit(r, v, d);
    kit_take_sounds();
    frame();
    EXPECT_EQ(h(r, 0x6E), c.hit_points);
    const std::vector<i32> sounds = kit_take_sounds();
    // The two sounds together must come once, so a frame with hits on two volumes gives one
    // answer, not one per volume.
    EXPECT_EQ(count(sounds, 160) + count(sounds, 163), 1);
    EXPECT_EQ(count(sounds, c.sound), 1);
    EXPECT_EQ(ps1_rec<BigActorRecord>(r).colour, c.sound == 160 ? 0x7FFF : 0x4210);
  }
  // A player shot through the pair pass: its sphere meets the core and the
  // armour around it (all on the record's joints here) and does nothing.
  SetUp();
  const Ps1Address r = boss();
  frame();
  // The hook is a plain function pointer, so the lambda cannot capture; the record's address
  // reaches it through a static.
  static Ps1Address at;
  at = r;
  frame([] { weapon_sphere(h(at, 0x14), h(at, 0x16), h(at, 0x18), 40, 10); });
  // The mask removes the top byte, where the hit marks sit, and leaves the damage. The pair pass
  // has recorded it on both volumes, but the boss reads it on the next frame, which is why another
  // frame follows.
  EXPECT_NE(ps1_r32(r + kBossVolumeHits) & 0xFFFFFF, 0u);
  EXPECT_NE(ps1_r32(r + kBossVolumeHits + 8) & 0xFFFFFF, 0u);
  kit_take_sounds();
  frame();
  EXPECT_EQ(h(r, 0x6E), 128);
  EXPECT_EQ(count(kit_take_sounds(), 163), 1);
}

TEST_F(LakeBossTest, ByPerFrameDamageItStaggersButTheStunDrainLetsSlowDamageNeverStagger) {
  struct Case {
    int every, damage;
    bool staggers;
  };
  // Two a frame would reach the threshold of 32 on the 16th hit, at f = 15, if nothing drained.
  // One every fourth frame lands 40 hits in 160 frames, 40 damage in all, yet the total must stay
  // near zero.
  for (const Case& c : {Case{1, 2, true}, Case{4, 1, false}}) {
    SCOPED_TRACE(c.every);
    SetUp();
    player_at(kHome[0], -1, kHome[2] + 250, 0);  // close: it spins, so it never charges
    const Ps1Address r = boss();
    frame();
    int staggered = -1;
    for (int f = 0; f < 160 && staggered < 0; ++f) {
      if (f % c.every == 0) hit(r, 0, c.damage);
      frame_held_at(r, kHome[0], kHome[2]);
      if (state(r) == 4) staggered = f;
    }
    if (!c.staggers) {
      EXPECT_EQ(staggered, -1);
      EXPECT_EQ(h(r, 0x6E), 128 - 40);  // more than the threshold of 32 in all
      EXPECT_LE(h(r, kBossStun), 1);
      continue;
    }
    EXPECT_GT(staggered, 15);  // the drain has taken some of it
    EXPECT_LT(staggered, 30);
  }
}

TEST_F(LakeBossTest, AStaggerClosesTheCoreUntilItsClipEndsAndMessage15ComesOnceAtThreeQuarters) {
  const Ps1Address r = boss();
  frame();
  // 255 stands in as a marker: a 15 found later shows that the message was raised, and a 255 that
  // it was not.
  message_window(0).message = 255;
  // Leaves 112 hit points, above the three-quarter mark of 96, and a stun total still short of 32,
  // so neither the message nor the stagger may come yet.
  hit(r, 0, 16);
  frame();
  EXPECT_EQ(h(r, kBossMessageGiven), 0);
  hit(r, 0, 16);  // 96 left: three quarters; the stun total reaches 32
  frame();
  EXPECT_EQ(h(r, 0x6E), 96);
  EXPECT_EQ(h(r, kBossMessageGiven), 1);
  EXPECT_EQ(message_window(0).message, 15);
  EXPECT_EQ(state(r), 4);
  EXPECT_EQ(ps1_r8(r + 0xAC), 5);
  EXPECT_EQ(h(r, kBossCoreClosed), 1);
  EXPECT_EQ(h(r, kBossStun), 0);
  message_window(0).message = 255;
  hit(r, 0, 16);  // deflected while the core is closed
  frame();
  EXPECT_EQ(h(r, 0x6E), 96);
  // The clip has 8 frames and the one with the deflected hit already used the first, so 7 remain.
  EXPECT_EQ(until_state(r, 1, 20), kClipFrames[5] - 1);
  EXPECT_EQ(h(r, kBossCoreClosed), 0);
  hit(r, 0, 16);
  frame();
  EXPECT_EQ(h(r, 0x6E), 80);
  EXPECT_EQ(message_window(0).message, 255);
}

TEST_F(LakeBossTest, StrayingFromHomeItLeapsBackAndShakesTheGroundThreeTimesAfterLanding) {
  // The second round runs with no free effect slot: the landing effect's address stays 0, and the
  // leap, the shakes and the return to the stalk must still complete.
  for (bool effect_pool_full : {false, true}) {
    SCOPED_TRACE(effect_pool_full);
    SetUp();
    player_at(kHome[0] + 1300, -1, kHome[2] + 1300, 0);
    const Ps1Address r = boss();
    frame();
    // About 1,729 units from home (1,256 along x and 1,188 along z), yet still on the fixture's
    // ground, so a height can be found there.
    boss_at(r, 1000, -4700);
    const i32 ground = h(r, 0x16);
    frame();
    ASSERT_EQ(state(r), 6);
    EXPECT_EQ(h(r, kBossCoreClosed), 1);
    EXPECT_EQ(ps1_r8(r + 0xAC), 6);
    kit_take_sounds();
    if (effect_pool_full)
      for (u32 i = 0; i < kEffectSlots; ++i) func_80031618();
    auto& shake = ps1_rec<CameraRecord>(kCameraRecordAddr).shake;
    int shakes = 0, landed = -1, top = ground;
    bool airborne_seen = false;
    for (int f = 0; f < 120 && state(r) == 6; ++f) {
      // Cleared before each frame, so a nonzero value afterwards is a shake begun in that frame
      // and not the rest of an earlier one.
      shake = 0;
      frame();
      airborne_seen = airborne_seen || ps1_r8(r + 0x74) != 0;
      // Height grows downwards, so the highest point of the leap is the smallest y.
      top = std::min<int>(top, h(r, 0x16));
      // Byte +0x0A is the step within the leap, and 3 is the last row of its four-step table, the
      // countdown after landing. The landed test keeps these checks to the first such frame.
      if (ps1_r8(r + 0x0A) == 3 && landed < 0) {
        landed = f;
        EXPECT_EQ(ps1_r8(r + 0xAC), 9);
        const Ps1Address e = ps1_r32(r + kBossLandingEffect);
        if (effect_pool_full) {
          EXPECT_EQ(e, 0u);
        } else {
          ASSERT_NE(e, 0u);
          EXPECT_EQ(ps1_r16(e + 2), 0x0680);
          EXPECT_EQ(ps1_r32(e + 0x0C), 0x01000000u);
        }
      }
      if (landed >= 0 && shake != 0) ++shakes;
      // The landing effect ends when its clip does.
      if (landed >= 0 && ps1_r8(r + 0xA7) != 0 && !effect_pool_full) ps1_w8(ps1_r32(r + kBossLandingEffect), 0);
    }
    EXPECT_TRUE(airborne_seen);
    EXPECT_LT(top, ground - 200);
    ASSERT_GE(landed, 0);
    EXPECT_EQ(h(r, 0x16), ground);
    EXPECT_EQ(shakes, 3);
    EXPECT_EQ(state(r), 1);
    EXPECT_EQ(h(r, kBossCoreClosed), 0);
    EXPECT_LT(home_distance(r), 400);
    const std::vector<i32> sounds = kit_take_sounds();
    EXPECT_EQ(count(sounds, 410), 1);
    EXPECT_EQ(count(sounds, 411), 1);
  }
}

TEST_F(LakeBossTest, DefeatedItDropsItsPickupsAndAfterTheMixFadeSetsFlag80AndGoes) {
  const Ps1Address r = boss();
  frame();
  boss_at(r, kHome[0], kHome[2]);
  hit(r, 0, 300);
  frame();
  EXPECT_EQ(h(r, 0x6E), 0);
  EXPECT_EQ(state(r), 5);
  EXPECT_EQ(ps1_r8(r + 0xAC), 4);
  // Taken before the defeat clip runs, because the drops are expected at the place where the boss
  // fell.
  const std::vector<i32> at = pos(r);
  EXPECT_EQ(until_state(r, 0, 30), kClipFrames[4]);
  EXPECT_EQ(ps1_r8(r + 8), 2);
  EXPECT_EQ(foe_drops(), "drop row 0 " + std::to_string(at[0]) + "," + std::to_string(at[1]) + "," +
                             std::to_string(at[2]));
  bool burst = false;
  for (u32 i = 0; i < kEffectSlots; ++i) {
    // The effect slots lie in two banks of 32, each slot 72 bytes, so slot 33 is the second one of
    // the second bank.
    const Ps1Address e = (i < 32 ? kEffectBank0.first : kEffectBank1.first) + 72 * (i % 32);
    if ((ps1_r8(e) & 1) && ps1_r16(e + 2) == 0x0080 && ps1_r8(e + 0x0D) == 2) burst = true;
  }
  EXPECT_TRUE(burst);
  EXPECT_EQ(bar_owned_by(r), 0u);
  EXPECT_EQ(life_blink(), 0);
  EXPECT_EQ(ps1_r8(r) & 2, 0);

  // The finish shares one fade byte with the mixer: it waits until the byte is 0, writes its own
  // 16, then waits for 0 again before it sets the flag and frees the record. The test clears the
  // byte by hand at each wait.
  ps1_w8(kMixerFadeByte, 4);  // another fade still pending
  frame();
  EXPECT_EQ(state(r), 0);
  ps1_w8(kMixerFadeByte, 0);
  frame();
  EXPECT_EQ(ps1_r8(kMixerFadeByte), 16);
  EXPECT_EQ(state(r), 1);
  frame();
  EXPECT_EQ(Sce_flag_test(kFlagBossBeaten), 0);
  kit_take_sounds();
  ps1_w8(kMixerFadeByte, 0);  // the sound driver took it
  frame();
  EXPECT_EQ(Sce_flag_test(kFlagBossBeaten), 1);
  EXPECT_EQ(count(kit_take_sounds(), 39), 1);
  EXPECT_EQ(ps1_r8(r), 0);
  EXPECT_EQ(lake_boss(), 0u);
}

}  // namespace
