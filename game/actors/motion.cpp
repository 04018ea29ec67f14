/*
 * Computes bearings, pitches, distances, launch velocities and rotated offsets for game objects
 * whose coordinates lie in console memory. The exported functions load their points through svec
 * or lvec, take the delta from the first point to the second with diff, and finish in shared
 * helpers such as bearing, limited_step, rotate_offset and launch_rise. Results go back as return
 * values or are written to the addresses passed in. Math_steer_direction also works in fixed
 * console words, and Math_test_horizontal_view replaces the matrix loaded in the GTE, so neither
 * leaves that shared state as it found it.
 */
#include "game/actors/motion.h"

#include <cstring>

#include "console/gte/geom.h"
#include "game/actors/actors.h"

namespace {

struct S3 {
  i32 x, y, z;
};

// An i16 triple, each coordinate widened.
S3 svec(Ps1Address a) {
  // The cast to i16 has to come before the widening: a stored 0xFFFF loads as -1, not 65535.
  return {static_cast<i16>(ps1_r16(a)), static_cast<i16>(ps1_r16(a + 2)), static_cast<i16>(ps1_r16(a + 4))};
}
S3 lvec(Ps1Address a) {
  return {static_cast<i32>(ps1_r32(a)), static_cast<i32>(ps1_r32(a + 4)), static_cast<i32>(ps1_r32(a + 8))};
}
// Points from a to b, so the origin is passed first. Swapping the arguments turns every bearing
// round.
S3 diff(const S3& a, const S3& b) { return {c_sub(b.x, a.x), c_sub(b.y, a.y), c_sub(b.z, a.z)}; }
i32 sq(i32 v) { return c_mul(v, v); }
i32 root(i32 n) { return SquareRoot0(n); }
// The sum of squares must stay below 2^31: three deltas of 26754 still fit, three of 26755 do not.
i32 length3(const S3& d) { return root(c_add(c_add(sq(d.x), sq(d.y)), sq(d.z))); }
i32 length_xz(const S3& d) { return root(c_add(sq(d.x), sq(d.z))); }

// Bearing from the two deltas of both forms: dz > 0 faces +z's half turn.
i32 bearing(i32 dx, i32 dz, i32 neg_dx) {
  // The callers scale the deltas so that dx / dz is a tangent with 4096 as 1.0. Equal positive
  // deltas give 4096, catan gives 512, and the result is 2560, halfway between +z and +x.
  if (dz > 0) return c_add(psyq_catan(c_div(dx, dz)), 2048);
  // dx = 100, dz = -100 gives a quotient of 4096 again, then -512, which c_angle wraps to 3584,
  // between +x and -z.
  if (dz < 0) return c_angle(c_neg(psyq_catan(c_div(neg_dx, dz))));
  // No z delta leaves only the two x directions. Coinciding points fall into the second and report
  // 3072.
  return dx < 0 ? 1024 : 3072;
}

// 2w >= (w + e - h) mod 4096: e lies within w of h.
bool in_window(i32 e, i32 h, i32 w) {
  // Adding w before the wrap turns a two-sided test into one comparison that also works across 0.
  // With h = 4090, w = 100 and e = 10 the sum wraps to 116, which is within 200. Both edges count
  // as inside.
  const i32 w16 = c_s16(w);
  return c_mul(w16, 2) >= c_angle(c_sub(c_add(w16, e), h));
}

// Gives the signed change that turns current toward e the shorter way round, not the new angle.
// From 4000 to 100 the difference is 196: a limit of 64 returns 64.
i32 limited_step(i32 e, i32 current, i32 limit) {
  const i32 d = c_angle(c_sub(e, current));
  // Maps 0..4095 to -2047..2048, so an exact half turn is taken in the positive direction.
  const i32 diff = d < 2048 ? d : (d > 2048 ? d - 4096 : 2048);
  const i32 lim = c_s16(limit);
  const u32 mag = static_cast<u32>(diff < 0 ? -diff : diff);
  // A difference below twice the limit is closed in one step, so the result can exceed the limit:
  // 196 with a limit of 100 returns 196.
  if (mag < static_cast<u32>(c_mul(lim, 2))) return c_s16(diff);
  return c_s16(diff < 0 ? c_neg(lim) : lim);
}

// RotMatrixY multiplies its turn into the matrix it is given, so m must start as the identity,
// with 4096 as 1.0.
GteMatrix yaw_matrix(i32 yaw) {
  GteMatrix m{};
  m.m[0][0] = m.m[1][1] = m.m[2][2] = 4096;
  RotMatrixY(yaw, &m);
  return m;
}

// The vertical launch speed that reaches a height difference over Lh under g.
i32 launch_rise(i32 dy, i32 s, i32 lh, i32 g) {
  // Works in 1/256 units per frame, and both s and lh must be nonzero. For dy = 0, s = 10, lh =
  // 400 and g = 256 the flight takes 40 frames and the result is -(200 * 256) / 10 = -5120, or 20
  // units a frame toward -y.
  return c_sub(c_div(c_mul(c_sll(dy, 8), s), lh), c_div(c_mul(c_sra(lh, 1), g), s));
}

// An r of 0 means no cap, not a cap of zero.
i32 capped_xz(const S3& d, i32 r) {
  i32 lh = length_xz(d);
  if (r != 0 && r < lh) lh = r;
  return lh;
}

// A local offset in sixteenths of a unit turned by the yaw into a 16.16 world
// delta. A negative x is mirrored into a positive one half a turn round.
GteVectorLong rotate_offset(i32 yaw, i32 x, i32 y, i32 z) {
  if (c_s16(x) < 0) {
    x = c_neg(x);
    z = c_neg(z);
    yaw = c_add(yaw, 2048);
  }
  const GteMatrix m = yaw_matrix(yaw);
  // Sixteenths times 4096 are 16.16, so 16 becomes 65536, one unit. The slots are (z, y, -x): at
  // yaw 0 a local x of 16 moves one unit toward -z, which is where bearing 0 points.
  const GteVectorLong v{c_sll(c_s16(z), 12), c_sll(c_s16(y), 12), c_neg(c_sll(c_s16(x), 12)), 0};
  GteVectorLong out{};
  ApplyMatrixLV(&m, &v, &out);
  return out;
}

// Adds the delta to an s32 triple and writes the rounded i16 triple.
void add_and_round(Ps1Address fx, Ps1Address out, const GteVectorLong& d) {
  // The s32 triple keeps the fraction, so small moves add up over many calls, while the i16 triple
  // is only derived from it. A sum of 1.5 is stored as 2, and -1.5 as -1.
  const i32 dd[3] = {d.vx, d.vy, d.vz};
  for (u32 i = 0; i < 3; ++i) {
    const i32 w = c_add(static_cast<i32>(ps1_r32(fx + 4 * i)), dd[i]);
    ps1_w32(fx + 4 * i, static_cast<u32>(w));
    ps1_w16(out + 2 * i, c_u16(fx_round(w)));
  }
}

// Leaves the fourth halfword alone. Effect_set_velocity_toward_point keeps a frame count there, at
// +0x4A behind the velocity at +0x44.
void write_svec(Ps1Address out, i32 x, i32 y, i32 z) {
  ps1_w16(out, c_u16(x));
  ps1_w16(out + 2, c_u16(y));
  ps1_w16(out + 4, c_u16(z));
}

}  // namespace

