// The motion step of launched objects and stage 04's thrown object flying
// into the stage kit's map: the clamp and its 16-bit wrap, the rounding, and
// the floor bounce, the rest and the wall glance with their sounds.
#include "game/stages/st04/st04.h"
#include "game/stages/st0b/st0b.h"
#include "tests/game/kit/actor_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

class LaunchedTest : public ObjectTest {
 protected:
  // A thrown object in the 0x60 pool, its previous position where it is now.
  static Ps1Address thrown(i16 x, i16 y, i16 z, i16 vx, i16 vy, i16 vz) {
    const Ps1Address r = kit_place(kPool60, 0, 3, 0x21);
    auto& o = ps1_rec<ObjectRecord>(r);
    const i16 p[3] = {x, y, z}, v[3] = {vx, vy, vz};
    for (int a = 0; a < 3; ++a) {
      o.pos[a] = o.prev_pos[a] = p[a];
      o.pos_fx[a] = o.prev_pos_fx[a] = c_sll(p[a], 16);
      o.vel[a] = v[a];
    }
    o.step = 1;
    return r;
  }
  static ObjectRecord& rec(Ps1Address r) { return ps1_rec<ObjectRecord>(r); }
};

TEST_F(LaunchedTest, VelocityTakesTheAccelerationIn16BitsThenTheClamp) {
  struct Case { i16 v, a; i32 want; };
  const Case cases[] = {
      {24576, 0, 24576}, {24570, 7, 24576}, {-24570, -7, -24576}, {100, -300, -200},
      {24576, 8192, -24576},    // 32768 wraps to -32768 before the clamp
      {-24576, -8193, 24576},   // -32769 wraps to 32767
  };
  for (const Case& c : cases) {
    const Ps1Address r = thrown(10, 20, 30, c.v, c.v, c.v);
    for (int a = 0; a < 3; ++a) rec(r).accel[a] = c.a;
    st0b::Stg_integrate_clamped_velocity(r);
    for (int a = 0; a < 3; ++a) {
      EXPECT_EQ(rec(r).vel[a], c.want) << c.v << " + " << c.a;
      EXPECT_EQ(rec(r).pos_fx[a], c_add(c_sll(10 * (a + 1), 16), c.want * 256));
    }
    EXPECT_EQ(rec(r).pos[0], 10);  // the i16 position is the caller's
  }
}

TEST_F(LaunchedTest, ThrownStepRoundsThePositionHalfUp) {
  const Ps1Address r = thrown(100, -50, 100, 128, -129, 127);  // half a unit, just over, just under
  st04::Stg_integrate_thrown_object(r);
  EXPECT_EQ(rec(r).pos[0], 101);
  EXPECT_EQ(rec(r).pos[1], -51);
  EXPECT_EQ(rec(r).pos[2], 100);
}

TEST_F(LaunchedTest, FloorHitAboveTheRestSpeedBouncesAtFiveEighths) {
  struct Case { i16 vy; bool rests; i16 vx_after, vy_after; i32 sound; };
  const Case cases[] = {
      {2561, false, 200, -1600, 313},
      {4000, false, 200, -2500, 313},
      {2560, true, 0, 0, 314},
  };
  for (const Case& c : cases) {
    const Ps1Address r = thrown(1000, -8, 1000, 400, c_s16(c.vy - 40), -400);
    rec(r).accel[1] = 40;
    rec(r).angle[0] = 77;
    kit_take_sounds();
    st04::Stg_integrate_thrown_object(r);
    EXPECT_EQ(st04::Stg_collide_thrown_object(r), c.rests ? 1 : 0) << c.vy;
    EXPECT_EQ(rec(r).pos[1], -1);  // put back on the floor
    EXPECT_EQ(rec(r).vel[0], c.vx_after) << c.vy;
    EXPECT_EQ(rec(r).vel[1], c.vy_after) << c.vy;
    EXPECT_EQ(rec(r).vel[2], -c.vx_after) << c.vy;
    EXPECT_EQ(kit_take_sounds(), std::vector<i32>{c.sound});
    EXPECT_EQ(rec(r).step, c.rests ? 0 : 1);
    EXPECT_EQ(rec(r).angle[0], c.rests ? 1024 : 77);
    EXPECT_EQ(rec(r).accel[1], c.rests ? 0 : 40);
  }
}

TEST_F(LaunchedTest, RestingObjectStaysPutAndWallsGlance) {
  // At rest the next steps leave it where it lies, silently.
  Ps1Address r = thrown(1000, -8, 1000, 0, 2500, 0);
  st04::Stg_integrate_thrown_object(r);
  ASSERT_EQ(st04::Stg_collide_thrown_object(r), 1);
  kit_take_sounds();
  for (int f = 0; f < 3; ++f) {
    auto& o = rec(r);
    for (int a = 0; a < 3; ++a) o.prev_pos[a] = o.pos[a], o.prev_pos_fx[a] = o.pos_fx[a];
    st04::Stg_integrate_thrown_object(r);
    st04::Stg_collide_thrown_object(r);
  }
  EXPECT_EQ(rec(r).pos[0], 1000);
  EXPECT_EQ(rec(r).pos[2], 1000);
  EXPECT_EQ(rec(r).vel[1], 0);

  // Flying into the side of the slab at z 1536: no floor bit, sound 315, turned back.
  r = thrown(300, -10, 1530, 0, 0, 0x1000);
  kit_take_sounds();
  st04::Stg_integrate_thrown_object(r);
  EXPECT_EQ(st04::Stg_collide_thrown_object(r), 0);
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{315});
  EXPECT_EQ(rec(r).vel[2], -0x1000);
  EXPECT_LE(rec(r).pos[2], 1536);
  EXPECT_EQ(rec(r).step, 1);
}

}  // namespace
