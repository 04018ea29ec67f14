// Solid bodies pushing, carrying and striking records through the contact
// queue, with the map's own part tests over a synthetic source shape.
#include <gtest/gtest.h>

#include "tests/game/kit/actor_kit.h"
#include "tests/game/kit/map_kit.h"

namespace {

constexpr Ps1Address kModel = 0x80120000, kGroups = 0x80120010, kParts = 0x80120040;
constexpr Ps1Address kBodyBox = 0x80120080;

class Contacts : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    kit_math_tables();
    KitMap map(4, 4);  // installs the shape tests the footprints use
    Hit_queues_reset();
    kit_box(kBodyBox, -20, 20, -20, 20, -60, 0);
  }
  // A 200 x 200 crate, 100 high, standing with its base at the source point.
  Ps1Address crate(i32 x, i32 y, i32 z, u16 shape = 1, u16 part_flags = 0) {
    const Ps1Address rec = kit_place(kPool20, 0, 1);
    ps1_w32(kModel, kGroups);
    ps1_rec<MapPartGroup>(kGroups) = {-100, 100, -100, 100, kParts, 1};
    ps1_rec<MapPartGroup>(kGroups + 16) = {0, 0, 0, 0, 0, 0};
    ps1_rec<MapPart>(kParts) = {-100, 0, shape, part_flags};
    auto& r = ps1_rec<ActorRecord>(rec);
    r.model = kModel;
    place(rec, x, y, z, x, y, z);
    return rec;
  }
  static void place(Ps1Address rec, i32 x, i32 y, i32 z, i32 px, i32 py, i32 pz) {
    auto& r = ps1_rec<ObjectRecord>(rec);
    const i32 p[3] = {x, y, z}, q[3] = {px, py, pz};
    for (int a = 0; a < 3; ++a) {
      r.pos[a] = c_s16(p[a]);
      r.pos_fx[a] = p[a] << 16;
      r.prev_pos[a] = c_s16(q[a]);
      r.prev_pos_fx[a] = q[a] << 16;
    }
  }
  Ps1Address player(i32 x, i32 y, i32 z, i32 px, i32 py, i32 pz) {
    ps1_w32(kPlayerPresenceMaskAddr, pool_bit(0));
    auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
    p.flags = 1;
    p.collision_vec = kBodyBox;
    place(kPlayerRecordAddr, x, y, z, px, py, pz);
    return kPlayerRecordAddr;
  }
  static i32 x_of(Ps1Address r) { return ps1_rec<ObjectRecord>(r).pos[0]; }
  static i32 y_of(Ps1Address r) { return ps1_rec<ObjectRecord>(r).pos[1]; }
  static i32 z_of(Ps1Address r) { return ps1_rec<ObjectRecord>(r).pos[2]; }
  static i16 hit_of(Ps1Address r) { return ps1_rec<ObjectRecord>(r).hit_result; }
};

TEST_F(Contacts, ASolidPushesAWalkerBackOutOfEachSide) {
  struct Case {
    i32 px, pz, x, z;  // previous and current position of the walker
    u16 code;          // moved bits and dominant axis
    i32 axis, limit;   // the pushed coordinate stays at or outside the widened side
  };
  // The crate spans 900..1100; with the body's 20 the sides are at 880 and 1120.
  const Case cases[] = {
      {870, 1000, 890, 1000, 0x0100 | 1, 0, 880},   // from -x: pushed toward -x
      {1130, 1000, 1110, 1000, 0x0200 | 2, 0, -1120},
      {1000, 870, 1000, 890, 0x0400 | 3, 2, 880},
      {1000, 1130, 1000, 1110, 0x0800 | 4, 2, -1120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.px * 10000 + c.pz);
    SetUp();
    const Ps1Address src = crate(1000, 0, 1000);
    const Ps1Address pl = player(c.x, 0, c.z, c.px, 0, c.pz);
    func_80051B68(src, 0, -1, 0);
    Hit_queue_target(pl);
    Contact_run_queue();
    EXPECT_EQ(static_cast<u16>(hit_of(pl)), c.code);
    const i32 v = c.axis == 0 ? x_of(pl) : z_of(pl);
    if (c.limit > 0)
      EXPECT_LE(v, c.limit);
    else
      EXPECT_GE(v, -c.limit);
    EXPECT_EQ(y_of(pl), 0);
    // Both lists start again for the next frame.
    EXPECT_EQ(ps1_r32(kContactQueueWriteAddr), kContactQueueAddr);
    EXPECT_EQ(ps1_r32(kHitTargetWriteAddr), kHitTargetListAddr);
  }
}

