// The collision move over small maps laid out as a stage's data, driven
// through the record form as object code calls it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/actors/actors.h"
#include "game/render/render.h"
#include "tests/game/kit/game_kit.h"
#include "tests/game/kit/map_kit.h"

namespace {

constexpr Ps1Address kActor = 0x80060000;

// A 3 x 1 map of step-0 terrain (floor -1) with tile 1 in the middle cell;
// its parts lie at world x 600-900 (W 300) unless a test says otherwise.
class MapMove : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    map_.emplace(3, 1);
    for (u32 x = 0; x < 3; ++x) map_->terrain(x, 0, 0);
  }
  void parts(std::vector<KitPart> p, i16 x_min = 88, i16 x_max = 388) {
    map_->tile_cell(1, 0, 1, 0, {{x_min, x_max, 100, 400, std::move(p)}});
  }
  // Moves the record from `from` to `to` with the collision state given; the
  // 16.16 copies carry a fraction so that a rewritten axis shows.
  u32 move(Ps1Address rec, std::vector<i32> from, std::vector<i32> to, u8 state = 0) {
    auto& r = ps1_rec<ObjectRecord>(rec);
    for (int a = 0; a < 3; ++a) {
      r.prev_pos[a] = c_s16(from[a]);
      r.prev_pos_fx[a] = c_sll(from[a], 16) + 0x100;
      r.pos[a] = c_s16(to[a]);
      r.pos_fx[a] = c_sll(to[a], 16) + 0x8000;
    }
    r.airborne = state;
    return func_8004B414(rec);
  }
  std::vector<i32> pos(Ps1Address rec) const {
    const auto& r = ps1_rec<ObjectRecord>(rec);
    return {r.pos[0], r.pos[1], r.pos[2]};
  }
  std::optional<KitMap> map_;
};

