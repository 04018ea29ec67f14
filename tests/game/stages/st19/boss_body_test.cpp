// The mechanical boss's body: its start with the turret, the smoke-marker
// hook, damage to the weak point, armour and muzzles, the guns, the walking
// states, the footfalls and the death, as the stage's tables run them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "tests/game/stages/st19/boss_fixture.h"

namespace {

using namespace st19;

// Gives names to the record fields these tests share. Some tests call one of the boss's routines
// directly, others run a whole frame(); a direct call shows one routine's effect without the rest
// of the body's work for that frame.
class BossBody : public BossTest {
 protected:
  void SetUp() override {
    BossTest::SetUp();
    ps1_store<i16>(kPos, 300);
    ps1_store<i16>(kPos + 2, -40);
    ps1_store<i16>(kPos + 4, -700);
  }
  static constexpr Ps1Address kPos = kGameLocalsAddr + 0x1F0;
  // Mode and state are neighbouring bytes, so a halfword read at offset 8 returns both: 0x0003
  // means mode 3 in state 0.
  static u8 mode(Ps1Address r) { return ps1_r8(r + 8); }
  static u8 state(Ps1Address r) { return ps1_r8(r + 9); }
  static i32 life(Ps1Address r) { return h(r + kBodyLife); }
  // Stands in for the clip player: the byte at 0xA6 carries the current keyframe's cue bits, and
  // 0xFF at 0xA7 says that the clip has ended. It holds until the next call, so a test must reset
  // it when a cue should count once.
  static void keyframe(Ps1Address r, u8 cue, bool ended = false) {
    ps1_w8(r + 0xA6, cue);
    ps1_w8(r + 0xA7, ended ? 0xFF : 0);
  }
};

TEST_F(BossBody, MarkerHookMakesTheOverlaysWarmedEmitter) {
  // The hook looks for its maker at a fixed address, so the function has to be registered at
  // exactly that one.
  EXPECT_EQ(game_fn_addr(st19::Stg_particle_emitter_spawn_warmed), st19::kMarkerMaker);
  // p1 and p2 go on as bytes, p3 as a halfword; the marker is never kept
  // across areas.
  const Ps1Address s = st19::pc_hook_marker_make(kPos, 0x134, 0x2FF, 0x10002, -5);
  ASSERT_NE(s, 0u);
  EXPECT_EQ(ps1_r8(s), 1);
  EXPECT_EQ(ps1_r8(s + 0x02), 0);
  // The arguments are chosen too wide on purpose: 0x134 is cut to 0x34, 0x2FF to 0xFF and 0x10002
  // to 2. The last argument is kept as a full word, so -5 survives.
  EXPECT_EQ(ps1_r8(s + 0x0E), 0x34);
  EXPECT_EQ(ps1_r8(s + 0x0F), 0xFF);
  EXPECT_EQ(h(s + 0x1C), 300);
  EXPECT_EQ(h(s + 0x1E), -40);
  EXPECT_EQ(h(s + 0x20), -700);
  EXPECT_EQ(h(s + 0x26), 2);
  EXPECT_EQ(static_cast<i32>(ps1_r32(s + 0x28)), -5);
  EXPECT_EQ(ps1_r8(s + 0x06) & 0x20, 0);
}

TEST_F(BossBody, MarkerHookOnAFullPoolGivesZero) {
  fill_effect_pool(0);
  EXPECT_EQ(st19::pc_hook_marker_make(kPos, 1, 2, 0, 0), 0u);
}

TEST_F(BossBody, MarkerHookNeedsTheBossOverlayLoaded) {
  kit_stage(0, 0);
  // The death test runs the call in a child process, so this test's memory is untouched. The
  // pattern makes sure that the failure is the one naming the address that holds no maker.
  EXPECT_DEATH(st19::pc_hook_marker_make(kPos, 1, 2, 0, 0), "0x8010E99C");
}

TEST_F(BossBody, StartTakesItsTurretAndItsLives) {
  const Ps1Address r = body(1000, 1000, 512);
  EXPECT_EQ(mode(r), 1);
  EXPECT_EQ(ps1_r8(r) & 0x42, 0x42);
  EXPECT_EQ(life(r), 128);
  EXPECT_EQ(h(r + 0xB0), 128);
  EXPECT_EQ(h(r + kBodyMuzzleLife), 48);
  EXPECT_EQ(h(r + kBodyMuzzleLife + 2), 48);
  EXPECT_EQ(ps1_r8(r + kBodyHitValue), 0x11);
  EXPECT_EQ(ps1_r32(r + 0x78), kBodyProbe);
  EXPECT_EQ(ps1_r8(r + kBodyTurnLimit), 12);
  EXPECT_EQ(ps1_r8(r + kBodyTurnTenths), 8);
  const Ps1Address t = turret_of(r);
  // The turret is found in two ways, by the id kept in the body and by the fixture's own search,
  // and both must give the same record.
  ASSERT_EQ(body_turret(r), t);
  EXPECT_EQ(ps1_r8(t + 2), kTurretKind);
  EXPECT_EQ(ps1_r8(t + 0x0C), ps1_r8(r + 1));
  EXPECT_EQ(h(t + 0x56), 512);
  EXPECT_EQ(h(t + 0x14), h(joint(r, 0)));
  EXPECT_EQ(h(t + 0x18), h(joint(r, 0) + 4));
}

TEST_F(BossBody, WithoutATurretEveryTurretAccessIsSkipped) {
  // The pool has room for the body only: its turret word keeps the spawner's 0
  // (the player's id) and a stale word names a record that is no turret.
  for (const char* why : {"no turret", "a stale record"}) {
    SetUp();
    std::vector<Ps1Address> fillers;
    // One slot is left free. The body takes it, so its attempt to spawn a turret finds the pool
    // full.
    for (u32 i = 0; i < kPool20.slots - 1; ++i) fillers.push_back(Pool_take_class20_actor());
    const Ps1Address r = body(1000, 1000);
    // In the second round the id leads to a live record of another kind. body_turret() must check
    // the kind and not merely that something is there.
    if (std::string(why) == "a stale record") {
      ps1_w8(fillers[3], 1);
      ps1_w8(fillers[3] + 2, 0x33);
      ps1_w8(r + kBodyTurretId, ps1_r8(fillers[3] + 1));
    } else {
      EXPECT_EQ(ps1_r8(r + kBodyTurretId), 0) << why;
    }
    EXPECT_EQ(body_turret(r), 0u) << why;
    const Ps1Address named = func_80036294(ps1_r8(r + kBodyTurretId));
    // The first 16 bytes include the fields that body code writes in a real turret: the mode at 8,
    // the turn signal at 0x0D and the flash at 0x0E. A write through a wrong id would alter the
    // copy.
    const std::vector<u8> before(ps1_ptr<u8>(named), ps1_ptr<u8>(named) + 0x10);
    // Flash, death switch and turn signal.
    hit(r, kBodyWeakHit, 3);
    St19_apply_body_and_part_damage(r);
    keyframe(r, 8);
    ps1_w8(r + 9, 5);
    St19_step_turn_to_waypoint(r);
    // 500 is far more than the life of 128, so this hit takes the path that switches the turret to
    // its death as well.
    hit(r, kBodyWeakHit, 500);
    St19_apply_body_and_part_damage(r);
    EXPECT_EQ(mode(r), 3) << why;
    EXPECT_EQ(std::vector<u8>(ps1_ptr<u8>(named), ps1_ptr<u8>(named) + 0x10), before) << why;
  }
}

TEST_F(BossBody, WeakPointFlashesDownToZeroThenDies) {
  const Ps1Address r = body(1000, 1000);
  const Ps1Address t = turret_of(r);
  // A small life lets two hits show the edge: 5 - 5 = 0 still flashes, and one more point makes it
  // -1 and kills.
  set_h(r + kBodyLife, 5);
  // Taking the sounds empties the list, so the next check sees only what the hit itself plays.
  kit_take_sounds();
  hit(r, kBodyWeakHit, 5);
  St19_apply_body_and_part_damage(r);
  EXPECT_EQ(life(r), 0);
  EXPECT_EQ(mode(r), 1) << "a life of exactly 0 only flashes";
  EXPECT_EQ(ps1_r16(joint(r, 3) + 6), 0x7FFF);
  EXPECT_EQ(ps1_r8(t + 0x0E), 1);
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{160});
  EXPECT_EQ(ps1_r32(r + kBodySmoke), 0u);
  hit(r, kBodyWeakHit, 1);
  St19_apply_body_and_part_damage(r);
  EXPECT_EQ(ps1_r16(r + 8), 0x0003);
  EXPECT_EQ(ps1_r16(t + 8), 0x0003);
  EXPECT_EQ(ps1_r8(r + 0xAC), 6);
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{}) << "the killing hit does not flash";
  const Ps1Address smoke = ps1_r32(r + kBodySmoke);
  ASSERT_NE(smoke, 0u);
  // The smoke follows joint 0.
  set_h(joint(r, 0), 1234);
  St19_apply_body_and_part_damage(r);
  // The same record must be kept and moved: a new marker on each frame of the death would soon
  // fill the effect pool.
  EXPECT_EQ(ps1_r32(r + kBodySmoke), smoke);
  EXPECT_EQ(h(smoke + 0x1C), 1234);
}