TEST_F(Contacts, AWalkerClearOfTheSolidOrTheSolidItselfIsNotPushed) {
  const Ps1Address src = crate(1000, 0, 1000);
  const Ps1Address pl = player(860, 0, 1000, 850, 0, 1000);  // 20 short of the side
  func_80051B68(src, 0, -1, 0);
  Hit_queue_target(pl);
  Hit_queue_target(src);  // a source never pushes itself
  place(src, 1000, 0, 1000, 1000, 0, 1000);
  Contact_run_queue();
  EXPECT_EQ(hit_of(pl), 0);
  EXPECT_EQ(x_of(pl), 860);
  EXPECT_EQ(x_of(src), 1000);
  EXPECT_EQ(hit_of(src), 0);
}

TEST_F(Contacts, TheFloorProbeTakesAPointOnTheTopAndRefusesOneMoreThan32Above) {
  const Ps1Address src = crate(1000, 0, 1000);
  struct Case {
    i32 y, want;
  };
  // The top is at -100 (feet at the point: the body box's foot offset is 0).
  for (const Case c : {Case{-100, 1}, Case{-132, 1}, Case{-133, 0}, Case{-60, 1}}) {
    const Ps1Address pl = player(1000, c.y, 1000, 1000, c.y, 1000);
    Map_set_probe_vector(kBodyBox);
    kit_words(0x80121000, {1000u << 16, 0, 1000u << 16});
    EXPECT_EQ(Contact_probe_floor(pl, src, 0x80121000, 1), c.want) << c.y;
    if (c.want) EXPECT_EQ(static_cast<i32>(ps1_r32(kSurfaceWorkAddr + 4)), -100 << 16);
  }
}

TEST_F(Contacts, ALiftCarriesItsRiderAndALeavingRiderTakesItsSpeed) {
  const Ps1Address lift = crate(1000, 0, 1000);
  // The rider stands on the top; the lift rises 8 this frame.
  const Ps1Address pl = player(1000, -100, 1000, 1000, -100, 1000);
  auto& p = ps1_rec<PlayerRecord>(pl);
  place(lift, 1000, -8, 1000, 1000, 0, 1000);
  func_80051B68(lift, 3, -1, 0);
  Hit_queue_target(pl);
  Contact_run_queue();
  EXPECT_EQ(y_of(pl), -108);  // snapped onto the risen top
  EXPECT_EQ(p.carried, 1);
  EXPECT_EQ(ps1_r32(pl + 0xC0), lift);
  // Off the lift's footprint: the rider leaves and takes its speed, with the
  // extra lift of a rider not on the ground.
  place(pl, 1500, -108, 1000, 1500, -108, 1000);
  ps1_rec<ObjectRecord>(lift).vel[0] = 30;
  ps1_rec<ObjectRecord>(lift).vel[1] = -20;
  p.airborne = 0;
  func_80051B68(lift, 3, -1, 0);
  Hit_queue_target(pl);
  Contact_run_queue();
  EXPECT_EQ(static_cast<u16>(hit_of(pl)), kContactLeftCarrier);
  EXPECT_EQ(p.vel[0], 30);
  EXPECT_EQ(p.vel[1], -20 - 512);
  EXPECT_EQ(p.carried, 0);
  EXPECT_EQ(ps1_r32(pl + 0xC0), 0u);
}