TEST_F(MapMove, MovesAgainstFloorsWallsStepsAndUndersides) {
  struct Case {
    const char* what;
    std::vector<KitPart> parts;
    std::vector<i32> from, to;
    u8 state;
    u32 code;
    std::vector<i32> end;
    u8 ground;
  } cases[] = {
      {"no change", {}, {100, -1, 100}, {120, -1, 100}, 0, 0, {120, -1, 100}, 0},
      {"falls onto the terrain", {}, {100, -10, 100}, {100, 5, 100}, 1, 0x1005, {100, -1, 100}, 0},
      {"into a box from the next cell", {{-200, 0, 0x02, 0}}, {500, -1, 250}, {610, -1, 250}, 0, 0x0101,
       {600, -1, 250}, 0},
      {"steps 7 up onto a box", {{-8, 100, 0x01, 0}}, {590, -1, 250}, {610, -1, 250}, 0, 0x1005, {610, -8, 250}, 0},
      {"8 up is a wall", {{-9, 100, 0x01, 0}}, {590, -1, 250}, {610, -1, 250}, 0, 0x0101, {600, -1, 250}, 0},
      {"head under a slab", {{-300, -100, 0x0F, 0}}, {700, -50, 250}, {700, -150, 250}, 1, 0x2006, {700, -100, 250}, 1},
      {"lands on a box top", {{-200, 0, 0x03, 0}}, {700, -210, 250}, {700, -190, 250}, 1, 0x1005, {700, -200, 250}, 0},
      {"off the corner x max, z min", {{-200, 0, 0x1C, 0}}, {880, -1, 80}, {890, -1, 110}, 0, 0x0603,
       {900, -1, 100}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    parts(c.parts);
    auto& r = ps1_rec<ObjectRecord>(kActor);
    r.id = 0x21;
    EXPECT_EQ(move(kActor, c.from, c.to, c.state), c.code);
    EXPECT_EQ(pos(kActor), c.end);
    EXPECT_EQ(r.airborne, c.ground);
    // Axes that moved take the whole unit in 16.16; the others keep their fraction.
    const u32 bits[3] = {0x300, 0x3000, 0xC00};
    for (int a = 0; a < 3; ++a)
      EXPECT_EQ(r.pos_fx[a], (c.code & bits[a]) ? c_sll(c.end[a], 16) : c_sll(c.to[a], 16) + 0x8000) << a;
  }
}

TEST_F(MapMove, AWallThenTheFloorOfTheNextCellInOneMove) {
  // The box of the tile in cell 1 reaches 20 into cell 0 (world x 492-712).
  parts({{-200, 50, 0x02, 0}}, -20, 200);
  ps1_rec<ObjectRecord>(kActor).id = 0x21;
  // Pushed 3 back in -x, then lifted 5 onto cell 0's floor: y is the largest.
  EXPECT_EQ(move(kActor, {489, -1, 250}, {495, 4, 250}, 1), 0x1105u);
  EXPECT_EQ(pos(kActor), std::vector<i32>({492, -1, 250}));
  EXPECT_EQ(ps1_rec<ObjectRecord>(kActor).airborne, 0);
}

TEST_F(MapMove, APartPutsTheBodyOnTheGroundWithItsOnPartByte) {
  parts({{-8, 100, 0x01, 0}});
  ps1_rec<ObjectRecord>(kActor).id = 0x21;
  move(kActor, {590, -1, 250}, {610, -1, 250}, 0);
  EXPECT_EQ(ps1_r16(0x1F8000F6), 0x0100);
  // A terrain floor clears only the ground state.
  ps1_w8(0x1F8000F7, 7);
  move(kActor, {100, -10, 100}, {100, 5, 100}, 1);
  EXPECT_EQ(ps1_r16(0x1F8000F6), 0x0700);
}

TEST_F(MapMove, ARampLiftsFromItsLowSideAndPushesOutFromTheHighSide) {
  // Form 11 rises towards x max: its surface at x is U + (x1 - x) x H / W.
  parts({{-20, 20, 0x0B, 0}}, 88, 488);  // world x 600-1000, H 40
  ps1_rec<ObjectRecord>(kActor).id = 0x21;
  EXPECT_EQ(move(kActor, {890, -1, 250}, {900, -1, 250}), 0x1005u);
  EXPECT_EQ(pos(kActor), std::vector<i32>({900, -10, 250}));

  // Up to 100 above: 99 below the surface at x 995, pushed out through the high edge.
  parts({{-100, 20, 0x0B, 0}}, 88, 488);
  EXPECT_EQ(move(kActor, {1005, -1, 250}, {995, -1, 250}), 0x0202u);
  EXPECT_EQ(pos(kActor), std::vector<i32>({1000, -1, 250}));
}

TEST_F(MapMove, ADiagonalWallPushesSquareOffItsFace) {
  // Code 33: the wall-corner test with its right angle at (600, 400); the
  // face runs from (600, 100) to (900, 400).
  parts({{-200, 0, 0x21, 0}});
  ps1_rec<ObjectRecord>(kActor).id = 0x21;
  EXPECT_EQ(move(kActor, {720, -1, 200}, {700, -1, 230}), 0x0603u);
  EXPECT_EQ(pos(kActor), std::vector<i32>({719, -1, 211}));
}

TEST_F(MapMove, ACeilingOfTheTerrainStopsTheHead) {
  map_->terrain(0, 0, 0, 1);  // ceiling 1 - 384
  ps1_rec<ObjectRecord>(kActor).id = 0x21;
  EXPECT_EQ(move(kActor, {100, -300, 100}, {100, -400, 100}, 1), 0x2006u);
  EXPECT_EQ(pos(kActor), std::vector<i32>({100, -383, 100}));
}

TEST_F(MapMove, APartThatCannotBeEnteredUndoesTheMove) {
  parts({{-200, 0, 0x00, 0}});
  auto& a = ps1_rec<ObjectRecord>(kActor);
  a.id = 0x21;
  EXPECT_EQ(move(kActor, {590, -1, 250}, {610, -5, 250}, 1), kMoveFailed);
  EXPECT_EQ(pos(kActor), std::vector<i32>({590, -1, 250}));
  EXPECT_EQ(a.pos_fx[1], c_sll(-1, 16) + 0x100);
  EXPECT_EQ(a.airborne, 1);

  // The player keeps its y on the ground and stops; in the air it lands where it was.
  auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
  p.vel[0] = p.vel[1] = p.vel[2] = 9;
  EXPECT_EQ(move(kPlayerRecordAddr, {590, -1, 250}, {610, -5, 250}, 0), kMoveFailed);
  EXPECT_EQ(pos(kPlayerRecordAddr), std::vector<i32>({590, -5, 250}));
  EXPECT_EQ(std::vector<i32>({p.vel[0], p.vel[1], p.vel[2]}), std::vector<i32>({0, 9, 0}));
  EXPECT_EQ(move(kPlayerRecordAddr, {590, -1, 250}, {610, -5, 250}, 1), kMoveFailed);
  EXPECT_EQ(pos(kPlayerRecordAddr), std::vector<i32>({590, -1, 250}));
  EXPECT_EQ(p.airborne, 0);
  EXPECT_EQ(p.vel[1], 0);
}

TEST_F(MapMove, PartsForThePlayerOnlyStopOnlyThePlayer) {
  parts({{-200, 0, 0x02, 0x8000}});
  ps1_rec<ObjectRecord>(kActor).id = 0x21;
  EXPECT_EQ(move(kActor, {590, -1, 250}, {610, -1, 250}), 0u);
  EXPECT_EQ(move(kPlayerRecordAddr, {590, -1, 250}, {610, -1, 250}), 0x0101u);
  EXPECT_EQ(pos(kPlayerRecordAddr), std::vector<i32>({600, -1, 250}));
}

TEST_F(MapMove, TheCollisionStateTwoIsKept) {
  parts({{-8, 100, 0x01, 0}});
  auto& a = ps1_rec<ObjectRecord>(kActor);
  a.id = 0x21;
  EXPECT_EQ(move(kActor, {590, -1, 250}, {610, -1, 250}, 2), 0x0101u);  // not on the ground: no step up
  EXPECT_EQ(a.airborne, 2);
}

TEST(MapReflect, HeadingsMirrorAtTheWallsMet) {
  struct Case {
    u32 code;
    u16 heading, out;
    u32 result;
  } cases[] = {
      {0x0100, 2000, 2096, 1}, {0x0100, 500, 500, 1},   {0x0300, 2000, 2096, 1}, {0x0200, 500, 3596, 1},
      {0x0200, 2000, 2000, 1}, {0x0200, 3500, 596, 1},  {0x0400, 3000, 3144, 1}, {0x0400, 1000, 1000, 1},
      {0x0800, 1000, 1048, 1}, {0x0800, 3000, 3000, 1}, {0x0500, 2000, 4048, 1}, {0x1000, 0x1234, 0x234, 0},
      {0x0200, 0, 0, 1},
  };
  for (const Case& c : cases) {
    ps1_w16(0x80050000, c.heading);
    EXPECT_EQ(Map_reflect_collision_heading(0x80050000, c.code), c.result) << std::hex << c.code << " " << c.heading;
    EXPECT_EQ(ps1_r16(0x80050000), c.out) << std::hex << c.code << " " << std::dec << c.heading;
  }
}

}  // namespace