TEST_F(BossBody, ArmourHitsNeverLowerALife) {
  const Ps1Address r = body(1000, 1000);
  for (int i = 0; i < 3; ++i) {
    // Three times 100 would be enough to kill through the weak point, so unchanged lives cannot be
    // put down to hits that were too small.
    hit(r, kBodyArmourHit, 100);
    frame();
  }
  EXPECT_EQ(life(r), 128);
  EXPECT_EQ(h(r + kBodyMuzzleLife), 48);
  EXPECT_EQ(h(r + kBodyMuzzleLife + 2), 48);
  EXPECT_EQ(ps1_r32(r + kBodyArmourHit), 0u);
}

TEST_F(BossBody, DestroyedMuzzleHidesExplodesAndTrailsSmoke) {
  const Ps1Address r = body(1000, 1000);
  kit_take_sounds();
  // Hit words lie 8 bytes apart, so this one belongs to muzzle 1. Its life of 48 goes to exactly
  // 0, and it is lost only below that.
  hit(r, kBodyMuzzleHit + 8, 48);
  St19_apply_body_and_part_damage(r);
  EXPECT_EQ(h(r + kBodyMuzzleLife + 2), 0);
  EXPECT_EQ(ps1_r32(r + kBodyMarkers + 4), 0u) << "at exactly 0 the muzzle lives";
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{160});
  // A full effect pool: no marker yet, tried again next frame.
  const u32 masks[2] = {ps1_r32(kEffectBank0.occupancy), ps1_r32(kEffectBank1.occupancy)};
  fill_effect_pool(0);
  // This takes the life to -1 while no effect slot is free. The muzzle is lost, but its marker
  // word must stay 0 so that a later call tries again.
  hit(r, kBodyMuzzleHit + 8, 1);
  St19_apply_body_and_part_damage(r);
  EXPECT_EQ(ps1_r32(r + kBodyMarkers + 4), 0u);
  // Only the occupancy bits are put back. The fillers' bytes stay in the slots, which is why the
  // search below asks for the bit before it reads a record.
  ps1_w32(kEffectBank0.occupancy, masks[0]);  // the slots free again
  ps1_w32(kEffectBank1.occupancy, masks[1]);
  St19_apply_body_and_part_damage(r);
  const Ps1Address m = ps1_r32(r + kBodyMarkers + 4);
  ASSERT_NE(m, 0u);
  // The flags of joints 4 and 7 are 12 bytes apart, 4 to a joint, and 0xFF hides one. Checking
  // joint 4 makes sure that the other muzzle is still drawn.
  EXPECT_EQ(ps1_r8(r + 0x117), 0xFF) << "joint 7 hidden";
  EXPECT_NE(ps1_r8(r + 0x10B), 0xFF) << "joint 4 drawn";
  u32 explosions = 0;
  for (u32 i = 0; i < 64; ++i) {
    const ObjectPool& b = i < 32 ? kEffectBank0 : kEffectBank1;
    const Ps1Address e = b.first + b.size * (i % 32);
    if ((ps1_r32(b.occupancy) & pool_bit(i % 32)) && ps1_r8(e) == 5 && ps1_r16(e + 2) == 0x4080 && ps1_r8(e + 0x0D) == 1) {
      ++explosions;
      EXPECT_EQ(h(e + 0x3A), h(joint(r, 7) + 2) - 32);
    }
  }
  // One explosion in all, although several calls were made with the muzzle already lost: it
  // belongs to the loss and is not repeated while the smoke goes on.
  EXPECT_EQ(explosions, 1u);
  // Later frames only move the marker; no sphere is registered for it.
  set_h(joint(r, 7) + 2, -300);
  St19_apply_body_and_part_damage(r);
  EXPECT_EQ(ps1_r32(r + kBodyMarkers + 4), m);
  // The marker is kept 32 above the joint, and y grows downwards: -300 - 32 = -332.
  EXPECT_EQ(h(m + 0x1E), -332);
  frame();
  std::vector<std::string> registered;
  for (const std::string& s : spheres())
    if (s.ends_with(" g" + std::to_string(ps1_r8(r + 1)))) registered.push_back(s);
  EXPECT_EQ(registered.size(), 6u + 1u) << "six body spheres and muzzle 0";
  EXPECT_EQ(std::count_if(registered.begin(), registered.end(),
                          [](const std::string& s) { return s.find("/36 ") != std::string::npos; }),
            1);
}

