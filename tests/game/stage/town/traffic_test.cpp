// Street traffic over a loaded overlay's road data, frame by frame: the road
// group created by stage and sub-area, its vehicles placed, choosing rows,
// speeding up and braking, turning corners on quarter circles, leaning with
// the slope, kept apart in their lanes, held at stop lines and timed stops,
// and freed with their controller.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/game/stage/town/town_fixture.h"

namespace {

// Road cell numbers: 64 is world 0 on the fixture's map.
constexpr u8 C = 64;

class Traffic : public TownTest {
 protected:
  static const TrafficOverlay& on(u32 i = 0) { return kTrafficOverlays[i]; }
  static ObjectRecord& obj(Ps1Address r) { return ps1_rec<ObjectRecord>(r); }
  static VehicleFields& veh(Ps1Address r) { return vehicle_fields(r); }
  static i16 speed(Ps1Address r) { return obj(r).vel[0]; }
  static i16 step_of(Ps1Address r) { return obj(r).accel[0]; }
  // A driving vehicle of group 0 laid by hand in class-0x60 slot `slot`:
  // state 1, at (x, z) with yaw, speed and target row.
  static Ps1Address vehicle(u32 slot, i32 x, i32 z, i32 yaw, i16 s = 0, u8 row = 0, u8 start = 0) {
    std::memset(ps1_to_host(kPool60.first + slot * kPool60.size), 0, kPool60.size);
    const Ps1Address r = kit_place(kPool60, slot, 7, kVehicleKind);
    ObjectRecord& o = obj(r);
    o.mode = 1;
    o.state = 1;
    o.spawn[0] = 0;
    o.spawn[1] = start;
    o.pos[0] = c_s16(x);
    o.pos[2] = c_s16(z);
    o.pos_fx[0] = c_sll(x, 16);
    o.pos_fx[2] = c_sll(z, 16);
    o.angle[1] = c_s16(yaw);
    o.vel[0] = s;
    VehicleFields& v = veh(r);
    v.cells = ps1_r32(traffic().k.cells);
    v.starts = ps1_r32(traffic().k.starts);
    v.cycle = ps1_r32(traffic().k.cycles);
    v.heading = v.exit = c_u8((yaw >> 10) & 3);
    v.target_row = row;
    v.target_speed = s;
    return r;
  }
  // The overlay's member table naming these records.
  static void members(const std::vector<Ps1Address>& rs) {
    ps1_store<i16>(traffic().k.groups, static_cast<i16>(rs.size()));
    for (u32 i = 0; i < rs.size(); ++i) ps1_w32(traffic().k.members + 4 * i, rs[i]);
  }
};

RoadStartRow start(u8 x, u8 z, u8 cruise, u8 q, u8 subtype, std::array<u8, 3> first) {
  return RoadStartRow{x, z, cruise, c_u8(q << 4), subtype, {first[0], first[1], first[2]}};
}
RoadCellRow cell(u8 x, u8 z, u8 point, u8 mask = 0, std::array<u8, 4> next = {0, 0, 0, 0}) {
  return RoadCellRow{x, z, point, mask, {next[0], next[1], next[2], next[3]}};
}

// The controller chooses its group by stage and sub-area and creates its
// members; other stages and areas other than 0 have no traffic and free it.
TEST_F(Traffic, CreatesTheGroupOfTheStageAndSubArea) {
  struct Case {
    u32 overlay, stage;
    u8 area;
    i32 sub;
    i32 group;
  } cases[] = {{0, 5, 0, 0, 0},    {0, 5, 0, 1, 1},   {0, 5, 0, 5, 2},   {0, 5, 0, 7, 2},   {0, 5, 0, 8, 3},
               {0, 5, 0, 9, 3},    {0, 5, 0, -1, -1}, {1, 6, 0, 0, 4},   {1, 6, 0, 5, 5},   {1, 6, 0, 6, 6},
               {1, 6, 0, 7, 6},    {1, 6, 0, 8, 7},   {2, 8, 0, 7, 8},   {2, 8, 0, -3, 8},  {2, 8, 0, 8, 9},
               {2, 0x19, 0, 3, 10}, {2, 7, 0, 0, -1}, {0, 5, 1, 1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage * 100 + c.sub);
    SetUp();
    traffic_overlay(on(c.overlay), c.area, c.sub);
    game_block().stage = static_cast<i8>(c.stage);
    for (u32 g = 0; g < kRoadGroupCount; ++g)
      road_group(g, {cell(C, C, 0)}, std::vector<RoadStartRow>(g % 3 + 1, start(C, C, 4, 0, 0, {0, 0, 0})));
    const Ps1Address r = road_controller();
    road_frame();
    if (c.group < 0) {
      EXPECT_EQ(ps1_r8(r + 3), 0xFF);
      EXPECT_EQ(ps1_r32(kPoolE0.occupancy) & pool_bit(0), 0u);  // freed
      EXPECT_EQ(ps1_r32(kPool60.occupancy), 0u);
      continue;
    }
    EXPECT_EQ(ps1_r8(r + 3), c.group);
    EXPECT_EQ(ps1_r8(r + 8), 1);
    const u32 n = c.group % 3 + 1;
    for (u32 i = 0; i < n; ++i) {
      const Ps1Address m = member(i);
      ASSERT_NE(m, 0u);
      EXPECT_EQ(ps1_r8(r + 0x14 + i), (m - kPool60.first) / 268);
      EXPECT_EQ(obj(m).flags, 5);
      EXPECT_EQ(obj(m).kind, 4);
      EXPECT_EQ(obj(m).spawn[0], c.group);
      EXPECT_EQ(obj(m).spawn[1], i);
    }
  }
}

// A new vehicle initialises in its first frame (start row, ground, draw
// matrix by RotMatrix), chooses its first target in its second without
// moving, and drives from its third, its matrix then built by RotMatrixYXZ.
TEST_F(Traffic, StartsFromItsStartRowAndDrivesOnTheThirdFrame) {
  for (const TrafficOverlay& o : kTrafficOverlays) {
    SCOPED_TRACE(o.stage);
    SetUp();
    traffic_overlay(o, 0, o.stage == 8 ? 0 : 1);
    const u32 g = o.stage == 5 ? 1 : o.stage == 6 ? 5 : 8;
    // Along +x (yaw 3072) up the slope from cell (66, 70), cruising at 64.
    road_group(g, {cell(C + 12, 70, 0), cell(C + 2, 70, 0)}, {start(C + 2, 70, 4, 3, 5, {0, 1, 1})});
    road_controller();
    road_frame();  // the controller creates the member
    const Ps1Address v = member(0);
    road_frame();
    EXPECT_EQ(obj(v).mode, 1);
    EXPECT_EQ(obj(v).state, 0);
    EXPECT_EQ(obj(v).flags, 7);
    EXPECT_EQ(obj(v).subtype, 5);
    EXPECT_EQ(obj(v).pos[0], 1024);
    EXPECT_EQ(obj(v).pos[2], 3072);
    EXPECT_EQ(obj(v).pos[1], -128 * 2 - 1);  // cell 2's floor
    EXPECT_EQ(obj(v).pos_fx[1], (-128 * 2 - 1) * 65536);
    EXPECT_EQ(obj(v).angle[1], 3072);
    EXPECT_EQ(veh(v).target_speed, 64);
    EXPECT_EQ(ps1_r32(v + 0xB4), 0x808080u);
    EXPECT_NE(obj(v).angle[0], 0);  // leant with the slope
    GteMatrix m{};
    RotMatrix(&ps1_rec<GteVectorShort>(v + 0x54), &m);
    GteVectorLong s{512, 512, 512, 0};
    ScaleMatrix(&m, &s);
    EXPECT_EQ(std::memcmp(&ps1_rec<GteMatrix>(v + 0x8C), &m, 18), 0);
    const u32 calls = psyq_rand_calls();
    road_frame();
    EXPECT_EQ(obj(v).state, 1);
    EXPECT_EQ(obj(v).pos[0], 1024);
    EXPECT_EQ(draws_since(calls), 1u);  // the first candidate's weight is 0: taken after its draw
    EXPECT_EQ(veh(v).target_row, 0);
    road_frame();
    EXPECT_EQ(obj(v).pos_fx[0], 1024 * 65536 + 4096);  // 1/16 unit at speed 1
    EXPECT_EQ(speed(v), 1);
    GteMatrix yxz{};
    RotMatrixYXZ(&ps1_rec<GteVectorShort>(v + 0x54), &yxz);
    ScaleMatrix(&yxz, &s);
    EXPECT_EQ(std::memcmp(&ps1_rec<GteMatrix>(v + 0x8C), &yxz, 18), 0);
    EXPECT_EQ(contact_types(), "1");
  }
}

// The next row by weights: each candidate but the last draws four bits of
// its own random number and is taken when the draw is below its weight or
// its weight is 0; the last is taken without a draw.
TEST_F(Traffic, ChoosesTheNextRowByWeights) {
  struct Case {
    std::array<u8, 4> weights;
    u32 expect_draws;
  } cases[] = {{{0, 15, 15, 15}, 1}, {{1, 0, 15, 15}, 0}, {{15, 15, 15, 15}, 0}, {{1, 1, 1, 9}, 0}};
  for (const Case& c : cases) {
    SetUp();
    traffic_overlay(on());
    std::vector<RoadCellRow> rows = {cell(C, C, 0, 0, {1, 2, 3, 4})};
    for (u8 w : c.weights) rows.push_back(cell(C, C, w));
    road_group(0, rows, {start(C, C, 4, 0, 0, {1, 2, 3})});
    const Ps1Address v = vehicle(0, 0, 0, 0);
    u32 pick = 4, draws = 0;
    for (u32 i = 0; i < 3; ++i) {
      ++draws;
      const u32 r = (rand_ahead(i) >> (4 * i)) & 15;
      if (r < c.weights[i] || c.weights[i] == 0) {
        pick = i + 1;
        break;
      }
    }
    const u32 calls = psyq_rand_calls();
    st05::Stg_cell_select_next(v);
    EXPECT_EQ(veh(v).target_row, pick);
    EXPECT_EQ(draws_since(calls), draws);
    if (c.expect_draws) EXPECT_EQ(draws, c.expect_draws);
  }
}

// A cycle vehicle visits its list from start byte +5 and wraps; a group with
// a cycle length of 0 stops in a fatal error naming it.
TEST_F(Traffic, CycleVehicleFollowsItsListAndWraps) {
  traffic_overlay(on());
  road_group(0, {cell(C, C, 0), cell(C, C, 0), cell(C, C, 0), cell(C, C, 0)}, {start(C, C, 4, 0, 6, {1, 0, 0})},
             {3, 1, 2});
  const Ps1Address v = vehicle(0, 0, 0, 0);
  obj(v).state = 0;
  std::string seen;
  const u32 calls = psyq_rand_calls();
  for (int i = 0; i < 5; ++i) {
    st05::Stg_cell_select_next(v);
    obj(v).state = 1;
    seen += std::to_string(veh(v).target_row);
  }
  EXPECT_EQ(seen, "12312");
  EXPECT_EQ(draws_since(calls), 0u);
  ps1_store<i16>(traffic().k.cycle_lengths, 0);
  EXPECT_DEATH(st05::Stg_cell_select_next(v), "road group 0: its cycle list has a length of 0");
}

// The speed step: far from the target it rises or falls by 1 more a frame up
// to the limit (8, or 32 close behind another), within 13 it eases off by 2,
// and it never passes the target.
TEST_F(Traffic, StepsTheSpeedTowardTheTarget) {
  struct Case {
    i16 s, t, g;
    u8 flags;
    i16 s2, g2;
  } cases[] = {
      {0, 0, 0, 0, 0, 0},       {0, 100, 0, 0, 1, 1},      {40, 100, 8, 0, 48, 8},     {40, 100, 8, 4, 49, 9},
      {40, 100, -5, 0, 41, 1},  {95, 100, 4, 0, 97, 2},    {95, 100, 2, 0, 100, 0},    {86, 100, 20, 4, 100, 0},
      {100, 0, 0, 0, 99, -1},   {100, 0, -8, 0, 92, -8},   {100, 0, -31, 4, 68, -32},  {10, 0, -4, 0, 8, -2},
      {10, 0, -2, 0, 0, 0},     {14, 0, -20, 4, 0, 0},     {200, 100, 3, 0, 199, -1},
  };
  traffic_overlay(on());
  road_group(0, {cell(C + 30, C, 0)}, {start(C, C, 4, 0, 0, {0, 0, 0})});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.s) + "->" + std::to_string(c.t));
    const Ps1Address v = vehicle(0, 0, 0, 3072, c.s);
    veh(v).target_speed = c.t;
    veh(v).drive = c.flags | 0x01;  // no braking decision
    obj(v).accel[0] = c.g;
    st05::Stg_route_update_speed(v);
    EXPECT_EQ(speed(v), c.s2);
    EXPECT_EQ(step_of(v), c.g2);
  }
}

