// The waypoint actor on the town fixture, frame by frame through the class-0x60
// pool walk: its data block as the stage data lays it (mode and state tables of
// the overlay's rows, probe vector, routes, puff offsets), the route state set
// as the stage code sets it, its puffs in the effect slots and its free.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <array>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "game/stage/town/waypoint.h"
#include "tests/game/stage/town/town_fixture.h"

namespace {

struct WaypointOverlay {
  u32 stage;
  stg::Waypoint k;
  StgRoutine *run, *modes[2], *states[2];
};
#define WAYPOINT(ns, stage, block, work)                                                                       \
  WaypointOverlay {                                                                                            \
    stage, {block, work}, &ns::Stg_waypoint_actor_run, {&ns::Stg_waypoint_actor_init, &ns::Stg_run_route_phase}, \
        {&ns::Stg_route_phase_pause, &ns::Stg_follow_waypoint_route}                                           \
  }
const WaypointOverlay kOverlays[] = {
    WAYPOINT(st03, 0x03, 0x80117254, 0x8011CB08),
    WAYPOINT(st04, 0x04, 0x8010CAAC, 0x80111D68),
    WAYPOINT(st06, 0x06, 0x8012B6D4, 0x8012BB60),
};
#undef WAYPOINT

constexpr Ps1Address kKindTable60 = 0x801C0800;
// The stage's release routine (a stage script): frees the record at frame end.
constexpr u32 kRelease = 0x8003FF10;
i32 release(Ps1Address r) {
  func_800318D8(r);
  return 0;
}

// A waypoint row: centre x, z and the box's width and depth.
struct Box {
  i16 x, z, w, d;
};
// Puff offset row i of set k: forward, vertical, sideways in 1/16 units; at
// yaw 0 the puff lies at (x + 2i - 3, y - i, z + 10 + 4k).
constexpr i16 puff_forward(u32 k) { return static_cast<i16>(-16 * (10 + 4 * static_cast<i32>(k))); }
constexpr i16 puff_vertical(u32 i) { return static_cast<i16>(-16 * static_cast<i32>(i)); }
constexpr i16 puff_sideways(u32 i) { return static_cast<i16>(16 * (2 * static_cast<i32>(i) - 3)); }

class Waypoint : public TownTest {
 protected:
  void SetUp() override {
    TownTest::SetUp();
    player_at(-6000, -1, -6000, 0);
    if (!rows_added_) rows_.add(kRelease, release, "release");
    rows_added_ = true;
    rows_.install();
  }
  // Overlay `o` loaded with its block: routes A and B (rows 1 on; the rest
  // far off), the probe vector and the four puff sets.
  void load(const WaypointOverlay& o, const std::vector<Box>& a = {}, const std::vector<Box>& b = {}) {
    overlay(o.stage);
    k_ = o.k;
    const Ps1Address blk = o.k.block;
    kit_words(blk, {game_fn_addr(o.modes[0]), game_fn_addr(o.modes[1]), kRelease});
    kit_words(blk + stg::kWaypointStates, {game_fn_addr(o.states[0]), game_fn_addr(o.states[1])});
    kit_words(blk + stg::kWaypointProbe, {0x0014FFECu, 0x0014FFECu, 0x0000FF9Cu});
    const auto route = [](Ps1Address at, const std::vector<Box>& boxes, u32 rows) {
      for (u32 i = 1; i < rows; ++i) {
        const Box x = i - 1 < boxes.size() ? boxes[i - 1] : Box{-20000, -20000, 16, 16};
        for (u32 f = 0; f < 4; ++f) ps1_store<i16>(at + 8 * i + 2 * f, (&x.x)[f]);
      }
    };
    route(blk + stg::kWaypointRouteA, a, 6);
    route(blk + stg::kWaypointRouteB, b, 5);
    for (u32 k = 0; k < 4; ++k)
      for (u32 i = 0; i < 4; ++i) {
        const Ps1Address row = blk + stg::kWaypointPuffs + 32 * k + 8 * i;
        ps1_store<i16>(row, puff_forward(k));
        ps1_store<i16>(row + 2, puff_vertical(i));
        ps1_store<i16>(row + 4, puff_sideways(i));
      }
    ps1_w32(kScratchKindTable60, kKindTable60);
    ps1_w32(kKindTable60 + 4 * kWaypointKind, game_fn_addr(o.run));
  }
  // The actor at (x, -1, z) facing eighth `eighth` of a turn, route B when
  // `b`; its first frame (the init) run.
  Ps1Address place(i32 x, i32 z, u8 eighth = 0, bool b = false) {
    const Ps1Address r = kPool60.first + 2 * kPool60.size;
    const u8 id = ps1_r8(r + 1);
    std::memset(ps1_to_host(r), 0, kPool60.size);
    ps1_w8(r + 1, id);
    kit_place(kPool60, 2, 1, kWaypointKind);
    ObjectRecord& o = obj(r);
    const i32 at[3] = {x, -1, z};
    for (int i = 0; i < 3; ++i) {
      o.pos[i] = c_s16(at[i]);
      o.pos_fx[i] = c_sll(at[i], 16);
    }
    o.spawn[0] = eighth;
    o.spawn[3] = b ? 0x40 : 0;
    tick();
    return r;
  }
  // The stage code starting the route.
  static void start(Ps1Address r) {
    obj(r).state = 1;
    obj(r).step = 0;
  }
  // One frame with the frame counter at `fc_`, which then counts on.
  void tick() {
    ps1_w16(kScratchFrameCounter, fc_++);
    frame();
  }
  void ticks(int n) {
    for (int i = 0; i < n; ++i) tick();
  }
  static ObjectRecord& obj(Ps1Address r) { return ps1_rec<ObjectRecord>(r); }
  static i16 speed(Ps1Address r) { return obj(r).vel[0]; }
  static i16 index(Ps1Address r) { return ps1_load<i16>(r + stg::kWaypointIndex); }
  static i16 count(Ps1Address r) { return ps1_load<i16>(r + stg::kWaypointCount); }
  static std::vector<i32> at(Ps1Address r) { return {obj(r).pos[0], obj(r).pos[1], obj(r).pos[2]}; }
  // The live puffs (kind 0x83) as kit_live_effects writes them.
  static std::vector<std::string> puffs() {
    std::vector<std::string> out;
    for (const std::string& e : kit_live_effects())
      if (e.rfind("131/", 0) == 0) out.push_back(e);
    return out;
  }
  // Every effect slot taken but `left`.
  static void fill_effects(u32 left) {
    for (u32 n = 0; n + left < kEffectSlots; ++n) ps1_w8(func_80031618(), 1);
  }