TEST_F(BossBody, DeadMuzzlesSwitchWithoutShots) {
  const Ps1Address r = body(1000, 1000);
  // Below 0 means destroyed; a life of 0 would still leave the muzzles able to fire.
  set_h(r + kBodyMuzzleLife, -1);
  set_h(r + kBodyMuzzleLife + 2, -1);
  player_at(1000, -1, 200);  // ahead of the body (yaw 0 faces -z)
  std::vector<int> switches;
  u8 muzzle = ps1_r8(r + kBodyMuzzle);
  for (int f = 0; f < 90; ++f) {
    // Looks the routine up by the current weapon state, so countdown and fire state follow each
    // other as they do in the game.
    stg::call({kBodyWeaponStates, 1}, ps1_r8(r + kBodyWeaponState), r, "weapon");
    if (ps1_r8(r + kBodyMuzzle) != muzzle) {
      switches.push_back(f);
      muzzle = ps1_r8(r + kBodyMuzzle);
    }
  }
  // Twenty frames of countdown, then the fire state hands over.
  EXPECT_EQ(switches, (std::vector<int>{20, 41, 62, 83}));
  EXPECT_EQ(live60(), 0u);
}

TEST_F(BossBody, LiveMuzzleFiresAtThePlayerOnItsLine) {
  const Ps1Address r = body(1000, 1000);
  player_at(1000, -1, 200);
  // The squared distance to the player is written by hand because no full frame() runs here. It
  // fits the positions: 1000 - 200 = 800.
  ps1_w32(r + 0x80, 800 * 800);
  kit_take_sounds();
  int f = 0;
  for (; f < 60 && ps1_r8(r + kBodyWeaponState) == 0; ++f)
    stg::call({kBodyWeaponStates, 1}, 0, r, "weapon");
  ASSERT_EQ(ps1_r8(r + kBodyWeaponState), 1);
  EXPECT_EQ(f, 21);
  St19_fire_muzzle(r);
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{433});
  ASSERT_EQ(live60(), 1u);
  const Ps1Address shot = kPool60.first;
  EXPECT_EQ(ps1_r8(shot + 2), 1);
  EXPECT_EQ(ps1_r8(shot + 0x0F), 1);
  EXPECT_LT(h(shot + 0x18), 1000 - 100) << "started ahead of the muzzle";
  EXPECT_EQ(h(kPlayerRecordAddr + 0xC8), 200);
  EXPECT_EQ(ps1_r8(r + kBodyMuzzle), 1);
  EXPECT_EQ(ps1_r8(r + kBodyWeaponCount), 20);
  EXPECT_EQ(ps1_r8(r + kBodyWeaponState), 0);
  // Without a free class-0x60 record: no shot, no flash, the guns go on.
  fill60();
  const u32 taken = ps1_r32(kPool60.occupancy);
  St19_fire_muzzle(r);
  EXPECT_EQ(ps1_r32(kPool60.occupancy), taken);
  // The muzzle changes over even when no shot could be made, and the countdown starts again, so a
  // full pool cannot lock the guns to one side.
  EXPECT_EQ(ps1_r8(r + kBodyMuzzle), 0);
  EXPECT_EQ(ps1_r8(r + kBodyWeaponCount), 20);
}

