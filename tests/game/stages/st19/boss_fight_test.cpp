// The boss fight as the player meets it: frames of the stage pools over the
// kit's area map, the body walking a four-point network by its clips'
// keyframes, shaking the camera on its footfalls and firing at the player,
// and the whole fight through to the body's death.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "tests/game/stages/st19/boss_fixture.h"

namespace {

using namespace st19;

class BossFight : public BossTest {
 protected:
  void SetUp() override {
    BossTest::SetUp();
    // A square walk: 0 (1000, 1000) -> 1 (1000, 500) -> 2 (500, 500) -> 3 (500, 1000) -> 0.
    const BossWaypoint points[4] = {{1000, 1000}, {1000, 500}, {500, 500}, {500, 1000}};
    for (u32 i = 0; i < 4; ++i) {
      ps1_rec<BossWaypoint>(kBossWaypointTable + 4 * i) = points[i];
      const u8 n = c_u8(static_cast<i32>((i + 1) % 4));
      ps1_rec<BossWaypointLinks>(kBossWaypointLinks + 4 * i) = {{n, n, n, n}};
    }
    // Walking and turning clips: foot lifted, turret signal with the stop
    // bit, nothing, foot down; the stop clip 5 only plays out.
    models({{1, {4, 0x18, 0, 1}}, {2, {4, 0x18, 0, 1}}, {3, {4, 0x18, 0, 1}}});
  }
};

TEST_F(BossFight, BodyWalksItsNetworkShakingTheGroundAndFiring) {
  player_at(750, -1, 750);
  const Ps1Address r = body(1000, 1000);
  std::vector<u8> visited;
  std::vector<std::pair<i32, i32>> snapped;
  u32 footfalls = 0, shakes = 0;
  for (int f = 0; f < 1400 && visited.size() < 5; ++f) {
    const u8 state = ps1_r8(r + 9);
    kit_take_sounds();
    frame();
    for (const i32 s : kit_take_sounds()) footfalls += s == 432;
    shakes += ps1_r8(kCameraShakeAmount) != 0;
    if (visited.empty() || visited.back() != ps1_r8(r + kBodyWaypoint)) visited.push_back(ps1_r8(r + kBodyWaypoint));
    if (state == 2 && ps1_r8(r + 9) == 3) snapped.push_back({h(r + 0x14), h(r + 0x18)});
  }
  EXPECT_EQ(visited, (std::vector<u8>{1, 2, 3, 0, 1})) << "its first frame already chose point 1";
  ASSERT_GE(snapped.size(), 3u);
  EXPECT_EQ(snapped[0], (std::pair<i32, i32>{1000, 500}));
  EXPECT_EQ(snapped[1], (std::pair<i32, i32>{500, 500}));
  EXPECT_EQ(snapped[2], (std::pair<i32, i32>{500, 1000}));
  EXPECT_GT(footfalls, 10u);
  EXPECT_GT(shakes, 0u);
  EXPECT_FALSE(live60_of(1).empty()) << "shots at the player";
  EXPECT_EQ(ps1_r8(turret_of(r) + 8), 1) << "the turret rides along";
}

// The whole fight on the kit's area map, the player standing at (750, 900)
// inside a square network whose point 2 has no way for his quadrant: the
// body walks, shakes the ground, fires and drops pieces; the turret turns
// along, throws from both arms in turn and fires its volleys while the
// player is level; then both muzzles, both arms and the weak point are
// shot, the body slides back and bursts for 120 frames, the turret falls.
TEST_F(BossFight, TheFightToTheBodysDeath) {
  // Point 2's row has no way for the player's quadrant there (+z): the
  // probe falls back to its first way.
  ps1_rec<BossWaypointLinks>(kBossWaypointLinks + 8) = {{3, 3, 0xFF, 3}};
  walk_table({game_fn_addr(St19_choose_direction), game_fn_addr(St19_eight_point_state_01_wait_fA6_bit_0),
              game_fn_addr(St19_walk_and_snap_to_waypoint), game_fn_addr(St19_start_clip_05_or_04_on_fA6_bits),
              game_fn_addr(St19_respawn_breakaway_pieces), game_fn_addr(St19_step_turn_to_waypoint),
              game_fn_addr(St19_wrap_state_6_to_1_when_fA7_minus_1)});
  models({{1, {4, 0x18, 0, 1}}, {2, {4, 0x18, 0, 1}}, {3, {4, 0x18, 0, 1}}, {6, {0, 2, 0, 0}}});
  player_at(750, -1, 900);
  ps1_rec<PlayerRecord>(kPlayerRecordAddr).life = 10;
  const Ps1Address r = body(1000, 1000);
  const Ps1Address t = turret_of(r);
  ASSERT_EQ(body_turret(r), t);

  // What the fight makes, noted and cleared after every frame.
  struct Seen {
    std::vector<u8> waypoints;
    bool fell_back = false;
    u32 footfalls = 0, shakes = 0, body_shots = 0, flashes = 0, pieces = 0, volley_shots = 0;
    std::vector<u8> throw_arms;  // the arm that let each child go
    u32 turns_along = 0, turns_ended_level = 0;
  } seen;
  u8 turret_step = 0;
  auto run = [&](u32 frames) {
    for (u32 f = 0; f < frames; ++f) {
      const u8 state = ps1_r8(r + 9);
      frame();
      if (seen.waypoints.empty() || seen.waypoints.back() != ps1_r8(r + kBodyWaypoint))
        seen.waypoints.push_back(ps1_r8(r + kBodyWaypoint));
      if (state == 0 && ps1_r8(r + 9) == 5 && ps1_r8(r + kBodyWaypoint) == 3 && h(r + 0x30E) == 9) seen.fell_back = true;
      for (const i32 s : kit_take_sounds()) seen.footfalls += s == 432;
      seen.shakes += ps1_r8(kCameraShakeAmount) != 0;
      for (const Ps1Address s : live60_of(1)) {
        (ps1_r8(s + 0x0F) == 4 ? seen.volley_shots : seen.body_shots) += 1;
        func_800318D8(s);
      }
      for (const Ps1Address p : live60_of(0)) {
        seen.pieces += ps1_r8(p + 3) == 5;
        func_800318D8(p);
      }
      for (const Ps1Address c : live60_of(2)) {
        if (ps1_r8(c + 0x0C) == 0) ps1_w8(c + 0x0C, 1);  // ready to fly at once
        if (ps1_r8(c + 0x0C) & 0x80) {
          seen.throw_arms.push_back(ps1_r8(t + kTurretArm) == 1 ? 0 : 1);
          func_800318D8(c);
        }
      }
      for (u32 i = 0; i < kEffectSlots; ++i) {
        const Ps1Address e = kEffectBank0.first + kEffectBank0.size * i;
        if (ps1_r8(e) != 0 && ps1_r16(e + 2) == 0x030F) {
          ++seen.flashes;
          func_80031988(e);
        }
      }
      const u8 ts = ps1_r8(t + kRecStep);
      seen.turns_along += ts == 1;
      if (turret_step == 1 && ts == 0) seen.turns_ended_level += ps1_r16(t + 0x56) == ps1_r16(r + 0x56);
      turret_step = ts;
    }
  };

  // The walk: two laps of the network, footfalls, shots, flashes and pieces.
  run(1400);
  ASSERT_GE(seen.waypoints.size(), 5u);
  EXPECT_EQ(std::vector<u8>(seen.waypoints.begin(), seen.waypoints.begin() + 5), (std::vector<u8>{1, 2, 3, 0, 1}));
  EXPECT_TRUE(seen.fell_back) << "point 2's choice probed the player's side and took its first way";
  EXPECT_GT(seen.footfalls, 10u);
  EXPECT_GT(seen.shakes, 0u);
  EXPECT_GT(seen.body_shots, 0u);
  EXPECT_GE(seen.flashes, seen.body_shots) << "a flash with every shot (and every piece)";
  EXPECT_GT(seen.pieces, 0u);
  EXPECT_EQ(seen.pieces % 2, 0u) << "pieces drop in pairs";
  EXPECT_GT(seen.turns_along, 0u) << "the turret turns along with the body";
  EXPECT_GT(seen.turns_ended_level, 0u) << "and ends each turn on the body's heading";
  // The turn's frame counter shares the throw countdown: the body's first
  // turn signal ends the 2400 frames, and each later one the 300 between
  // rounds; the arms throw in turn.
  ASSERT_FALSE(seen.throw_arms.empty());
  for (u32 i = 0; i < seen.throw_arms.size(); ++i) EXPECT_EQ(seen.throw_arms[i], i % 2) << i;

  // The player steps down below the turret: no volley starts (one under way
  // plays out).
  player_at(750, 200, 900);
  for (int i = 0; i < 100 && ps1_r8(t + kTurretVolleyState) != 0; ++i) run(1);
  const u32 volleys_before = seen.volley_shots;
  run(400);
  EXPECT_EQ(seen.volley_shots, volleys_before) << "no volley while the player stands below";
  player_at(750, -1, 900);
  run(900);
  for (u32 i = 0; i < seen.throw_arms.size(); ++i) EXPECT_EQ(seen.throw_arms[i], i % 2) << i;
  EXPECT_GT(seen.volley_shots, volleys_before) << "volleys again once he is level";

  // One muzzle, then the other: the guns switch between dead muzzles without shots.
  hit(r, kBodyMuzzleHit, 100);
  run(1);
  EXPECT_EQ(ps1_r8(r + 0x10B), 0xFF) << "muzzle 0 hidden";
  EXPECT_NE(ps1_r32(r + kBodyMarkers), 0u) << "and trailing smoke";
  hit(r, kBodyMuzzleHit + 8, 100);
  run(1);
  EXPECT_EQ(ps1_r8(r + 0x117), 0xFF) << "muzzle 1 hidden";
  const u32 shots_before = seen.body_shots;
  run(300);
  EXPECT_EQ(seen.body_shots, shots_before) << "no shot leaves";
  // Both arms: the volleys keep their timing but fire nothing.
  hit(t, kTurretArmHit, 100);
  hit(t, kTurretArmHit + 8, 100);
  run(1);
  EXPECT_LT(h(t + kTurretArmLife), 0);
  EXPECT_LT(h(t + kTurretArmLife + 2), 0);
  const u32 volley_before = seen.volley_shots;
  run(400);
  EXPECT_EQ(seen.volley_shots, volley_before);

  // The weak point below 0: the body slides back, bursts for 120 frames and
  // sets flag 82; the turret falls, lands and bursts until then.
  const i32 z_at_death = h(r + 0x18), x_at_death = h(r + 0x14);
  hit(r, kBodyWeakHit, static_cast<u32>(h(r + kBodyLife) + 1));
  run(1);
  EXPECT_EQ(ps1_r8(r + 8), 3);
  EXPECT_EQ(ps1_r8(t + 8), 3) << "the turret dies with it";
  u32 frames = 0;
  for (; frames < 400 && Sce_flag_test(kStoryFlagBossDown) == 0; ++frames) run(1);
  EXPECT_NE(Sce_flag_test(kStoryFlagBossDown), 0);
  EXPECT_GE(frames, 120u) << "bursting for 120 frames after the slide";
  EXPECT_NE(std::pair(h(r + 0x14), h(r + 0x18)), std::pair(x_at_death, z_at_death)) << "slid back";
  run(2);
  EXPECT_EQ(ps1_r8(r + 9), 3) << "the body idles, posed";
  EXPECT_EQ(ps1_r8(t + 9), 4) << "the turret landed, burst and idles";
  EXPECT_EQ(ps1_r8(t + 0xAC), 2);
}

}  // namespace