  // A point of the test's own, for the distance and bearing services.
  static Ps1Address point(i32 x, i32 z) {
    constexpr Ps1Address kPoint = 0x801CF000;
    const i32 p[3] = {x, -1, z};
    for (int i = 0; i < 3; ++i) ps1_store<i16>(kPoint + 2 * i, c_s16(p[i]));
    return kPoint;
  }

  stg::Waypoint k_{};
  u16 fc_ = 1;
  KitRows rows_;
  bool rows_added_ = false;
};

// In every overlay: the init's frame sets the actor up undrawn facing its
// spawn eighth, with one draw a frame; then it pauses in place for ever, a
// countdown from 29 that ends each pause when it goes negative; story flag 4
// shows it.
TEST_F(Waypoint, SetsUpThenPausesInPlace) {
  for (const WaypointOverlay& o : kOverlays) {
    SCOPED_TRACE(o.stage);
    SetUp();
    load(o);
    const u32 before = psyq_rand_calls();
    const u32 draw = rand_ahead(0);
    const Ps1Address r = place(2000, 3000, 0x0B);  // low three bits: 3 eighths
    EXPECT_EQ(draws_since(before), 1u);
    EXPECT_EQ(ps1_r16(r + stg::kWaypointRand), draw);
    EXPECT_EQ(obj(r).flags, 0x05);  // live, draw routine 1, not drawn
    EXPECT_EQ(obj(r).angle[1], 0x600);
    EXPECT_EQ(obj(r).mode, 1);
    EXPECT_EQ(obj(r).state, 0);
    EXPECT_EQ(obj(r).unk_10, 0);
    EXPECT_EQ(obj(r).collision_vec, o.k.block + stg::kWaypointProbe);
    EXPECT_EQ(ps1_load<i16>(r + 0x6E), 1024);
    EXPECT_EQ(ps1_r32(r + 0xB4), 0x00808080u);
    EXPECT_EQ(ps1_load<i16>(r + 0xAC), 2000);
    EXPECT_EQ(ps1_load<i16>(r + 0xB0), 3000);
    // The draw matrix: a quarter and a half turn about y at one eighth size.
    const GteMatrix& m = ps1_rec<GteMatrix>(r + 0x8C);
    EXPECT_EQ(m.m[1][1], 512);
    EXPECT_NEAR(m.m[0][0], -362, 1);
    EXPECT_NEAR(m.m[2][2], -362, 1);
    const auto& c = ps1_rec<ContactRequest>(kContactQueueAddr);
    EXPECT_EQ(contact_types(), "1");
    EXPECT_EQ(c.source, r);
    EXPECT_EQ(c.part, -1);
    EXPECT_EQ(c.value, 0x01000008);

    std::string steps;
    std::vector<i32> counts;
    for (int f = 1; f <= 64; ++f) {
      const u8 was = obj(r).step;
      tick();
      if (obj(r).step != was) steps += std::to_string(f) + ":" + std::to_string(obj(r).step) + " ";
      if (f <= 2 || (f >= 30 && f <= 33)) counts.push_back(count(r));
    }
    EXPECT_EQ(steps, "1:1 31:0 32:1 62:0 63:1 ");
    EXPECT_EQ(counts, (std::vector<i32>{29, 28, 0, -1, 29, 28}));
    EXPECT_EQ(at(r), (std::vector<i32>{2000, -1, 3000}));
    EXPECT_EQ(obj(r).angle[1], 0x600);
    EXPECT_EQ(draws_since(before), 65u);
    EXPECT_EQ(obj(r).flags & 0x02, 0);
    EXPECT_TRUE(puffs().empty());
    func_8001DA8C(4);
    tick();
    EXPECT_EQ(obj(r).flags, 0x07);
  }
}

// The speed after a frame's move: farther than 128 units from the target (the
// 16-bit differences squared and summed with the wrap) it grows by 22 while at
// most 799, within it falls by 22 while above 352.
TEST_F(Waypoint, SpeedGrowsFarAndFallsNear) {
  struct Case {
    const char* what;
    i32 dx, dz;  // the target from the actor's start
    i16 speed, after;
  } cases[] = {
      {"far", 0, -1000, 400, 422},           {"at 799", 0, -1000, 799, 821},
      {"above 799", 0, -1000, 800, 800},     {"129 after the move", 0, -154, 400, 422},
      {"128 after the move", 0, -153, 400, 378}, {"at 353", 0, -80, 353, 331},
      {"at 352", 0, -80, 352, 352},          {"from standstill", 0, -1000, 0, 22},
      // Differences of -32768 on both axes: the squares sum to 2^31, which
      // wraps negative and counts as near; one unit less is far.
      {"wrapped", -32768, -32768, 0, 0},     {"one short of the wrap", -32767, -32768, 0, 22},
  };
  load(kOverlays[1]);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const i32 x = c.dx < -30000 ? 16000 : 2000, z = c.dz < -30000 ? 16000 : 2000;
    const i16 tx = c_s16(x + c.dx), tz = c_s16(z + c.dz);
    kit_words(k_.block + stg::kWaypointRouteA + 8, {static_cast<u32>(static_cast<u16>(tx)) | static_cast<u32>(tz) << 16,
                                                    0x00020002u});
    const Ps1Address r = place(x, z);
    obj(r).angle[1] = c_s16(Bearing_between_svec(r + 0x14, point(tx, tz)) & 0xFFF);  // no turn, no slip
    obj(r).state = 1;
    obj(r).step = 1;
    ps1_store<i16>(r + stg::kWaypointIndex, 1);
    ps1_w8(k_.work + stg::kWaypointWorkLast, 5);
    obj(r).accel[0] = 22;
    obj(r).vel[0] = c.speed;
    tick();
    EXPECT_EQ(speed(r), c.after);
    EXPECT_EQ(obj(r).angle[2], 0);
    EXPECT_EQ(index(r), 1);
    const i16 dx = ps1_load<i16>(k_.work + stg::kWaypointWorkTarget),
              dz = ps1_load<i16>(k_.work + stg::kWaypointWorkTarget + 4);
    EXPECT_EQ(dx, c_s16(tx - obj(r).pos[0]));
    EXPECT_EQ(dz, c_s16(tz - obj(r).pos[2]));
  }
}

