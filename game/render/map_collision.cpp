/*
 * Moves a box through the map and pushes it out of what it penetrates. Map_collide_move fills the
 * shared MapWork, then makes passes over the nearby cells: the first terrain or part that reacts
 * ends a pass, and a pass without a reaction settles the position. Map_part_collide picks a rule
 * by shape, and the rules edit the point, ground state and carry in that shared block.
 * func_8004B414 sets the probe vector before the move and copies the outcome into an object
 * record. Y grows downward, so a smaller y is higher.
 */
#include "game/render/map_collision.h"

#include <algorithm>

#include "game/actors/actors.h"
#include "game/render/map_resolve.h"

namespace {

bool moving_up(const MapWork& w) { return w.move[1] < 0; }

// Map_collide_move adds the carry to the point after a pass that resolved something, so clearing
// it leaves the body exactly where the rule put it.
void zero_carry(MapWork& w) { w.carry[0] = w.carry[1] = w.carry[2] = 0; }

void set_top_bottom(MapWork& w, i32 top, i32 bottom) {
  w.top = c_s16(top);
  w.bottom = c_s16(bottom);
}

// A part puts the body on its top: ground state 0 and on-part 1 together.
void put_on_top(MapWork& w, i32 top) {
  w.point[1] = c_s16(top);
  w.ground = 0;
  w.on_part = 1;
}

// After an edge, corner or diagonal push that reported a vertical answer.
void after_push(MapWork& w, i32 r) {
  if (r == 0) return;
  // Ground 0 means standing; func_8004B414 stores the value as the record's airborne state. A body
  // still moving up is not landed by a push.
  if (!moving_up(w)) w.ground = 0;
  zero_carry(w);
}

// After a wall: the carry keeps nothing horizontal, nor vertical when the
// wall answered on y, whether it pushed up or down (the resolve reports only up).
template <class F>
void after_wall(MapWork& w, F&& resolve) {
  const i16 y = w.point[1];
  resolve();
  w.carry[0] = w.carry[2] = 0;
  if (w.point[1] == y) return;
  w.carry[1] = 0;
  if (!moving_up(w)) w.ground = 0;
}

// Ramps met from the side they were just stepped off: back onto the top.
bool step_off(MapWork& w, u8 bits, i32 top, bool inside, i32& result) {
  // False means the ramp rule still has to run; true means result is the final answer. This
  // applies to a standing body, blocked toward the ramp, whose point is less than 32 below the
  // top: with top 100, y 131 qualifies and 132 does not. The horizontal carry comes back from what
  // the previous pass left in rec2.
  if (w.ground != 0 || !(w.blocked & bits) || w.point[1] - top >= 32) return false;
  if (inside) {
    w.point[1] = c_s16(top);
    w.carry[1] = 0;
    w.blocked = kBlockedUp;
    w.carry[0] = w.rec2_prev[0];
    w.carry[2] = w.rec2_prev[2];
  }
  result = inside ? 1 : 0;
  return true;
}

// A diagonal ramp takes the bits of the two straight ramps it combines: 24 shares its low sides
// with 8 and 10, so it gets 8 | 1 = 9.
u8 step_off_bits(u32 form) {
  switch (form) {
    case 8: return 8;
    case 9: return 4;
    case 10: return 1;
    case 11: return 2;
    case 24: case 36: case 85: return 9;
    case 25: case 52: case 69: return 10;
    case 26: case 53: case 68: return 5;
    default: return 6;  // 27, 37, 84
  }
}

// Multiplies before dividing so the fraction is lost only at the end: 3 x 10 / 4 gives 7.
i32 ext_div(i32 a, i32 b, i32 c) { return c_div(c_mul(a, b), c); }

// One part's numbers for one call. The rules reach the shared work block through w, so what they
// change outlives this struct. U and L are heights of the part itself, while top and bottom are
// the matching heights of the body's point, with the box taken off.
struct Part {
  MapWork& w;
  const MapExtent& e;
  i32 x, y, z;
  i32 U, L, H, W, D, BX, BZ;
  i32 top, bottom;
};

// S is the slope's height under the point, K the distance to the low edge. E steepens the slope by
// the box's width so that the box, not just its centre, clears it. With U 0, L 100, a run of 200
// and a box 40 wide, E is 20; halfway along, S is -20 + 100 x 120 / 200 = 40, and near the high
// end it is held at U.
i32 ramp_rule(Part& p, u32 form) {
  MapWork& w = p.w;
  const bool along_z = form == 8 || form == 9;
  const i32 run = along_z ? p.D : p.W;
  const i32 E = ext_div(along_z ? p.BZ : p.BX, p.H, run);
  const i32 q = ext_div(p.L - p.y, run, p.H + E);
  i32 S, K;
  switch (form) {
    case 8:
      S = std::max(p.U - E + ext_div(p.e.z1 - p.z, p.H + E, run), p.U);
      // K is measured before the edge moves. The edge then shifts to where the slope reaches the
      // body's height, and stays put when the body is at or below the base.
      K = p.z - w.ext_z0;
      if (q > 0) w.ext_z0 = c_s16(w.ext_z0 + q);
      break;
    case 9:
      S = std::max(p.U - E + ext_div(p.z - p.e.z0, p.H + E, run), p.U);
      K = w.ext_z1 - p.z;
      if (q > 0) w.ext_z1 = c_s16(w.ext_z1 - q);
      break;
    case 10:
      S = std::max(p.U - E + ext_div(p.x - p.e.x0, p.H + E, run), p.U);
      K = w.ext_x1 - p.x;
      if (q > 0) w.ext_x1 = c_s16(w.ext_x1 - q);
      break;
    default:
      S = std::max(p.U - E + ext_div(p.e.x1 - p.x, p.H + E, run), p.U);
      K = p.x - w.ext_x0;
      if (q > 0) w.ext_x0 = c_s16(w.ext_x0 + q);
      break;
  }
  return Bdc8_finish(S, K, along_z ? 0x20 : 0x10, p.top, p.bottom);
}

i32 ridge_rule(Part& p, u32 form) {
  MapWork& w = p.w;
  const bool crest_x = form == 12;
  const i32 run = crest_x ? p.D : p.W;
  const i32 E = ext_div(crest_x ? p.BZ : p.BX, p.H, run);
  // Each side climbs the full height in half the run, hence 2 * H. With U 0, L 100, run 200 and E
  // 20, G is 220 and V is -120: the foot of the slope gives 100, and the crest gives -10, which is
  // raised to U.
  const i32 G = 2 * p.H + E, V = 2 * p.U - p.L - E;
  const i32 c = crest_x ? p.z : p.x;
  const i32 c0 = crest_x ? p.e.z0 : p.e.x0, c1 = crest_x ? p.e.z1 : p.e.x1;
  const i32 mid = c0 + c_div(run, 2);
  // A point exactly on the crest counts as the high side for form 12 and as the low side for form
  // 13.
  const bool low = crest_x ? c < mid : !(c > mid);
  const i32 amount = ext_div(run, p.L - p.y, G);
  i16& lo = crest_x ? w.ext_z0 : w.ext_x0;
  i16& hi = crest_x ? w.ext_z1 : w.ext_x1;
  i32 S, K;
  if (low) {
    // Unlike in ramp_rule, K below is taken from the edge after it has moved.
    S = std::max(V + ext_div(c1 - c, G, run), p.U);
    if (amount > 0) lo = c_s16(lo + amount);
    K = c - lo;
  } else {
    S = std::max(V + ext_div(c - c0, G, run), p.U);
    if (amount > 0) hi = c_s16(hi - amount);
    K = hi - c;
  }
  return Bdc8_finish(S, K, crest_x ? 0x20 : 0x10, p.top, p.bottom);
}

i32 pyramid_rule(Part& p) {
  MapWork& w = p.w;
  const MapExtent& e = p.e;
  // d1 and d2 are the x of the base's two diagonals at the point's z, and they split the base into
  // four triangles, one per side. On a 200 x 200 base from 0, the point (50, 100) has both at 100
  // and falls on the x0 side; with U 0 and L 100 its surface is -100 + 150 x 200 / 200 = 50.
  const i32 d1 = e.x0 + ext_div(p.W, p.z - e.z0, p.D);
  const i32 d2 = e.x0 + ext_div(p.W, e.z1 - p.z, p.D);
  const i32 base = 2 * p.U - p.L, H2 = 2 * p.H;
  i32 S, K;
  u32 side;
  if (p.x < d1 && p.x < d2) {
    S = base + ext_div(e.x1 - p.x, H2, p.W);
    const i32 a = ext_div(p.W, p.L - p.y, H2);
    if (a > 0) w.ext_x0 = c_s16(w.ext_x0 + a);
    K = p.x - w.ext_x0;
    side = 0x10;
  } else if (p.x >= d1 && p.x >= d2) {
    S = base + ext_div(p.x - e.x0, H2, p.W);
    const i32 a = ext_div(p.W, p.L - p.y, H2);
    if (a > 0) w.ext_x1 = c_s16(w.ext_x1 - a);
    K = w.ext_x1 - p.x;
    side = 0x10;
  } else if (p.x >= d1) {
    S = base + ext_div(e.z1 - p.z, H2, p.D);
    const i32 a = ext_div(p.D, p.L - p.y, H2);
    if (a > 0) w.ext_z0 = c_s16(w.ext_z0 + a);
    K = p.z - w.ext_z0;
    side = 0x20;
  } else {
    S = base + ext_div(p.z - e.z0, H2, p.D);
    const i32 a = ext_div(p.D, p.L - p.y, H2);
    if (a > 0) w.ext_z1 = c_s16(w.ext_z1 - a);
    K = w.ext_z1 - p.z;
    side = 0x20;
  }
  return Bdc8_finish(S, K, side, p.top, p.bottom);
}

i32 underside_rule(Part& p, u32 form) {
  MapWork& w = p.w;
  const MapExtent& e = p.e;
  const bool along_z = form == 16 || form == 17;
  const i32 run = along_z ? p.D : p.W;
  const i32 I = p.U + ext_div(along_z ? p.BZ : p.BX, p.H, run);
  i32 t;
  switch (form) {
    case 16: t = e.z1 - p.z; break;
    case 17: t = p.z - e.z0; break;
    case 18: t = p.x - e.x0; break;
    default: t = e.x1 - p.x; break;
  }
  const i32 R = ext_div(t, p.L - I, run);
  // N is the y at which the head touches the sloped underside. The body is put one unit below it,
  // so with an underside at 40 and y_min -60, a y of 90 becomes 101 and the next pass no longer
  // finds it inside.
  const i32 N = std::min(p.L, R + I) - w.box.y_min;
  if (p.y <= p.top || p.y >= N) return 0;
  w.point[1] = c_s16(N + 1);
  zero_carry(w);
  return 1;
}

i32 diagonal_rule(Part& p, u32 form) {
  MapWork& w = p.w;
  const MapExtent& e = p.e;
  const i32 x = p.x, z = p.z;
  const bool from_lower = form == 37 || form == 53 || form == 69 || form == 85;
  const bool cuts = form >= 36;
  i32 sum, K;
  u32 kind;  // which corner the ramp falls from
  switch (form) {
    case 24: case 36: case 37: kind = 0; break;
    case 25: case 52: case 53: kind = 1; break;
    case 26: case 68: case 69: kind = 2; break;
    default: kind = 3; break;
  }
  // sum is 0 at one corner and grows along both axes. With H 100, W 200 and a sum of 50, the
  // surface is U + 25, or L - 25 for the from_lower forms. K takes the nearer of two sides, before
  // any cut; forms 24 to 27 leave the extent as it is.
  switch (kind) {
    case 0: sum = e.z1 + x - e.x0 - z; K = std::min(z - w.ext_z0, w.ext_x1 - x); break;
    case 1: sum = e.x1 + e.z1 - x - z; K = std::min(z - w.ext_z0, x - w.ext_x0); break;
    case 2: sum = x + z - e.x0 - e.z0; K = std::min(w.ext_z1 - z, w.ext_x1 - x); break;
    default: sum = e.x1 + z - e.z0 - x; K = std::min(w.ext_z1 - z, x - w.ext_x0); break;
  }
  const i32 S = from_lower ? p.L - ext_div(sum, p.H, p.W) : p.U + ext_div(sum, p.H, p.W);
  if (cuts) {
    const i32 q = ext_div(p.W, p.L - p.y, p.H);
    const i32 r = ext_div(p.D, p.L - p.y, p.H);
    if (q > 0) {
      if (kind == 0 || kind == 2)
        w.ext_x1 = c_s16(w.ext_x1 - q);
      else
        w.ext_x0 = c_s16(w.ext_x0 + q);
    }
    if (r > 0) {
      if (kind <= 1)
        w.ext_z0 = c_s16(w.ext_z0 + r);
      else
        w.ext_z1 = c_s16(w.ext_z1 - r);
    }
  }
  return Bdc8_finish(S, K, 0x30, p.top, p.bottom);
}

void diagonal_wall_rule(Part& p, u32 form) {
  MapWork& w = p.w;
  const u32 pair = (form - 33) >> 4;  // 0: 33/34, 1: 49/50, 2: 65/66, 3: 81/82
  const i32 mx = w.whole[0] < 0 ? -w.whole[0] : w.whole[0];
  const i32 mz = w.whole[2] < 0 ? -w.whole[2] : w.whole[2];
  // 81 and 82 take the offsets of 33 and 34, with the direction bits of 49/50 in x and 65/66 in z.
  const i32 P = pair == 1 ? mx - w.box.x_min : mx + w.box.x_max;
  const i32 N = pair == 2 ? mz + w.box.z_max : mz - w.box.z_min;
  const u8 x_bit = (pair == 0 || pair == 2) ? kBlockedPlusX : kBlockedMinusX;
  const u8 z_bit = pair <= 1 ? kBlockedMinusZ : kBlockedPlusZ;
  // The larger product names the wall, but that wall answers only if its direction is blocked.
  // With W and D 100, P 30 and N 20, the x wall is tried; if x is not blocked, or the products are
  // equal, the push is diagonal.
  const i32 nd = c_mul(N, p.D), pw = c_mul(P, p.W);
  if (nd < pw && (w.blocked & x_bit)) {
    after_wall(w, [&] { Map_wall_resolve_yz(kScratchProbePoint, kScratchPrevPoint, pair >= 2); });
  } else if (pw < nd && (w.blocked & z_bit)) {
    after_wall(w, [&] { Map_wall_resolve_xy(kScratchProbePoint, kScratchPrevPoint, pair & 1); });
  } else {
    after_push(w, Map_wall_resolve_diagonal(kScratchProbePoint, pair));
  }
}

}  // namespace