TEST_F(BossBody, GunsHoldWhileThePlayerIsBehindOrAboveTheTurret) {
  // The body faces -z, so z = 200 is in front and z = 1800 behind. The height -900 is far above
  // it, as y is negative upwards. Only the first case may count down.
  for (const auto& [px, py, pz, counts] : std::vector<std::tuple<i32, i32, i32, bool>>{
           {1000, -1, 200, true}, {1000, -1, 1800, false}, {1000, -900, 200, false}}) {
    SetUp();
    const Ps1Address r = body(1000, 1000);
    player_at(px, py, pz);
    St19_aim_muzzle_at_player(r);
    // A single call is enough: the count starts at 20, and 19 means that the player was accepted
    // as a target.
    EXPECT_EQ(ps1_r8(r + kBodyWeaponCount), counts ? 19 : 20) << px << "," << py << "," << pz;
  }
}

TEST_F(BossBody, ChoiceFollowsThePlayersQuadrantAndFallsBack) {
  struct Case {
    i32 px, pz;
    // The links for the player's four directions. The first cases show the order: +x reads entry
    // 0, -x entry 1, +z entry 2 and -z entry 3. 0xFF means no way there, and another entry is then
    // used; with four of them the result is 0xFF itself.
    std::array<u8, 4> row;
    u8 next;
  };
  for (const Case& c : std::vector<Case>{{1000, 200, {1, 2, 3, 4}, 4},
                                         {1800, 1000, {1, 2, 3, 4}, 1},
                                         {1000, 1800, {1, 2, 3, 4}, 3},
                                         {200, 1000, {1, 2, 3, 4}, 2},
                                         {1000, 200, {0xFF, 0xFF, 0xFF, 0xFF}, 0xFF},
                                         {1000, 200, {6, 0xFF, 0xFF, 0xFF}, 6},
                                         {1800, 1000, {0xFF, 0xFF, 0xFF, 7}, 7},
                                         {1800, 1000, {0xFF, 0xFF, 9, 0xFF}, 9}}) {
    SetUp();
    const Ps1Address r = body(1000, 1000);
    ps1_w8(r + kBodyWaypoint, 3);
    // Links take 4 bytes for each waypoint, so those of waypoint 3 start at 4 * 3 = 12.
    for (u32 i = 0; i < 4; ++i) ps1_w8(kBossWaypointLinks + 12 + i, c.row[i]);
    player_at(c.px, -1, c.pz);
    // The flag is set beforehand so that the last check proves the choice clears it.
    ps1_w8(r + kBodyFlags, ps1_r8(r + kBodyFlags) | kBodyFootDown);
    St19_choose_direction(r);
    EXPECT_EQ(ps1_r8(r + kBodyWaypoint), c.next) << c.px << "," << c.pz;
    EXPECT_EQ(state(r), 5);
    EXPECT_EQ(h(r + kBodySpeed), 124);
    EXPECT_EQ(ps1_r8(r + kBodyFlags) & kBodyFootDown, 0);
  }
}