// Braking decisions by the target point's kind at the distance where each
// begins, and one unit farther.
TEST_F(Traffic, BrakesForCornersAndStopsAtTheirDistances) {
  struct Case {
    u8 kind;
    i16 s;
    i32 d;
    u8 flags;
  } cases[] = {
      // corner: ((s - 320)^2 >> 7) - s + 1344
      {0x00, 320, 1024, 0x01}, {0x00, 320, 1025, 0}, {0x00, 640, 1504, 0x01}, {0x00, 640, 1505, 0},
      // stops: (s * ((s >> 4) + 6) >> 4) + margin
      {0x20, 160, 544, 0x10},  {0x20, 160, 545, 0},  {0x40, 160, 1056, 0x10}, {0x40, 160, 1057, 0},
      {0x60, 160, 1568, 0x10}, {0x60, 160, 1569, 0}, {0x80, 160, 544, 0x10},  {0xE0, 160, 545, 0},
  };
  traffic_overlay(on());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.d));
    road_at() = kRoadData;
    road_group(0, {cell(C + 8, C, c.kind)}, {start(C, C, 4, 0, 0, {0, 0, 0})});
    const Ps1Address v = vehicle(0, 8 * 512 - c.d, 0, 3072, c.s);
    obj(v).accel[0] = 3;
    st05::Stg_route_update_speed(v);
    EXPECT_EQ(veh(v).drive, c.flags);
    EXPECT_EQ(veh(v).look_ahead, c.d + 511);
    if (c.flags) EXPECT_EQ(step_of(v), 0);
  }
}