// A standing body less than 32 deep is lifted onto the slope, unless it is as far below top as
// edge or further, and keeps its horizontal carry. With surface 50, feet 0 and y 60 it moves to
// 50. In other cases Map_edge_move decides. A body resting exactly on the surface returns 0, which
// lets the passes end.
i32 Bdc8_finish(i32 surface, i32 edge, u32 side_flags, i32 top, i32 bottom) {
  MapWork& w = map_work();
  const i32 feet = w.box.y_max, y = w.point[1];
  if (surface - feet >= y || y >= bottom) return 0;
  if (w.ground != 0 || feet + y - surface >= 32 || y - top >= edge) {
    set_top_bottom(w, surface - feet, bottom);
    if (Map_edge_move(kScratchProbePoint, kScratchPrevPoint, side_flags | 0x43) != 0) zero_carry(w);
    if (!moving_up(w)) w.ground = 0;
  } else {
    w.point[1] = c_s16(surface - feet);
    w.carry[1] = 0;
  }
  return 1;
}
PC_R4_FN(Bdc8_finish, PLACEHOLDER)

i32 Map_part_collide(Ps1Address extent, u32 code, u32) {
  MapWork& w = map_work();
  const MapExtent& e = ps1_rec<MapExtent>(extent);
  Part p{w, e, w.point[0], w.point[1], w.point[2], e.upper, e.lower, 0, 0, 0, 0, 0, 0, 0};
  p.H = p.L - p.U;
  p.W = e.x1 - e.x0;
  p.D = e.z1 - e.z0;
  p.BX = w.box.x_max - w.box.x_min;
  p.BZ = w.box.z_max - w.box.z_min;
  p.top = p.U - w.box.y_max;
  p.bottom = p.L - w.box.y_min;
  // Both compares are strict, so a body that touches the top or bottom exactly is outside and a
  // finished push is not found again.
  const bool inside = p.top < p.y && p.y < p.bottom;
  const u32 form = code & 0xFF;
  i32 result = 0;
  switch (form) {
    case 0: case 32: case 48: case 64: case 80:
      // Parts that cannot be entered: the same penetration is found again
      // until the move fails.
      return inside ? 1 : 0;
    case 1:
      if (!inside) return 0;
      set_top_bottom(w, p.top, p.bottom);
      // A standing body up to 7 units deep is lifted as over a small step; from 8 on, or once
      // something has blocked it, the edge push decides.
      if (w.ground == 0 && p.y - p.top <= 7 && w.blocked == 0) {
        put_on_top(w, p.top);
        zero_carry(w);
      } else {
        after_push(w, Map_edge_move(kScratchProbePoint, kScratchPrevPoint, kEdgeVertical));
      }
      return 1;
    case 2:
      if (!inside) return 0;
      set_top_bottom(w, p.top, p.bottom);
      after_push(w, Map_edge_move(kScratchProbePoint, kScratchPrevPoint, 0));
      return 1;
    case 3:
      if (!inside) return 0;
      set_top_bottom(w, p.top, p.bottom);
      // Only a body in the air and moving up is pushed; any other is set on top, however deep it
      // is.
      if (moving_up(w) && w.ground != 0) {
        if (Map_edge_move(kScratchProbePoint, kScratchPrevPoint, kEdgeVertical | kEdgeTopOnly) != 0) zero_carry(w);
      } else {
        put_on_top(w, p.top);
        zero_carry(w);
      }
      return 1;
    case 4: case 5:
      if (!inside) return 0;
      set_top_bottom(w, p.top, p.bottom);
      after_wall(w, [&] { Map_wall_resolve_yz(kScratchProbePoint, kScratchPrevPoint, form == 5); });
      return 1;
    case 6: case 7:
      if (!inside) return 0;
      set_top_bottom(w, p.top, p.bottom);
      after_wall(w, [&] { Map_wall_resolve_xy(kScratchProbePoint, kScratchPrevPoint, form == 7); });
      return 1;
    case 8: case 9: case 10: case 11:
      if (step_off(w, step_off_bits(form), p.top, inside, result)) return result;
      return ramp_rule(p, form);
    case 12: case 13:
      // Sloped forms skip the inside test here because their rules compare the body with the slope
      // rather than with the flat top.
      return ridge_rule(p, form);
    case 14:
      return pyramid_rule(p);
    case 15:
      if (!inside) return 0;
      set_top_bottom(w, p.top, p.bottom);
      w.point[1] = c_s16(p.bottom);
      zero_carry(w);
      return 1;
    case 16: case 17: case 18: case 19:
      return underside_rule(p, form);
    case 24: case 25: case 26: case 27: case 36: case 37: case 52: case 53: case 68: case 69: case 84: case 85:
      if (step_off(w, step_off_bits(form), p.top, inside, result)) return result;
      return diagonal_rule(p, form);
    case 28: case 29: case 30: case 31:
      if (!inside) return 0;
      set_top_bottom(w, p.top, p.bottom);
      after_push(w, Map_wall_resolve_corner(kScratchProbePoint, form - 28));
      return 1;
    case 33: case 34: case 49: case 50: case 65: case 66: case 81: case 82:
      if (!inside) return 0;
      set_top_bottom(w, p.top, p.bottom);
      diagonal_wall_rule(p, form);
      return 1;
    case 35: case 51: case 67: case 83:
      if (!inside) return 0;
      set_top_bottom(w, p.top, p.bottom);
      if (!moving_up(w))
        put_on_top(w, p.top);
      else
        after_push(w, Map_wall_resolve_diagonal(kScratchProbePoint, (form - 35) >> 4));
      return 1;
    default:
      return 0;
  }
}
PC_R4_FN(Map_part_collide, PLACEHOLDER)