TEST_F(Contacts, TwoSolidsBothPushInOneFrameAndTheLastCodeStays) {
  // The walker steps diagonally into the inner corner of two crates: one
  // ahead along x (sides widened to 1080..1320 x 880..1120), one ahead along z
  // (880..1120 x 1080..1320).
  const Ps1Address a = crate(1200, 0, 1000);
  const Ps1Address b = kit_place(kPool20, 1, 1);
  ps1_rec<ActorRecord>(b).model = kModel;
  place(b, 1000, 0, 1200, 1000, 0, 1200);
  const Ps1Address pl = player(1090, 0, 1090, 1070, 0, 1070);
  func_80051B68(a, 2, -1, 0);
  func_80051B68(b, 2, -1, 0);
  Hit_queue_target(pl);
  Contact_run_queue();
  EXPECT_LE(x_of(pl), 1080);  // out of the first along -x
  EXPECT_LE(z_of(pl), 1080);  // then out of the second along -z
  EXPECT_EQ(static_cast<u16>(hit_of(pl)), 0x0400 | 3);  // the second push's code
}

TEST_F(Contacts, ATurnedBodyLeavesARiderItDoesNotPushWhereItStands) {
  const Ps1Address src = crate(1000, 0, 1000);
  auto& s = ps1_rec<ObjectRecord>(src);
  s.angle[1] = s.prev_angle[1] = 1024;  // a quarter turn, not turning this frame
  const Ps1Address pl = player(1050, -100, 1020, 1050, -100, 1020);
  for (int frame = 0; frame < 2; ++frame) {
    func_80051B68(src, 1, -1, 0);
    Hit_queue_target(pl);
    Contact_run_queue();
    EXPECT_EQ(hit_of(pl), 0);
    EXPECT_EQ(x_of(pl), 1050);
    EXPECT_EQ(y_of(pl), -100);
    EXPECT_EQ(z_of(pl), 1020);
  }
}

TEST_F(Contacts, QueuesRefuseRecordsNeitherLiveNorDrawnAndStayInsideTheirSpace) {
  const Ps1Address src = crate(1000, 0, 1000);
  ps1_rec<ObjectRecord>(src).flags = 0;
  func_80051B68(src, 0, -1, 0);
  EXPECT_EQ(ps1_r32(kContactQueueWriteAddr), kContactQueueAddr);
  ps1_rec<ObjectRecord>(src).flags = 2;
  for (int i = 0; i < 70; ++i) func_80051B68(src, 0, -1, 0);
  EXPECT_EQ(ps1_r32(kContactQueueWriteAddr), kContactQueueAddr + 64 * sizeof(ContactRequest));
  const Ps1Address pl = player(0, 0, 0, 0, 0, 0);
  ps1_rec<ObjectRecord>(pl).hit_result = 7;
  for (int i = 0; i < 250; ++i) Hit_queue_target(pl);
  EXPECT_EQ(ps1_r32(kHitTargetWriteAddr), kHitTargetListAddr + 4 * kHitTargetRoom);
  EXPECT_EQ(hit_of(pl), 0);
  EXPECT_EQ(ps1_r32(kHitTargetListAddr + 4 * kHitTargetRoom), 0u);  // the next word is untouched
}

TEST_F(Contacts, ASmallRecordIsNeverATargetAndABadFootprintCodeIsFatal) {
  // A class-0xE0 record has no target fields: it is not queued and its
  // neighbour's bytes where +0x7C would be stay.
  const Ps1Address small = kit_place(kPoolE0, 0, 1);
  ps1_w16(small + 0x7C, 0x1234);
  Hit_queue_target(small);
  EXPECT_EQ(ps1_r32(kHitTargetWriteAddr), kHitTargetListAddr);
  EXPECT_EQ(ps1_r16(small + 0x7C), 0x1234);
  const Ps1Address src = crate(1000, 0, 1000, 0x91);
  const Ps1Address pl = player(890, 0, 1000, 870, 0, 1000);
  func_80051B68(src, 0, -1, 0);
  Hit_queue_target(pl);
  EXPECT_DEATH(Contact_run_queue(), "shape code 0x0091");
}