// Shifting dx by 16 and dz by 4 leaves a ratio scaled by 4096, as bearing expects. The x delta has
// to fit an i16, or the shift loses its sign.
i32 Bearing_between_svec(Ps1Address a, Ps1Address b) {
  const S3 d = diff(svec(a), svec(b));
  const i32 dx = c_sll(d.x, 16);
  return bearing(dx, c_sll(d.z, 4), c_neg(dx));
}
PC_R4_FN(Bearing_between_svec, PLACEHOLDER)

i32 Bearing_between_vec(Ps1Address a, Ps1Address b) {
  // The deltas are 16.16 already, so dropping 12 bits of dz gives the same ratio as the i16 form.
  // A positive dz under 4096, a sixteenth of a unit, becomes 0 and takes the due-x branch.
  const S3 pa = lvec(a), pb = lvec(b);
  return bearing(c_sub(pb.x, pa.x), c_sra(c_sub(pb.z, pa.z), 12), c_sub(pa.x, pb.x));
}
PC_R4_FN(Bearing_between_vec, PLACEHOLDER)

i32 Math_bearing_between_positions(Ps1Address a, Ps1Address b) {
  // Same direction convention as bearing, but through ratan2 and without wrapping the sum to one
  // turn.
  const S3 d = diff(svec(a), svec(b));
  return c_add(ratan2(d.x, d.z), 2048);
}
PC_R4_FN(Math_bearing_between_positions, PLACEHOLDER)