// The turn of a frame: 32 yaw units toward the waypoint (the whole bearing
// difference when it is below 64), a sideways speed of 4 x the step (the whole
// move of route B's first frame, at speed 0) and a bank of half the step on
// 12 bits.
TEST_F(Waypoint, TurnsBanksAndSlipsSideways) {
  struct Case {
    const char* what;
    i32 tx, tz;  // the target from the actor at (2000, 2000) facing -z
    i32 turn;
    i16 bank;
    std::vector<i32> pos;
  } cases[] = {
      {"ahead, the bearing a unit to the right", 2000, 1000, -1, 0xFFF, {2000, -1, 2000}},
      {"nearly ahead, within twice the limit", 1970, 1000, 19, 9, {2005, -1, 2000}},
      {"to the left", 1000, 2000, 32, 16, {2008, -1, 2000}},
      {"to the right", 3000, 2000, -32, 0xFF0, {1992, -1, 2000}},
      {"behind", 2000, 3000, -32, 0xFF0, {1992, -1, 2000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    load(kOverlays[2], {}, {Box{c_s16(c.tx), c_s16(c.tz), 16, 16}});
    const Ps1Address r = place(2000, 2000, 0, true);
    start(r);
    tick();
    EXPECT_EQ(obj(r).angle[1], c_angle(c.turn));
    EXPECT_EQ(obj(r).vel[2], 4 * c.turn);
    EXPECT_EQ(obj(r).angle[2], c.bank);
    EXPECT_EQ(at(r), c.pos);
    EXPECT_EQ(speed(r), 22);
    EXPECT_EQ(obj(r).flags & 0x02, 0x02);
  }
}

// A waypoint is reached inside centre - size / 2 <= p < centre - size / 2 +
// size on both axes; reaching one that is not the last moves on to the next.
TEST_F(Waypoint, WaypointBoxEdges) {
  struct Case {
    i32 x, z;
    u8 eighth;  // facing the centre at speed 0: a turn of a unit at most, no move
    bool reached;
  } cases[] = {
      {2000, 1030, 0, false}, {2000, 1029, 0, true},  {2000, 970, 4, true},  {2000, 969, 4, false},
      {2050, 1000, 2, false}, {2049, 1000, 2, true},  {1950, 1000, 6, true}, {1949, 1000, 6, false},
  };
  load(kOverlays[0], {}, {Box{2000, 1000, 100, 60}});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.z);
    const Ps1Address r = place(c.x, c.z, c.eighth, true);
    start(r);
    tick();
    EXPECT_EQ(at(r), (std::vector<i32>{c.x, -1, c.z}));
    EXPECT_EQ(index(r), c.reached ? 2 : 1);
    EXPECT_EQ(obj(r).state, 1);
  }
}