// A corner in each heading and turn sense: reached only once crossed along
// the heading, starting at the distance already past; the vehicle runs on a
// quarter circle of 512 about a pivot one cell across, and leaves on the
// crossing line with the overshoot carried on and its yaw a quarter turn on.
TEST_F(Traffic, TurnsCornersOnQuarterCircles) {
  const i32 dir[4][2] = {{0, -1}, {-1, 0}, {0, 1}, {1, 0}};
  traffic_overlay(on());
  const i32 px = 2048, pz = 2048;  // the corner point: cell (68, 68)
  for (i32 q = 0; q < 4; ++q)
    for (u8 sense = 0; sense < 2; ++sense) {
      SCOPED_TRACE(q * 10 + sense);
      road_at() = kRoadData;
      road_group(0, {cell(C + 4, C + 4, c_u8(sense << 4), 0, {1, 1, 1, 1}), cell(C, C, 0)},
                 {start(C, C, 4, 0, 0, {0, 0, 0})});
      const i32 e = (q + (sense ? 3 : 1)) & 3;
      // One unit before the point: no corner; three past it: the corner.
      const Ps1Address v = vehicle(0, px - dir[q][0], pz - dir[q][1], q * 1024, 160);
      EXPECT_EQ(st05::Stg_route_check_entry(v), 0);
      obj(v).pos[0] = c_s16(px + 3 * dir[q][0]);
      obj(v).pos[2] = c_s16(pz + 3 * dir[q][1]);
      ASSERT_EQ(st05::Stg_route_check_entry(v), 1);
      EXPECT_EQ(veh(v).corner, 3);
      EXPECT_EQ(veh(v).exit, e);
      EXPECT_EQ(veh(v).pivot_x, px + 512 * dir[e][0]);
      EXPECT_EQ(veh(v).pivot_z, pz + 512 * dir[e][1]);
      // Halfway round: 512 from the pivot on the diagonal, yaw an eighth turned.
      veh(v).corner = 512;
      st05::Stg_track_place_record(v);
      const i32 hx = obj(v).pos[0] - veh(v).pivot_x, hz = obj(v).pos[2] - veh(v).pivot_z;
      EXPECT_NEAR(hx * hx + hz * hz, 512 * 512, 1100);
      EXPECT_NEAR(std::abs(hx), 362, 1);
      EXPECT_EQ(obj(v).angle[1], q * 1024 + (sense ? -512 : 512));
      // Past the end by 40 (the step adds 160 * 3 >> 5 = 15).
      obj(v).state = 2;
      veh(v).corner = 1024 + 25;
      veh(v).drive = 0x01;
      st05::Stg_track_actor_turn_corner(v);
      EXPECT_EQ(obj(v).state, 1);
      EXPECT_EQ(obj(v).pos[0], px + 512 * dir[q][0] + 512 * dir[e][0] + 40 * dir[e][0]);
      EXPECT_EQ(obj(v).pos[2], pz + 512 * dir[q][1] + 512 * dir[e][1] + 40 * dir[e][1]);
      EXPECT_EQ(obj(v).pos_fx[0], obj(v).pos[0] * 65536);
      EXPECT_EQ(obj(v).angle[1], e * 1024);
      EXPECT_EQ(veh(v).corner, 0);
      EXPECT_EQ(veh(v).drive, 0);
      EXPECT_EQ(veh(v).target_row, 1);
    }
}