i32 Math_heading_xz(i32 x1, i32 z1, i32 x2, i32 z2) {
  x1 = c_s16(x1), z1 = c_s16(z1), x2 = c_s16(x2), z2 = c_s16(z2);
  // With h scaled by 4096, h / g is the tangent of the tilt away from the x axis.
  i32 h = c_sll(z2 - z1, 12), g = x2 - x1;
  // Table index of the quadrant: 2 is set for a negative x delta, 1 for a negative z delta.
  u32 q = 0;
  if (g < 0) {
    g = x1 - x2;
    q = 2;
  }
  if (h < 0) {
    h = -h;
    q += 1;
  }
  // This test also keeps the division below from a zero divisor. q is still 0 for a z delta of 0
  // or more, so coinciding points report 2048.
  if (g == 0) return q == 0 ? 2048 : 0;
  const i32 t = psyq_catan(h / g);
  const i32 base = static_cast<i32>(ps1_r32(kHeadingQuadrantTableAddr + 4 * q));
  // In quadrants 0 and 3 the two deltas have the same sign and the tilt is taken off the base. In
  // the other two it is added.
  return (q == 0 || q == 3) ? c_sub(base, t) : c_add(t, base);
}
PC_R4_FN(Math_heading_xz, PLACEHOLDER)

i32 Math_pitch_between_positions(Ps1Address a, Ps1Address b) {
  // Measured from the +y axis: a level target gives ratan2(l, 0) = 1024 and so 3072, one straight
  // along +y gives 0.
  const S3 d = diff(svec(a), svec(b));
  return c_angle(c_neg(ratan2(length_xz(d), d.y)));
}
PC_R4_FN(Math_pitch_between_positions, PLACEHOLDER)

i32 Bearing_in_windows_vec(Ps1Address a, i32 h1, i32 w1, Ps1Address b, i32 h2, i32 w2) {
  const i32 e = Bearing_between_vec(a, b);
  return in_window(e, h1, w1) && in_window(e, h2, w2) ? 1 : 0;
}
PC_R4_FN(Bearing_in_windows_vec, PLACEHOLDER)

// The second window is tested on the reverse bearing (A as seen from B).
i32 Bearing_in_opposed_windows_vec(Ps1Address a, i32 h1, i32 w1, Ps1Address b, i32 h2, i32 w2) {
  const i32 e = Bearing_between_vec(a, b);
  return in_window(e, h1, w1) && in_window(c_add(e, 2048), h2, w2) ? 1 : 0;
}
PC_R4_FN(Bearing_in_opposed_windows_vec, PLACEHOLDER)

i32 Bearing_in_opposed_windows_svec(Ps1Address a, i32 h1, i32 w1, Ps1Address b, i32 h2, i32 w2) {
  const i32 e = Bearing_between_svec(a, b);
  return in_window(e, h1, w1) && in_window(c_add(e, 2048), h2, w2) ? 1 : 0;
}
PC_R4_FN(Bearing_in_opposed_windows_svec, PLACEHOLDER)

i32 func_80031BEC(Ps1Address a, Ps1Address b, i32 yaw, i32 limit) {
  return limited_step(Bearing_between_svec(a, b), yaw, limit);
}
PC_R4_FN(func_80031BEC, 0x80031BEC)