// Both routes driven from start to stop: route A from 576, route B from
// standstill, in steps of 22 past 799 by at most one; each frame turns by 32
// or less than 64, with its slip and bank; within 128 of a waypoint the speed
// falls; the last box stops the actor at once and it stands there pausing.
TEST_F(Waypoint, DrivesEachRouteToItsLastWaypoint) {
  const std::vector<Box> a = {{0, 2000, 400, 400}, {-4000, 2000, 400, 400}, {-4000, -2000, 400, 400},
                              {0, -2000, 400, 400}, {0, -6000, 120, 120}};
  struct Case {
    bool b;
    i16 first;
    i16 top, last;
  } cases[] = {{false, 576 + 22, 818, 5}, {true, 22, 814, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.b ? "route B" : "route A");
    SetUp();
    std::vector<Box> b(a.begin(), a.begin() + 3);
    b.push_back(a[4]);
    load(kOverlays[0], a, b);
    const Ps1Address r = place(0, 6000, 0, c.b);
    start(r);
    tick();
    EXPECT_EQ(speed(r), c.first);
    std::vector<i16> reached_at;
    i16 top = 0, slowest_near = 10000;
    int frames = 1;
    while (obj(r).state == 1 && frames < 1000) {
      const i16 yaw = obj(r).angle[1], v = speed(r), idx = index(r);
      tick();
      ++frames;
      const i32 turn = c_s16(c_angle(obj(r).angle[1] - yaw + 2048) - 2048);
      // 32 a frame, or the whole of a difference below 64 at once.
      EXPECT_LT(std::abs(turn), 64) << frames;
      if (obj(r).state == 1) {
        EXPECT_EQ(obj(r).vel[2], 4 * turn) << frames;
        EXPECT_EQ(obj(r).angle[2], c_angle(turn >> 1)) << frames;
        EXPECT_TRUE(std::abs(speed(r) - v) == 22 || speed(r) == v) << frames;
      }
      top = std::max(top, speed(r));
      const i16 dx = ps1_load<i16>(k_.work + stg::kWaypointWorkTarget),
                dz = ps1_load<i16>(k_.work + stg::kWaypointWorkTarget + 4);
      if (dx * dx + dz * dz <= 16384 && obj(r).state == 1) {
        EXPECT_LT(speed(r), v) << frames;
        slowest_near = std::min(slowest_near, speed(r));
      }
      if (index(r) != idx) reached_at.push_back(idx);
    }
    std::vector<i16> in_order;
    for (i16 i = 1; i <= c.last; ++i) in_order.push_back(i);
    EXPECT_EQ(reached_at, in_order);
    EXPECT_EQ(top, c.top);
    EXPECT_LT(slowest_near, top);
    // Stopped in the last box in the frame it entered it.
    EXPECT_EQ(obj(r).state, 0);
    EXPECT_EQ(obj(r).step, 0);
    EXPECT_EQ(speed(r), 0);
    EXPECT_EQ(obj(r).vel[2], 0);
    EXPECT_EQ(obj(r).angle[0], 0);
    EXPECT_EQ(obj(r).angle[2], 0);
    EXPECT_EQ(index(r), c.last + 1);
    const std::vector<i32> stop = at(r);
    EXPECT_LE(std::abs(stop[0]), 60);
    EXPECT_LE(std::abs(stop[2] + 6000), 60);
    const i16 yaw = obj(r).angle[1];
    ticks(100);
    EXPECT_EQ(at(r), stop);
    EXPECT_EQ(obj(r).angle[1], yaw);
    EXPECT_EQ(obj(r).state, 0);
    EXPECT_EQ(obj(r).flags & 0x02, 0x02);
  }
}

