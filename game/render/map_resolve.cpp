/*
 * Computes one push that takes a probe point out of the extent or slab held in MapWork and adds it
 * to the point in place. Each resolver turns the shared ext_*, top, bottom and move slots into
 * signed distances per axis, chooses among them by length and by what the last push allows, then
 * leaves the direction in blocked for the next call to read. Some paths also store the negated
 * push in rec1 or rec2. The caller must therefore fill the extent, slab and move slots before
 * asking for a push.
 */
#include "game/render/map_resolve.h"

#include <algorithm>

#include "console/gte/geom.h"

namespace {

i32 mag(i32 v) { return v < 0 ? c_neg(v) : v; }

GteVectorShort& vec(Ps1Address a) { return ps1_rec<GteVectorShort>(a); }

void add_to(i16& c, i32 d) { c = c_s16(c + d); }

// Recording a correction. Recording x and then z lets z see the x direction
// just written, so only the x carry can be dropped and b ends as the z push.
void record_x(MapWork& w, i32 d) {
  // The test reads the previous push, so it has to come before the overwrite below. A second x
  // push in a row drops the x carry that the next pass would add.
  if (w.blocked & (kBlockedPlusX | kBlockedMinusX)) w.carry[0] = 0;
  // Assigned, not OR-ed: the direction of another axis is forgotten, and a push of 0 counts as
  // minus x.
  w.blocked = d <= 0 ? kBlockedMinusX : kBlockedPlusX;
}
void record_z(MapWork& w, i32 d) {
  if (w.blocked & (kBlockedPlusZ | kBlockedMinusZ)) w.carry[2] = 0;
  w.blocked = d <= 0 ? kBlockedMinusZ : kBlockedPlusZ;
}
i32 record_y(MapWork& w, i32 d) {
  // y grows downwards, so a positive push is down. A push of 0 is recorded as up and returns 1.
  w.blocked = d > 0 ? kBlockedDown : kBlockedUp;
  return d > 0 ? 0 : 1;
}

// A push of d on an axis is refused when the last push on that axis went the other way.
bool side(i32 m, i32 d, u8 blocked, u8 plus_bit, u8 minus_bit) {
  // An axis without movement refuses every push. With d = 5 and blocked = 2 (last push -x) the
  // minus bit is found and the answer is false.
  return m != 0 && !(blocked & (d <= 0 ? plus_bit : minus_bit));
}
bool step(i32 m, i32 d, u8 blocked, u8 plus_bit, u8 minus_bit) {
  // The push may not be longer than the move: a move of 10 allows a push of 10 but not 11. Only
  // lengths are compared, not signs.
  return side(m, d, blocked, plus_bit, minus_bit) && c_u16(mag(m)) >= c_u16(mag(d));
}

bool side_x(const MapWork& w, i32 d) { return side(w.move[0], d, w.blocked, kBlockedPlusX, kBlockedMinusX); }
bool side_z(const MapWork& w, i32 d) { return side(w.move[2], d, w.blocked, kBlockedPlusZ, kBlockedMinusZ); }
bool side_y(const MapWork& w, i32 d) { return side(w.move[1], d, w.blocked, kBlockedDown, kBlockedUp); }
bool step_x(const MapWork& w, i32 d) { return step(w.move[0], d, w.blocked, kBlockedPlusX, kBlockedMinusX); }
bool step_z(const MapWork& w, i32 d) { return step(w.move[2], d, w.blocked, kBlockedPlusZ, kBlockedMinusZ); }
bool step_y(const MapWork& w, i32 d) { return step(w.move[1], d, w.blocked, kBlockedDown, kBlockedUp); }

// The nearer of two faces from v (the second on a tie).
i32 nearer(i32 v, i32 a, i32 b) { return mag(a - v) < mag(b - v) ? a : b; }

}  // namespace