// The pitch follows the slope along x (not along z) and leans back while
// speeding up, forward while braking.
TEST_F(Traffic, LeansWithTheSlopeAndTheSpeedChange) {
  struct Case {
    i32 yaw;
    i16 g;
    i16 pitch;
  } cases[] = {{3072, 0, 3 * -128}, {1024, 0, -3 * -128}, {0, 0, 0}, {2048, 6, -3}, {0, -4, 8}, {3072, 5, -384 - 2}};
  traffic_overlay(on());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.yaw * 100 + c.g);
    // On the line between cells 2 and 3, whose floors are 128 apart.
    const Ps1Address v = vehicle(0, 1536, 2000, c.yaw);
    obj(v).pos[1] = -300;
    obj(v).accel[0] = c.g;
    obj(v).angle[0] = 0;
    st05::Stg_track_actor_tilt_to_ground(v, 256);
    EXPECT_EQ(obj(v).angle[0], c.pitch);
    obj(v).angle[0] = 7;
    st05::Stg_track_actor_tilt_to_ground(v, 0);
    EXPECT_EQ(obj(v).angle[0], 7);
  }
}

// Members in one lane along +x: 959 ahead stops the follower with the
// close flag; 960 ahead only follows and takes the leader's slower target;
// beyond the following limit or the look-ahead nothing; of two ahead the
// nearer counts.
TEST_F(Traffic, KeepsDistanceInALane) {
  struct Case {
    std::vector<i32> ahead;
    u8 flags;
    i16 target, look;
  } cases[] = {
      {{959}, 0x06, 0, 959},     {{960}, 0x02, 100, 960},  {{1535}, 0x02, 100, 1535}, {{1536}, 0x00, 400, 2000},
      {{-10}, 0x00, 400, 2000},  {{1500, 900}, 0x06, 0, 900}, {{900, 1500}, 0x06, 0, 900},
  };
  traffic_overlay(on());
  road_group(0, {cell(C + 4, C + 4, 0)}, {start(C, C, 4, 0, 0, {0, 0, 0})});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ahead[0]);
    std::vector<Ps1Address> rs = {vehicle(0, 100, 1000, 3072, 300)};
    veh(rs[0]).target_speed = 400;
    veh(rs[0]).look_ahead = 2000;
    for (u32 i = 0; i < c.ahead.size(); ++i) {
      rs.push_back(vehicle(1 + i, 100 + c.ahead[i], 1000, 3072, 300));
      veh(rs.back()).target_speed = 100;
      veh(rs.back()).look_ahead = -1;
    }
    members(rs);
    st05::Stg_route_group_keep_distance(road_controller());
    EXPECT_EQ(veh(rs[0]).drive, c.flags);
    EXPECT_EQ(veh(rs[0]).target_speed, c.target);
    EXPECT_EQ(veh(rs[0]).look_ahead, c.look);
  }
  // Another lane (the next z line) never counts.
  std::vector<Ps1Address> rs = {vehicle(0, 100, 1000, 3072, 300), vehicle(1, 600, 1600, 3072, 300)};
  veh(rs[0]).look_ahead = 2000;
  members(rs);
  st05::Stg_route_group_keep_distance(road_controller());
  EXPECT_EQ(veh(rs[0]).drive, 0);
}

