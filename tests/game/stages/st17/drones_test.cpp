// The air battle's drones on stage 0x17: the class-0x60 kind-7 records flown
// by the object frames through the overlay's mode and subtype tables, over an
// open 32 x 32-cell map, with the seeded psyq_rand predicted.
#include <array>
#include <string>
#include <vector>

#include "game/actors/actors.h"
#include "game/stages/st17/st17.h"
#include "tests/game/stage/enemies/foe_fixture.h"

namespace {

constexpr Ps1Address kModes = 0x8011C1F8, kSubtypes = 0x8011C204;
constexpr Ps1Address kSidewaysCells = 0x8011C210, kHomingCells = 0x8011C21C;
constexpr Ps1Address kKinds60 = 0x801C0400;
constexpr Ps1Address kAimPoint = 0x800B5558;
constexpr u8 kDroneKind = 7;

class DroneTest : public FoeTest {
 protected:
  void SetUp() override {
    FoeTest::SetUp();
    stage(0x17);
    // Open ground over x and z 0-16383.
    ps1_rec<StageSubgridRow>(kStageSubgridTableAddr) = {64, 64, 32, 32, kKitAreaCells};
    KitMap(32, 32, kKitAreaCells, kStageTileArray, kKitAreaTileData).terrain_all(0);
    std::vector<u32> kinds(8, 0);
    kinds[kDroneKind] = game_fn_addr(st17::St17_run_kind_07_drift_state);
    for (u32 k = 0; k < kinds.size(); ++k) ps1_w32(kKinds60 + 4 * k, kinds[k]);
    ps1_w32(kScratchKindTable60, kKinds60);
    kit_words(kModes, {game_fn_addr(st17::St17_init_random_drift_motion),
                       game_fn_addr(st17::St17_step_kind_07_drift_motion),
                       game_fn_addr(st17::St17_finish_kind_07_drift_motion)});
    kit_words(kSubtypes, {game_fn_addr(st17::St17_step_actor_linear_drift),
                          game_fn_addr(st17::St17_step_actor_random_drift),
                          game_fn_addr(st17::St17_step_target_drift)});
    // Pair n of the sideways table is (0x10 n, 0x80 + n); byte n of the
    // homing table is 0x40 + n.
    for (u8 n = 0; n < 6; ++n) kit_bytes(kSidewaysCells + 2 * n, std::array<u8, 2>{u8(0x10 * n), u8(0x80 + n)}.data(), 2);
    for (u8 n = 0; n < 32; ++n) ps1_w8(kHomingCells + n, 0x40 + n);
    psyq_srand(1);
    seed_calls_ = psyq_rand_calls();
  }

  // The draw k places after the last one made.
  i32 rand_ahead(u32 k = 0) const {
    u32 x = 1;
    for (u32 i = 0; i <= psyq_rand_calls() - seed_calls_ + k; ++i) x = x * 1103515245u + 12345u;
    return static_cast<i32>((x >> 16) & 0x7FFF);
  }