TEST_F(Contacts, ReflectingASpeedByTheAxesThatWereHit) {
  struct Case {
    i16 in[3];
    u32 code;
    i16 out[3];
    i32 set;
  };
  const Case cases[] = {
      {{100, 0, -50}, 0x0500, {-50, 0, -100}, 1},  // corner: magnitudes swap
      {{-100, 5, 7}, 0x0200, {100, 5, 7}, 1},
      {{100, 5, 7}, 0x0800, {100, 5, 7}, 1},
      {{1, -40, 2}, 0x2000, {1, 40, 2}, 1},
      {{1, 40, 2}, 0x1000, {1, -40, 2}, 1},
      {{1, 2, 3}, 0x0001, {1, 2, 3}, 0},
  };
  for (const Case& c : cases) {
    for (int a = 0; a < 3; ++a) ps1_store<i16>(0x80121000 + 2 * a, c.in[a]);
    EXPECT_EQ(Contact_reflect_speed(0x80121000, c.code), c.set);
    for (int a = 0; a < 3; ++a) EXPECT_EQ(ps1_load<i16>(0x80121000 + 2 * a), c.out[a]) << c.code << " " << a;
  }
}

TEST_F(Contacts, AProbeOfARecordThatMetASphereEndsAtOnce) {
  const Ps1Address r = kit_place(kPool10, 0, 1);
  ps1_w32(r + 0xC4, 0x20000005);
  EXPECT_EQ(Contact_probe_and_damage(r, 3), 0x7FFFu);
}

TEST_F(Contacts, ARiderTurnsAndMovesWithItsCarrier) {
  const Ps1Address lift = crate(1000, 0, 1000);
  auto& l = ps1_rec<ObjectRecord>(lift);
  place(lift, 1010, 0, 1000, 1000, 0, 1000);
  l.angle[1] = 1024;  // a quarter turn this frame
  l.prev_angle[1] = 0;
  const Ps1Address rider = kit_place(kPool20, 2, 1);
  place(rider, 1100, -100, 1000, 1100, -100, 1000);
  Contact_carry_actor_pose(rider, lift);
  const auto& r = ps1_rec<ObjectRecord>(rider);
  // 100 along +x of the old centre turns a quarter and follows the new centre.
  EXPECT_NEAR(r.pos[0], 1010, 1);
  EXPECT_NEAR(std::abs(r.pos[2] - 1000), 100, 1);
  EXPECT_EQ(r.pos[1], -100);
  EXPECT_EQ(r.angle[1], 1024);
  // A carrier id with bit 7 carries nothing.
  ps1_w8(lift + 1, 0x80);
  place(rider, 1100, -100, 1000, 1100, -100, 1000);
  Contact_carry_actor_pose(rider, lift);
  EXPECT_EQ(r.pos[0], 1100);
}

TEST_F(Contacts, TheFallStarterPutsThePlayerIntoItsFall) {
  const Ps1Address pl = player(0, 0, 0, 0, 0, 0);
  EXPECT_EQ(Actor_fall_start(pl), 4);
  const auto& p = ps1_rec<PlayerRecord>(pl);
  EXPECT_EQ(p.state, 7);
  EXPECT_EQ(p.step, 4);
  EXPECT_EQ(p.airborne, 1);
  EXPECT_EQ(ps1_load<i16>(pl + 0xAC), -238);
  EXPECT_EQ(ps1_r8(pl + 0x175) & 1, 1);
}

}  // namespace
