// The boss fight as the player meets it: frames of the stage pools over the
// kit's area map, the body walking a four-point network by its clips'
// keyframes, shaking the camera on its footfalls and firing at the player.
#include <gtest/gtest.h>

#include <algorithm>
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

}  // namespace