i32 Bearing_step_pitch(Ps1Address a, Ps1Address b, i32 pitch, i32 limit) {
  return limited_step(Math_pitch_between_positions(a, b), pitch, limit);
}
PC_R4_FN(Bearing_step_pitch, PLACEHOLDER)

i32 func_80031D5C(i32 a, i32 b, i32 limit) {
  // Unlike limited_step it never goes past a positive limit, and an exact half turn goes negative.
  // From b = 100 to a = 4000 the difference is 3900, or 196 backwards, so a limit of 50 returns
  // -50.
  i32 d = c_s16(c_sub(a, b));
  if (d < 0) d = c_s16(d + 4096);
  if (d <= 2047) return d > limit ? limit : d;
  return limit <= 4096 - d ? c_neg(limit) : d - 4096;
}
PC_R4_FN(func_80031D5C, 0x80031D5C)

i32 func_80031F84(Ps1Address a, Ps1Address p, i32 yaw, i32 four_sides) {
  // Bit 0 of the halfword behind p's coordinates chooses the bearing: from a to p, or from p to
  // the fixed reference point.
  const i32 e = (ps1_r8(p + 6) & 1) ? Bearing_between_svec(a, p) : Bearing_between_svec(p, kHitReferencePointAddr);
  const i32 diff = c_sub(e, c_s16(yaw));
  // The result packs an angle in the low half and a side code above it. A diff of 0 gives code 0
  // with e reversed, a diff of 2048 gives code 1 with e itself.
  if (four_sides == 0)
    return (c_add(diff, 1024) & 0x800) ? c_angle(e) | 0x10000 : c_angle(c_add(e, 2048));
  // Each offset moves one quarter turn onto 0..1023, where the 0xC00 bits are clear. A diff of 600
  // passes only the last test, since 600 + 3584 = 4184 wraps to 88, and gets code 2.
  if ((c_add(diff, 512) & 0xC00) == 0) return c_angle(c_add(e, 2048));
  if ((c_add(diff, 1536) & 0xC00) == 0) return c_angle(c_sub(e, 1024)) | 0x30000;
  if ((c_add(diff, 2560) & 0xC00) == 0) return c_angle(e) | 0x10000;
  if ((c_add(diff, 3584) & 0xC00) == 0) return c_angle(c_add(e, 1024)) | 0x20000;
  return 0;
}
PC_R4_FN(func_80031F84, 0x80031F84)

void Math_steer_direction(Ps1Address out, Ps1Address desired, Ps1Address current, i32 sine, i32 cosine) {
  const S3 t = svec(desired), d = svec(current);
  const i32 dot = c_add(c_add(c_mul(t.x, d.x), c_mul(t.y, d.y)), c_mul(t.z, d.z));
  // Directions of length 4096 that agree give 4096 * 4096 << 4 = 2^28, so cosine has 2^28 as 1.0.
  // Once the angle is within one step, the desired direction is copied whole.
  if (c_sll(dot, 4) >= cosine) {
    std::memmove(ps1_to_host(out), ps1_to_host(desired), 8);
    return;
  }
  auto& tl = ps1_rec<GteVectorLong>(kSteerDesiredLongAddr);
  auto& dl = ps1_rec<GteVectorLong>(kSteerCurrentLongAddr);
  auto& n1 = ps1_rec<GteVectorLong>(kSteerNormalAddr);
  auto& n2 = ps1_rec<GteVectorLong>(kSteerAcrossAddr);
  tl.vx = t.x, tl.vy = t.y, tl.vz = t.z;
  dl.vx = d.x, dl.vy = d.y, dl.vz = d.z;
  OuterProduct12(&tl, &dl, &n1);
  OuterProduct12(&dl, &n1, &n2);  // the part of the desired direction across the current one
  auto& m = ps1_rec<GteMatrix>(kSteerMatrixAddr);
  // The columns are across, normal and current, so (sine, 0, cosine) becomes a mix of across and
  // current and stays in the plane of the two directions.
  const i32 cols[3][3] = {{n2.vx, n2.vy, n2.vz}, {n1.vx, n1.vy, n1.vz}, {d.x, d.y, d.z}};
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) m.m[r][c] = c_s16(cols[c][r]);
  auto& plus = ps1_rec<GteVectorShort>(kSteerStepPlusAddr);
  auto& minus = ps1_rec<GteVectorShort>(kSteerStepMinusAddr);
  plus.vx = c_s16(sine), plus.vy = 0, plus.vz = c_s16(c_sra(cosine, 16));
  minus.vx = c_s16(c_neg(sine)), minus.vy = 0, minus.vz = plus.vz;
  // The two candidates reuse the long vectors of the cross products.
  auto& v1 = tl;
  auto& v2 = dl;
  // From here tl and dl no longer hold the input directions. The comparison below must use the
  // local copy t.
  ApplyMatrix(&m, &plus, &v1);
  ApplyMatrix(&m, &minus, &v2);
  auto along = [&](const GteVectorLong& v) {
    return c_add(c_add(c_mul(t.x, v.vx), c_mul(t.y, v.vy)), c_mul(t.z, v.vz));
  };
  GteVectorShort n{};
  // Keeps the candidate that lies closer to the desired direction; a tie takes the -sine one.
  VectorNormalS(along(v2) >= along(v1) ? &v2 : &v1, &n);
  std::memcpy(ps1_to_host(out), &n, 8);
}
PC_R4_FN(Math_steer_direction, PLACEHOLDER)