void Map_record_move_x(Ps1Address vector) { record_x(map_work(), vec(vector).vx); }
PC_R4_FN(Map_record_move_x, PLACEHOLDER)
i32 Map_record_move_y(Ps1Address vector) { return record_y(map_work(), vec(vector).vy); }
PC_R4_FN(Map_record_move_y, PLACEHOLDER)
void Map_record_move_z(Ps1Address vector) { record_z(map_work(), vec(vector).vz); }
PC_R4_FN(Map_record_move_z, PLACEHOLDER)
i32 Map_wall_has_y_move(Ps1Address vector) { return vec(vector).vy != 0; }
PC_R4_FN(Map_wall_has_y_move, PLACEHOLDER)

i32 Map_wall_probe_side_x(i32 d) { return side_x(map_work(), d); }
PC_R4_FN(Map_wall_probe_side_x, PLACEHOLDER)
i32 Map_wall_probe_step_x(i32 d) { return step_x(map_work(), d); }
PC_R4_FN_NAMED(Map_wall_probe_step_x, "Map_wall_probe_step_x.1", PLACEHOLDER)
i32 Map_wall_probe_side_z(i32 d) { return side_z(map_work(), d); }
PC_R4_FN(Map_wall_probe_side_z, PLACEHOLDER)
i32 Map_wall_probe_step_z(i32 d) { return step_z(map_work(), d); }
PC_R4_FN(Map_wall_probe_step_z, PLACEHOLDER)
i32 Map_wall_probe_side_y(i32 d) { return side_y(map_work(), d); }
PC_R4_FN(Map_wall_probe_side_y, PLACEHOLDER)
i32 Map_wall_probe_step_y(i32 d) { return step_y(map_work(), d); }
PC_R4_FN(Map_wall_probe_step_y, PLACEHOLDER)

i32 Map_edge_move(Ps1Address p, Ps1Address q, u32 flags) {
  MapWork& w = map_work();
  GteVectorShort& P = vec(p);
  // The sign of the move picks the face the point came in through. With move[0] = -8, P.vx = 95
  // and ext_x1 = 100, cx is 5, and the step test passes because 8 >= 5.
  const i32 cx = (w.move[0] < 0 ? w.ext_x1 : w.ext_x0) - P.vx;
  const i32 cz = (w.move[2] < 0 ? w.ext_z1 : w.ext_z0) - P.vz;
  const i32 cy = ((w.move[1] < 0 && !(flags & kEdgeTopOnly)) ? w.bottom : w.top) - P.vy;
  const bool ex = (flags & kEdgeSideX) ? side_x(w, cx) : step_x(w, cx);
  const bool ez = (flags & kEdgeSideZ) ? side_z(w, cz) : step_z(w, cz);
  // kEdgeAnyVertical skips the length test, the last-push test and the need for kEdgeVertical.
  const bool ey = (flags & kEdgeAnyVertical) ? cy != 0 : (step_y(w, cy) && (flags & kEdgeVertical));
  // With no entry face open to it, the point leaves by the nearest face, whatever the move was.
  if (!ex && !ez && !ey) return Map_edge_move_nearer(p, q, flags);
  const i32 ax = mag(cx), az = mag(cz), ay = mag(cy);
  const auto push_y = [&](bool first_record) {
    add_to(P.vy, cy);
    if (first_record) w.rec1[1] = c_s16(-cy);
    return record_y(w, cy);
  };
  // rec2 takes every x push, rec1 only when the caller of the lambda asks for it.
  const auto push_x = [&](bool first_record) {
    add_to(P.vx, cx);
    if (first_record) w.rec1[0] = c_s16(-cx);
    w.rec2[0] = c_s16(-cx);
    record_x(w, cx);
    return 0;
  };
  const auto push_z = [&](bool first_record) {
    add_to(P.vz, cz);
    if (first_record) w.rec1[2] = c_s16(-cz);
    w.rec2[2] = c_s16(-cz);
    record_z(w, cz);
    return 0;
  };
  // Vertical must be strictly shorter than both sides, and a tie between x and z goes to z:
  // lengths 6, 6, 6 give a z push.
  if (ex && ez) {
    if (ey && ay < std::min(ax, az)) return push_y(!(flags & kEdgeTopOnly));
    return ax >= az ? push_z(true) : push_x(true);
  }
  // Against a single side a tie goes to the vertical push instead.
  if (ex) return (ey && ax >= ay) ? push_y(true) : push_x(false);
  // Here ex is false, so if ez is false too, ey must be true after the early return above.
  return (ez && (!ey || az < ay)) ? push_z(false) : push_y(true);
}
PC_R4_FN(Map_edge_move, PLACEHOLDER)

