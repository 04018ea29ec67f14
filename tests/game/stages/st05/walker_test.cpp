// Downtown's walker played through its frame routine: its set-up, the one
// random draw a frame, the zones, moving zone to zone by jump and dash,
// attacks chosen by distance band, damage with its stagger and its defeat
// held to the centre zone, the bursts and their patterns, ground waves that
// break tiles, the ring of lobbed shots and the pool-full cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/stages/st05/walker_fixture.h"

namespace {

using namespace st05;
using namespace st05::walker;

class Walker : public WalkerTest {};

TEST_F(Walker, SetUpBySubtype) {
  struct Case {
    u8 subtype, spawn;
    u8 mode;
    i32 yaw;
  };
  for (const Case c : {Case{0, 0x35, 1, 5 * 512}, Case{1, 0x35, 3, 0}, Case{2, 0x07, 3, 0}}) {
    SCOPED_TRACE(c.subtype);
    SetUp();
    const Ps1Address r = walker(4096, 4096, c.subtype, c.spawn);
    EXPECT_EQ(ps1_r8(r + 8), c.mode);
    EXPECT_EQ(h(r + 0x56), c.yaw);
    EXPECT_EQ(ps1_r8(r + 0x0C), c.spawn & 0xF0);
    EXPECT_EQ(wflags(r), kStartFlags);
    EXPECT_EQ(life(r), 256);
    EXPECT_EQ(h(r + 0xB0), 256);
    EXPECT_EQ(ps1_r32(r + 0x78), kWalkerProbe);
    EXPECT_EQ(h(r + 0x158), 1024);
    EXPECT_EQ(ps1_r16(r + kTimer), 15);
    EXPECT_EQ(ps1_r8(r + kTargetZone), 1);
  }
}

TEST_F(Walker, DrawsOneRandomNumberAFrame) {
  const Ps1Address r = walker(4096, 4096);
  player(4096, 4096 + 2500);
  for (u32 f = 0; f < 120; ++f) {
    const u32 calls = psyq_rand_calls();
    const u32 next = rand_ahead();
    frame();
    ASSERT_EQ(draws_since(calls), 1u) << "frame " << f << " state " << int(state(r));
    ASSERT_EQ(ps1_r16(r + kRand), next) << f;
  }
}

// The direction test's three windows are halfwords: (p0, 9, 4).
TEST_F(Walker, DirectionTestWritesItsThreeWindowsWhole) {
  const Ps1Address r = walker(4096, 4096);
  player(4096, 4096 + 2500);
  for (u32 i = 0; i < 6; i += 2) ps1_w16(r + 0x508 + i, 0xFFFF);
  St05_turn_by_direction_test(r, 2, 0);
  EXPECT_EQ(h(r + 0x508), 2);
  EXPECT_EQ(h(r + 0x50A), 9);
  EXPECT_EQ(h(r + 0x50C), 4);
}

TEST_F(Walker, ZonesOfWalkerAndPlayer) {
  const Ps1Address r = walker(4096, 4096);
  struct Case {
    i32 px, pz, wx, wz;
    u8 player_zone, own_zone;
  };
  for (const Case c : {Case{1000, 1000, 4096, 4096, 0, 1}, Case{6000, 4000, 7000, 1000, 5, 2},
                       Case{3500, 7000, 1000, 7000, 14, 3}, Case{7000, 7000, 9000, 9000, 16, 3},
                       Case{4096, 8000, 100, 100, 16, 0}}) {
    SCOPED_TRACE(std::to_string(c.px) + "," + std::to_string(c.pz));
    player(c.px, c.pz);
    place(r, c.wx, c.wz);
    frame();
    EXPECT_EQ(ps1_r8(r + kPlayerZone), c.player_zone);
    EXPECT_EQ(ps1_r8(r + kOwnZone), c.own_zone);
  }
}

TEST_F(Walker, PlayersZoneChoosesTheMove) {
  // (own zone, player zone, random AND 3 is 0) -> target zone or none (-1).
  struct Case {
    u8 own, player;
    bool chance;
    i32 to;
  };
  const Case cases[] = {{0, 1, false, 1}, {0, 4, false, -1}, {0, 4, true, 1},  {1, 0, false, 0},
                        {1, 5, true, 2},  {1, 5, false, -1}, {1, 14, false, 3}, {1, 8, true, 3},
                        {2, 5, true, 1},  {3, 8, false, -1}, {3, 4, false, 1},  {1, 1, true, -1}};
  const Ps1Address r = walker(4096, 4096);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.own) + "/" + std::to_string(c.player));
    ps1_w8(r + kTargetZone, 9);
    ps1_w8(r + kOwnZone, c.own);
    ps1_w8(r + kPlayerZone, c.player);
    ps1_w16(r + kRand, c.chance ? 0x124 : 0x125);
    EXPECT_EQ(St05_select_actor_response(r), c.to >= 0 ? 1 : 0);
    EXPECT_EQ(ps1_r8(r + kTargetZone), c.to >= 0 ? c.to : 9);
  }
  // Zone 16 (no row holds the player) moves the walker from no zone.
  for (u8 own = 0; own < 4; ++own) {
    ps1_w8(r + kOwnZone, own);
    ps1_w8(r + kPlayerZone, 16);
    for (u16 rnd = 0; rnd < 4; ++rnd) {
      ps1_w16(r + kRand, rnd);
      EXPECT_EQ(St05_select_actor_response(r), 0) << int(own);
    }
  }
}

