// The player's aim, reach search, target pick, direction probes and shot
// start, over records laid out in their pools as a stage lays them.
#include <gtest/gtest.h>

#include <string>

#include "game/core/core.h"
#include "tests/game/kit/actor_kit.h"
#include "tests/game/kit/player_kit.h"

namespace {

constexpr Ps1Address P = kPlayerRecordAddr;
constexpr Ps1Address kBoxes = 0x80170000;
constexpr u16 kUp = 0x1000, kDown = 0x4000, kReach = 0x0080, kAimKey = 0x0200, kManualKey = 0x0100;

class PlayerAim : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    kit_math_tables();
    kit_player(1000, -1, 1000);
    ps1_rec<CameraRecord>(kCameraRecordAddr).move_count = -1;  // no camera move runs
    // Masks 0 forward, 1 back, 9 reach, 13 manual aim, 14 aim.
    ps1_w16(P + kPadMasksAt + 0, kUp);
    ps1_w16(P + kPadMasksAt + 2, kDown);
    ps1_w16(P + kPadMasksAt + 18, kReach);
    ps1_w16(P + kPadMasksAt + 26, kManualKey);
    ps1_w16(P + kPadMasksAt + 28, kAimKey);
  }
  static void hold(u16 m) { ps1_w16(P + kInputHeldAt, m); }
  static PlayerRecord& pl() { return ps1_rec<PlayerRecord>(P); }
  // A candidate of a pool at (x, y, z) with a reach box of the given extents.
  static Ps1Address candidate(const ObjectPool& pool, u32 slot, i32 x, i32 z, i16 x0 = -20, i16 x2 = 20,
                              i16 yaw = 0) {
    const Ps1Address r = kit_place(pool, slot, 3);
    const Ps1Address box = kBoxes + 16 * (pool.cls + slot);
    kit_words(box, {static_cast<u16>(x0) | static_cast<u32>(static_cast<u16>(x2)) << 16, 0x0014FFECu,
                    0x0032FFCEu});  // z -20..20, y window -50..50
    ps1_w32(r + 0x10, box);
    ps1_store<i16>(r + 0x14, c_s16(x));
    ps1_store<i16>(r + 0x16, -1);
    ps1_store<i16>(r + 0x18, c_s16(z));
    ps1_store<i16>(r + 0x56, yaw);
    return r;
  }
};