TEST_F(BossBody, TurnRampsItsLimitAndSignalsTheTurret) {
  const Ps1Address r = body(1000, 1000);
  const Ps1Address t = turret_of(r);
  // This waypoint lies straight along -x from the body, which corresponds to a yaw of 1024 when 0
  // faces -z. The test uses that angle further down.
  ps1_rec<BossWaypoint>(kBossWaypointTable + 4 * 2) = {200, 1000};
  ps1_w8(r + kBodyWaypoint, 2);
  ps1_w8(r + 9, 5);
  ps1_w8(r + 0xAD, 0xFF);  // as a walk leaves it
  std::vector<u8> limits;
  for (int i = 0; i < 4; ++i) {
    // Only the third call carries cue 8, the signal that must reach the turret; its effect is
    // checked after the loop.
    keyframe(r, i == 2 ? 8 : 0);
    St19_step_turn_to_waypoint(r);
    limits.push_back(ps1_r8(r + kBodyTurnLimit));
  }
  // 12.8 units a frame, carried in tenths.
  EXPECT_EQ(limits, (std::vector<u8>{13, 13, 13, 13}));
  // The limit is 12 plus a carry, with the tenths starting at 8 and growing by 8: 16 gives 13 and
  // leaves 6, then 14 leaves 4, 12 leaves 2 and 10 leaves 0. The fifth call reaches only 8, so it
  // stays at 12.
  St19_step_turn_to_waypoint(r);
  EXPECT_EQ(ps1_r8(r + kBodyTurnLimit), 12);
  EXPECT_EQ(ps1_r8(t + 0x0D), 4);
  EXPECT_EQ(ps1_r8(r + 0xAC), 2) << "turn clip for a positive step";
  // Turning pauses on a keyframe with bit 6 and the clip end restarts it.
  keyframe(r, 0x40);
  St19_step_turn_to_waypoint(r);
  const i32 yaw = h(r + 0x56);
  keyframe(r, 0);
  // The cue is gone, but the pause must last: the yaw may not move until the clip ends.
  St19_step_turn_to_waypoint(r);
  EXPECT_EQ(h(r + 0x56), yaw);
  keyframe(r, 0, true);
  St19_step_turn_to_waypoint(r);
  EXPECT_EQ(ps1_r8(r + kBodyFlags) & kBodyTurnPaused, 0);
  EXPECT_EQ(ps1_r8(r + kBodyTurnLimit), 12);
  // Facing the point at a clip end: the next state, the first walk frame marked.
  set_h(r + 0x56, 1024);
  keyframe(r, 0, true);
  St19_step_turn_to_waypoint(r);
  EXPECT_EQ(state(r), 6);
  EXPECT_EQ(ps1_r8(r + kBodyFlags) & kBodyFirstWalk, kBodyFirstWalk);
}