TEST_F(Walker, AttacksByDistanceBandOrJumpsToFaceThePlayer) {
  // Responses by band: 0 spin, 1 waves, 2 burst, 3 ring, 4 and 5 by the random number.
  struct Case {
    i32 dz;
    bool behind;
    u8 state;
  };
  const Case cases[] = {{600, false, 9}, {1500, false, 7}, {2500, false, 6}, {3500, false, 8},
                        {1500, true, 5}, {600, true, 9},   {6500, false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dz);
    SetUp();
    // On the centre line the player stands in zone 1 or in no row.
    player(4096, c.behind ? 4096 - c.dz : 4096 + c.dz);
    const Ps1Address r = walker(4096, 4096);
    ps1_w16(r + 0x56, 2048);  // facing +z
    for (u32 f = 0; f < 40 && state(r) <= 1; ++f) frame();
    EXPECT_EQ(state(r), c.state);
    if (c.state == 5) {
      EXPECT_EQ(h(r + kTarget), kZone[1][0]);
      EXPECT_EQ(h(r + kTarget + 4), kZone[1][1]);
      EXPECT_EQ(h(r + kTargetYaw), Bearing_between_svec(r + kTarget, kPlayerRecordAddr + 0x14));
      EXPECT_EQ(ps1_r8(r + kAttack), 0);
    }
  }
}

TEST_F(Walker, JumpsLast28Or56Frames) {
  for (const u8 lng : {0, 1}) {
    SCOPED_TRACE(int(lng));
    SetUp();
    const Ps1Address r = fighting_at(0);
    // A jump from zone point 0 to zone point 1.
    for (u32 i = 0; i < 6; i += 2) {
      ps1_w16(r + kStart + i, ps1_r16(kWalkerZonePoints + i));
      ps1_w16(r + kTarget + i, ps1_r16(kWalkerZonePoints + 8 + i));
    }
    ps1_w16(r + kStartYaw, 100);
    ps1_w16(r + kTargetYaw, 4000);
    ps1_w16(r + 0x09, 0x0005);
    ps1_w8(r + 0x0B, 0);
    ps1_w8(r + kAttack, lng);
    frames_until([&] { return ps1_r8(r + kAirborne) == 1; }, 20);
    kit_take_sounds();
    u32 airborne = 1;  // the take-off frame moves too
    i32 top = 0;
    while (ps1_r8(r + kAirborne) == 1 && airborne < 100) {
      frame();
      ++airborne;
      top = std::min(top, h(r + 0x16));
      if (airborne == (lng ? 28u : 14u)) {
        // Half way the yaw comes the short way round (100 + 4096 -> 4000).
        const i32 e = lng ? 56 : 28, k = static_cast<i32>(airborne) - 1;
        EXPECT_EQ(h(r + 0x56), (4196 * (e - k) + 4000 * k) / e);
        EXPECT_EQ(h(r + 0x14), (kZone[0][0] * (e - k) + kZone[1][0] * k) / e);
      }
    }
    EXPECT_EQ(airborne, lng ? 56u : 28u);
    EXPECT_LT(top, lng ? -3000 : -700);
    EXPECT_EQ(h(r + 0x14), kZone[1][0]);
    EXPECT_EQ(h(r + 0x16), -1);
    EXPECT_EQ(h(r + 0x18), kZone[1][1]);
    EXPECT_EQ(static_cast<i32>(ps1_r32(r + 0x1C)), kZone[1][0] << 16);
    EXPECT_EQ(h(r + 0x56), 4000);
    EXPECT_EQ(step(r), 3);
    EXPECT_EQ(ps1_r8(r + 0xAC), 19);
    const std::vector<i32> sounds = kit_take_sounds();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), 202), sounds.end());
    EXPECT_EQ(kit_live_effects().size(), 4u);  // dust under the four feet
    // The landing clip ends, the route choice sends the walker back to waiting.
    frames_until([&] { return state(r) != 5; }, 20);
    EXPECT_EQ(state(r), 1);
    EXPECT_EQ(ps1_r16(r + kTimer), 30);
  }
}