// Yaw 0 faces -z: a candidate d ahead is at z 1000 - d.
TEST_F(PlayerAim, TheReachSearchTakesTheNearestBoxWithin208) {
  struct Case {
    const char* what;
    i32 d20, d40;  // distances ahead of a class-0x20 and a class-0x40 candidate (0 none)
    i32 x_off;     // box centre beside the candidate (turned by a quarter yaw when yaw_q)
    bool yaw_q;
    i32 found;
    u8 pool;
  } cases[] = {
      {"207 is in reach", 207, 0, 0, false, 207, 0x20},
      {"208 is not", 208, 0, 0, false, 0, 0},
      {"a tie keeps the earlier class", 150, 150, 0, false, 150, 0x20},
      {"the nearer wins", 150, 120, 0, false, 120, 0x40},
      {"a box 60 beside is missed", 100, 0, 60, false, 0, 0},
      {"turned a quarter, the same box lies ahead", 100, 0, 60, true, 160, 0x20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Ps1Address want = 0;
    if (c.d20) {
      const Ps1Address r = candidate(kPool20, 2, 1000, 1000 - c.d20, c_s16(c.x_off - 20), c_s16(c.x_off + 20),
                                     c.yaw_q ? 1024 : 0);
      if (c.pool == 0x20) want = r;
    }
    if (c.d40) {
      const Ps1Address r = candidate(kPool40, 1, 1000, 1000 - c.d40);
      if (c.pool == 0x40) want = r;
    }
    hold(kReach);
    EXPECT_EQ(Actor_seek_target(P), c.found ? 1 : 0);
    EXPECT_EQ(pl().reach_target, want);
    if (c.found) EXPECT_NEAR(pl().reach_distance, c.found, 1);  // the square root rounds down
  }
}

TEST_F(PlayerAim, TheReachSearchClearsOrKeepsItsTarget) {
  const Ps1Address r = candidate(kPool60, 5, 1000, 900);
  const Ps1Address prop = kit_place(kPoolE0, 3, 3 | 4);  // flags bit 2: position at +0x38
  ps1_w32(prop + 0x10, ps1_r32(r + 0x10));
  kit_words(prop + 0x38, {static_cast<u32>(1000) | static_cast<u32>(static_cast<u16>(-1)) << 16, 950});
  hold(kReach);
  EXPECT_EQ(Actor_seek_target(P), 1);
  EXPECT_EQ(pl().reach_target, prop);  // 50 ahead beats 100 ahead
  EXPECT_EQ(ps1_load<i16>(kScratchReachCos), 4096);
  ps1_w8(prop + 2, 0x90);  // kinds of 0x80 and up count only for class 0x60
  EXPECT_EQ(Actor_seek_target(P), 1);
  EXPECT_EQ(pl().reach_target, prop);
  ps1_w8(r + 2, 0x80);
  ps1_w8(prop, 1);  // not drawn
  EXPECT_EQ(Actor_seek_target(P), 0);
  EXPECT_EQ(pl().reach_target, 0u);
  ps1_w8(r + 2, 0);
  // A weapon action keeps what was found; letting go of reach or leaving the ground clears it.
  EXPECT_EQ(Actor_seek_target(P), 1);
  pl().weapon_action = 0x80;
  EXPECT_EQ(Actor_seek_target(P), 0);
  EXPECT_EQ(pl().reach_target, r);
  pl().weapon_action = 0;
  pl().airborne = 1;
  EXPECT_EQ(Actor_seek_target(P), 0);
  EXPECT_EQ(pl().reach_target, 0u);
}

// The aim action toward the picked target: without a drawn weapon gauge it
// stays manual; with one it turns to the bearing and pitches by acceleration.
TEST_F(PlayerAim, AutomaticAimFollowsTheTargetOnlyWithTheWeaponGauge) {
  const Ps1Address foe = candidate(kPool20, 0, 1000, 600);  // straight ahead, 400 away
  ps1_store<i16>(foe + 0x16, -301);                         // 300 above
  ps1_w32(kAutoAimTargetAddr, foe);
  pl().state = 14;
  pl().angle[1] = 300;
  Actor_action_aim_target(P);
  EXPECT_EQ(pl().held_heading, 0);
  EXPECT_EQ(pl().angle[1], 300);  // manual, no turn key: no turn
  EXPECT_EQ(pl().aim_pitch, 0);
  ps1_w32(kHudDrawMask, 2);
  ps1_w16(kGameStateBlockAddr + 0x83, 0);
  hold(kManualKey);  // play variant 0: the manual key keeps it manual
  Actor_action_aim_target(P);
  EXPECT_EQ(pl().angle[1], 300);
  hold(0);
  std::string pitches;
  for (int f = 0; f < 8; ++f) {
    Actor_action_aim_target(P);
    pitches += std::to_string(pl().aim_pitch) + " ";
  }
  EXPECT_EQ(pl().held_heading, 0);  // the bearing, straight ahead
  EXPECT_EQ(pl().angle[1], 0);      // turned 128 a frame, then snapped
  // The pitch toward atan(300 / 400) = 421 above (negative: y grows down) speeds up by 4 a frame.
  EXPECT_EQ(pitches, "-4 -12 -24 -40 -60 -84 -112 -144 ");
}

TEST_F(PlayerAim, DuringAWeaponActionTheAimSnapsOrTurns128AFrame) {
  struct Case {
    i16 yaw;
    std::vector<i16> yaws;
  } cases[] = {{100, {0, 0}}, {300, {172, 44}}, {-300, {-172, -44}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.yaw);
    SetUp();
    ps1_w32(kAutoAimTargetAddr, candidate(kPool20, 0, 1000, 600));
    ps1_w32(kHudDrawMask, 2);
    pl().step = 1;
    pl().weapon_action = 0x80;
    pl().angle[1] = c.yaw;
    for (i16 want : c.yaws) {
      Actor_action_aim_target(P);
      EXPECT_EQ(pl().angle[1], want);
    }
  }
}

TEST_F(PlayerAim, ManualPitchSpeedsUpByTheStepAndStopsAt512) {
  pl().step = 1;
  hold(kUp);
  std::string seen;
  for (int f = 0; f < 5; ++f) {
    Actor_aim_pitch_step(P, 2, 64, kUp);
    seen += std::to_string(pl().aim_pitch) + " ";
  }
  EXPECT_EQ(seen, "2 6 12 20 30 ");
  pl().aim_pitch = 500;
  Actor_aim_pitch_step(P, 2, 64, kUp);
  EXPECT_EQ(pl().aim_pitch, 512);
  // Letting go stops the rate at once, then it grows the other way.
  hold(0);
  Actor_aim_pitch_step(P, 2, 64, kUp);
  EXPECT_EQ(pl().aim_pitch_rate, 0);
  Actor_aim_pitch_step(P, 2, 64, kUp);
  EXPECT_EQ(pl().aim_pitch_rate, -2);
  // Inverted, forward pitches the other way.
  ps1_w8(kGameStateBlockAddr + 0x55, 1);
  hold(kUp);
  pl().aim_pitch_rate = 0;
  pl().aim_pitch = 0;
  Actor_aim_pitch_from_input(P, 2, 64);
  EXPECT_EQ(pl().aim_pitch, -2);
  EXPECT_EQ(Actor_manual_aim_requested(P), 0);
  hold(kManualKey);
  EXPECT_EQ(Actor_manual_aim_requested(P), 1);
}

TEST_F(PlayerAim, TheShotStartsAtTheMuzzleAndSpendsEnergy) {
  struct Case {
    i32 special;
    u8 weapon;
    i16 energy, energy_after;
  } cases[] = {{0, 2, 10, 9}, {0, 12, 10, 10}, {1, 5, 0x7FFF, 0x7FFF}, {1, 7, 3, 3}, {1, 3, 3, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.weapon));
    SetUp();
    if (c.special)
      pl().special_weapon = static_cast<i8>(c.weapon);
    else
      pl().normal_weapon = c.weapon;
    pl().weapons[c.weapon].energy = c.energy;
    ps1_w8(kWeaponActionRowsAddr + 12 * c.weapon + 7, c_u8(0x40 + c.weapon));
    const u32 joint = c.special ? 4 : 7;
    pl().joint_pos[joint][0] = 123;
    pl().joint_pos[joint][1] = -45;
    pl().joint_pos[joint][2] = 678;
    pl().angle[1] = 777;
    // A shot of an earlier overlay left its sprite shape in the side halfword.
    ps1_w16(kPool10.first + 0x1A, 0x4208);
    const ShotStart s = Player_start_shot(P, -1, c.special);
    EXPECT_TRUE(s.started);
    EXPECT_EQ(Player_start_hit_effect(0, 0, P, -1, c.special), 777);
    const auto& o = ps1_rec<ObjectRecord>(kPool10.first);
    EXPECT_EQ(o.flags, 1);
    EXPECT_EQ(o.kind, 0x40 + c.weapon);
    EXPECT_EQ(o.subtype, 0);
    EXPECT_EQ(o.pos[0], 123);
    EXPECT_EQ(o.pos_fx[1], -45 * 65536);
    EXPECT_EQ(ps1_r16(kPool10.first + 0x1A), c.special);
    EXPECT_EQ(ps1_load<i16>(kPool10.first + 0x64), 777);
    // Two shots started.
    EXPECT_EQ(pl().weapons[c.weapon].energy, c.energy == c.energy_after ? c.energy : c.energy - 2);
  }
}