i32 Math_test_horizontal_view(Ps1Address a, Ps1Address b, Ps1Address width, i32 yaw) {
  const S3 d = diff(svec(a), svec(b));
  const GteVectorShort v{c_s16(d.x), c_s16(d.y), c_s16(d.z), 0};
  // Turning by 2048 - yaw brings the direction a faces onto +z, so r.vz is the distance ahead and
  // r.vx the sideways offset.
  GteMatrix m = yaw_matrix(c_sub(2048, yaw));
  m.t[0] = m.t[1] = m.t[2] = 0;
  SetRotMatrix(&m);
  SetTransMatrix(&m);
  GteVectorLong r{};
  i32 flag = 0;
  RotTrans(&v, &r, &flag);
  if (r.vz < 0) return 16;
  const i32 k = static_cast<i16>(ps1_r16(width));
  const i32 ax = r.vx < 0 ? c_neg(r.vx) : r.vx;
  // Each step of k below 9 halves the cone: at 9 the sideways offset must be less than the
  // distance ahead, at 7 less than a quarter of it. Height is not tested.
  return c_sll(ax, static_cast<u32>(9 - k)) < r.vz ? 2 : 0;
}
PC_R4_FN(Math_test_horizontal_view, PLACEHOLDER)

void Actor_turn_heading(Ps1Address record, i32 stick, i32 animate) {
  auto& p = ps1_rec<PlayerRecord>(record);
  // Inside the dead zone the heading snaps back to held_heading. Nothing here writes held_heading,
  // so a turn lasts only if it is stored there elsewhere.
  if (stick >= -127 && stick <= 127) {
    p.turn_speed = 0;
    p.angle[1] = p.held_heading;
    if (animate != 0) Actor_anim_request(record, 0, 0, 0);
    return;
  }
  // 128 is 1/32 of a turn per call, and a positive stick lowers the yaw.
  const i32 step = stick > 0 ? -128 : 128;
  p.turn_speed = c_s16(step);
  if (animate != 0) Actor_anim_request(record, 13, 0, 0);
  p.angle[1] = c_s16(c_add(p.angle[1], step));
}
PC_R4_FN(Actor_turn_heading, PLACEHOLDER)

void Offset_rotate_y(Ps1Address out, i32 yaw, i32 x, i32 y, i32 z) {
  const GteVectorLong d = rotate_offset(yaw, x, y, z);
  auto& o = ps1_rec<GteVectorLong>(out);
  o.vx = d.vx, o.vy = d.vy, o.vz = d.vz;
}
PC_R4_FN(Offset_rotate_y, PLACEHOLDER)

void Position_add_rotated_offset(Ps1Address out, Ps1Address position, i32 yaw, i32 x, i32 y, i32 z) {
  // position is advanced in place as well; out only receives its rounded copy.
  add_and_round(position, out, rotate_offset(yaw, x, y, z));
}
PC_R4_FN(Position_add_rotated_offset, PLACEHOLDER)