u32 Map_collide_move(Ps1Address position, Ps1Address previous, u32 collision_state, u32 player_flag) {
  MapWork& w = map_work();
  const i16 want[3] = {ps1_load<i16>(position), ps1_load<i16>(position + 2), ps1_load<i16>(position + 4)};
  const i16 from[3] = {ps1_load<i16>(previous), ps1_load<i16>(previous + 2), ps1_load<i16>(previous + 4)};
  w.blocked = 0;
  for (int i = 0; i < 3; ++i) {
    w.prev[i] = from[i];
    w.point[i] = want[i];
    w.whole[i] = c_s16(want[i] - from[i]);
    w.rec1[i] = w.carry[i] = w.rec2[i] = w.rec2_prev[i] = 0;
  }
  w.ground = c_u8(collision_state);
  // The cells are gathered once, around the requested position, and reused in all passes. With
  // none, the move is returned as free.
  const i32 n = Map_cells_around_point(position, 0);
  const i32 feet = w.box.y_max, head = w.box.y_min;
  for (u32 passes = 0; n > 0;) {
    bool resolved = false;
    for (i32 i = n - 1; i >= 0 && !resolved; --i) {
      for (int a = 0; a < 3; ++a) w.move[a] = c_s16(w.point[a] - w.prev[a]);
      const u32 cell = w.cells[i];
      const i32 word = Map_tile_by_index(cell);
      // A negative word carries terrain heights instead of a tile, and counts only for the cell
      // the point is in. With floor 200 and feet 0, a y of 210 is set back to 200.
      if (word < 0) {
        if (static_cast<i32>(cell) != Map_cell_index(kScratchProbePoint)) continue;
        if (w.point[1] > map_terrain_floor(word) - feet) {
          zero_carry(w);
          w.point[1] = c_s16(map_terrain_floor(word) - feet);
          if (w.move[1] > 0) w.ground = 0;
          resolved = true;
        } else if (map_terrain_raise(word) != 0 && w.point[1] < map_terrain_ceiling(word) - head) {
          zero_carry(w);
          w.point[1] = c_s16(map_terrain_ceiling(word) - head);
          resolved = true;
        }
        continue;
      }
      const MapTile& t = map_tile(word);
      for (Ps1Address g = map_tile_groups(t); !resolved; g += sizeof(MapPartGroup)) {
        const MapPartGroup& grp = ps1_rec<MapPartGroup>(g);
        if (grp.parts == 0) break;
        const Ps1Address parts = map_group_parts(g);
        // The first part's shape decides for the whole group whether it is hit at all. The parts
        // then share the group's extent, and just its upper and lower heights are rewritten for
        // each.
        const u16 first = ps1_rec<MapPart>(parts).shape;
        if (first > 255) continue;
        MapExtent& e = map_extent_of(t, grp);
        const i32 face = map_shape_test(kLocalMapExtent, first);
        if (face == 0) continue;
        for (u32 k = 0; k < grp.count && !resolved; ++k) {
          const MapPart& part = ps1_rec<MapPart>(parts + k * sizeof(MapPart));
          if ((part.flags & kPartPlayerOnly) && !(player_flag & kPartPlayerOnly)) continue;
          e.upper = c_s16(t.y + part.upper);
          e.lower = c_s16(t.y + part.lower);
          resolved = Map_part_collide(kLocalMapExtent, part.shape, static_cast<u32>(face)) != 0;
        }
      }
    }
    if (!resolved) break;
    // rec1 waits one pass: it becomes the carry now and is added after the next pass that resolves
    // something. If that pass finds nothing, the loop ends before the addition and the pending
    // carry is dropped.
    for (int a = 0; a < 3; ++a) {
      w.point[a] = c_s16(w.point[a] + w.carry[a]);
      w.carry[a] = w.rec1[a];
      w.rec2_prev[a] = w.rec2[a];
      w.rec1[a] = w.rec2[a] = 0;
    }
    // The ninth resolving pass fails the move and leaves a half-corrected point, so a caller has
    // to fall back on the previous position.
    if (++passes == 9) return kMoveFailed;
  }
  const i32 dx = w.point[0] - want[0], dy = w.point[1] - want[1], dz = w.point[2] - want[2];
  u32 r = 0;
  if (dx != 0) r |= dx < 0 ? kMoveXLess : kMoveXMore;
  if (dz != 0) r |= dz < 0 ? kMoveZLess : kMoveZMore;
  if (dy != 0) r |= dy < 0 ? kMoveYLess : kMoveYMore;
  if (r == 0) return 0;
  // The low bits name the axis pushed furthest: dx -5, dz 3 and dy 0 give 1 on top of the x and z
  // bits. On ties z goes before x, and y before both.
  const i32 ax = std::abs(dx), ay = std::abs(dy), az = std::abs(dz);
  if (ax > az && ax > ay) return r | (dx < 0 ? 1 : 2);
  if (az > ay) return r | (dz < 0 ? 3 : 4);
  return r | (dy < 0 ? 5 : 6);
}
PC_R4_FN(Map_collide_move, PLACEHOLDER)