TEST_F(PlayerAim, AShotAtAQueuedTargetTakesAMarkerAndAFullPoolFails) {
  const Ps1Address foe = candidate(kPool20, 1, 0, 0);
  const Ps1Address hit = foe + 0x100;
  ps1_w32(kNearObjectQueueAddr + 12 * 2 + 8, 0x05000000u | (hit & 0x7FFFFF));
  pl().normal_weapon = 1;
  EXPECT_TRUE(Player_start_shot(P, 2, 0).started);
  const auto& o = ps1_rec<ObjectRecord>(kPool10.first);
  EXPECT_EQ(o.subtype, 0x80);
  EXPECT_EQ(o.spawn[1], 0);
  EXPECT_EQ(ps1_r32(kMarkerTableAddr), kPool10.first);
  EXPECT_EQ(ps1_r32(hit + 4), 0x80000000u);
  ps1_w32(kPool10.occupancy, 0xFFFFFFFFu);
  pl().angle[1] = 555;
  const ShotStart s = Player_start_shot(P, -1, 0);
  EXPECT_FALSE(s.started);
  EXPECT_EQ(Player_start_hit_effect(0, 0, P, -1, 0), 0);
}

TEST_F(PlayerAim, DirectionProbesTellWhereTheOtherLies) {
  constexpr Ps1Address kWindow = 0x80171000, kOut = 0x80171010;
  struct Case {
    i32 dx, dy, dz;  // from the foe, which faces +z (yaw 2048)
    i16 w0, w2, w4;
    i32 bits;
  } cases[] = {
      {0, 0, 200, 9, 9, 9, 0x02 | 0x08},          // straight ahead
      {0, 0, -200, 9, 9, 9, 0x08 | 0x10},         // behind
      {-300, -50, 100, 9, 9, 9, 0x01 | 0x04 | 0x08 | 0x20},  // far to the -x side, above
      {300, 0, 100, 9, 9, 9, 0x08 | 0x20},                   // the other side
      {50, 0, 200, 7, 9, 9, 0x08},         // 50 x 4 is not below 200
      {500, 0, 200, 10, 9, 9, 0x08 | 0x20},         // above 9 a fraction: half of 500 is not below 200
      {500, 0, 200, 11, 9, 9, 0x02 | 0x08 | 0x20},  // a quarter is
  };
  const Ps1Address foe = candidate(kPool20, 3, 2000, 2000);
  ps1_store<i16>(foe + 0x56, 2048);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << "," << c.dz);
    kit_words(kWindow, {static_cast<u16>(c.w0) | static_cast<u32>(c.w2) << 16, static_cast<u16>(c.w4)});
    ps1_store<i16>(P + 0x14, c_s16(2000 + c.dx));
    ps1_store<i16>(P + 0x16, c_s16(-1 + c.dy));
    ps1_store<i16>(P + 0x18, c_s16(2000 + c.dz));
    EXPECT_EQ(Actor_probe_player_from_heading(foe, P, kWindow, kOut), c.bits);
    EXPECT_EQ(static_cast<i32>(ps1_r32(kOut + 8)), c.dz);
    // Given the yaw, the probe looks along it and not along the record's own.
    ps1_store<i16>(foe + 0x56, 0);
    EXPECT_EQ(Actor_probe_player_direction(foe, P, kWindow, kOut, 2048), c.bits);
    EXPECT_EQ(static_cast<i32>(ps1_r32(kOut + 8)), c.dz);
    ps1_store<i16>(foe + 0x56, 2048);
    // The same points at +0xC4 give the same answer.
    for (int a = 0; a < 3; ++a) ps1_store<i16>(foe + 0xC4 + 2 * a, ps1_load<i16>(foe + 0x14 + 2 * a));
    for (int a = 0; a < 3; ++a) ps1_store<i16>(P + 0xC4 + 2 * a, ps1_load<i16>(P + 0x14 + 2 * a));
    EXPECT_EQ(Actor_probe_target_direction(foe, P, kWindow, kOut), c.bits);
  }
}

