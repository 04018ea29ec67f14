// The city hall's raid machine: its start by spawn bytes and subtype, the
// next-state choice, roaming inside the floor's bounds, strikes and the
// charge on breakable tiles, hits and the burst with its pickups, the drop-in
// landing, the wheels and the scripted motion of the scenes.
#include <cstring>

#include "tests/game/stages/st06/raid_fixture.h"

namespace city_hall {
namespace {

using namespace st06;

class RaidMachine : public RaidTest {
 protected:
  void SetUp() override {
    RaidTest::SetUp();
    routines(kRaidMachineTable,
             {{0, game_fn_addr(St06_init_timed_motion_actor)},
              {1, game_fn_addr(St06_step_actor_modes_with_f32C_requests)},
              {2, game_fn_addr(St06_step_timed_actor_pickup_drop)},
              {3, game_fn_addr(St06_run_follow_fall_land_state)},
              {4, game_fn_addr(St06_step_timed_actor_motion)},
              {5, game_fn_addr(St06_step_actor_ground_snap_after_wait)},
              {6, game_fn_addr(Stg_step_bounded_turning_move)},
              {7, game_fn_addr(St06_step_timed_turn)},
              {8, game_fn_addr(Stg_step_city_hall_terrain_probe)},
              {9, game_fn_addr(Stg_step_charge_attack)},
              {10, game_fn_addr(St06_step_timed_turn_then_flag_linked)},
              {11, game_fn_addr(St06_step_turn_toward_fixed_point)},
              {12, game_fn_addr(St06_step_actor_landing)},
              {13, game_fn_addr(St06_step_fall_and_land_with_shake)}});
    clip_models(0x20, kRaidMachineKind, 13);
    kind20(kScratchKindTable20, kRaidMachineKind, game_fn_addr(St06_step_timed_motion_actor));
  }
  static Ps1Address machine(u8 subtype, u32 spawn, i32 x, i32 z, i32 yaw = 0) {
    const Ps1Address r = spawn20(kRaidMachineKind, subtype, spawn, x, -1, z, yaw);
    ps1_w16(r + kMachLife, 100);
    return r;
  }
  static u16 flags(Ps1Address r) { return ps1_r16(r + kMachFlags); }
  static void set_flags(Ps1Address r, u16 f) { ps1_w16(r + kMachFlags, f); }
  static u16 timer(Ps1Address r) { return ps1_r16(r + kMachTimer); }
  static i32 dir(Ps1Address r) { return static_cast<i8>(ps1_r8(r + kMachTurnDir)); }
  static i16 life(Ps1Address r) { return static_cast<i16>(ps1_r16(r + kMachLife)); }
};

// Spawn byte 0 picks the first mode; subtype 0 has twice the hit points.
TEST_F(RaidMachine, TheStartModeAndHitPointsFollowTheSpawnByteAndSubtype) {
  floor_at(0, 0);
  struct Case {
    u8 subtype;
    u32 spawn;
    u8 mode;
    i16 life;
  } cases[] = {{0, 0, 1, 160}, {1, 0, 1, 80}, {0, 0x02, 4, 160}, {0, 0x10, 3, 160}, {1, 0x12, 4, 80}};
  for (const Case& c : cases) {
    const Ps1Address r = machine(c.subtype, c.spawn, 300, 300);
    kit_stage_frame();
    EXPECT_EQ(mode(r), c.mode) << "spawn " << c.spawn;
    EXPECT_EQ(life(r), c.life);
    EXPECT_EQ(ps1_r32(r + kMachLifeStart), static_cast<u32>(c.life) * 0x10001u);
    EXPECT_EQ(ps1_r32(r + 0x78), kRaidMachineProbe);
    func_80031824(r);
    Pool_flush_pending_frees();
  }
}

// The next state by the finished state, flags, subtype and the frame's random value.
TEST_F(RaidMachine, TheNextStateFollowsTheFinishedStateFlagsAndRandomValue) {
  struct Case {
    const char* what;
    u8 state, subtype;
    u16 flags, rand;
    u8 next, next_subtype;
    u16 timer;
    i32 dir;
    u16 set, clear;
  } cases[] = {
      {"turned in place: roam, step r % 6", 2, 0, 0x0100, 0x0108, 1, 0, 120, 1, 0, 0x0100},
      {"tile hit: attack", 1, 0, 0x0200, 0, 3, 0, 0, 5, 0, 0x0200},
      {"struck nine times: charge", 3, 0, 0x0400, 0, 4, 0, 0, 5, 0, 0x0400},
      {"blocked: turn around as subtype 0", 1, 1, 0x1000, 0x0203, 5, 0, 0x0203 % 112 + 16, -1, 0x0100, 0x1000},
      {"subtype 1 after the wait: the fixed point", 0, 1, 0, 0, 6, 1, 0, 1, 0x0100, 0},
      {"subtype 1 otherwise: a long roam", 1, 1, 0x0100, 0, 1, 1, 0x4000, 0, 0, 0x0100},
      {"drive straight", 3, 0, 0x0900, 0x0007, 1, 0, 120, 0, 0, 0x0900},
      {"pick above 5: turn in place", 1, 0, 0x0040, 0x0107, 2, 0, 0x0107 % 63 + 16, 1, 0x0100, 0},
      {"not turned yet: turn in place", 1, 0, 0, 0x0002, 2, 0, 2 % 63 + 16, -1, 0x0100, 0},
      {"turned: roam with the pick's direction", 1, 0, 0x0140, 0x0004, 1, 0, 120, -1, 0, 0x0100},
      {"state 7: nothing", 7, 0, 0x0200, 0, 7, 0, 0, 5, 0x0200, 0},
  };
  for (const Case& c : cases) {
    const Ps1Address r = machine(c.subtype, 0, 0, 0);
    ps1_w8(r + 9, c.state);
    set_flags(r, c.flags);
    ps1_w16(r + kMachRand, c.rand);
    ps1_w16(r + kMachTimer, 99);
    ps1_w8(r + kMachTurnDir, 5);
    Stg_select_actor_mode(r);
    EXPECT_EQ(state(r), c.next) << c.what;
    EXPECT_EQ(ps1_r8(r + 3), c.next_subtype) << c.what;
    EXPECT_EQ(timer(r), c.timer) << c.what;
    EXPECT_EQ(dir(r), c.dir) << c.what;
    EXPECT_EQ(flags(r) & c.set, c.set) << c.what;
    EXPECT_EQ(flags(r) & c.clear, 0) << c.what;
    func_80031824(r);
    Pool_flush_pending_frees();
  }
}

// The roam ends blocked (flag bit 12, previous position back) outside the
// floor's bounds on the signed i16 coordinates, and goes on inside them.
TEST_F(RaidMachine, TheRoamIsBlockedOutsideTheFloorsBounds) {
  struct Case {
    i32 x, z;
    bool inside;
  } cases[] = {{11104, 0, true},     {11105, 0, false},   {-10079, 0, true},   {-10080, 0, false},
               {-5000, 3936, true},  {-5000, 3937, false}, {-3071, 5000, true}, {-8000, 3104, true},
               {-8000, 3105, false}, {-7168, 1025, true}, {-8000, 1024, true}};
  for (const Case& c : cases) {
    floor_at(c.x, c.z);
    // Yaw 1024 moves along -x: start 16 units past the point.
    const Ps1Address r = machine(0, 0, c.x + 16, c.z, 1024);
    ps1_w8(r + 9, 1);
    set_flags(r, kMachStartFlags);
    ps1_w16(r + kMachTimer, 50);
    Stg_step_bounded_turning_move(r);
    EXPECT_EQ((flags(r) & kMachBlocked) == 0, c.inside) << c.x << "," << c.z;
    EXPECT_EQ((flags(r) & kMachDone) == 0, c.inside) << c.x << "," << c.z;
    EXPECT_EQ(x_of(r), c.inside ? c.x : c.x + 16) << c.x << "," << c.z;
    func_80031824(r);
    Pool_flush_pending_frees();
  }
}

// Uneven ground blocks the roam only with the ground test (flag bit 7);
// without it the machine keeps its height over a step.
TEST_F(RaidMachine, TheGroundIsTestedOnlyWithFlagBit7) {
  for (const bool test : {false, true}) {
    KitMap map(4, 4, kKitAreaCells, kStageTileArray, kKitAreaTileData);
    map.terrain_all(0);
    map.terrain(0, 0, 2);  // a floor two steps up beside the machine
    const Ps1Address r = machine(0, 0, 600, 300, 0);
    ps1_w8(r + 9, 1);
    set_flags(r, static_cast<u16>(kMachStartFlags | (test ? kMachGroundTest : 0)));
    ps1_w16(r + kMachTimer, 50);
    Stg_step_bounded_turning_move(r);
    EXPECT_EQ((flags(r) & kMachBlocked) != 0, test);
    EXPECT_EQ(y_of(r), -1);
    func_80031824(r);
    Pool_flush_pending_frees();
  }
}

// A tile with more than 5 hit points is struck on each strike frame; the
// ninth strike arms the charge; a tile struck at 5 or less ends the attack.
// While a scene runs the strikes leave the tile alone.
TEST_F(RaidMachine, StrikesWearATileDownAndTheNinthArmsTheCharge) {
  struct Case {
    u16 hp;
    bool scene;
    u32 strikes;
    bool charge;
    u16 left;
  } cases[] = {{5, false, 1, false, 5}, {6, false, 2, false, 1}, {60, false, 12, true, 5},
               {200, false, 35, true, 25}, {60, true, 35, false, 60}};
  for (const Case& c : cases) {
    floor_at(0, 0, {{1, 0, c.hp}});
    // Facing the tile (yaw 0 moves along -z) from the cell in front of it.
    const Ps1Address r = machine(0, 0, cell_mid_x(1), cell_mid_z(1) - 256 + 8, 0);
    ps1_w8(r + 9, 3);
    scene_on(c.scene);
    sounds();
    u32 strikes = 0;
    long struck_sounds = 0;
    for (u32 f = 0; f < 150 && step(r) == 0; ++f) {
      st06::keep_previous_pose(r);
      ps1_w8(r + 0xA6, (f % 4 == 1) ? 1 : 0);
      ps1_w8(r + 0xA7, 0);
      const u16 before = ps1_r16(r + kMachCounter);
      Stg_step_city_hall_terrain_probe(r);
      strikes += ps1_r16(r + kMachCounter) == before + 1 ? 1 : 0;
      const std::vector<i32> s = sounds();
      struck_sounds += std::count(s.begin(), s.end(), 236);
    }
    EXPECT_EQ(strikes, c.strikes) << c.hp;
    EXPECT_EQ((flags(r) & kMachCharge) != 0, c.charge) << c.hp;
    EXPECT_EQ(step(r), 1) << c.hp;
    // A strike that takes the last points leaves the tile to the break queue.
    EXPECT_EQ(tile_hp(1), c.left) << c.hp;
    EXPECT_EQ(struck_sounds, c.scene ? 0 : static_cast<long>(c.strikes)) << c.hp;
    EXPECT_EQ(z_of(r), cell_mid_z(1) - 256 + 8) << "every strike steps back";
    scene_on(false);
    func_80031824(r);
    Pool_flush_pending_frees();
  }
}

// The attack's last clip ends it: flags 0 and 11, and the selector charges
// when the ninth strike armed it.
TEST_F(RaidMachine, TheAttacksEndLeadsToTheChargeWhenArmed) {
  const Ps1Address r = machine(0, 0, 0, 0);
  ps1_w8(r + 9, 3);
  ps1_w16(r + 10, 0x0001);
  set_flags(r, static_cast<u16>(kMachCharge | kMachTakeHits));
  ps1_w16(r + kMachCounter, 9);
  Stg_step_city_hall_terrain_probe(r);
  EXPECT_EQ(ps1_r8(r + 0xAC), 5) << "odd count: clip 5";
  ps1_w8(r + 0xA7, 0xFF);
  St06_step_actor_modes_with_f32C_requests(r);
  EXPECT_EQ(state(r), 4);
  EXPECT_EQ(flags(r) & (kMachCharge | kMachDone), 0);
  EXPECT_NE(flags(r) & kMachStraight, 0);
}

// The charge backs off, rams the tile (15 points, an effect behind joint 0,
// the camera shaken, sound 238), rebounds and ends.
TEST_F(RaidMachine, TheChargeRamsTheTileAndRebounds) {
  floor_at(0, 0, {{1, 0, 100}});
  const i32 z0 = cell_mid_z(1) - 256 + 100;
  const Ps1Address r = machine(0, 0, cell_mid_x(1), z0, 0);
  ps1_w8(r + 9, 4);
  sounds();
  std::vector<u8> steps;
  u32 f = 0;
  for (; f < 200 && !(flags(r) & kMachDone); ++f) {
    st06::keep_previous_pose(r);
    Stg_step_charge_attack(r);
    if (steps.empty() || steps.back() != step(r)) steps.push_back(step(r));
  }
  EXPECT_EQ(steps, (std::vector<u8>{0, 1, 2, 3, 4, 0}));
  EXPECT_EQ(tile_hp(1), 85);
  EXPECT_EQ(kit_live_effects().size(), 1u);
  const std::vector<i32> s = sounds();
  EXPECT_TRUE(has(s, 237) && has(s, 238));
  EXPECT_NE(flags(r) & kMachStraight, 0);
  EXPECT_GT(z_of(r), cell_mid_z(1) - 256) << "it stays out of the tile";
}

// The ram's effect stands behind joint 0 by (sin yaw / 32, cos yaw / 32),
// divisions that truncate toward zero: at yaw 2148 (sin -626, cos -4048)
// that is (-19, -126), not the (-20, -127) a shift would give.
TEST_F(RaidMachine, TheRamsEffectStandsBehindJointZeroBySineAndCosineOver32) {
  floor_at(0, 0, {{1, 1, 100}});
  const Ps1Address r = machine(0, 0, cell_mid_x(1), cell_mid_z(1) + 256 - 100, 2148);
  ps1_w8(r + 9, 4);
  ps1_w16(r + 10, 0x0102);  // step 2 under way
  ps1_w16(r + kMachTimer, 15);
  const i16 joint0[4] = {1000, -50, 2000, 0};
  std::memcpy(&ps1_rec<u8>(r + 0x180), joint0, sizeof joint0);
  ASSERT_EQ(rsin(2148), -626);
  ASSERT_EQ(rcos(2148), -4048);
  for (u32 f = 0; f < 15 && step(r) == 2; ++f) {
    st06::keep_previous_pose(r);
    Stg_step_charge_attack(r);
  }
  ASSERT_EQ(step(r), 3) << "the ram struck the tile";
  EXPECT_EQ(tile_hp(1), 85);
  EXPECT_EQ(kit_live_effects(), (std::vector<std::string>{"128/66 f5 @981,-50,1874"}));
}

// Hits count only with damage and a weapon's attacker bits; lethal damage
// sends the machine to its burst (mode 2, state 1) and stops its hits.
TEST_F(RaidMachine, HitsNeedAttackerBitsAndLethalDamageStartsTheBurst) {
  struct Case {
    u32 hit;
    i16 life;
    u8 mode;
    u16 colour;
  } cases[] = {{0x00000010, 40, 1, 0x4210}, {0x08000000, 40, 1, 0x4210}, {0x08000010, 24, 1, 0x7FFF},
               {0x10000028, 0, 2, 0x7FFF}, {0x18000100, -216, 2, 0x7FFF}};
  for (const Case& c : cases) {
    const Ps1Address r = machine(0, 0, 0, 0);
    ps1_w8(r + 8, 1);
    ps1_w16(r + kMachLife, 40);
    set_flags(r, kMachStartFlags);
    ps1_w16(r + kMachColour, 0x4210);
    ps1_w32(r + kMachHit, c.hit);
    sounds();
    St06_apply_hit_damage_step_2(r);
    EXPECT_EQ(life(r), c.life) << std::hex << c.hit;
    EXPECT_EQ(mode(r), c.mode);
    EXPECT_EQ(ps1_r16(r + kMachColour), c.colour);
    EXPECT_EQ(has(sounds(), 160), c.colour == 0x7FFF);
    if (c.mode == 2) {
      EXPECT_EQ(ps1_r32(r + 8), 0x102u);
      EXPECT_EQ(flags(r) & (kMachTakeHits | kMachDestroyed), kMachDestroyed);
    }
    func_80031824(r);
    Pool_flush_pending_frees();
  }
}

// The burst through the frame routine: four effects over 15 frames, the
// pickups of drop row 0 and the finished bit of spawn byte 0.
TEST_F(RaidMachine, TheBurstPutsFourEffectsAndDropsThePickups) {
  floor_at(0, 0);
  ps1_w32(kKindParams + 0x800, 0x00000001);  // drop row 0: one money pickup
  const Ps1Address r = machine(0, 0, 300, 300);
  kit_stage_frame();
  ps1_w32(r + 8, 0x102);
  std::vector<u32> effects;
  for (u32 f = 0; f < 20; ++f) {
    kit_stage_frame();
    effects.push_back(static_cast<u32>(kit_live_effects().size()));
  }
  EXPECT_EQ(ps1_r8(r + 0xAC), 11);
  EXPECT_EQ(effects[3], 1u);
  EXPECT_EQ(effects[14], 3u);
  EXPECT_EQ(effects[15], 5u) << "the last burst and the pickup";
  EXPECT_EQ(step(r), 2);
  EXPECT_EQ(ps1_r8(r + 0x0C) & 1, 1);
  EXPECT_EQ(ps1_r8(r) & 1, 1) << "the release is the stage's";
}

// The drop-in falls faster each frame, lands with a shake and sound 239,
// and runs as a roaming machine once the landing clip holds.
TEST_F(RaidMachine, TheDropInLandsAndStartsRunning) {
  floor_at(0, 0);
  const Ps1Address r = machine(0, 0x00, 300, 300);
  ps1_w16(r + 0x16, c_u16(-600));
  fx_from_position(r);
  kit_stage_frame();
  ps1_w32(r + 8, 3);  // drop in, spawned without bit 4 afterwards
  sounds();
  std::vector<i32> ys;
  for (u32 f = 0; f < 40 && mode(r) == 3; ++f) {
    kit_stage_frame();
    ys.push_back(y_of(r));
  }
  EXPECT_EQ(mode(r), 1);
  EXPECT_EQ(timer(r), 15);
  EXPECT_EQ(y_of(r), -1);
  EXPECT_TRUE(has(sounds(), 239));
  EXPECT_EQ(ys[5], -600) << "the first five frames wait";
  EXPECT_EQ(ys[6] - ys[5], 3) << "48 sixteenths on the first falling frame";
  EXPECT_EQ(ys[7] - ys[6], 6);
  EXPECT_NE(flags(r) & kMachHitVolume, 0);
}

// The wheels turn in the pose mode: against each other while turning in
// place, together by half the speed otherwise; not in scripted motion.
TEST_F(RaidMachine, TheWheelsTurnWithTheMotion) {
  floor_at(0, 0);
  struct Case {
    u16 flags;
    u8 mode;
    i16 speed;
    i8 dir;
    i16 w0, w1;
  } cases[] = {{0x0110, 20, 0, 1, 40, 4096 - 40}, {0x0010, 20, 256, 1, 128, 128}, {0x0000, 20, 256, 1, 0, 0},
               {0x0010, 4, 256, 1, 0, 0}};
  // Mode 20's entry does nothing: the wheels see the speed and turn the test sets.
  ps1_w32(kRaidMachineTable + 4 * 20, kKitIdleActorRow);
  for (const Case& c : cases) {
    const Ps1Address r = machine(0, 0, 300, 300);
    kit_stage_frame();
    ps1_w32(r + 8, c.mode);
    set_flags(r, c.flags);
    ps1_w16(r + kMachSpeed, c.speed);
    ps1_w8(r + kMachTurnDir, static_cast<u8>(c.dir));
    kit_stage_frame();
    EXPECT_EQ(h16(r + kMachWheels), c.w0) << std::hex << c.flags;
    EXPECT_EQ(h16(r + kMachWheels + 2), c.w1);
    func_80031824(r);
    Pool_flush_pending_frees();
  }
}

// Scripted motion: variant 2 rides on its linked record (hidden at counts
// 0 and 1400, shown at 1000); a link word of 0 leaves it where it is.
TEST_F(RaidMachine, TheRiderFollowsItsLinkedRecord) {
  floor_at(0, 0);
  const Ps1Address carrier = spawn20(0x7F, 0, 0, 700, -900, 400, 2048);
  ps1_w16(carrier + 0x44, 384);
  for (const bool linked : {true, false}) {
    const Ps1Address r = machine(0, 0x0202, 300, 300);
    kit_stage_frame();
    ps1_w32(r + kMachLink, linked ? carrier : 0);
    std::vector<bool> shown;
    for (u32 n = 0; n < 1401; ++n) {
      ps1_w16(r + kMachCounter, static_cast<u16>(n));
      St06_step_timed_actor_motion(r);
      if (n == 0 || n == 999 || n == 1000 || n == 1400) shown.push_back((ps1_r8(r) & 2) != 0);
    }
    EXPECT_EQ(shown, (std::vector<bool>{false, false, true, false}));
    EXPECT_EQ(x_of(r), linked ? 700 : 300);
    EXPECT_EQ(y_of(r), linked ? -900 : -1);
    EXPECT_EQ(h16(r + 0x56), linked ? 2048 : 0);
    EXPECT_EQ(h16(r + kMachSpeed), linked ? 384 : 0);
    EXPECT_EQ(flags(r) & kMachHitVolume, 0);
    func_80031824(r);
    Pool_flush_pending_frees();
  }
}

}  // namespace
}  // namespace city_hall