void func_8002FEA4(Ps1Address record, i32 x, i32 y, i32 z) {
  const i32 yaw = static_cast<i16>(ps1_r16(record + 0x56));
  add_and_round(record + 0x1C, record + 0x14, rotate_offset(yaw, x, y, z));
}
PC_R4_FN(func_8002FEA4, 0x8002FEA4)

void func_80030150(Ps1Address triple, Ps1Address out) {
  const S3 v = lvec(triple);
  write_svec(out, fx_round(v.x), fx_round(v.y), fx_round(v.z));
}
PC_R4_FN(func_80030150, 0x80030150)

void Math_rotate_point_about_pivot(Ps1Address matrix, Ps1Address point, Ps1Address pivot) {
  // Both triples are loaded before the first store, since point is overwritten in place.
  const S3 p = lvec(point), c = lvec(pivot);
  const GteVectorLong rel{c_sub(p.x, c.x), c_sub(p.y, c.y), c_sub(p.z, c.z), 0};
  GteVectorLong r{};
  ApplyMatrixLV(&ps1_rec<GteMatrix>(matrix), &rel, &r);
  ps1_w32(point, static_cast<u32>(c_add(r.vx, c.x)));
  ps1_w32(point + 4, static_cast<u32>(c_add(r.vy, c.y)));
  ps1_w32(point + 8, static_cast<u32>(c_add(r.vz, c.z)));
}
PC_R4_FN(Math_rotate_point_about_pivot, PLACEHOLDER)

i32 Math_distance_3s16(Ps1Address a, Ps1Address b) { return length3(diff(svec(a), svec(b))); }
PC_R4_FN(Math_distance_3s16, PLACEHOLDER)

i32 func_800302E4(Ps1Address a, Ps1Address b) {
  const S3 d = diff(svec(a), svec(b));
  // Narrowing makes each delta wrap, unlike Math_distance_3s16: points 40000 apart on one axis
  // measure 25536.
  return length3({c_s16(d.x), c_s16(d.y), c_s16(d.z)});
}
PC_R4_FN(func_800302E4, 0x800302E4)

i32 Actor_position_distance(Ps1Address a, Ps1Address b) { return func_800302E4(a + 0x14, b + 0x14); }
PC_R4_FN(Actor_position_distance, PLACEHOLDER)

i32 Math_horizontal_distance(Ps1Address a, Ps1Address b) { return length_xz(diff(svec(a), svec(b))); }
PC_R4_FN(Math_horizontal_distance, PLACEHOLDER)

i32 Math_horizontal_distance_squared(Ps1Address a, Ps1Address b) {
  const S3 d = diff(svec(a), svec(b));
  return c_add(sq(d.x), sq(d.z));
}
PC_R4_FN(Math_horizontal_distance_squared, PLACEHOLDER)

i32 Math_compute_launch_velocity(Ps1Address from, Ps1Address to, Ps1Address velocity, Ps1Address frames, i32 s, i32 r,
                                 i32 g) {
  s = c_s16(s), r = c_s16(r), g = c_s16(g);
  const S3 d = diff(svec(from), svec(to));
  const i32 l3 = length3(d);
  const i32 lh = capped_xz(d, r);
  // l3 and s are both divisors below, so this exit must come first.
  if (l3 == 0 || s == 0) {
    write_svec(velocity, 0, 0, 0);
    ps1_w16(frames, 0);
    return 0;
  }
  // (dx x s) << 8 is taken in 32 bits, as the console's registers held it.
  const i32 vx = c_div(c_sll(c_mul(d.x, s), 8), l3);
  const i32 vz = c_div(c_sll(c_mul(d.z, s), 8), l3);
  // launch_rise divides by lh, so a purely vertical shot needs its own formula.
  const i32 vy = lh != 0 ? launch_rise(d.y, s, lh, g) : c_mul(c_sll(d.y, 8), s);
  write_svec(velocity, vx, vy, vz);
  const i16 n = c_s16(c_div(l3, s));
  ps1_w16(frames, c_u16(n));
  return n;
}
PC_R4_FN(Math_compute_launch_velocity, PLACEHOLDER)