TEST_F(Walker, MovesZoneToZoneAndGlancesHitsOffWhileDashing) {
  // The player walks into zone 0 from the centre: the walker on zone point 1
  // turns, dashes for the two zones' travel weights and turns to face him.
  responses({{2, 2, 2, 2}, {2, 2, 2, 2}, {2, 2, 2, 2}, {2, 2, 2, 2}, {2, 2, 2, 2}, {2, 2, 2, 2}});
  player(1500, 1500);
  const Ps1Address r = walker(kZone[1][0], kZone[1][1]);
  // 48 frames of 64 units: from (4096, 4096) toward zone 0's corner.
  frames_until([&] { return state(r) == 3; }, 30);
  ASSERT_EQ(state(r), 3);
  EXPECT_EQ(ps1_r8(r + kTargetZone), 0);
  EXPECT_EQ(h(r + kTargetYaw), (1 - 0 + 4) * 1024 & 0xFFF);
  frames_until([&] { return step(r) == 1; }, 30);
  kit_take_sounds();
  const i32 before = life(r);
  hit(r, 0, 30);
  hit(r, 8, 30);
  frame();
  EXPECT_EQ(life(r), before);
  EXPECT_EQ(kit_take_sounds(), (std::vector<i32>{163, 163, 203}));  // then the dash's own
  frames_until([&] { return step(r) != 1; }, 100);
  EXPECT_EQ(h(r + 0x14), kZone[0][0]);
  EXPECT_EQ(h(r + 0x18), kZone[0][1]);
  frames_until([&] { return state(r) != 3; }, 100);
  EXPECT_EQ(ps1_r8(r + kOwnZone), 0);
  // It has turned toward the player and taken the attack of its band.
  EXPECT_EQ(state(r), 2);
  EXPECT_NE(St05_turn_by_direction_test(r, 9, 0) & 2, 0);
}