TEST_F(PlayerAim, TheForwardPickTakesTheFoeNearestTheFacing) {
  struct Case {
    i32 ax, az, bx, bz;  // class-0x20 and class-0x40 foes from the player (yaw 0 faces -z, side 1024 toward -x)
    i32 angle;
    i32 want;  // 0 none, 1 the 0x20 one, 2 the 0x40 one
  } cases[] = {
      {-100, -400, -20, -400, 1024, 2},  // the 0x40 foe is nearer the facing
      {-20, -400, -20, -400, 1024, 1},   // a tie keeps the 0x20 foe
      {0, 400, 0, 400, 0, 0},          // both behind
      {-300, -300, 300, -300, 1024, 1},  // the side direction rules one out
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ax * 1000 + c.bx);
    SetUp();
    const Ps1Address a = candidate(kPool20, 0, 1000 + c.ax, 1000 + c.az);
    const Ps1Address b = candidate(kPool40, 0, 1000 + c.bx, 1000 + c.bz);
    ps1_w32(a + 0x80, 1000);
    ps1_w32(b + 0x80, 1000);
    const Ps1Address want = c.want == 1 ? a : c.want == 2 ? b : 0;
    EXPECT_EQ(Actor_select_forward_target(P, c.angle, 5000, 100), want);
  }
}

}  // namespace