namespace {

// One part of the extent 600-900 x 100-400 (left by the box test), met with
// the work state the move loop leaves: the point, the previous position and
// the move, ground state and blocked direction; the carry starts at 77.
class MapPartForms : public GameTest {};

TEST_F(MapPartForms, EachFormResolvesItsOwnWay) {
  KitMap map(1, 1);
  struct Case {
    const char* what;
    u32 form;
    i32 U, L;
    std::vector<i32> p, q;
    u8 ground, blocked;
    i32 result;
    std::vector<i32> end, carry;
    u8 ground_after;
    int ext = -1;  // which extent slot to check (0 x0, 1 z0, 2 x1, 3 z1)
    i32 ext_value = 0;
  } cases[] = {
      {"no-entry part", 0, -200, 0, {700, -100, 250}, {690, -100, 250}, 0, 0, 1, {700, -100, 250}, {77, 77, 77}, 0},
      {"outside its span", 2, -200, 0, {700, 5, 250}, {690, 5, 250}, 0, 0, 0, {700, 5, 250}, {77, 77, 77}, 0},
      {"unlisted form", 20, -200, 0, {700, -100, 250}, {690, -100, 250}, 0, 0, 0, {700, -100, 250}, {77, 77, 77}, 0},
      {"wall to z min", 4, -200, 0, {700, -100, 110}, {700, -100, 90}, 1, 0, 1, {700, -100, 100}, {0, 77, 0}, 1},
      {"wall to z max", 5, -200, 0, {700, -100, 390}, {700, -100, 410}, 1, 0, 1, {700, -100, 400}, {0, 77, 0}, 1},
      {"wall to x max", 6, -200, 0, {890, -100, 250}, {910, -100, 250}, 1, 0, 1, {900, -100, 250}, {0, 77, 0}, 1},
      {"wall to x min", 7, -200, 0, {610, -100, 250}, {590, -100, 250}, 1, 0, 1, {600, -100, 250}, {0, 77, 0}, 1},
      {"wall met from above", 4, -200, 0, {700, -195, 300}, {700, -215, 300}, 1, 0, 1, {700, -200, 300}, {0, 0, 0}, 0},
      // Pushed down out of the bottom: the carry's y goes too, and the ground
      // state only when the body is not moving up.
      {"wall met from below", 4, -200, 0, {700, -5, 300}, {700, 15, 300}, 1, 0, 1, {700, 0, 300}, {0, 0, 0}, 1},
      {"wall left by its nearer bottom", 4, -200, 0, {700, -3, 300}, {700, -3, 300}, 1, 0, 1, {700, 0, 300},
       {0, 0, 0}, 0},
      {"under a slab", 15, -300, -100, {700, -150, 250}, {700, -50, 250}, 1, 0, 1, {700, -100, 250}, {0, 0, 0}, 1},
      {"ramp to z1 walked up", 8, -20, 20, {700, -1, 380}, {700, -1, 400}, 0, 0, 1, {700, -18, 380}, {77, 0, 77}, 0, 1,
       257},
      {"ramp stepped off", 8, -20, 20, {700, -1, 380}, {700, -1, 400}, 0, kBlockedMinusZ, 1, {700, -20, 380},
       {5, 0, 6}, 0},
      {"ramp to z0", 9, -20, 20, {700, -1, 120}, {700, -1, 100}, 0, 0, 1, {700, -18, 120}, {77, 0, 77}, 0, 3, 243},
      {"ramp to x0", 10, -20, 20, {620, -1, 250}, {600, -1, 250}, 0, 0, 1, {620, -18, 250}, {77, 0, 77}, 0, 2, 743},
      {"ramp too steep: out by the edge", 8, -100, 20, {700, -1, 380}, {700, -1, 400}, 0, 0, 1, {700, -1, 400},
       {77, 77, 77}, 0},
      {"ridge 12 low side", 12, -20, 20, {700, -1, 230}, {700, -1, 220}, 0, 0, 1, {700, -15, 230}, {77, 0, 77}, 0, 1,
       178},
      {"ridge 12 high side", 12, -20, 20, {700, -1, 270}, {700, -1, 280}, 0, 0, 1, {700, -15, 270}, {77, 0, 77}, 0, 3,
       322},
      {"ridge 13 low side", 13, -20, 20, {730, -1, 250}, {720, -1, 250}, 0, 0, 1, {730, -15, 250}, {77, 0, 77}, 0, 0,
       678},
      {"ridge above its surface", 12, -20, 20, {700, -1, 120}, {700, -1, 110}, 0, 0, 0, {700, -1, 120}, {77, 77, 77},
       0},
      {"pyramid low x", 14, -20, 20, {730, -1, 250}, {720, -1, 250}, 0, 0, 1, {730, -15, 250}, {77, 0, 77}, 0, 0, 678},
      {"pyramid high x", 14, -20, 20, {770, -1, 250}, {780, -1, 250}, 0, 0, 1, {770, -15, 250}, {77, 0, 77}, 0, 2, 822},
      {"pyramid low z", 14, -20, 20, {750, -1, 230}, {750, -1, 220}, 0, 0, 1, {750, -15, 230}, {77, 0, 77}, 0, 1, 178},
      {"sloped underside", 16, -100, -20, {700, -50, 200}, {700, -40, 200}, 1, 0, 1, {700, -46, 200}, {0, 0, 0}, 1},
      {"below the underside", 16, -100, -20, {700, -40, 200}, {700, -30, 200}, 1, 0, 0, {700, -40, 200},
       {77, 77, 77}, 1},
      {"diagonal ramp", 24, -20, 20, {620, -1, 380}, {610, -1, 390}, 0, 0, 1, {620, -15, 380}, {77, 0, 77}, 0, 2, 900},
      {"diagonal ramp with cuts", 36, -20, 20, {620, -1, 380}, {610, -1, 390}, 0, 0, 1, {620, -15, 380}, {77, 0, 77},
       0, 2, 743},
      {"diagonal top when falling", 35, -200, 0, {700, -190, 250}, {700, -210, 250}, 1, 0, 1, {700, -200, 250},
       {77, 77, 77}, 0},
  };
  MapWork& w = map_work();
  Map_set_probe_vector(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int a = 0; a < 3; ++a) {
      w.point[a] = c_s16(c.p[a]);
      w.prev[a] = c_s16(c.q[a]);
      w.move[a] = c_s16(c.p[a] - c.q[a]);
      w.carry[a] = 77;
      w.rec1[a] = w.rec2[a] = 0;
    }
    w.rec2_prev[0] = 5;
    w.rec2_prev[2] = 6;
    w.ground = c.ground;
    w.blocked = c.blocked;
    auto& e = ps1_rec<MapExtent>(kLocalMapExtent);
    e = {600, 900, 100, 400, 0, 0};
    ASSERT_NE(map_shape_test(kLocalMapExtent, 0x02), 0);
    e.upper = c_s16(c.U);
    e.lower = c_s16(c.L);
    EXPECT_EQ(Map_part_collide(kLocalMapExtent, c.form, 1), c.result);
    EXPECT_EQ(std::vector<i32>({w.point[0], w.point[1], w.point[2]}), c.end);
    EXPECT_EQ(std::vector<i32>({w.carry[0], w.carry[1], w.carry[2]}), c.carry);
    EXPECT_EQ(w.ground, c.ground_after);
    const i16 ext[4] = {w.ext_x0, w.ext_z0, w.ext_x1, w.ext_z1};
    if (c.ext >= 0) {
      EXPECT_EQ(ext[c.ext], c.ext_value);
    }
  }
}

}  // namespace