TEST_F(BossBody, KeyframeBitsMoveTheStepStates) {
  struct Case {
    StgRoutine* routine;
    u8 state, cue;
    bool ended;
    // The state and clip expected after one call. Clip 3 is the one the body starts with, so 3 in
    // this column means that the routine left the clip alone.
    u8 next, clip;
  };
  // The first rows show how the two bits combine: 0x10 alone picks clip 5 and 0x20 alone clip 4,
  // both leading to state 4. Together they give clip 4 and go on to state 5.
  for (const Case& c : std::vector<Case>{{St19_start_clip_05_or_04_on_fA6_bits, 3, 0x30, false, 5, 4},
                                         {St19_start_clip_05_or_04_on_fA6_bits, 3, 0x10, false, 4, 5},
                                         {St19_start_clip_05_or_04_on_fA6_bits, 3, 0x20, false, 4, 4},
                                         {St19_start_clip_05_or_04_on_fA6_bits, 3, 0x01, false, 3, 3},
                                         {St19_wrap_state_6_to_1_when_fA7_minus_1, 6, 0, true, 1, 3},
                                         {St19_wrap_state_6_to_1_when_fA7_minus_1, 2, 0, true, 3, 3},
                                         {St19_wrap_state_6_to_1_when_fA7_minus_1, 6, 0, false, 6, 3},
                                         {St19_eight_point_state_01_wait_fA6_bit_0, 1, 0x01, false, 2, 3},
                                         {St19_eight_point_state_01_wait_fA6_bit_0, 1, 0x04, false, 1, 3},
                                         {St19_back_to_choose_direction_when_fA7_minus_1, 4, 0, true, 0, 3},
                                         {St19_spawn_breakaway_pieces, 6, 0, true, 7, 1}}) {
    SetUp();
    const Ps1Address r = body(1000, 1000);
    ps1_w8(r + 9, c.state);
    keyframe(r, c.cue, c.ended);
    c.routine(r);
    EXPECT_EQ(state(r), c.next) << int(c.state) << "/" << int(c.cue);
    EXPECT_EQ(ps1_r8(r + 0xAC), c.clip) << int(c.state) << "/" << int(c.cue);
  }
}

TEST_F(BossBody, PiecesDropInPairsOrNotAtAll) {
  const Ps1Address r = body(1000, 1000);
  kit_take_sounds();
  keyframe(r, 0);
  St19_respawn_breakaway_pieces(r);
  EXPECT_EQ(live60(), 2u);
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{434});
  EXPECT_EQ(h(r + kBodyDropCount), 180);
  // Records of this pool are 268 bytes apart, so the second piece is the next slot after the
  // first.
  const Ps1Address a = kPool60.first, b = kPool60.first + 268;
  EXPECT_EQ(ps1_r16(a + 2), 0x0500);
  EXPECT_EQ(ps1_r32(a + 0xB8), 0x800B5558u);
  EXPECT_EQ(h(a + 0x16), h(joint(r, 2) + 2) - 80);
  EXPECT_LT(h(a + 0x18), 1000 - 100) << "163 units ahead";
  // The sum is tested because it does not depend on which side comes first: 989 + 1011 = 2000
  // either way round.
  EXPECT_EQ(h(a + 0x14) + h(b + 0x14), 2 * 1000) << "11 units to either side";
  EXPECT_NE(h(a + 0x14), h(b + 0x14));
  // The 180 calls bring the count to 0 and drop nothing. The next pair would be due on the call
  // after that, which is the one made with the pool full.
  for (int i = 0; i < 180; ++i) St19_respawn_breakaway_pieces(r);
  EXPECT_EQ(live60(), 2u);
  EXPECT_EQ(h(r + kBodyDropCount), 0);
  // A full class-0x60 pool: nothing drops, the countdown goes on.
  fill60();
  St19_respawn_breakaway_pieces(r);
  EXPECT_EQ(h(r + kBodyDropCount), 180);
  // The sounds were already emptied above, so this 434 comes from the second try: it plays even
  // though no piece could be made.
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{434});
}