// Each way-clear strip of a vehicle heading -z at cell (70, 70): the other
// in a cell of the strip holds the way, the cell just past its end does not,
// and a row with way-clear mask 0 never holds it.
TEST_F(Traffic, WaysClearByTheirStrips) {
  struct Case {
    u8 bit;
    i32 in_x, in_z, out_x, out_z;
  } cases[] = {
      // ahead is -z; side A (heading 1) is -x, side B (heading 3) is +x
      {0x01, 71, 69, 72, 69}, {0x01, 54, 69, 53, 69}, {0x10, 69, 69, 68, 69}, {0x10, 86, 69, 87, 69},
      {0x02, 70, 68, 72, 68}, {0x20, 80, 68, 68, 68}, {0x04, 60, 67, 70, 66}, {0x40, 75, 67, 70, 68},
      {0x08, 69, 71, 69, 72}, {0x08, 69, 54, 69, 53}, {0x80, 70, 71, 70, 72}, {0x80, 70, 64, 70, 63},
  };
  traffic_overlay(on());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bit) + " " + std::to_string(c.in_x) + "," + std::to_string(c.in_z));
    road_at() = kRoadData;
    road_group(0, {cell(C, C, 0x20, c.bit), cell(C, C, 0x20, 0)}, {start(C, C, 4, 0, 0, {0, 0, 0})});
    const Ps1Address v = vehicle(0, (70 - 64) * 512 + 100, (70 - 64) * 512 + 100, 0);
    const auto at = [&](i32 cx, i32 cz) {
      return vehicle(1, (cx - 64) * 512 + 200, (cz - 64) * 512 + 200, 0);
    };
    EXPECT_EQ(st05::Stg_route_way_clear(v, static_cast<i32>(at(c.in_x, c.in_z))), 0);
    EXPECT_EQ(st05::Stg_route_way_clear(v, static_cast<i32>(at(c.out_x, c.out_z))), 1);
    veh(v).target_row = 1;
    EXPECT_EQ(st05::Stg_route_way_clear(v, static_cast<i32>(at(c.in_x, c.in_z))), 1);
  }
}