  // A drone as the boss's launch leaves it: taken from the pool, live, with
  // its subtype, spawn bytes and position.
  static Ps1Address drone(u8 subtype, std::array<u8, 4> spawn, i32 x, i32 y, i32 z) {
    const Ps1Address r = func_80031518();
    EXPECT_NE(r, 0u);
    ps1_w8(r, 1);
    ps1_w8(r + 2, kDroneKind);
    ps1_w8(r + 3, subtype);
    kit_bytes(r + 0x0C, spawn.data(), 4);
    put(r, x, y, z);
    if (subtype == 2) ps1_w32(r + 0xCC, kAimPoint);
    return r;
  }
  // One object frame; the spheres queued before its pair pass are kept in
  // queued() and value().
  static void frame() {
    ps1_w32(kNearObjectCountAddr, 0);
    kit_object_frame(+[] {
      queued() = {};
      for (u32 i = 0; i < ps1_r32(kNearObjectCountAddr); ++i)
        queued().push_back({ps1_rec<NearObjectEntry>(kNearObjectQueueAddr + 12 * i),
                            ps1_r32(kNearObjectValuesAddr + 4 * i)});
    });
  }
  struct Queued {
    NearObjectEntry entry;
    u32 value;
  };
  static std::vector<Queued>& queued() {
    static std::vector<Queued> q;
    return q;
  }
  static i32 hs(Ps1Address a) { return ps1_load<i16>(a); }
  static bool live(Ps1Address r) { return ps1_r8(r) != 0; }
  static u32 bursts() {
    u32 n = 0;
    for (u32 i = 0; i < kEffectSlots; ++i) {
      const Ps1Address e = (i < 32 ? kEffectBank0.first : kEffectBank1.first) + 72 * (i % 32);
      if ((ps1_r8(e) & 1) && ps1_r8(e + 2) == 0x80 && ps1_r8(e + 3) == 0x41) ++n;
    }
    return n;
  }
  static std::vector<i32> vel(Ps1Address r) { return {hs(r + 0x44), hs(r + 0x46), hs(r + 0x48)}; }
  static std::vector<i32> acc(Ps1Address r) { return {hs(r + 0x4C), hs(r + 0x4E), hs(r + 0x50)}; }
  static std::string cell(Ps1Address r) { return std::to_string(ps1_r8(r + 0x96)) + "," + std::to_string(ps1_r8(r + 0x97)); }
  // Frames (at most `limit`) until the drone's mode is 2; -1 if never.
  static int frames_to_end(Ps1Address r, int limit) {
    for (int f = 1; f <= limit; ++f) {
      frame();
      if (ps1_r8(r + 8) == 2) return f;
    }
    return -1;
  }