i32 Math_aim_at_target_with_lead(Ps1Address record, Ps1Address target, i32 s, i32 r, i32 g) {
  Math_compute_launch_velocity(record + 0x14, target + 0xC4, record + 0x44, target + 0xCA, s, r, g);
  // g becomes the y acceleration, so the pull in flight is the one launch_rise allowed for.
  write_svec(record + 0x4C, 0, g, 0);
  return 0;
}
PC_R4_FN(Math_aim_at_target_with_lead, PLACEHOLDER)

i32 Math_aim_at_target(Ps1Address record, Ps1Address target, i32 s, i32 r) {
  return Math_aim_at_target_with_lead(record, target, s, r, 256);
}
PC_R4_FN(Math_aim_at_target, PLACEHOLDER)

i32 Math_compute_launch_pitch(Ps1Address from, Ps1Address to, i32 s, i32 r, i32 g) {
  const S3 a = svec(from), b = svec(to);
  const S3 d = diff(a, b);
  const i32 lh = capped_xz(d, c_s16(r));
  const i32 s16 = c_s16(s);
  if (s16 == 0) return s;
  if (lh == 0) return b.y > a.y ? 1024 : -1024;
  // Both arguments are in 1/256 units. A rise of 0 gives 1024 - 1024 = 0, level; a rise equal to
  // the forward speed gives 512, tilted toward +y.
  return c_sub(1024, ratan2(c_sll(s16, 8), launch_rise(d.y, s16, lh, c_s16(g))));
}
PC_R4_FN(Math_compute_launch_pitch, PLACEHOLDER)

i32 Math_compute_target_launch_pitch(Ps1Address record, Ps1Address target, i32 s, i32 r, i32 g) {
  return Math_compute_launch_pitch(record + 0x14, target + 0xC4, s, r, g);
}
PC_R4_FN(Math_compute_target_launch_pitch, PLACEHOLDER)

i32 Math_compute_target_launch_pitch_default(Ps1Address record, Ps1Address target, i32 s, i32 r) {
  return Math_compute_launch_pitch(record + 0x14, target + 0xC4, s, r, 256);
}
PC_R4_FN(Math_compute_target_launch_pitch_default, PLACEHOLDER)

void Effect_set_velocity_toward_point(Ps1Address record, Ps1Address point, i32 s) {
  const S3 d = diff(svec(record + 0x14), svec(point));
  const i32 l = length3(d);
  if (l == 0) {
    write_svec(record + 0x44, 0, 0, 0);
    ps1_w16(record + 0x4A, 0);
  } else {
    write_svec(record + 0x44, c_div(c_sll(c_mul(d.x, s), 8), l), c_div(c_sll(c_mul(d.y, s), 8), l),
               c_div(c_sll(c_mul(d.z, s), 8), l));
    ps1_w16(record + 0x4A, c_u16(c_div(l, s)));
  }
  // Clears the acceleration triple that Math_aim_at_target_with_lead fills, so the flight is
  // straight.
  ps1_w32(record + 0x4C, 0);
  ps1_w16(record + 0x50, 0);
}
PC_R4_FN(Effect_set_velocity_toward_point, PLACEHOLDER)

u32 Math_pack_divmod_scaled(u32 n, i32 w, i32 h, u32 columns) {
  // Packs the same u, v byte pair into both halfwords. n = 5 with 4 columns, w = 16 and h = 32 is
  // column 1, row 1 and gives 0x20102010. u must stay below 256 or it spills into v.
  const u32 column = c_remu(n, columns);
  const u32 row = c_divu(n, columns);
  const u32 u = static_cast<u32>(c_mul(w, static_cast<i32>(column)));
  const u32 v = static_cast<u32>(c_mul(h, static_cast<i32>(row)));
  return (v << 24) | (u << 16) | u | (v << 8);
}
PC_R4_FN(Math_pack_divmod_scaled, PLACEHOLDER)
