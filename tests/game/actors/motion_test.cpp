// Bearings, turn steps, hit sides, steering, the view wedge, yaw-turned
// movers with rounding, distances, launches and texture cells.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "console/gte/geom.h"
#include "tests/game/kit/actor_kit.h"

namespace {

// Checks fixed-point geometry and memory helpers by writing their inputs into emulated console
// memory, calling one helper, then reading back its return value and the halfwords or words it
// stored. Angles run 4096 to the turn, with yaw 0 toward -z, 1024 toward -x, 2048 toward +z and
// 3072 toward +x. The tests share four scratch addresses 16 bytes apart, so a block longer than
// four words runs into the next one. Expected values that depend on a table or on the library's
// square root are computed through the same library call, so its rounding cancels out.
constexpr Ps1Address kA = 0x80010000, kB = 0x80010010, kC = 0x80010020, kOut = 0x80010040;

// Writes three halfwords and leaves the one at +6 alone. Several tests use that spare halfword on
// its own, as a flag byte or as a marker, so it must survive a later put_s.
void put_s(Ps1Address at, i32 x, i32 y, i32 z) {
  ps1_w16(at, c_u16(x));
  ps1_w16(at + 2, c_u16(y));
  ps1_w16(at + 4, c_u16(z));
}
void put_l(Ps1Address at, i32 x, i32 y, i32 z) { kit_words(at, {static_cast<u32>(x), static_cast<u32>(y), static_cast<u32>(z)}); }
// The cast restores the sign: a stored -8192 would otherwise read as 57344.
i32 s16_at(Ps1Address a) { return static_cast<i16>(ps1_r16(a)); }
i32 s32_at(Ps1Address a) { return static_cast<i32>(ps1_r32(a)); }


class Motion : public GameTest {
 protected:
  // The tables must be in place before the test body runs, because some tests call psyq_catan or
  // ratan2 for their expected values before they call the helper.
  void SetUp() override {
    GameTest::SetUp();
    kit_math_tables();
  }
};

// Pins the four axis directions first, then compares three routes to the same bearing. Two
// coincident points have no direction and give 3072, the same as a target toward +x.
TEST_F(Motion, BearingsOfBothFormsAgreeWithEachOtherAndWithTheArctangent) {
  // Straight along z the arctangent of 0 is read from the disc's CORDIC table.
  const i32 c0 = psyq_catan(0);
  struct Case {
    i32 x, z, want;
  };
  for (const Case& c : {Case{0, 100, 2048 + c0}, Case{0, -100, c_angle(-c0)}, Case{-100, 0, 1024}, Case{100, 0, 3072},
                        Case{0, 0, 3072}}) {
    put_s(kA, 0, 0, 0);
    put_s(kB, c.x, 5, c.z);
    EXPECT_EQ(Bearing_between_svec(kA, kB), c.want) << c.x << "," << c.z;
  }
  // Random points: the 16.16 form of the same points gives the same bearing,
  // and the arctangent form agrees within the arctangents' rounding.
  std::uniform_int_distribution<i32> coord(-8000, 8000);
  // Coordinates stay within 8000 so that both the 16.16 value and the difference of two such
  // values fit in 32 signed bits: 16000 x 65536 is 1,048,576,000.
  for (int i = 0; i < 200; ++i) {
    const i32 ax = coord(kit_rng()), az = coord(kit_rng()), bx = coord(kit_rng()), bz = coord(kit_rng());
    put_s(kA, ax, 0, az);
    put_s(kB, bx, 0, bz);
    put_l(kC, ax * 65536, 0, az * 65536);
    put_l(kOut, bx * 65536, 0, bz * 65536);
    const i32 e = Bearing_between_svec(kA, kB);
    EXPECT_EQ(Bearing_between_vec(kC, kOut), e);
    // With no z difference only the two forms above are compared; the arctangent form is left out.
    if (az == bz) continue;
    // The difference is taken around the circle: -2 wraps to 4094, and the next line folds that
    // back to -2 so that it passes the limit of 3.
    i32 d = c_angle(e - Math_bearing_between_positions(kA, kB));
    if (d > 2048) d -= 4096;
    EXPECT_LE(std::abs(d), 3) << ax << " " << az << " " << bx << " " << bz;
  }
}

TEST_F(Motion, HeadingByQuadrantFromTheDiscTable) {
  // Distinct round numbers replace the quadrant words, so the result shows which entry was used.
  // Equal legs of 10 make the ratio 1.0, which is 4096, and the quadrants alternate between
  // subtracting and adding its arctangent. A zero x difference gives 2048 or 0 with no table word
  // in it.
  kit_words(kHeadingQuadrantTableAddr, {100, 200, 300, 400});
  const i32 c = psyq_catan(4096);
  struct Case {
    i32 x1, z1, x2, z2, want;
  };
  for (const Case& k : {Case{0, 0, 0, 5, 2048}, Case{0, 5, 0, 0, 0}, Case{0, 0, 10, 10, 100 - c}, Case{0, 10, 10, 0, c + 200},
                        Case{10, 0, 0, 10, c + 300}, Case{10, 10, 0, 0, 400 - c}, Case{0x10000, 0, 0x1000A, 10, 100 - c}})
    EXPECT_EQ(Math_heading_xz(k.x1, k.z1, k.x2, k.z2), k.want) << k.x1 << "," << k.z1 << " " << k.x2 << "," << k.z2;
}

// A turn that is less than twice the limit is made in one go, otherwise the step is the limit
// itself. This keeps a shorter remainder from being left for another step.
TEST_F(Motion, TurnStepsAreLimitedAndTakeUpToTwiceTheLimitWhole) {
  put_s(kA, 0, 0, 0);
  put_s(kB, 0, 0, 100);
  const i32 e = Bearing_between_svec(kA, kB);  // 2048, give or take the table's arctangent of 0
  struct Case {
    i32 yaw, limit, want;
  };
  // Each yaw is an offset from the bearing, so -100 leaves 100 to turn. Limit 50 gives 50 because
  // 100 is not below 2 x 50, while limit 51 gives the whole 100. Offset 4095 is one short of a
  // full turn and leaves 1. A negative limit also takes the whole way.
  for (const Case& c : {Case{-100, 64, 100}, Case{-100, 50, 50}, Case{300, 64, -64}, Case{-100, 51, 100}, Case{-2048, 2000, 2048},
                        Case{4095, 64, 1}, Case{-100, -10, 100}})
    EXPECT_EQ(func_80031BEC(kA, kB, e + c.yaw, c.limit), c.want) << c.yaw << " " << c.limit;
  put_s(kB, 100, 0, 0);
  const i32 pitch = Math_pitch_between_positions(kA, kB);
  EXPECT_EQ(pitch, c_angle(-ratan2(100, 0)));
  // The pitch step follows the same rule: 72 is below 128 and is taken whole, 200 is not and is
  // cut to 64.
  EXPECT_EQ(Bearing_step_pitch(kA, kB, pitch - 72, 64), 72);
  EXPECT_EQ(Bearing_step_pitch(kA, kB, pitch - 200, 64), 64);

  struct Wrap {
    i32 a, b, limit, want;
  };
  // This helper returns a minus b by the shorter way and cuts strictly at the limit. 10 - 4000
  // wraps to 106, which comes back as 64 although it is below twice the limit. Exactly half a turn
  // counts as negative: 2048 becomes -2048.
  for (const Wrap& w : {Wrap{10, 4000, 64, 64}, Wrap{4000, 10, 64, -64}, Wrap{100, 50, 64, 50}, Wrap{50, 100, 64, -50},
                        Wrap{2047, 0, 4096, 2047}, Wrap{2048, 0, 4096, -2048}})
    EXPECT_EQ(func_80031D5C(w.a, w.b, w.limit), w.want) << w.a << " " << w.b;
}

// Both forms want the first heading within its width of the bearing from A to B. The plain form
// wants the second heading near that same bearing, the opposed form near the bearing back from B
// to A.
TEST_F(Motion, AngleWindowsAndTheirOpposedForms) {
  put_l(kA, 0, 0, 0);
  put_l(kB, 0, 0, 100 << 16);  // bearing 2048; back from B: 0
  put_s(kC, 0, 0, 0);
  put_s(kOut, 0, 0, 100);
  struct Case {
    i32 h1, w1, h2, w2, plain, opposed;
  };
  // In the fourth row 2040 is 8 away from 2048, and 4090 is 6 away from 0 across the wrap, so both
  // fall inside a width of 10. In the third row 2100 is 52 away and neither form matches.
  for (const Case& c : {Case{2048, 10, 2048, 10, 1, 0}, Case{2048, 10, 0, 10, 0, 1}, Case{2100, 10, 0, 10, 0, 0},
                        Case{2040, 10, 4090, 10, 0, 1}, Case{2048, 0x10000 + 10, 0, 10, 0, 1}}) {
    EXPECT_EQ(Bearing_in_windows_vec(kA, c.h1, c.w1, kB, c.h2, c.w2), c.plain) << c.h1 << " " << c.h2;
    EXPECT_EQ(Bearing_in_opposed_windows_vec(kA, c.h1, c.w1, kB, c.h2, c.w2), c.opposed) << c.h1 << " " << c.h2;
    EXPECT_EQ(Bearing_in_opposed_windows_svec(kC, c.h1, c.w1, kOut, c.h2, c.w2), c.opposed);
  }
}

// The result packs two values: the side index in the upper half and, in the lower half, a
// direction snapped to a quarter turn.
TEST_F(Motion, HitSidesFromTheSourceOrTheFixedPoint) {
  put_s(kA, 0, 0, 0);
  put_s(kB, 100, 0, 0);
  ps1_w8(kB + 6, 1);  // a source point: bearing from A, 3072
  struct Case {
    i32 yaw, four, want;
  };
  // The bearing is 3072, so yaw 3072 has difference 0 and gives index 0 with direction 1024.
  // Differences of 2048, -1024 and 1024 give indices 1, 2 and 3. With four sides a yaw 300 off
  // still snaps to index 0, while 600 is past the 512 midpoint and moves on to index 3.
  for (const Case& c : {Case{3072, 0, 1024}, Case{1024, 0, 3072 | 0x10000}, Case{3072, 1, 1024}, Case{2048, 1, 0 | 0x20000},
                        Case{0, 1, 2048 | 0x30000}, Case{1024, 1, 3072 | 0x10000}, Case{0x10000 + 3072, 1, 1024},
                        Case{3072 + 300, 1, 1024}, Case{3072 + 600, 1, 0x30000 | 2048}})
    EXPECT_EQ(func_80031F84(kA, kB, c.yaw, c.four), c.want) << c.yaw << " " << c.four;
  // Without the source bit the bearing runs from P to the fixed point; A is not read.
  ps1_w8(kB + 6, 0);
  put_s(kB, -100, 0, 5);
  put_s(kHitReferencePointAddr, 0, 0, 5);
  // A is put far off the line so that a bearing taken from it would change the answers. From P at
  // x -100 to the fixed point at x 0 the bearing is again 3072, so the results match those above.
  put_s(kA, 0, 0, -999);
  EXPECT_EQ(func_80031F84(kA, kB, 3072, 1), 1024);
  EXPECT_EQ(func_80031F84(kA, kB, 2048, 1), 0x20000);
}

// The step is passed as a sine in 4096ths and a cosine with 16 more fraction bits. 357 / 4096 is
// the sine of 5 degrees, and 267413978 / 65536 is about 4080.4, its cosine. The pairs must belong
// to the same angle for the result to keep its length of 4096.
TEST_F(Motion, SteeringTurnsByOneStepTowardTheDesiredSide) {
  put_s(kB, 0, 0, 4096);  // current
  struct Case {
    i32 tx, tz, sine, cosine;
  };
  for (const Case& c : {Case{4096, 0, 357, 267413978}, Case{-4096, 0, 357, 267413978}, Case{4096, 0, 1060, 259288740},
                        Case{2896, 2896, 143, 268271932}, Case{-3547, 2048, 71, 268394572}}) {
    put_s(kA, c.tx, 0, c.tz);
    ps1_w16(kA + 6, 0x7777);
    Math_steer_direction(kOut, kA, kB, c.sine, c.cosine);
    const i32 x = s16_at(kOut), y = s16_at(kOut + 2), z = s16_at(kOut + 4);
    // The step leans on the part of the desired direction across the
    // current one: the whole step only when the two are square.
    const double across = std::sin(std::atan2(std::abs(c.tx), c.tz));
    // For target (-3547, 2048) the part across the flight is about 0.866, so a 1 degree step turns
    // by roughly 0.87 degrees.
    const double step = std::atan2(c.sine * across, c.cosine / 65536.0);
    EXPECT_NEAR(std::hypot(x, z), 4096, 8);
    EXPECT_EQ(y, 0);
    EXPECT_NEAR(std::atan2(std::abs(x), z), step, 0.002) << c.tx << "," << c.tz;
    if (c.tx != 0) {
      EXPECT_EQ(x > 0, c.tx > 0) << "toward the desired side";
    }
  }
  // QUIRK: straight behind, there is no side to turn to: the current direction stays.
  put_s(kA, 0, 0, -4096);
  Math_steer_direction(kOut, kA, kB, 357, 267413978);
  EXPECT_EQ(s16_at(kOut), 0);
  EXPECT_NEAR(s16_at(kOut + 4), 4096, 8);
  // Within one step the desired direction is taken whole, all 8 bytes.
  put_s(kA, 300, 0, 4085);
  // The target lies about 4.2 degrees off, inside the 5 degree step. The marker in the fourth
  // halfword shows whether the vector was copied as a block or rebuilt from three components.
  ps1_w16(kA + 6, 0x7777);
  Math_steer_direction(kOut, kA, kB, 357, 267413978);
  EXPECT_EQ(s16_at(kOut), 300);
  EXPECT_EQ(s16_at(kOut + 4), 4085);
  EXPECT_EQ(ps1_r16(kOut + 6), 0x7777);
}

// The result is 2 for a point inside the wedge ahead, 16 for one inside the wedge behind and 0 for
// one outside both.
TEST_F(Motion, ViewWedgeAheadBehindAndOutside) {
  put_s(kA, 0, 0, 0);
  ps1_w16(kC, 8);  // width shift
  struct Case {
    i32 yaw, x, z, k, want;
  };
  // The shift sets how fast the wedge widens. At 9 it reaches as far sideways as ahead, with the
  // edge itself outside: at distance 100, 99 is in and 100 is out. At 8 it is narrower, with 40 in
  // and 60 out.
  for (const Case& c : {Case{2048, 0, 100, 8, 2}, Case{2048, 0, -100, 8, 16}, Case{2048, 40, 100, 8, 2},
                        Case{2048, -60, 100, 8, 0}, Case{2048, 100, 100, 9, 0}, Case{2048, 99, 100, 9, 2},
                        Case{0, 0, -100, 8, 2}, Case{0, 0, 100, 8, 16}, Case{1024, -100, 0, 8, 2}, Case{3072, -100, 0, 8, 16}}) {
    put_s(kB, c.x, 0, c.z);
    ps1_w16(kC, c_u16(c.k));
    EXPECT_EQ(Math_test_horizontal_view(kA, kB, kC, c.yaw), c.want) << c.yaw << " " << c.x << "," << c.z;
  }
}

TEST_F(Motion, YawTurnedOffsetsFollowTheBearingConvention) {
  struct Case {
    i32 yaw, x, y, z, dx, dy, dz;
  };
  // Offsets are in sixteenths and results in 16.16, so 16 becomes 65536. The x offset runs forward
  // along the yaw, z runs to the right of it, and y passes through unturned. 0x10010 gives the
  // same as 16 because the upper half of the argument is dropped.
  for (const Case& c : {Case{0, 16, 0, 0, 0, 0, -65536}, Case{0, 0, 0, 16, 65536, 0, 0}, Case{0, -16, 0, 0, 0, 0, 65536},
                        Case{1024, 16, 0, 0, -65536, 0, 0}, Case{2048, 16, 32, 0, 0, 131072, 65536},
                        Case{0, 0x10010, 0, 0, 0, 0, -65536}}) {
    kit_words(kOut + 12, {0xDEADBEEF});
    Offset_rotate_y(kOut, c.yaw, c.x, c.y, c.z);
    EXPECT_EQ(s32_at(kOut), c.dx) << c.yaw << " " << c.x;
    EXPECT_EQ(s32_at(kOut + 4), c.dy);
    EXPECT_EQ(s32_at(kOut + 8), c.dz);
    EXPECT_EQ(ps1_r32(kOut + 12), 0xDEADBEEFu) << "the spare word";
  }
}

TEST_F(Motion, MoversRoundHalvesUp) {
  struct Round {
    u32 fx;
    i32 want;
  };
  // Rounding adds half a unit and shifts down, so -0.5 goes to 0 and anything just below it to -1.
  // At the top of the range the sum no longer fits: 0x7FFF8000 turns into -32768.
  for (const Round& r : {Round{0x00018000, 2}, Round{0x00017FFF, 1}, Round{0xFFFF8000, 0}, Round{0xFFFF7FFF, -1},
                         Round{0x7FFF8000, -32768}}) {
    put_l(kA, static_cast<i32>(r.fx), 0, 0);
    func_80030150(kA, kOut);
    EXPECT_EQ(s16_at(kOut), r.want) << std::hex << r.fx;
  }
  // A record half a unit off the grid moves half a unit toward -z.
  const Ps1Address rec = 0x80020000;
  auto& o = ps1_rec<ObjectRecord>(rec);
  o.pos_fx[0] = 0x8000;
  o.pos_fx[2] = 0;
  o.angle[1] = 0;
  func_8002FEA4(rec, 8, 0, 0);
  EXPECT_EQ(o.pos_fx[2], -0x8000);
  EXPECT_EQ(o.pos[2], 0) << "-0.5 rounds to 0";
  EXPECT_EQ(o.pos[0], 1);
  // The fraction is kept in pos_fx, so two moves of half a unit add up to a whole one even though
  // the first left the rounded position at 0.
  func_8002FEA4(rec, 8, 0, 0);
  EXPECT_EQ(o.pos[2], -1);
  // The same move on a free-standing pair.
  put_l(kA, 0, 0x18000, 0);
  // The 16.16 position is advanced in place and its rounded copy goes to the first argument: y
  // stays 0x18000, or 1.5, and rounds to 2.
  Position_add_rotated_offset(kOut, kA, 3072, 16, 0, 0);  // toward +x
  EXPECT_EQ(s32_at(kA), 65536);
  EXPECT_EQ(s16_at(kOut), 1);
  EXPECT_EQ(s16_at(kOut + 2), 2);
}

TEST_F(Motion, PointTurnedAboutAPivot) {
  GteMatrix m{};
  m.m[0][0] = m.m[1][1] = m.m[2][2] = 4096;
  RotMatrixY(1024, &m);
  kit_bytes(0x80020000, &m, sizeof m);
  put_l(kA, 1100 << 12, 7, 2000 << 12);
  put_l(kB, 1000 << 12, 7, 2000 << 12);
  Math_rotate_point_about_pivot(0x80020000, kA, kB);
  GteVectorLong want{}, rel{100 << 12, 0, 0, 0};
  // The arm of 100 << 12 is 409,600, too large for a 16-bit vector, hence the long form of the
  // matrix product. The pivot is subtracted before the turn and added back afterwards.
  ApplyMatrixLV(&m, &rel, &want);
  EXPECT_EQ(s32_at(kA), want.vx + (1000 << 12));
  EXPECT_EQ(s32_at(kA + 4), 7);
  EXPECT_EQ(s32_at(kA + 8), want.vz + (2000 << 12));
  EXPECT_EQ(std::abs(want.vz), 100 << 12);
}

// The 40,000 unit gap tells the two kinds of helper apart: one keeps the full difference, the
// others reduce it to 16 signed bits first.
TEST_F(Motion, DistancesWithAndWithoutSixteenBitDifferences) {
  put_s(kA, 0, 0, 0);
  put_s(kB, 3, 12, 4);
  EXPECT_EQ(Math_distance_3s16(kA, kB), 13);
  EXPECT_EQ(Math_horizontal_distance(kA, kB), 5);
  EXPECT_EQ(Math_horizontal_distance_squared(kA, kB), 25);
  put_s(kA, -20000, 0, 0);
  put_s(kB, 20000, 0, 0);
  EXPECT_EQ(Math_distance_3s16(kA, kB), SquareRoot0(40000 * 40000));
  EXPECT_EQ(func_800302E4(kA, kB), SquareRoot0(25536 * 25536)) << "40,000 taken as -25,536";
  const Ps1Address r1 = 0x80020000, r2 = 0x80020200;
  put_s(r1 + 0x14, -20000, 0, 0);
  put_s(r2 + 0x14, 20000, 0, 0);
  EXPECT_EQ(Actor_position_distance(r1, r2), SquareRoot0(25536 * 25536));
}

TEST_F(Motion, LaunchesLandOnTheTargetUnderGravity) {
  put_s(kA, 0, 0, 0);
  put_s(kB, 0, 0, 512);  // a length the library's square root gives exactly
  // 512 units at 8 a frame take 64 frames. Velocities are in 8.8, so the flat speed is 8 x 256 =
  // 2048, and the rise is gravity times half the flight, 256 x 32 = 8192, negative because up is
  // -y.
  EXPECT_EQ(Math_compute_launch_velocity(kA, kB, kOut, kC, 8, 0, 256), 64);
  EXPECT_EQ(s16_at(kOut), 0);
  EXPECT_EQ(s16_at(kOut + 2), -8192);
  EXPECT_EQ(s16_at(kOut + 4), 2048);
  EXPECT_EQ(s16_at(kC), 64);
  // Stepped frame by frame in 8.8 with gravity it comes down at the target.
  i32 y = 0, vy = -8192, z = 0;
  for (int f = 0; f < 64; ++f) {
    z += 2048;
    y += vy;
    vy += 256;
  }
  EXPECT_EQ(z >> 8, 512);
  // The position moves before gravity is added, so the sum ends at -8192 in 8.8, exactly 32 units
  // above the target. That is why the tolerance is 32.
  EXPECT_NEAR(y >> 8, 0, 32);
  // A range cap changes only the rise.
  Math_compute_launch_velocity(kA, kB, kOut, kC, 8, 128, 256);
  // The cap of 128 units counts as a flight of 16 frames, so the rise is 256 x 8 = 2048.
  EXPECT_EQ(s16_at(kOut + 2), -2048);
  EXPECT_EQ(s16_at(kOut + 4), 2048);
  // Diagonal: each axis over the same library length.
  put_s(kB, 300, 0, 400);
  const i32 l = SquareRoot0(250000);
  Math_compute_launch_velocity(kA, kB, kOut, kC, 10, 0, 256);
  EXPECT_EQ(s16_at(kOut), 300 * 10 * 256 / l);
  EXPECT_EQ(s16_at(kOut + 4), 400 * 10 * 256 / l);
  EXPECT_EQ(s16_at(kC), l / 10);
  // Straight up: no horizontal length.
  put_s(kB, 0, -100, 0);
  Math_compute_launch_velocity(kA, kB, kOut, kC, 10, 0, 256);
  // -256,000 does not fit in 16 bits; its low half reads as 6144.
  EXPECT_EQ(s16_at(kOut + 2), c_s16(-100 * 256 * 10));
  // (dx x s) << 8 overflows 32 bits: it wraps as the console's registers did.
  put_s(kB, 30000, 0, 0);
  Math_compute_launch_velocity(kA, kB, kOut, kC, 1000, 0, 256);
  EXPECT_EQ(s16_at(kOut), c_s16(static_cast<i32>(static_cast<u32>(30000 * 1000) << 8) / SquareRoot0(900000000)));
  // Nothing to cross, or no speed.
  for (i32 sp : {10, 0}) {
    // Speed 10 is paired with a zero distance and speed 0 with a distance of 5, so each cause is
    // tried alone. The outputs are filled first to prove that zeros are really stored.
    put_s(kB, sp == 0 ? 5 : 0, 0, 0);
    put_s(kOut, 1, 1, 1);
    ps1_w16(kC, 9);
    EXPECT_EQ(Math_compute_launch_velocity(kA, kB, kOut, kC, sp, 0, 256), 0);
    EXPECT_EQ(s16_at(kOut) | s16_at(kOut + 2) | s16_at(kOut + 4) | s16_at(kC), 0);
  }
}

// The record forms read the start at +0x14 and the target point at +0xC4, and store velocity from
// +0x44 and acceleration from +0x4C. The flight time goes into the halfword just after the target
// point.
TEST_F(Motion, AimsAndPitchesFromRecordsToTargetPoints) {
  const Ps1Address rec = 0x80020000, target = 0x80020400;
  put_s(rec + 0x14, 0, 0, 0);
  put_s(target + 0xC4, 0, 0, 512);
  put_s(rec + 0x4C, 9, 9, 9);
  EXPECT_EQ(Math_aim_at_target(rec, target, 8, 0), 0);
  EXPECT_EQ(s16_at(rec + 0x48), 2048);
  EXPECT_EQ(s16_at(rec + 0x46), -8192);
  EXPECT_EQ(s16_at(target + 0xCA), 64);
  EXPECT_EQ(s16_at(rec + 0x4C), 0);
  EXPECT_EQ(s16_at(rec + 0x4E), 256);
  EXPECT_EQ(s16_at(rec + 0x50), 0);
  // The last argument replaces the default gravity of 256: over the same 64 frames 128 needs half
  // the rise, 4096.
  Math_aim_at_target_with_lead(rec, target, 8, 0, 128);
  EXPECT_EQ(s16_at(rec + 0x46), -4096);
  EXPECT_EQ(s16_at(rec + 0x4E), 128);

  EXPECT_EQ(Math_compute_target_launch_pitch_default(rec, target, 8, 0), 1024 - ratan2(2048, -8192));
  // Capped at 128 units the flight counts as 16 frames, and gravity 128 over half of that gives
  // the rise of 1024.
  EXPECT_EQ(Math_compute_target_launch_pitch(rec, target, 8, 128, 128), 1024 - ratan2(2048, -1024));
  // The low half of 0x10000 is zero, so it is treated as speed 0, yet the argument is returned
  // whole.
  EXPECT_EQ(Math_compute_launch_pitch(rec + 0x14, target + 0xC4, 0x10000, 0, 256), 0x10000) << "speed 0 comes back";
  put_s(target + 0xC4, 0, 50, 0);
  EXPECT_EQ(Math_compute_target_launch_pitch_default(rec, target, 10, 0), 1024);
  put_s(target + 0xC4, 0, -50, 0);
  EXPECT_EQ(Math_compute_target_launch_pitch_default(rec, target, 10, 0), -1024);
}

// Unlike a launch, the length here includes y, and no gravity is set: the acceleration at +0x4C to
// +0x51 is cleared. The ones written beforehand show that the halfword at +0x52 stays untouched.
TEST_F(Motion, StraightVelocityTowardAPoint) {
  const Ps1Address rec = 0x80020000;
  put_s(rec + 0x14, 100, 0, 100);
  put_s(kA, 100, 512, 100);
  kit_words(rec + 0x4C, {0xFFFFFFFF, 0xFFFFFFFF});
  Effect_set_velocity_toward_point(rec, kA, 8);
  EXPECT_EQ(s16_at(rec + 0x44), 0);
  EXPECT_EQ(s16_at(rec + 0x46), 2048);
  EXPECT_EQ(s16_at(rec + 0x4A), 64);
  EXPECT_EQ(ps1_r32(rec + 0x4C), 0u);
  EXPECT_EQ(ps1_r16(rec + 0x50), 0u);
  EXPECT_EQ(ps1_r16(rec + 0x52), 0xFFFFu);
  put_s(kA, 400, 0, 500);
  Effect_set_velocity_toward_point(rec, kA, 10);
  EXPECT_EQ(s16_at(rec + 0x44), 300 * 10 * 256 / SquareRoot0(250000));
  EXPECT_EQ(s16_at(rec + 0x48), 400 * 10 * 256 / SquareRoot0(250000));
  put_s(kA, 100, 0, 100);
  // Distance and speed are both zero here, which gives a zero velocity. Speed 0 with a real
  // distance ends in the divide trap instead, as the death test shows.
  Effect_set_velocity_toward_point(rec, kA, 0);
  EXPECT_EQ(ps1_r32(rec + 0x44) | ps1_r32(rec + 0x48), 0u);
}

// The index is split into column and row by the last argument, each is scaled, and the pair is
// stored twice. Index 7 with 4 columns is column 3, row 1: U is 3 x 16 = 0x30, V is 1 x 8 = 0x08.
TEST_F(Motion, TextureCellsPackUVUV) {
  EXPECT_EQ(Math_pack_divmod_scaled(7, 16, 8, 4), 0x08300830u);
  EXPECT_EQ(Math_pack_divmod_scaled(0, 16, 8, 4), 0u);
  EXPECT_EQ(Math_pack_divmod_scaled(9, 64, 96, 4), (192u << 24) | (64u << 16) | 64u | (192u << 8));
  // Products above 255 overlap the neighbouring bytes.
  EXPECT_EQ(Math_pack_divmod_scaled(13, 64, 96, 4), (288u << 24) | (64u << 16) | 64u | (288u << 8));
  // A signed division of -1 by 2 would give row 0; the unsigned one gives 0x7FFFFFFF with column
  // 1.
  EXPECT_EQ(Math_pack_divmod_scaled(0xFFFFFFFF, 1, 1, 2), 0xFFFF0001u | (0x7FFFFFFFu << 8) | 0x7FFFFFFFu << 24)
      << "the row is unsigned";
}

TEST_F(Motion, StandStillTurn) {
  const Ps1Address p = kPlayerRecordAddr;
  auto& pl = ps1_rec<PlayerRecord>(p);
  struct Case {
    i32 stick, animate, speed, yaw;
    u8 clip;  // the body clip requested (0x55: none)
  };
  // Up to 127 either way the stick counts as centred: the speed drops to 0 and the yaw takes the
  // held heading. Beyond that the turn has a fixed speed of 128 against the stick's sign, so 128
  // takes yaw 50 to -78 and -200 takes it to 178. A clip is requested only when animate is set.
  for (const Case& c : {Case{0, 0, 0, 700, 0x55}, Case{127, 1, 0, 700, 0}, Case{-127, 0, 0, 700, 0x55},
                        Case{128, 1, -128, 50 - 128, 13}, Case{-200, 0, 128, 178, 0x55}}) {
    pl.angle[1] = 50;
    pl.held_heading = 700;
    pl.turn_speed = 9;
    ps1_w8(p + 0xAC, 0x55);
    ps1_w8(p + 0xAD, 0x66);
    // A nonzero frame value shows whether a clip request also restarts it; without a request the 9
    // must remain.
    ps1_w8(p + 0xA4, 9);
    Actor_turn_heading(p, c.stick, c.animate);
    EXPECT_EQ(pl.turn_speed, c.speed) << c.stick;
    EXPECT_EQ(pl.angle[1], c.yaw) << c.stick;
    EXPECT_EQ(ps1_r8(p + 0xAC), c.clip) << c.stick;
    EXPECT_EQ(ps1_r8(p + 0xA4), c.clip == 0x55 ? 9u : 0u) << c.stick << ": from frame 0";
  }
}

TEST_F(Motion, WordBlocks) {
  kit_words(kA, {1, 2, 3, 4, 5});
  Memory_copy_words(kA, kA + 4, 3);  // upward word by word, also over itself
  EXPECT_EQ(ps1_r32(kA + 12), 1u);
  EXPECT_EQ(ps1_r32(kA + 16), 5u);
  for (i32 n : {0, -1}) {
    Memory_copy_words(kA, 0x80012000, n);
    EXPECT_EQ(ps1_r32(0x80012000), 0u) << n;
  }
  // Nine words from kC reach the first word of kOut, which the copy then overwrites. The count is
  // in 16-byte blocks and the return value is in bytes.
  kit_words(kC, {7, 7, 7, 7, 8, 8, 8, 8, 9});
  EXPECT_EQ(Memory_copy_blocks16(kC, kOut, 2), 32);
  EXPECT_EQ(ps1_r32(kOut + 16), 8u);
  EXPECT_EQ(ps1_r32(kOut + 32), 0u);
  EXPECT_EQ(Memory_copy_blocks16(kC + 16, 0x80011000, 0), 0);
  EXPECT_EQ(ps1_r32(0x80011000), 8u) << "always one block";

  pc_cpu_time_enable(1);
  const u64 t0 = pc_clock_now();
  kit_words(0x80030000, {5});
  // The last address is included in the range, hence 5376 - 1 for 5,376 words. The call also
  // charges emulated time: 376,320 units make the 10 ticks.
  Memory_range_zero(0x80030000, 0x80030000 + 4 * (5376 - 1));  // 5,376 x 70 units: 10 ticks
  EXPECT_EQ(pc_clock_now() - t0, 10u);
  EXPECT_EQ(ps1_r32(0x80030000), 0u);
  kit_words(0x80030000, {5, 6});
  Memory_range_zero(0x80030004, 0x80030000);
  EXPECT_EQ(ps1_r32(0x80030000), 5u) << "last below first clears nothing";
  EXPECT_EQ(pc_clock_now() - t0, 10u);

  // Clear here means all ones, not zero, again with the last word included. The matching check
  // returns 0 when the range is clear and all ones when it is not, the reverse of the boolean
  // helper.
  Memory_range_clear(0x80030000, 0x80030004);
  EXPECT_EQ(ps1_r32(0x80030004), 0xFFFFFFFFu);
  EXPECT_EQ(ps1_r32(0x80030008), 0u);
  EXPECT_EQ(Memory_range_is_clear(0x80030000, 0x80030004), 0u);
  EXPECT_TRUE(memory_words_all_ones(0x80030004, 0x80030004));
  kit_words(0x80030004, {0xFFFFFFFE});
  EXPECT_EQ(Memory_range_is_clear(0x80030000, 0x80030004), 0xFFFFFFFFu);
  EXPECT_FALSE(memory_words_all_ones(0x80030004, 0x80030004));

  // The 65th word lies just past the 64 that the call handles and must keep its value. In the
  // others each bit set in the first block is removed from the second: 0xFFFFFFFF without
  // 0xF0F0F0F0 leaves 0x0F0F0F0F.
  for (u32 i = 0; i < 65; ++i) {
    ps1_w32(0x80040000 + 4 * i, 0xF0F0F0F0);
    ps1_w32(0x80041000 + 4 * i, 0xFFFFFFFF);
  }
  Memory_clear_mask_bits(0x80040000, 0x80041000);
  EXPECT_EQ(ps1_r32(0x80041000), 0x0F0F0F0Fu);
  EXPECT_EQ(ps1_r32(0x80041000 + 4 * 63), 0x0F0F0F0Fu);
  EXPECT_EQ(ps1_r32(0x80041000 + 4 * 64), 0xFFFFFFFFu);
}

using MotionDeath = Motion;

// The message tells the two failures apart: break 6 for a quotient that overflows, break 7 for a
// zero divisor. Each call runs in a child process, so the test goes on after it dies.
TEST_F(MotionDeath, DivisionsEndInTheBreakTrap) {
  put_l(kA, 0, 0, 0);
  put_l(kB, INT32_MIN, 0, -4096);  // (Ax - Bx) / ((Bz - Az) >> 12) = INT_MIN / -1
  EXPECT_DEATH(Bearing_between_vec(kA, kB), "break 6, 0");
  EXPECT_DEATH(Math_pack_divmod_scaled(5, 1, 1, 0), "break 7, 0");
  const Ps1Address rec = 0x80020000;
  put_s(kA, 5, 0, 0);
  EXPECT_DEATH(Effect_set_velocity_toward_point(rec, kA, 0), "break 7, 0");
}

}  // namespace