  u32 seed_calls_ = 0;
};

TEST_F(DroneTest, SidewaysStartSetsFarXSpeedSpriteAndHitValue) {
  struct Case {
    u8 subtype, direction;
  };
  for (const Case c : {Case{0, 0}, Case{0, 1}, Case{1, 0}, Case{1, 1}}) {
    SCOPED_TRACE(std::to_string(c.subtype) + "/" + std::to_string(c.direction));
    SetUp();
    const Ps1Address r = drone(c.subtype, {c.direction, 3, 0, 9}, 8000, -300, 4000);
    for (u32 i = 0; i < 16; i += 4) ps1_w32(r + 0xBC + i, 0xA5A5A5A5);
    const i32 rnd = rand_ahead();
    frame();
    const Ps1Address w = r + 0xD0;
    const i32 reach = 6400 + (rnd & 15), speed = 80 + ((rnd >> 2) & 3);
    EXPECT_EQ(hs(w + 0x0A), c.direction ? 8000 + reach : 8000 - reach);
    EXPECT_EQ(vel(r), (std::vector<i32>{c.direction ? speed : -speed, 0, 0}));
    EXPECT_EQ(ps1_load<u64>(r + 0x88), 0x2C8080803D08000Eull);
    EXPECT_EQ(cell(r), "0,128");
    EXPECT_EQ(hs(w + 0x0C), 9 + 2 * 3);
    EXPECT_EQ(hs(r + 0x98), 64);
    EXPECT_EQ((std::vector<i32>{hs(r + 0x90), hs(r + 0x92), hs(r + 0x94)}), (std::vector<i32>{8000, -300, 4000}));
    for (u32 i = 0; i < 16; i += 4) EXPECT_EQ(ps1_r32(r + 0xBC + i), 0u);
    EXPECT_EQ(ps1_r8(r + 8), 1);
    EXPECT_EQ(ps1_r8(r) & 2, 2);
    EXPECT_EQ(queued().size(), 0u) << "the start registers nothing";
  }
}

TEST_F(DroneTest, HomingStartPushesByLaunchSlot) {
  for (u8 slot = 0; slot < 8; ++slot) {
    SCOPED_TRACE(slot);
    SetUp();
    const Ps1Address r = drone(2, {slot, 0, 0, 4}, 8000, -300, 4000);
    const i32 rnd = rand_ahead();
    frame();
    const i32 ax[8] = {-32 - (rnd & 15), -16 - (rnd & 7), 16 + (rnd & 7), 32 + (rnd & 15),
                       32 + (rnd & 15),  16 + (rnd & 7),  -16 - (rnd & 7), -32 - (rnd & 15)};
    const i32 ay = 32 + ((rnd >> 3) & 15);
    EXPECT_EQ(acc(r), (std::vector<i32>{ax[slot], slot & 1 ? ay : -ay, -16}));
    EXPECT_EQ(ps1_r8(r + 0xD0 + 0x0E), (rnd >> 6) & 15);
    EXPECT_EQ(ps1_load<u64>(r + 0x88), 0x2C8080803C48000Eull);
    EXPECT_EQ(cell(r), "64,65");
  }
}

// The straight drone moves by its speed, shows its six pairs two frames each,
// and past its far x bursts once and frees itself a frame later; flying off
// the map ends it the same way.
TEST_F(DroneTest, StraightFlightAnimatesAndEndsPastItsFarX) {
  struct Case {
    u8 direction;
    i32 x;
    bool leaves_map;
  };
  for (const Case c : {Case{0, 8000, false}, Case{1, 1000, false}, Case{0, 3000, true}}) {
    SCOPED_TRACE(std::to_string(c.direction) + " from " + std::to_string(c.x));
    SetUp();
    const Ps1Address r = drone(0, {c.direction, 0, 0, 0}, c.x, -300, 4000);
    frame();
    const i32 vx = hs(r + 0x44), end = hs(r + 0xD0 + 0x0A);
    i32 x = c.x;
    int f = 0;
    while (ps1_r8(r + 8) == 1 && f < 200) {
      frame();
      x += vx;
      EXPECT_EQ(hs(r + 0x14), x);
      EXPECT_EQ(ps1_load<i32>(r + 0x1C), x << 16);
      EXPECT_EQ(hs(r + 0x90), x);
      EXPECT_EQ(cell(r), std::to_string(0x10 * ((f / 2) % 6)) + "," + std::to_string(0x80 + (f / 2) % 6));
      ++f;
    }
    if (c.leaves_map) {
      EXPECT_LT(x, 0) << "ended as it left the map";
      EXPECT_GE(x - vx, 0);
    } else {
      EXPECT_TRUE(c.direction ? x > end : x < end);
      EXPECT_FALSE(c.direction ? x - vx > end : x - vx < end) << "ended on the first frame past its far x";
    }
    EXPECT_EQ(ps1_r8(r + 8), 2);
    EXPECT_EQ(bursts(), 0u);
    frame();
    EXPECT_EQ(bursts(), 1u);
    EXPECT_TRUE(live(r));
    frame();
    EXPECT_FALSE(live(r));
    EXPECT_EQ(ps1_r32(kPool60.occupancy), 0u);
    EXPECT_EQ(bursts(), 1u);
  }
}

// Each fly frame registers the drone's sphere with its hit value; a shot's
// class bits end it without registering, and a shot in the frame it passes
// its far x still ends it once.
TEST_F(DroneTest, RegistersItsSphereAndEndsOnceWhenShot) {
  const Ps1Address r = drone(0, {0, 2, 1, 5}, 8000, -300, 4000);
  frame();
  frame();
  ASSERT_EQ(queued().size(), 1u);
  const NearObjectEntry e = queued()[0].entry;
  EXPECT_EQ((e.flags & 0x1FF) * 4, 64);
  EXPECT_EQ(e.flags & 0xE000, 0x8000);
  EXPECT_EQ(e.link >> 24, ps1_r8(r + 1));
  EXPECT_EQ(e.link & 0x7FFFFF, (r + 0xBC) & 0x7FFFFF);
  EXPECT_EQ(queued()[0].value, 0x4000000u | (5 + 2 * 2));
  EXPECT_EQ(ps1_r32(r + 0xC0) & 0xFF, 0x80u) << "marked with 0x80";
  // A touch without shot classes is cleared and the drone flies on.
  ps1_w32(r + 0xBC, 0x00000007);
  frame();
  EXPECT_EQ(ps1_r8(r + 8), 1);
  EXPECT_EQ(ps1_r32(r + 0xBC), 0u);
  // Fly to one frame before the far x, then shoot it in the crossing frame.
  const i32 end = hs(r + 0xD0 + 0x0A), vx = hs(r + 0x44);
  while (hs(r + 0x14) + vx >= end) frame();
  ps1_w32(r + 0xBC, 0x38000010);
  frame();
  EXPECT_LT(hs(r + 0x14), end);
  EXPECT_EQ(queued().size(), 0u) << "not registered in the frame it is shot";
  EXPECT_EQ(ps1_r8(r + 8), 2);
  for (int f = 0; f < 4; ++f) frame();
  EXPECT_EQ(bursts(), 1u);
  EXPECT_FALSE(live(r));
}

TEST_F(DroneTest, UnmarkedDroneRegistersWithoutMarker) {
  const Ps1Address r = drone(1, {0, 0, 0, 7}, 8000, -300, 4000);
  frame();
  frame();
  ASSERT_EQ(queued().size(), 1u);
  EXPECT_EQ(queued()[0].value, 0x4000007u);
  EXPECT_EQ(ps1_r32(r + 0xC0) & 0xFF, 0u);
}

// The brake: past a random turn x it sheds 16 of its speed and sinks for 16
// frames, then flies on at what it has.
TEST_F(DroneTest, BrakeTurnsSinksThenFliesOn) {
  const Ps1Address r = drone(1, {0, 0, 0, 0}, 3000, -300, 4000);
  frame();
  const i32 vx = hs(r + 0x44);
  const i32 turn = (rand_ahead() & 7) * 132 + 928;
  frame();
  EXPECT_EQ(hs(r + 0xD0 + 0x08), turn);
  EXPECT_EQ(ps1_r8(r + 9), 1);
  int frames = 0;
  while (ps1_r8(r + 9) == 1 && frames < 100) {
    frame();
    ++frames;
  }
  EXPECT_LT(hs(r + 0x14) - vx, turn);
  EXPECT_GE(hs(r + 0x14) - 2 * vx, turn) << "braking in the frame after it passed the turn x";
  EXPECT_EQ(vel(r), (std::vector<i32>{vx, 0, 0}));
  std::vector<i32> ys;
  for (int f = 0; f < 16; ++f) {
    const i32 y = hs(r + 0x16);
    frame();
    ys.push_back(hs(r + 0x16) - y);
  }
  EXPECT_EQ(ps1_r8(r + 9), 2);
  EXPECT_EQ(vel(r), (std::vector<i32>{vx + 16, 16, 0}));
  EXPECT_EQ(ys, (std::vector<i32>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
  frame();
  EXPECT_EQ(ps1_r8(r + 9), 3);
  const i32 x = hs(r + 0x14);
  frame();
  EXPECT_EQ(hs(r + 0x14), x + vx + 16);
  EXPECT_EQ(vel(r), (std::vector<i32>{vx + 16, 16, 0}));
}

TEST_F(DroneTest, BrakeTowardPlusXTurnsAtTheNegatedX) {
  const Ps1Address r = drone(1, {1, 0, 0, 0}, 500, -300, 4000);
  frame();
  const i32 turn = (rand_ahead() & 7) * 132 + 928;
  frame();
  EXPECT_EQ(hs(r + 0xD0 + 0x08), -turn);
  frame();
  EXPECT_EQ(ps1_r8(r + 9), 2) << "already past a negative turn x";
}

// The homing drone: a 16-frame burst dying away, the 64-frame weave, the
// approach and the close-in, each move with its random jitter, until it is
// within 39 of the point on every axis.
TEST_F(DroneTest, HomingBurstsWeavesAndClosesInOnItsPoint) {
  ps1_rec<GteVectorShort>(kAimPoint) = {9000, -2500, 7000, 0};
  const Ps1Address r = drone(2, {2, 0, 0, 0}, 6000, -2000, 5000);
  ps1_w8(r + 0x0D, 0);
  frame();
  const std::vector<i32> a = acc(r);
  std::vector<i32> p = {6000, -2000, 5000};
  const auto step = [&](std::vector<i32> v) {
    const i32 rnd = rand_ahead();
    frame();
    p[0] += v[0] + ((rnd >> 2) & 3);
    p[1] += v[1] + ((rnd >> 4) & 3);
    p[2] += v[2];
    EXPECT_EQ((std::vector<i32>{hs(r + 0x14), hs(r + 0x16), hs(r + 0x18)}), p);
  };
  for (i32 c = 0; c < 16; ++c) {
    SCOPED_TRACE(c);
    std::vector<i32> v(3);
    for (int k = 0; k < 3; ++k) v[k] = a[k] / 16 * (16 - c);
    step(v);
    EXPECT_EQ(cell(r), "64,65");
  }
  step({0, 0, 0});
  EXPECT_EQ(ps1_r8(r + 9), 1);
  EXPECT_EQ(acc(r), (std::vector<i32>{0, 0, 0}));
  // The weave: y acceleration +1, 0, -1, 0, +1 on its beats.
  i32 vy = 0, ay = 0;
  std::vector<std::string> cells;
  for (i32 c = 0; c < 64; ++c) {
    if (c < 4 || (c >= 56 && c < 60)) ay = 1;
    if ((c >= 8 && c < 12) || (c >= 40 && c < 44)) ay = 0;
    if (c >= 24 && c < 28) ay = -1;
    vy += ay;
    step({0, vy, 0});
    if (c < 4) cells.push_back(cell(r));
  }
  EXPECT_EQ(cells, (std::vector<std::string>{"64,65", "66,67", "66,67", "68,69"}));
  step({0, 0, 0});
  EXPECT_EQ(ps1_r8(r + 9), 2);
  // The approach until an axis is within 1023, then the fast close-in.
  int frames = 0;
  while (ps1_r8(r + 9) == 2 && frames < 400) {
    std::vector<i32> v(3);
    const i32 t[3] = {9000, -2500, 7000};
    for (int k = 0; k < 3; ++k) {
      const i32 d = t[k] - p[k];
      v[k] = d > 0 ? (d >> 6) + 4 : (d >> 6) - 4;
    }
    step(v);
    ++frames;
  }
  EXPECT_EQ(ps1_r8(r + 9), 3);
  const bool slow = ps1_r8(r + 0xD0 + 0x0E) != 0;
  while (ps1_r8(r + 8) == 1 && frames < 800) {
    std::vector<i32> v(3);
    const i32 t[3] = {9000, -2500, 7000};
    for (int k = 0; k < 3; ++k) {
      const i32 d = t[k] - p[k];
      v[k] = slow ? (d > 0 ? (d >> 5) + 8 : (d >> 5) - 8) : (d > 0 ? (d >> 4) + 12 : (d >> 4) - 12);
    }
    step(v);
    ++frames;
  }
  EXPECT_EQ(ps1_r8(r + 8), 2);
  for (int k = 0; k < 3; ++k) EXPECT_LE(std::abs(hs(r + 0xD0 + 0x10 + 2 * k)), 39);
  frame();
  frame();
  EXPECT_EQ(bursts(), 1u);
  EXPECT_FALSE(live(r));
}

// A point that runs away keeps the drone chasing: state 3 still ends after
// 256 frames.
TEST_F(DroneTest, HomingOnARunawayPointEndsAfter256Frames) {
  ps1_rec<GteVectorShort>(kAimPoint) = {6000, -2000, 5000, 0};
  const Ps1Address r = drone(2, {0, 0, 0, 0}, 3000, -2000, 5000);
  frame();
  int frames = 0;
  while (ps1_r8(r + 9) != 3 && frames < 200) {
    frame();
    ++frames;
  }
  ASSERT_EQ(ps1_r8(r + 9), 3);
  for (int f = 1; f <= 300; ++f) {
    auto& t = ps1_rec<GteVectorShort>(kAimPoint);
    t.vx = c_s16(t.vx + 40);
    frame();
    if (ps1_r8(r + 8) == 2) {
      EXPECT_EQ(f, 256);
      break;
    }
    ASSERT_LT(f, 256) << "still flying";
  }
  EXPECT_GT(std::abs(hs(r + 0xD0 + 0x10)), 39);
}

}  // namespace