TEST_F(Walker, DiesOnlyInTheCentreZone) {
  for (const u32 zone : {0u, 1u}) {
    SCOPED_TRACE(zone);
    SetUp();
    responses({{2, 2, 2, 2}, {2, 2, 2, 2}, {2, 2, 2, 2}, {2, 2, 2, 2}, {2, 2, 2, 2}, {2, 2, 2, 2}});
    player(kZone[zone][0], kZone[zone][1] + 500);
    const Ps1Address r = fighting_at(zone);
    hit(r, 8, 1000);
    frame();
    if (zone == 0) {
      // Held at 1, low on life: it heads for the centre, where the next hit fells it.
      EXPECT_EQ(life(r), 1);
      EXPECT_NE(state(r), 11);
      EXPECT_EQ(wflags(r) & (kLowLife | kLowerLife), kLowLife | kLowerLife);
      frames_until([&] { return ps1_r8(r + kOwnZone) == 1 && state(r) != 3; }, 300);
      ASSERT_EQ(ps1_r8(r + kOwnZone), 1);
      EXPECT_EQ(h(r + 0x14), kZone[1][0]);
      EXPECT_EQ(h(r + 0x18), kZone[1][1]);
      hit(r, 8, 1);
      frame();
      EXPECT_EQ(state(r), 11);
      continue;
    }
    EXPECT_EQ(state(r), 11);
    EXPECT_EQ(wflags(r) & (kTakesHits | kLegShadows | kCountsStagger), kCountsStagger);
    // The player stands on it as it falls: the freed walker carries no one.
    ps1_w32(kPlayerPresenceMaskAddr, 0x80000000u);
    auto& p = ps1_rec<ObjectRecord>(kPlayerRecordAddr);
    p.carried = 1;
    p.carrier = r;
    const u32 n = frames_until([&] { return (ps1_r8(r) & 1) == 0; }, 200);
    EXPECT_LT(n, 200u);
    EXPECT_EQ(p.carrier, 0u);
    EXPECT_EQ(p.carried, 0);
    EXPECT_TRUE(Sce_flag_test(1632));
    EXPECT_FALSE(taken(kPool40, r));
    // Twelve sparks at the spark joints and the last burst on the ground.
    const std::vector<std::string> fx = kit_live_effects();
    EXPECT_EQ(std::count_if(fx.begin(), fx.end(), [](const std::string& s) { return s.rfind("128/2 f7", 0) == 0; }), 12);
    EXPECT_EQ(fx.back(), "128/36 f7 @" + std::to_string(kZone[1][0]) + ",-1," + std::to_string(kZone[1][1]));
    for (u32 j = 1; j <= 12; ++j) EXPECT_EQ(ps1_r8(r + 0xF8 + 4 * j + 1), 255) << j;
  }
}

TEST_F(Walker, StaggersFromFrontLegDamageOnTheGround) {
  // Stagger at 5 x 4 counted damage of volumes 0 and 4; the sum wears off a
  // point a frame.
  struct Case {
    std::vector<u32> volumes;
    bool airborne;
    bool staggers;
  };
  const Case cases[] = {{{0, 4}, false, true}, {{0}, false, false}, {{1, 2, 5}, false, false}, {{0, 4}, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.volumes.size());
    SetUp();
    responses({{2, 2, 2, 2}, {2, 2, 2, 2}, {2, 2, 2, 2}, {2, 2, 2, 2}, {2, 2, 2, 2}, {2, 2, 2, 2}});
    player(4096, 4096 + 500);
    const Ps1Address r = fighting_at(1);
    ps1_w8(r + kAirborne, c.airborne ? 1 : 0);
    kit_take_sounds();
    for (u32 v : c.volumes) hit(r, v, 11);
    frame();
    EXPECT_EQ(life(r), 256 - 11 * static_cast<i32>(c.volumes.size()));
    EXPECT_EQ(state(r), c.staggers ? 10 : 2);
    if (!c.staggers) continue;
    EXPECT_EQ(ps1_r8(r + 0xAC), 32);
    EXPECT_EQ(wflags(r) & kCountsStagger, 0);
    EXPECT_EQ(kit_take_sounds(), (std::vector<i32>{162, 162}));
    // Hit flashes on the front leg's joints.
    const u32 n = frames_until([&] { return state(r) != 10; }, 60);
    EXPECT_EQ(n, 27u);
    EXPECT_EQ(state(r), 1);
    EXPECT_NE(wflags(r) & kCountsStagger, 0);
  }
}

TEST_F(Walker, HitsFlashTheStruckLeg) {
  const Ps1Address r = fighting_at(1);
  hit(r, 6, 3);
  hit(r, 7, 2, 0x20000000u);  // knock-back alone carries no attacker bit
  St05_step_landing_actor_states(r);
  EXPECT_EQ(life(r), 253);
  for (u32 j = 0; j < 14; ++j) EXPECT_EQ(ps1_r16(r + 0x186 + 8 * j), (j >= 7 && j <= 9) ? 0x7FFF : 0x4210) << j;
}