i32 Map_edge_move_nearer(Ps1Address p, Ps1Address q, u32 flags) {
  MapWork& w = map_work();
  GteVectorShort& P = vec(p);
  GteVectorShort& Q = vec(q);
  const i32 nx = nearer(P.vx, w.ext_x0, w.ext_x1) - P.vx;
  const i32 nz = nearer(P.vz, w.ext_z0, w.ext_z1) - P.vz;
  const i32 cy = ((flags & kEdgeTopOnly) ? w.top : nearer(P.vy, w.top, w.bottom)) - P.vy;
  // A vertical push is not repeated: after one, this call can only push sideways.
  if ((flags & kEdgeVertical) && mag(cy) < std::min(mag(nz), mag(nx)) && !(w.blocked & (kBlockedDown | kBlockedUp))) {
    add_to(P.vy, cy);
    // The second point takes the same shift, so the offset between the two points is kept.
    add_to(Q.vy, cy);
    w.rec1[1] = c_s16(-cy);
    return record_y(w, cy);
  }
  // On a tie the axes alternate: z follows an x push, otherwise x is taken. Sideways pushes here
  // leave rec1 and rec2 alone.
  if (mag(nz) < mag(nx) || (mag(nz) == mag(nx) && (w.blocked & (kBlockedPlusX | kBlockedMinusX)))) {
    add_to(P.vz, nz);
    add_to(Q.vz, nz);
    record_z(w, nz);
  } else {
    add_to(P.vx, nx);
    add_to(Q.vx, nx);
    record_x(w, nx);
  }
  return 0;
}
PC_R4_FN(Map_edge_move_nearer, PLACEHOLDER)

namespace {

// A wall on one horizontal axis (0 x, 2 z), or the part's top or bottom.
i32 wall_resolve(Ps1Address p, Ps1Address q, int axis, i32 face) {
  MapWork& w = map_work();
  GteVectorShort& P = vec(p);
  GteVectorShort& Q = vec(q);
  i16& pa = axis == 0 ? P.vx : P.vz;
  i16& qa = axis == 0 ? Q.vx : Q.vz;
  const auto record_a = [&](i32 d) { axis == 0 ? record_x(w, d) : record_z(w, d); };
  const i32 ca = face - pa;
  const i32 cy = (w.move[1] < 0 ? w.bottom : w.top) - P.vy;
  const bool sa = axis == 0 ? side_x(w, ca) : side_z(w, ca);
  const bool sy = side_y(w, cy);
  // Only the side tests apply, so the push may be longer than the move. Vertical needs its own
  // test and a strictly shorter distance; the other cases in this block take the wall push.
  if (sa || sy) {
    if (sy && mag(cy) < mag(ca)) {
      add_to(P.vy, cy);
      w.rec1[1] = c_s16(-cy);
      return record_y(w, cy);
    }
    add_to(pa, ca);
    w.rec1[axis] = c_s16(-ca);
    record_a(ca);
    return 0;
  }
  // Both directions were refused: leave by the nearest face of either axis, shift both points and
  // write no correction record.
  const i32 lo = axis == 0 ? w.ext_x0 : w.ext_z0, hi = axis == 0 ? w.ext_x1 : w.ext_z1;
  const i32 na = nearer(pa, lo, hi) - pa;
  const i32 ny = nearer(P.vy, w.top, w.bottom) - P.vy;
  if (mag(ny) < mag(na)) {
    add_to(P.vy, ny);
    add_to(Q.vy, ny);
    return record_y(w, ny);
  }
  add_to(pa, na);
  add_to(qa, na);
  record_a(na);
  return 0;
}

// The vertical answer of the corner and diagonal forms: onto the top when
// moving down, under the bottom otherwise; b is 32 either way.
i32 corner_cy(const MapWork& w, const GteVectorShort& P) { return (w.move[1] > 0 ? w.top : w.bottom) - P.vy; }
// Returns 1 for a downward push as well, unlike record_y.
i32 push_vertical(MapWork& w, GteVectorShort& P, i32 cy) {
  add_to(P.vy, cy);
  w.blocked = kBlockedUp;
  w.rec1[1] = c_s16(-cy);
  return 1;
}

}  // namespace

