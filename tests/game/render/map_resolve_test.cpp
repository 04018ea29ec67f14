// The single corrections on the collision work state in the scratchpad, as the
// collision move leaves it when a body is inside a part.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/render/render.h"
#include "tests/game/kit/game_kit.h"

namespace {

class MapResolve : public GameTest {
 protected:
  // Extent 600-900 x 100-400, top -200, bottom 0; the point and the move.
  void state(std::vector<i32> p, std::vector<i32> q, u8 blocked) {
    MapWork& w = map_work();
    w.ext_x0 = 600;
    w.ext_x1 = 900;
    w.ext_z0 = 100;
    w.ext_z1 = 400;
    w.top = -200;
    w.bottom = 0;
    w.blocked = blocked;
    for (int a = 0; a < 3; ++a) {
      w.point[a] = c_s16(p[a]);
      w.prev[a] = c_s16(q[a]);
      w.move[a] = c_s16(p[a] - q[a]);
      w.carry[a] = 77;
      w.rec1[a] = w.rec2[a] = 0;
    }
  }
  MapWork& w = map_work();
  std::vector<i32> point() const { return {w.point[0], w.point[1], w.point[2]}; }
  std::vector<i32> prev() const { return {w.prev[0], w.prev[1], w.prev[2]}; }
  std::vector<i32> rec1() const { return {w.rec1[0], w.rec1[1], w.rec1[2]}; }
  std::vector<i32> rec2() const { return {w.rec2[0], w.rec2[1], w.rec2[2]}; }
  std::vector<i32> carry() const { return {w.carry[0], w.carry[1], w.carry[2]}; }
};

TEST_F(MapResolve, EdgeMovePushesBackThroughTheEntryFaceUnlessThatUndoesTheLastPush) {
  state({610, -1, 250}, {590, -1, 250}, 0);
  EXPECT_EQ(Map_edge_move(kScratchProbePoint, kScratchPrevPoint, 0), 0);
  EXPECT_EQ(point(), std::vector<i32>({600, -1, 250}));
  EXPECT_EQ(rec2(), std::vector<i32>({10, 0, 0}));
  EXPECT_EQ(rec1(), std::vector<i32>({0, 0, 0}));
  EXPECT_EQ(w.blocked, kBlockedMinusX);

  // Pushed towards +x before: the entry face is refused and the nearer face
  // is taken, moving the previous position along and dropping the x carry.
  state({610, -1, 250}, {590, -1, 250}, kBlockedPlusX);
  EXPECT_EQ(Map_edge_move(kScratchProbePoint, kScratchPrevPoint, 0), 0);
  EXPECT_EQ(point(), std::vector<i32>({600, -1, 250}));
  EXPECT_EQ(prev(), std::vector<i32>({580, -1, 250}));
  EXPECT_EQ(rec2(), std::vector<i32>({0, 0, 0}));
  EXPECT_EQ(carry(), std::vector<i32>({0, 77, 77}));
  EXPECT_EQ(w.blocked, kBlockedMinusX);
}

TEST_F(MapResolve, EdgeMoveChoosesTheShortestAllowedPush) {
  struct Case {
    const char* what;
    std::vector<i32> p, q;
    u32 flags;
    i32 result;
    std::vector<i32> end, r1, r2;
    u8 blocked;
  } cases[] = {
      // Both horizontal pushes allowed: the shorter axis (z here, 20 against 30).
      {"x and z", {630, -1, 120}, {590, -1, 90}, 0, 0, {630, -1, 100}, {0, 0, 20}, {0, 0, 20}, kBlockedMinusZ},
      // ...unless the vertical is shorter still: onto the top, recorded in the first record only.
      {"onto the top", {630, -190, 130}, {590, -230, 90}, kEdgeVertical, 1, {630, -200, 130}, {0, 10, 0}, {0, 0, 0},
       kBlockedUp},
      {"top only: no first record", {630, -190, 130}, {590, -230, 90}, kEdgeVertical | kEdgeTopOnly, 1,
       {630, -200, 130}, {0, 0, 0}, {0, 0, 0}, kBlockedUp},
      // Moving up: the target is the bottom.
      {"under the bottom", {700, -5, 250}, {700, 20, 250}, kEdgeVertical, 0, {700, 0, 250}, {0, -5, 0}, {0, 0, 0},
       kBlockedDown},
      // Only x allowed and the vertical not shorter: x, in the second record.
      {"x only", {610, -100, 250}, {590, -100, 250}, kEdgeVertical, 0, {600, -100, 250}, {0, 0, 0}, {10, 0, 0},
       kBlockedMinusX},
      // Side tests allow a push longer than the move.
      {"side x", {605, -100, 250}, {604, -100, 250}, kEdgeSideX, 0, {600, -100, 250}, {0, 0, 0}, {5, 0, 0},
       kBlockedMinusX},
      {"any vertical", {605, -150, 250}, {604, -150, 250}, kEdgeAnyVertical, 1, {605, -200, 250}, {0, 50, 0},
       {0, 0, 0}, kBlockedUp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    state(c.p, c.q, 0);
    EXPECT_EQ(Map_edge_move(kScratchProbePoint, kScratchPrevPoint, c.flags), c.result);
    EXPECT_EQ(point(), c.end);
    EXPECT_EQ(rec1(), c.r1);
    EXPECT_EQ(rec2(), c.r2);
    EXPECT_EQ(w.blocked, c.blocked);
  }
}

TEST_F(MapResolve, NearerFaceTieGoesToZOnlyAfterAnXBlock) {
  struct Case {
    u8 blocked;
    std::vector<i32> end;
  } cases[] = {{0, {600, -100, 110}}, {kBlockedMinusX, {610, -100, 100}}, {kBlockedPlusX, {610, -100, 100}},
               {kBlockedPlusZ, {600, -100, 110}}};
  for (const Case& c : cases) {
    state({610, -100, 110}, {610, -100, 110}, c.blocked);
    EXPECT_EQ(Map_edge_move_nearer(kScratchProbePoint, kScratchPrevPoint, 0), 0);
    EXPECT_EQ(point(), c.end) << int(c.blocked);
    EXPECT_EQ(prev(), c.end) << int(c.blocked);
  }
  // With a vertical push allowed and nearer than both: unless a vertical block came before.
  state({610, -195, 110}, {610, -195, 110}, 0);
  EXPECT_EQ(Map_edge_move_nearer(kScratchProbePoint, kScratchPrevPoint, kEdgeVertical), 1);
  EXPECT_EQ(point(), std::vector<i32>({610, -200, 110}));
  EXPECT_EQ(rec1(), std::vector<i32>({0, 5, 0}));
  state({610, -195, 110}, {610, -195, 110}, kBlockedUp);
  EXPECT_EQ(Map_edge_move_nearer(kScratchProbePoint, kScratchPrevPoint, kEdgeVertical), 0);
  EXPECT_EQ(point(), std::vector<i32>({600, -195, 110}));
}

TEST_F(MapResolve, WallsPushAlongTheirAxisOrOntoTheTop) {
  // Moving +z into a wall facing z min: back to z min, first record.
  state({700, -100, 110}, {700, -100, 90}, 0);
  EXPECT_EQ(Map_wall_resolve_yz(kScratchProbePoint, kScratchPrevPoint, 0), 0);
  EXPECT_EQ(point(), std::vector<i32>({700, -100, 100}));
  EXPECT_EQ(rec1(), std::vector<i32>({0, 0, 10}));
  // Falling onto it: the top is nearer than the face.
  state({700, -195, 300}, {700, -215, 280}, 0);
  EXPECT_EQ(Map_wall_resolve_yz(kScratchProbePoint, kScratchPrevPoint, 0), 1);
  EXPECT_EQ(point(), std::vector<i32>({700, -200, 300}));
  EXPECT_EQ(w.blocked, kBlockedUp);
  // Neither push allowed (no move on either axis): the nearest face, previous moved along.
  state({890, -100, 300}, {890, -100, 300}, 0);
  EXPECT_EQ(Map_wall_resolve_xy(kScratchProbePoint, kScratchPrevPoint, 1), 0);
  EXPECT_EQ(point(), std::vector<i32>({900, -100, 300}));
  EXPECT_EQ(prev(), std::vector<i32>({900, -100, 300}));
  EXPECT_EQ(w.blocked, kBlockedPlusX);
}

TEST_F(MapResolve, CornerAndDiagonalVerticalPushesAlwaysLeaveBlockedUp) {
  // Moving up under the bottom: pushed down, yet b is 32.
  state({850, -30, 150}, {850, -20, 150}, 0);
  EXPECT_EQ(Map_wall_resolve_corner(kScratchProbePoint, 0), 1);
  EXPECT_EQ(point(), std::vector<i32>({850, 0, 150}));
  EXPECT_EQ(w.blocked, kBlockedUp);
  EXPECT_EQ(rec1(), std::vector<i32>({0, -30, 0}));
  // No vertical move: both axes by the nearer distance, x then z recorded;
  // only the x carry can go, and b ends as the z push.
  state({890, -100, 130}, {890, -100, 130}, kBlockedPlusX);
  EXPECT_EQ(Map_wall_resolve_corner(kScratchProbePoint, 0), 0);
  EXPECT_EQ(point(), std::vector<i32>({900, -100, 120}));
  EXPECT_EQ(carry(), std::vector<i32>({0, 77, 77}));
  EXPECT_EQ(w.blocked, kBlockedMinusZ);
  state({610, -100, 390}, {610, -100, 390}, kBlockedPlusZ);
  EXPECT_EQ(Map_wall_resolve_corner(kScratchProbePoint, 3), 0);  // x min, z max
  EXPECT_EQ(point(), std::vector<i32>({600, -100, 400}));
  EXPECT_EQ(carry(), std::vector<i32>({77, 77, 77}));

  // Diagonal, type 0: a = 900 - 880 + 4 = 24, e = 100 - 120 - 4 = -24: n = 1152, push (12, -12).
  state({880, -100, 120}, {880, -100, 120}, 0);
  EXPECT_EQ(Map_wall_resolve_diagonal(kScratchProbePoint, 0), 0);
  EXPECT_EQ(point(), std::vector<i32>({892, -100, 108}));
  EXPECT_EQ(rec2(), std::vector<i32>({-12, 0, 12}));
  EXPECT_EQ(w.blocked, kBlockedMinusZ);
  // Falling with the top within both pushes: onto the top.
  state({880, -195, 120}, {880, -205, 120}, 0);
  EXPECT_EQ(Map_wall_resolve_diagonal(kScratchProbePoint, 0), 1);
  EXPECT_EQ(point(), std::vector<i32>({880, -200, 120}));
  EXPECT_EQ(w.blocked, kBlockedUp);
}

TEST_F(MapResolve, AllowedCorrectionsAndRecords) {
  struct Case {
    i32 m;
    u8 blocked;
    i32 d;
    bool side, step;
  } cases[] = {
      {20, 0, -10, true, true},   {5, 0, -10, true, false},    {0, 0, -10, false, false},
      {20, 1, -10, false, false}, {20, 2, -10, true, true},    {20, 2, 10, false, false},
      {-20, 1, 10, true, true},   {20, 0, 0, true, true},      {-32768, 0, -32768, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.m) + " b" + std::to_string(c.blocked) + " d" + std::to_string(c.d));
    w.move[0] = w.move[2] = w.move[1] = c_s16(c.m);
    w.blocked = c.blocked;
    EXPECT_EQ(Map_wall_probe_side_x(c.d), c.side);
    EXPECT_EQ(Map_wall_probe_step_x(c.d), c.step);
    w.blocked = static_cast<u8>(c.blocked << 2);
    EXPECT_EQ(Map_wall_probe_side_z(c.d), c.side);
    EXPECT_EQ(Map_wall_probe_step_z(c.d), c.step);
    w.blocked = static_cast<u8>(c.blocked << 4);
    EXPECT_EQ(Map_wall_probe_side_y(c.d), c.side);
    EXPECT_EQ(Map_wall_probe_step_y(c.d), c.step);
  }
  const Ps1Address v = 0x80050000;
  ps1_rec<GteVectorShort>(v) = {-3, 4, 0, 0};
  w.carry[0] = w.carry[2] = 9;
  w.blocked = kBlockedPlusZ;
  Map_record_move_x(v);
  EXPECT_EQ(w.blocked, kBlockedMinusX);
  EXPECT_EQ(w.carry[0], 9);
  Map_record_move_z(v);  // d 0 counts as a push towards -z
  EXPECT_EQ(w.blocked, kBlockedMinusZ);
  EXPECT_EQ(w.carry[2], 9);
  Map_record_move_z(v);
  EXPECT_EQ(w.carry[2], 0);
  EXPECT_EQ(Map_record_move_y(v), 0);
  EXPECT_EQ(w.blocked, kBlockedDown);
  EXPECT_EQ(Map_wall_has_y_move(v), 1);
  ps1_rec<GteVectorShort>(v) = {-3, -4, 0, 0};
  EXPECT_EQ(Map_record_move_y(v), 1);
  EXPECT_EQ(w.blocked, kBlockedUp);
  ps1_rec<GteVectorShort>(v) = {5, 0, 5, 0};
  EXPECT_EQ(Map_wall_has_y_move(v), 0);
}

using MapResolveDeath = MapResolve;

TEST_F(MapResolveDeath, ADiagonalPushFromItsOwnLineEndsInTheBreakTrap) {
  state({904, -100, 96}, {904, -100, 96}, 0);  // a = 0 and e = 0
  EXPECT_DEATH(Map_wall_resolve_diagonal(kScratchProbePoint, 0), "break 7, 0");
}

}  // namespace