// A vehicle driving to a stop line brakes, stands, waits for 16 clear frames
// in a row and drives on toward the corner at corner speed; a vehicle in the
// way restarts the count; a group of one never drives on.
TEST_F(Traffic, StopLinesReleaseAfterSixteenClearFrames) {
  for (const TrafficOverlay& o : kTrafficOverlays) {
    SCOPED_TRACE(o.stage);
    SetUp();
    traffic_overlay(o, 0, o.stage == 8 ? 0 : 1);
    const u32 g = o.stage == 5 ? 1 : o.stage == 6 ? 5 : 8;
    // Member 0 drives -z from (66, 76) to a stop line at (66, 70); member 1
    // stands far off on a long straight.
    road_group(g, {cell(C + 2, 70, 0x20, 0x80, {1, 1, 1, 1}), cell(C + 2, 60, 0), cell(C + 12, C + 12, 0)},
               {start(C + 2, 76, 16, 0, 0, {0, 0, 0}), start(C + 12, 79, 0, 0, 0, {2, 2, 2})});
    road_controller();
    const int stood = [] {
      for (int f = 1; f < 400; ++f) {
        road_frame();
        if (member(0) && (veh(member(0)).drive & 0x20)) return f;
      }
      return -1;
    }();
    ASSERT_GT(stood, 0);
    const Ps1Address v = member(0);
    EXPECT_EQ(speed(v), 0);
    EXPECT_GT(obj(v).pos[2], 3072);  // short of the line
    // The second member in the vehicle's own line two cells ahead: no count.
    const Ps1Address other = member(1);
    obj(other).pos[0] = 1024 + 100;
    obj(other).pos[2] = c_s16(obj(v).pos[2] - 1024);
    obj(other).pos_fx[0] = obj(other).pos[0] * 65536;
    obj(other).pos_fx[2] = obj(other).pos[2] * 65536;
    road_frames(20);
    EXPECT_EQ(veh(v).drive & 0x20, 0x20);
    EXPECT_EQ(veh(v).wait, 0);
    obj(other).pos[0] = obj(other).pos[2] = 6000;
    obj(other).pos_fx[0] = obj(other).pos_fx[2] = 6000 * 65536;
    road_frames(15);
    EXPECT_EQ(veh(v).wait, 15);
    EXPECT_EQ(veh(v).drive & 0x20, 0x20);
    road_frame();
    EXPECT_EQ(veh(v).drive & 0x31, 0x01);
    EXPECT_EQ(veh(v).target_speed, 320);
    road_frame();
    EXPECT_GT(speed(v), 0);
  }
  // One member: it stands for good.
  SetUp();
  traffic_overlay(on(), 0, 1);
  road_group(1, {cell(C + 2, 70, 0x20, 0, {0, 0, 0, 0})}, {start(C + 2, 76, 16, 0, 0, {0, 0, 0})});
  road_controller();
  road_frames(400);
  EXPECT_EQ(veh(member(0)).drive & 0x20, 0x20);
  EXPECT_EQ(speed(member(0)), 0);
}