TEST_F(Walker, EveryFourthBurstIsTheHardOne) {
  // (random bit 0, low life) -> patterns of four bursts in a row.
  struct Case {
    u16 rnd;
    bool hard;
    std::vector<u32> patterns;  // attack flags << 8 | last shot
  };
  const Case cases[] = {{1, false, {0x0008, 0x0008, 0x0008, 0x0220, 0x0008}},
                        {1, true, {0x0220, 0x0220, 0x0220, 0x0220, 0x0220}},
                        {0, false, {0x0104, 0x0104, 0x0104, 0x0308, 0x0104}},
                        {0, true, {0x0308, 0x0308, 0x0308, 0x0308, 0x0308}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rnd) + (c.hard ? " hard" : ""));
    const Ps1Address r = fighting_at(1);
    if (c.hard) ps1_w16(r + kFlags, c_u16(wflags(r) | kLowerLife));
    for (u32 p : c.patterns) {
      ps1_w16(r + 0x09, 0x0006);
      ps1_w8(r + 0x0B, 1);
      ps1_w8(r + 0xA7, 0xFF);
      ps1_w16(r + kRand, c.rnd);
      Stg_step_downtown_burst_fire(r);
      EXPECT_EQ(step(r), 1);
      EXPECT_EQ(static_cast<u32>(ps1_r8(r + kAttack)) << 8 | ps1_r8(r + kShots), p);
    }
  }
}

TEST_F(Walker, BurstsFireEveryFrameOrOnceAClip) {
  // Rapid fire (attack flags 2) shoots a frame until its last shot; the
  // aimed pattern waits for each clip; a full pool shoots nothing but the
  // burst runs on as if it had fired.
  struct Case {
    u8 attack, last;
    bool full;
    u32 frames, shots;
  };
  const Case cases[] = {{2, 32, false, 32, 32}, {0, 8, false, 1 + 8 * 4, 8}, {2, 32, true, 32, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.attack));
    SetUp();
    player(4096, 4096 + 2500);
    const Ps1Address r = fighting_at(1);
    ps1_w16(r + 0x56, 2048);
    ps1_w16(r + 0x09, 0x0106);
    ps1_w8(r + 0x0B, 0);
    ps1_w8(r + kAttack, c.attack);
    ps1_w8(r + kShots, c.last);
    if (c.full) fill60();
    kit_take_sounds();
    u32 n = 0, fired = 0;
    while (step(r) != 255 && n < 200) {
      frame();
      ++n;
      const std::vector<i32> sounds = kit_take_sounds();
      fired += static_cast<u32>(std::count(sounds.begin(), sounds.end(), 227));
    }
    EXPECT_EQ(n, c.frames);
    EXPECT_EQ(fired, c.shots);
    if (c.full) continue;
    EXPECT_EQ(shots().size(), c.shots);
    const Ps1Address s = shots().back();
    EXPECT_EQ(ps1_r8(s), 3);
    EXPECT_EQ(ps1_r8(s + 0x0F), 0);
    EXPECT_GT(h(s + 0x48), 0);  // toward the player (+z)
  }
}

TEST_F(Walker, GroundWavesRunUntilATileAWallOrPastThePlayer) {
  // The walker at (4096, 2048) faces +z; waves step 64 units on every other frame.
  enum Stop { kTile, kWall, kPast };
  for (const Stop stop : {kTile, kWall, kPast}) {
    SCOPED_TRACE(int(stop));
    SetUp();
    player(4200, stop == kPast ? 2048 + 1200 : 7000);
    if (stop == kTile) {
      map_->tile_cell(8, 6, 1, 0, {{0, 512, 0, 512, {{-400, 0, 0x02, 0x0003}}}}, 1000);
    }
    if (stop == kWall) map_->terrain(8, 6, 31);
    const Ps1Address r = walker(4200, 2048);
    ps1_w16(r + 0x09, 0x0007);
    ps1_w8(r + 0x0B, 0);
    ps1_w16(r + 0x56, 2048);
    frames_until([&] { return step(r) == 1; }, 10);
    EXPECT_NE(wflags(r) & kMoving, 0);
    kit_take_sounds();
    const u32 n = frames_until([&] { return step(r) == 255; }, 300);
    const i32 reach = 2048 + (static_cast<i32>(n) + 4) * 64;
    if (stop == kPast) {
      // Long past the player, the row ends once step 60 is behind it.
      EXPECT_GE(n, 60u);
      EXPECT_LE(n, 62u);
    } else {
      EXPECT_GE(reach, 6 * 512);
      EXPECT_LT(reach, 7 * 512 + 128);
    }
    EXPECT_EQ(tile_at(1).attribute & 0xFFF, stop == kTile ? 600 : 0);
    EXPECT_EQ(ps1_r8(r + 0xAC), 9);
    frames_until([&] { return state(r) != 7; }, 20);
    EXPECT_EQ(state(r), 1);
    EXPECT_EQ(ps1_r16(r + kTimer), 30);
  }
}