TEST_F(BossBody, FootfallsShakeTheCamera) {
  // The start clip's keyframes: nothing, foot lifted, foot down, foot down.
  models({{3, {0, 4, 1, 1}}});
  const Ps1Address r = body(1000, 1000);
  // An unused walking state is pointed at an idle routine, so the body stays in one state and the
  // clip's keyframes alone drive the feet.
  kit_words(kBodyWalkStates + 4 * 0x1F, {game_fn_addr(St19_step_eight_point_actor_state_04_idle)});
  ps1_w8(r + 9, 0x1F);  // a walking state that does nothing
  // Plays one update with a given amount of shake left over. It returns the sounds of that update
  // and the two low flag bits, where 2 is the moving phase and 1 a foot on the ground.
  auto step = [&](u8 shake_left) {
    kit_take_sounds();
    ps1_w8(kCameraShakeAmount, shake_left);
    St19_update_eight_point_actor(r);
    return std::make_pair(kit_take_sounds(), ps1_r8(r + kBodyFlags) & 3);
  };
  EXPECT_EQ(step(0), std::make_pair(std::vector<i32>{}, 2)) << "foot lifted: the moving phase";
  EXPECT_EQ(ps1_r8(kCameraShakeAmount), 0);
  EXPECT_EQ(step(0), std::make_pair(std::vector<i32>{432}, 1)) << "foot down: a footfall";
  EXPECT_NE(ps1_r8(kCameraShakeAmount), 0);
  // The foot stays down for a second keyframe: the flag remains 1, but no second footfall is
  // heard.
  EXPECT_EQ(step(3), std::make_pair(std::vector<i32>{}, 1));
  EXPECT_EQ(ps1_r8(kCameraShakeAmount), 3) << "a running shake is left alone";
}

TEST_F(BossBody, DeathSlidesBackThenBurstsUntilThePlayerLives) {
  models({{6, {0, 2, 0, 0}}});  // the death clip sets the slide's speed
  const Ps1Address r = body(1000, 1000);
  hit(r, kBodyWeakHit, 1000);
  frame();
  ASSERT_EQ(mode(r), 3);
  kit_take_sounds();
  frame();
  EXPECT_EQ(state(r), 1);
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{436});
  int f = 0;
  // The limit of 20 frames keeps the loop finite if the slide never ends; the state check after it
  // would then fail.
  for (; f < 20 && state(r) == 1; ++f) frame();
  EXPECT_EQ(state(r), 2);
  EXPECT_GT(h(r + 0x18), 1000) << "slid back (it faces -z)";
  EXPECT_EQ(h(r + kBodyBurstCount), 120);
  // The player down: the bursts go on, flag 82 stays clear.
  ps1_rec<PlayerRecord>(kPlayerRecordAddr).life = -1;
  for (int i = 0; i < 120; ++i) frame();
  EXPECT_EQ(state(r), 2);
  // After 120 frames the count has run out once and is back at 120: with the player dead the burst
  // phase starts over instead of ending.
  EXPECT_EQ(h(r + kBodyBurstCount), 120);
  EXPECT_EQ(Sce_flag_test(kStoryFlagBossDown), 0);
  ps1_rec<PlayerRecord>(kPlayerRecordAddr).life = 10;
  kit_take_sounds();
  // The edge is tested from both sides: after 119 frames the flag is still clear, and the 120th
  // sets it, moves to state 3 and makes the player immune to hits.
  for (int i = 0; i < 119; ++i) frame();
  EXPECT_EQ(Sce_flag_test(kStoryFlagBossDown), 0);
  frame();
  EXPECT_NE(Sce_flag_test(kStoryFlagBossDown), 0);
  EXPECT_EQ(state(r), 3);
  EXPECT_EQ(ps1_rec<PlayerRecord>(kPlayerRecordAddr).no_hit, 1);
  const std::vector<i32> sounds = kit_take_sounds();
  EXPECT_EQ(sounds.back(), 164);
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(state(r), 3) << "idle, posed";
}

}  // namespace