// Timed stops count 15, 30 or 240 down from the frame after they stand and
// release in the frame after the count reaches 0 (the way being clear), choose a new target row and cruise on.
TEST_F(Traffic, TimedStopsWaitTheirFrames) {
  struct Case {
    u8 kind;
    int wait;
  } cases[] = {{0x80, 15}, {0xA0, 30}, {0xC0, 240}, {0xE0, 240}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    SetUp();
    traffic_overlay(on(), 0, 1);
    road_group(1, {cell(C + 2, 70, c.kind, 0, {1, 1, 1, 1}), cell(C + 2, 60, 0), cell(C + 12, C + 12, 0)},
               {start(C + 2, 76, 16, 0, 0, {0, 0, 0}), start(C + 12, 79, 0, 0, 0, {2, 2, 2})});
    road_controller();
    for (int f = 0; f < 400 && !(member(0) && (veh(member(0)).drive & 0x20)); ++f) road_frame();
    const Ps1Address v = member(0);
    ASSERT_EQ(veh(v).drive & 0x60, 0x60);
    EXPECT_EQ(veh(v).wait, c.wait);
    int released = 0;
    for (int f = 1; f < 400 && !released; ++f) {
      road_frame();
      if (!(veh(v).drive & 0x20)) released = f;
    }
    EXPECT_EQ(released, c.wait + 1);
    EXPECT_EQ(veh(v).drive & 0x41, 0x40);  // kept until the next row is chosen
    road_frame();
    EXPECT_EQ(veh(v).drive & 0x40, 0);
    EXPECT_EQ(veh(v).target_row, 1);
    road_frame();
    EXPECT_EQ(veh(v).target_speed, 256);
  }
}

// A full class-0x60 pool: the members it could not give are left out of
// every loop, and release frees the members it gave and the controller.
TEST_F(Traffic, FullPoolLeavesMembersOutAndReleaseFreesTheRest) {
  traffic_overlay(on(), 0, 1);
  road_group(1, {cell(C + 2, 60, 0), cell(C + 12, C + 12, 0)},
             {start(C + 2, 76, 4, 0, 0, {0, 0, 0}), start(C + 4, 76, 4, 0, 0, {0, 0, 0}),
              start(C + 6, 76, 4, 0, 0, {0, 0, 0})});
  for (u32 s = 2; s < 32; ++s) kit_place(kPool60, s, 0, 99);  // taken, not stepped
  kit_words(traffic().k.members, {0x80001234u, 0x80005678u, 0x8000ABCDu});  // an earlier group's
  const Ps1Address r = road_controller();
  road_frame();
  EXPECT_NE(member(0), 0u);
  EXPECT_NE(member(1), 0u);
  EXPECT_EQ(member(2), 0u);
  EXPECT_EQ(ps1_r8(r + 0x16), 0xFF);
  road_frames(5);
  EXPECT_EQ(ps1_r8(traffic().k.slots + 1), 1);
  EXPECT_EQ(obj(member(1)).state, 1);
  ps1_w8(r + 8, 2);
  road_frame();
  EXPECT_EQ(ps1_r32(kPool60.occupancy) & (pool_bit(0) | pool_bit(1)), 0u);
  EXPECT_NE(ps1_r32(kPool60.occupancy) & pool_bit(2), 0u);  // not a member
  EXPECT_EQ(ps1_r32(kPoolE0.occupancy) & pool_bit(0), 0u);
}

// A member count above the 16 member entries stops in a fatal error.
TEST_F(Traffic, MemberCountAboveSixteenIsFatal) {
  traffic_overlay(on(), 0, 1);
  road_group(1, {cell(C, C, 0)}, {start(C, C, 4, 0, 0, {0, 0, 0})}, {}, 17);
  road_controller();
  EXPECT_DEATH(road_frame(), "road group 1: a member count of 17 does not fit the 16 member entries");
}

}  // namespace