u32 func_8004B414(Ps1Address record) {
  auto& r = ps1_rec<ObjectRecord>(record);
  Map_set_probe_vector(r.collision_vec);
  const bool player = Pool_class_of_id(r.id) == 0;
  const u32 res = Map_collide_move(record + 0x14, record + 0x2C, r.airborne, player ? 0x8000 : 0);
  // A free move leaves the record alone, its airborne state included.
  if (res == 0) return 0;
  const MapWork& w = map_work();
  if (!(res & kMoveFailed)) {
    const u32 bits[3] = {kMoveXLess | kMoveXMore, kMoveYLess | kMoveYMore, kMoveZLess | kMoveZMore};
    for (int a = 0; a < 3; ++a) {
      // Axes that were not pushed keep the fraction in pos_fx; a pushed one restarts on a whole
      // unit. An airborne value of 2 is kept whatever the ground state says.
      if (!(res & bits[a])) continue;
      r.pos[a] = w.point[a];
      r.pos_fx[a] = c_sll(w.point[a], 16);
    }
    if (r.airborne != 2) r.airborne = w.ground;
    return res;
  }
  if (player) {
    // The player keeps its height on the ground, and stops.
    for (int a : {0, 2}) {
      r.pos[a] = r.prev_pos[a];
      r.pos_fx[a] = r.prev_pos_fx[a];
    }
    // After a failed move a player in the air also gets its height back and counts as landed.
    // Other objects return to the previous position on all axes but keep velocity and airborne
    // state.
    if (r.airborne != 0) {
      r.pos[1] = r.prev_pos[1];
      r.pos_fx[1] = r.prev_pos_fx[1];
      r.airborne = 0;
      r.vel[1] = 0;
    }
    r.vel[0] = r.vel[2] = 0;
  } else {
    for (int a = 0; a < 3; ++a) {
      r.pos[a] = r.prev_pos[a];
      r.pos_fx[a] = r.prev_pos_fx[a];
    }
  }
  return res;
}
PC_R4_FN(func_8004B414, 0x8004B414)

u32 Map_reflect_collision_heading(Ps1Address heading, u32 code) {
  // A turn is 4096 steps. The z test works on the heading the x test may already have changed: 500
  // with the x-more and z-less bits becomes 3596, then 2548. The mask at the end brings a result
  // of 4096 back to 0.
  i32 h = ps1_load<u16>(heading) & 0xFFF;
  if (code & (kMoveXLess | kMoveXMore)) {
    if (code & kMoveXLess) {
      if (h > 1024 && h < 3072) h = 4096 - h;
    } else if (h < 1024 || h > 3072) {
      h = 4096 - h;
    }
  }
  if (code & (kMoveZLess | kMoveZMore)) {
    if (code & kMoveZLess) {
      if (h > 2048) h = 6144 - h;
    } else if (h < 2048) {
      h = 2048 - h;
    }
  }
  ps1_store<u16>(heading, c_u16(h & 0xFFF));
  return (code & 0xF00) ? 1 : 0;
}
PC_R4_FN(Map_reflect_collision_heading, PLACEHOLDER)