i32 Map_wall_resolve_xy(Ps1Address p, Ps1Address q, u32 towards_x_min) {
  const MapWork& w = map_work();
  return wall_resolve(p, q, 0, towards_x_min ? w.ext_x0 : w.ext_x1);
}
PC_R4_FN(Map_wall_resolve_xy, PLACEHOLDER)

i32 Map_wall_resolve_yz(Ps1Address p, Ps1Address q, u32 towards_z_max) {
  const MapWork& w = map_work();
  return wall_resolve(p, q, 2, towards_z_max ? w.ext_z1 : w.ext_z0);
}
PC_R4_FN(Map_wall_resolve_yz, PLACEHOLDER)

i32 Map_wall_resolve_corner(Ps1Address p, u32 corner) {
  MapWork& w = map_work();
  GteVectorShort& P = vec(p);
  const i32 cx = (corner & 1) ? w.ext_x0 : w.ext_x1;
  const i32 cz = (corner & 2) ? w.ext_z1 : w.ext_z0;
  const i32 dx = cx - P.vx, dz = cz - P.vz;
  // Both axes move by the shorter distance, so the push is at 45 degrees: dx = 12 and dz = -5 give
  // (5, -5).
  const i32 k = std::min(mag(dx), mag(dz));
  if (w.move[1] != 0) {
    const i32 cy = corner_cy(w, P);
    if (k >= mag(cy)) return push_vertical(w, P, cy);
  }
  const i32 px = dx < 0 ? -k : k, pz = dz < 0 ? -k : k;
  add_to(P.vx, px);
  add_to(P.vz, pz);
  record_x(w, px);
  record_z(w, pz);
  return 0;
}
PC_R4_FN(Map_wall_resolve_corner, PLACEHOLDER)

i32 Map_wall_resolve_diagonal(Ps1Address p, u32 type) {
  MapWork& w = map_work();
  GteVectorShort& P = vec(p);
  // The line is set 4 units beyond the chosen faces. If ext_x1 is 26 and ext_z1 is 36 past P, type
  // 2 gives a = 30 and e = 40, n = 2500, and a push of (19, 14) once the fractions are dropped.
  const i32 a = (type & 1) ? w.ext_x0 - P.vx - 4 : w.ext_x1 - P.vx + 4;
  const i32 e = (type & 2) ? w.ext_z1 - P.vz + 4 : w.ext_z0 - P.vz - 4;
  // The foot of the perpendicular from P to the line through P + (a, 0) and
  // P + (0, e). n = 0 ends in the break trap, as on the console.
  const i32 n = c_add(c_mul(a, a), c_mul(e, e));
  const i32 px = c_div(c_mul(c_mul(e, e), a), n);
  const i32 pz = c_div(c_mul(c_mul(e, a), a), n);
  if (w.move[1] != 0) {
    const i32 cy = corner_cy(w, P);
    // The vertical push wins only if it is no longer than either component of the diagonal one.
    if (mag(px) >= mag(cy) && mag(pz) >= mag(cy)) return push_vertical(w, P, cy);
  }
  add_to(P.vx, px);
  add_to(P.vz, pz);
  w.rec2[0] = c_s16(-px);
  w.rec2[2] = c_s16(-pz);
  record_x(w, px);
  record_z(w, pz);
  return 0;
}
PC_R4_FN(Map_wall_resolve_diagonal, PLACEHOLDER)