TEST_F(Walker, RingShotsFallAroundThePlayer) {
  // One ring shot's aim point from the frame's random word: angle r AND
  // 0xFFF, radius 128 + ((r >> 4) AND 0x3FF).
  player(4096, 4096 + 3500);
  const Ps1Address r = fighting_at(1);
  struct Case {
    u16 rnd;
    i32 dx, dz;
  };
  for (const Case c : {Case{0x0000, 0, 128}, Case{0x0400, 128 + 64, 0}, Case{0x3800, 0, -(128 + 0x380)}}) {
    SCOPED_TRACE(c.rnd);
    clear_shots();
    ps1_w16(r + kRand, c.rnd);
    Stg_spawn_player_orbit_shot(r);
    EXPECT_NEAR(h(kPlayerRecordAddr + 0xC4), 4096 + c.dx, 1);
    EXPECT_NEAR(h(kPlayerRecordAddr + 0xC8), 4096 + 3500 + c.dz, 1);
    ASSERT_EQ(shots().size(), 1u);
    const Ps1Address s = shots()[0];
    EXPECT_EQ(ps1_r8(s + 0x0F), 1);
    EXPECT_EQ(h(s + 0x4E), 256);  // lobbed under gravity
    EXPECT_EQ(h(s + 0x16), h(r + 0x182) - 260);
  }
  // The state: a shot every fourth frame of its second step up to 60, none
  // with the pool full.
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full);
    clear_shots();
    ps1_w16(r + 0x09, 0x0008);
    ps1_w8(r + 0x0B, 0);
    ps1_w8(r + 0xAC, 0);  // as state 1 leaves it
    if (full) fill60();
    frames_until([&] { return state(r) != 8; }, 200);
    EXPECT_EQ(state(r), 1);
    EXPECT_EQ(shots().size(), full ? 0u : 15u);
  }
}

TEST_F(Walker, SpinningAttackBurstsStraightAtAPlayerAhead) {
  // Low on life the spin keeps no random count: with the player ahead it
  // turns into a straight burst of a shot every fourth of 64 frames, then
  // jumps back to its zone point facing him.
  player(4096, 4096 + 2500);
  const Ps1Address r = fighting_at(1);
  ps1_w16(r + kFlags, c_u16(wflags(r) | kLowerLife));
  ps1_w16(r + 0x09, 0x0009);
  ps1_w8(r + 0x0B, 0);
  frames_until([&] { return step(r) == 4; }, 30);
  ASSERT_EQ(step(r), 4);
  EXPECT_EQ(ps1_r8(r + kShots), 0);
  kit_take_sounds();
  u32 fired = 0, n = 0;
  while (step(r) == 4 && n < 100) {
    frame();
    ++n;
    const std::vector<i32> sounds = kit_take_sounds();
    fired += static_cast<u32>(std::count(sounds.begin(), sounds.end(), 227));
  }
  EXPECT_EQ(n, 65u);
  EXPECT_EQ(fired, 16u);
  frames_until([&] { return state(r) != 9; }, 20);
  EXPECT_EQ(state(r), 5);
  EXPECT_EQ(h(r + kTarget), kZone[1][0]);
  EXPECT_EQ(h(r + kTarget + 4), kZone[1][1]);
}

TEST_F(Walker, ScriptedLandingFromAbove) {
  const Ps1Address r = walker(4096, 4096, 2);
  ASSERT_EQ(ps1_r8(r + 8), 3);
  ps1_w8(r + 0x09, 5);
  frame();
  EXPECT_EQ(state(r), 3);
  EXPECT_EQ(h(r + 0x16), -10240);
  EXPECT_EQ(ps1_r16(r + 0x186), 0x2108);  // dark while it comes down
  ps1_w8(r + 0x09, 6);
  const u32 n = frames_until([&] { return state(r) == 0; }, 100);
  EXPECT_EQ(n, 400u / 8 + 1);
  EXPECT_EQ(h(r + 0x16), -1);
  EXPECT_EQ(ps1_r8(r + 0xAC), 19);
  EXPECT_EQ(kit_live_effects().size(), 4u);
}

}  // namespace