// A narrow box beside the start, at 32 yaw units a frame, is circled and never
// entered: the route waits on it as its stage data has it.
TEST_F(Waypoint, CirclesABoxItCannotTurnInto) {
  load(kOverlays[1], {{2200, 2000, 16, 16}});
  const Ps1Address r = place(2000, 2000);
  start(r);
  i32 nearest = 100000;
  for (int f = 0; f < 600; ++f) {
    tick();
    nearest = std::min(nearest, func_800302E4(r + 0x14, point(2200, 2000)));
  }
  EXPECT_EQ(index(r), 1);
  EXPECT_EQ(obj(r).state, 1);
  EXPECT_GT(nearest, 8);
}

// Every fourth frame of the route, its first frame among them, four puffs of
// kind 0x83 about the actor from the offset set its frame's draw chose; with
// fewer slots free only that many, with none no puff.
TEST_F(Waypoint, LeavesPuffsEveryFourthFrame) {
  load(kOverlays[0], {{2000, -8000, 16, 16}});
  fc_ = 3;
  const Ps1Address r = place(2000, 2000);  // frame counter 3
  start(r);
  std::set<u32> sets;
  for (int f = 0; f < 24; ++f) {
    const u32 set = rand_ahead(0) & 3;
    const bool puffing = (fc_ & 3) == 0;
    const size_t was = puffs().size();
    tick();
    const std::vector<std::string> now = puffs();
    ASSERT_EQ(now.size(), was + (puffing ? 4 : 0)) << f;
    if (!puffing) continue;
    sets.insert(set);
    for (u32 i = 0; i < 4; ++i)
      EXPECT_EQ(now[was + i], "131/1 f1 @" + std::to_string(obj(r).pos[0] + 2 * static_cast<i32>(i) - 3) + "," +
                                  std::to_string(-1 - static_cast<i32>(i)) + "," +
                                  std::to_string(obj(r).pos[2] + 10 + 4 * static_cast<i32>(set)))
          << f << " " << i;
  }
  EXPECT_GT(sets.size(), 1u);

  struct Case {
    u32 free, puffs;
  } cases[] = {{2, 2}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.free);
    SetUp();
    load(kOverlays[0], {{2000, -8000, 16, 16}});
    fc_ = 3;
    const Ps1Address q = place(2000, 2000);
    start(q);
    fill_effects(c.free);
    const size_t was = kit_live_effects().size();
    tick();  // frame counter 4
    EXPECT_EQ(puffs().size(), c.puffs);
    EXPECT_EQ(kit_live_effects().size(), was + c.puffs);
  }
}

// Mode 2 runs the stage's release, which frees the record at the frame's end.
TEST_F(Waypoint, ModeTwoFreesIt) {
  load(kOverlays[2]);
  const Ps1Address r = place(2000, 2000);
  start(r);
  tick();
  obj(r).mode = 2;
  tick();
  EXPECT_EQ(ps1_r32(kPool60.occupancy) & pool_bit(2), 0u);
  EXPECT_EQ(obj(r).flags, 0);
}

}  // namespace
