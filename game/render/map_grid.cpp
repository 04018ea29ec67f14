#include "game/render/map_grid.h"

#include <algorithm>
#include <cstdlib>

#include "console/gte/geom.h"
#include "game/actors/actors.h"

namespace {

struct Pt {
  i32 x, y, z;
};
Pt load_point(Ps1Address p) { return {ps1_load<i16>(p), ps1_load<i16>(p + 2), ps1_load<i16>(p + 4)}; }

void put_probe_point(const Pt& p) {
  MapWork& w = map_work();
  w.point[0] = c_s16(p.x);
  w.point[1] = c_s16(p.y);
  w.point[2] = c_s16(p.z);
}
void put_prev_point(const Pt& p) {
  MapWork& w = map_work();
  w.prev[0] = c_s16(p.x);
  w.prev[1] = c_s16(p.y);
  w.prev[2] = c_s16(p.z);
}

i32 grid_cell(i32 coordinate, Ps1Address origin) { return ((coordinate + 0x8000) >> 9) - ps1_r8(origin); }

u32 grid_width() { return ps1_r16(kScratchGridWidth); }
u32 grid_depth() { return ps1_r16(kScratchGridDepth); }

// Cell index of a grid position, or -1 outside.
i32 cell_at(i32 cx, i32 cz) {
  if (static_cast<u32>(cx) >= grid_width() || static_cast<u32>(cz) >= grid_depth()) return -1;
  return cx + cz * static_cast<i32>(grid_width());
}

i32 cell_word(u32 index) { return ps1_load<i16>(ps1_r32(kScratchGridCells) + 2 * index); }

bool sees(const MapPart& part, bool player) { return player || !(part.flags & kPartPlayerOnly); }
bool is_player_id(u32 id) { return Pool_class_of_id(id) == 0; }

// Calls fn(group address, group) for every group of the tile's list.
template <class F>
void each_group(const MapTile& t, F&& fn) {
  for (Ps1Address g = map_tile_groups(t);; g += sizeof(MapPartGroup)) {
    const MapPartGroup& grp = ps1_rec<MapPartGroup>(g);
    if (grp.parts == 0) return;
    if (fn(g, grp)) return;
  }
}

// Calls fn(part) for every part of a group; stops when fn returns true.
template <class F>
bool each_part(Ps1Address group, F&& fn) {
  const Ps1Address parts = map_group_parts(group);
  const u32 n = ps1_rec<MapPartGroup>(group).count;
  for (u32 i = 0; i < n; ++i)
    if (fn(ps1_rec<MapPart>(parts + i * sizeof(MapPart)))) return true;
  return false;
}

u16 first_code(Ps1Address group) { return ps1_rec<MapPart>(map_group_parts(group)).shape; }

// The part's upper and lower y with the tile y added, through the slope rule.
MapExtent& slope_part(MapExtent& e, const MapTile& t, const MapPart& part) {
  e.upper = c_s16(t.y + part.upper);
  e.lower = c_s16(t.y + part.lower);
  Map_part_slope_height(kLocalMapExtent, part.shape);
  return e;
}

i32 ext_div(i32 a, i32 b, i32 c) { return c_div(c_mul(a, b), c); }

}  // namespace

const MapTile& map_tile(i32 word) {
  // MENDED: cell words run to 0x7FFF but a stage holds 2,048 tiles; the
  // console read whatever lay past the array.
  if (static_cast<u32>(word) >= kMapTileCount)
    ps1_fatal("map cell word %d names a MapTile past the %u of the stage", word, kMapTileCount);
  return ps1_rec<MapTile>(ps1_r32(kScratchGridTiles) + sizeof(MapTile) * static_cast<u32>(word));
}

Ps1Address map_tile_groups(const MapTile& t) {
  const Ps1Address model = 0x80000000u | (t.part_list & 0xFFFFFF);
  return ps1_r32(model + ((t.attribute & 0xFFF) ? kTileModelPartsAttr : kTileModelPartsPlain));
}

Ps1Address map_group_parts(Ps1Address group) {
  const MapPartGroup& g = ps1_rec<MapPartGroup>(group);
  // MENDED: the count is bounded only by the stage data; a count that runs
  // off console RAM is refused before any part is read.
  const u8* p = static_cast<const u8*>(ps1_to_host(g.parts));
  const std::uintptr_t off = p == nullptr ? PS1_RAM_SIZE : static_cast<std::uintptr_t>(p - ps1ram);
  if (off >= PS1_RAM_SIZE || g.count > (PS1_RAM_SIZE - off) / sizeof(MapPart))
    ps1_fatal("map part group at 0x%08X: %u parts from 0x%08X run past console RAM", group, g.count, g.parts);
  return g.parts;
}

MapExtent& map_extent_of(const MapTile& t, const MapPartGroup& g) {
  MapExtent& e = ps1_rec<MapExtent>(kLocalMapExtent);
  e.x0 = c_s16(g.x_min + t.x);
  e.x1 = c_s16(g.x_max + t.x);
  e.z0 = c_s16(g.z_min + t.z);
  e.z1 = c_s16(g.z_max + t.z);
  return e;
}

i32 map_shape_test(Ps1Address extent, u32 code) {
  const u32 entry = (code >> 4) & 0xF;
  // MENDED: entries 8-15 of the table are the trigger message table's bytes.
  if (entry >= kShapeTestRoutines)
    ps1_fatal("map part shape code 0x%04X selects shape test %u: the table holds %u routines", code, entry,
              kShapeTestRoutines);
  return game_table_fn<i32(Ps1Address, u32)>(kShapeTestTableAddr, entry, "shape test table")(extent, code);
}

// ---- cells ----

i32 Map_cell_index(Ps1Address point) {
  const Pt p = load_point(point);
  const i32 c = cell_at(grid_cell(p.x, kScratchGridOriginX), grid_cell(p.z, kScratchGridOriginZ));
  return c < 0 ? 0 : c;
}
PC_R4_FN(Map_cell_index, PLACEHOLDER)

i32 Map_cell_tile(Ps1Address point) {
  const Pt p = load_point(point);
  const i32 c = cell_at(grid_cell(p.x, kScratchGridOriginX), grid_cell(p.z, kScratchGridOriginZ));
  return c < 0 ? 0 : cell_word(static_cast<u32>(c));
}
PC_R4_FN(Map_cell_tile, PLACEHOLDER)

u32 Map_cell_tile_attr(Ps1Address point) {
  const i32 word = Map_cell_tile(point);
  return word > 0 ? map_tile(word).attribute & 0xFFFu : 0;
}
PC_R4_FN(Map_cell_tile_attr, PLACEHOLDER)

i32 Map_tile_by_index(u32 index) {
  // MENDED: the console read any index; one outside the grid is refused.
  const u32 cells = grid_width() * grid_depth();
  if (index >= cells) ps1_fatal("Map_tile_by_index: cell index %u outside the grid of %u cells", index, cells);
  return cell_word(index);
}
PC_R4_FN(Map_tile_by_index, PLACEHOLDER)

i32 Map_test_point_outside(Ps1Address point) {
  const Pt p = load_point(point);
  return cell_at(grid_cell(p.x, kScratchGridOriginX), grid_cell(p.z, kScratchGridOriginZ)) < 0 ? -1 : 0;
}
PC_R4_FN(Map_test_point_outside, PLACEHOLDER)

i32 Map_tile_in_stage_rect(u32 row, Ps1Address point) {
  // MENDED: the row number was not checked; a row past the stage window's
  // end is refused.
  if (row >= (kStageWindowEnd - kStageSubgridTableAddr) / sizeof(StageSubgridRow))
    ps1_fatal("Map_tile_in_stage_rect: sub-grid row %u lies past the stage overlay", row);
  const StageSubgridRow& r = ps1_rec<StageSubgridRow>(kStageSubgridTableAddr + row * sizeof(StageSubgridRow));
  const Pt p = load_point(point);
  const i32 cx = ((p.x + 0x8000) >> 9) - r.x;
  const i32 cz = ((p.z + 0x8000) >> 9) - r.z;
  if (static_cast<u32>(cx) >= r.width || static_cast<u32>(cz) >= r.depth) return 0;
  return ps1_load<i16>(r.table + 2 * static_cast<u32>(cx + cz * r.width));
}
PC_R4_FN(Map_tile_in_stage_rect, PLACEHOLDER)

i32 Map_cells_around_point(Ps1Address point, i32 include_empty) {
  const Pt p = load_point(point);
  const i32 cx = grid_cell(p.x, kScratchGridOriginX);
  const i32 cz = grid_cell(p.z, kScratchGridOriginZ);
  const i32 nx = (p.x & 0x1FF) <= 256 ? cx - 1 : cx + 1;
  const i32 nz = (p.z & 0x1FF) <= 256 ? cz - 1 : cz + 1;
  const i32 order[4][2] = {{cx, cz}, {nx, cz}, {cx, nz}, {nx, nz}};
  MapWork& w = map_work();
  i32 n = 0;
  for (const auto& c : order) {
    const i32 index = cell_at(c[0], c[1]);
    if (index < 0) break;
    const i32 word = cell_word(static_cast<u32>(index));
    if (word == 0 && !include_empty) continue;
    bool seen = false;
    for (i32 i = 0; i < n && word > 0; ++i) seen |= cell_word(w.cells[i]) == word;
    if (seen) continue;
    w.cells[n++] = c_u16(index);
  }
  return n;
}
PC_R4_FN(Map_cells_around_point, PLACEHOLDER)

void Map_set_probe_vector(Ps1Address box) {
  CollisionBox& b = map_work().box;
  b = box ? ps1_rec<CollisionBox>(box) : CollisionBox{};
}
PC_R4_FN(Map_set_probe_vector, PLACEHOLDER)

// ---- shape tests ----

namespace {

struct Rect {
  i32 x0, x1, z0, z1;
};

Rect widen_as_box(MapExtent& e) {
  const CollisionBox& b = map_work().box;
  e.x0 = c_s16(e.x0 - b.x_max);
  e.x1 = c_s16(e.x1 - b.x_min);
  e.z0 = c_s16(e.z0 - b.z_max);
  e.z1 = c_s16(e.z1 - b.z_min);
  return {e.x0, e.x1, e.z0, e.z1};
}

void leave_extent(i32 x0, i32 z0, i32 x1, i32 z1) {
  MapWork& w = map_work();
  w.ext_x0 = c_s16(x0);
  w.ext_z0 = c_s16(z0);
  w.ext_x1 = c_s16(x1);
  w.ext_z1 = c_s16(z1);
}

bool strictly_in(i32 v, i32 lo, i32 hi) { return lo < v && v < hi; }

// The four wall corners: right triangles of the widened rectangle with the wall
// as hypotenuse. `right` puts the right angle at x0, `top` at z1.
i32 clip_wall_corner(Ps1Address extent, u32 code, bool right, bool top, u32 odd_code) {
  MapExtent& e = ps1_rec<MapExtent>(extent);
  const MapWork& w = map_work();
  const CollisionBox& b = w.box;
  const bool odd = code == odd_code;
  const i32 xs = (right != odd) ? 1 : -1;
  const i32 zs = (top != odd) ? -1 : 1;
  e.x0 = c_s16(e.x0 + xs * b.x_max);
  e.x1 = c_s16(e.x1 - xs * b.x_min);
  e.z0 = c_s16(e.z0 + zs * b.z_max);
  e.z1 = c_s16(e.z1 - zs * b.z_min);
  const i32 x0 = e.x0, x1 = e.x1, z0 = e.z0, z1 = e.z1;
  const i32 x = w.point[0], z = w.point[2];
  if (!strictly_in(x, x0, x1) || !strictly_in(z, z0, z1)) return 0;
  const i32 W = x1 - x0, D = z1 - z0;
  // The hypotenuse runs corner-to-corner across the right angle: rising in z
  // with x when the right angle is at (x0, z1) or (x1, z0).
  const bool rising = right == top;
  const i32 xh = x0 + ext_div(rising ? z - z0 : z1 - z, W, D);
  const i32 zh = z0 + ext_div(rising ? x - x0 : x1 - x, D, W);
  i32 xmin = x0, xmax = x1, zmin = z0, zmax = z1;
  if (right)
    xmax = std::min(xh + 4, x1);
  else
    xmin = std::max(xh - 4, x0);
  if (top)
    zmin = std::max(zh - 4, z0);
  else
    zmax = std::min(zh + 4, z1);
  if (!strictly_in(x, xmin, xmax) || !strictly_in(z, zmin, zmax)) return 0;
  leave_extent(xmin, zmin, xmax, zmax);
  const i32 qx = w.prev[0], qz = w.prev[2];
  const bool in_x = right ? qx < xmax : qx > xmin;
  const bool in_z = top ? qz > zmin : qz < zmax;
  return in_x || in_z ? 1 : 2;
}

}  // namespace

i32 Map_clip_box(Ps1Address extent, u32) {
  const Rect r = widen_as_box(ps1_rec<MapExtent>(extent));
  const MapWork& w = map_work();
  const i32 x = w.point[0], z = w.point[2];
  if (!strictly_in(x, r.x0, r.x1) || !strictly_in(z, r.z0, r.z1)) return 0;
  leave_extent(r.x0, r.z0, r.x1, r.z1);
  const i32 W = r.x1 - r.x0, D = r.z1 - r.z0;
  return 1 + 2 * (x > r.x0 + ext_div(z - r.z0, W, D)) + (x > r.x0 + ext_div(r.z1 - z, W, D));
}
PC_R4_FN(Map_clip_box, PLACEHOLDER)

i32 Map_clip_diamond(Ps1Address extent, u32) {
  const Rect r = widen_as_box(ps1_rec<MapExtent>(extent));
  const MapWork& w = map_work();
  const i32 x = w.point[0], z = w.point[2];
  const i32 W = r.x1 - r.x0, D = r.z1 - r.z0;
  const i32 xc = r.x0 + c_div(W, 2), zc = r.z0 + c_div(D, 2);
  const i32 cut_x = ext_div(std::abs(z - zc), W, D);
  const i32 cut_z = ext_div(std::abs(x - xc), D, W);
  const i32 xmin = r.x0 + cut_x, xmax = r.x1 - cut_x, zmin = r.z0 + cut_z, zmax = r.z1 - cut_z;
  if (!strictly_in(x, xmin, xmax) || !strictly_in(z, zmin, zmax)) return 0;
  leave_extent(xmin, zmin, xmax, zmax);
  return 1;
}
PC_R4_FN(Map_clip_diamond, PLACEHOLDER)

// QUIRK: the inside test uses the 53/256 corner limits, the square-root-of-two
// diamond whose extents the routine leaves; corner cuts multiplied by 5793/4096
// would give a diamond inside the inscribed one, which no octagon has.
i32 Map_clip_octagon(Ps1Address extent, u32) {
  const Rect r = widen_as_box(ps1_rec<MapExtent>(extent));
  const MapWork& w = map_work();
  const i32 x = w.point[0], z = w.point[2];
  if (!strictly_in(x, r.x0, r.x1) || !strictly_in(z, r.z0, r.z1)) return 0;
  const i32 W = r.x1 - r.x0, D = r.z1 - r.z0;
  const i32 xc = r.x0 + c_div(W, 2), zc = r.z0 + c_div(D, 2);
  // The diamond scaled by the square root of two about the centre: its cut
  // at the point less 53/256 of the side (half the side times sqrt 2 - 1).
  const i32 cut_x = ext_div(std::abs(z - zc), W, D);
  const i32 cut_z = ext_div(std::abs(x - xc), D, W);
  const i32 gx = c_sra(c_mul(W, 53), 8), gz = c_sra(c_mul(D, 53), 8);
  const i32 xmin = std::max(r.x0 + cut_x - gx, r.x0), xmax = std::min(r.x1 - cut_x + gx, r.x1);
  const i32 zmin = std::max(r.z0 + cut_z - gz, r.z0), zmax = std::min(r.z1 - cut_z + gz, r.z1);
  if (!strictly_in(x, xmin, xmax) || !strictly_in(z, zmin, zmax)) return 0;
  leave_extent(xmin, zmin, xmax, zmax);
  return 1;
}
PC_R4_FN(Map_clip_octagon, PLACEHOLDER)

i32 Map_clip_wall_right_top(Ps1Address extent, u32 code) { return clip_wall_corner(extent, code, true, true, 37); }
PC_R4_FN(Map_clip_wall_right_top, PLACEHOLDER)
i32 Map_clip_wall_left_top(Ps1Address extent, u32 code) { return clip_wall_corner(extent, code, false, true, 53); }
PC_R4_FN(Map_clip_wall_left_top, PLACEHOLDER)
i32 Map_clip_wall_right_bottom(Ps1Address extent, u32 code) {
  return clip_wall_corner(extent, code, true, false, 69);
}
PC_R4_FN(Map_clip_wall_right_bottom, PLACEHOLDER)
i32 Map_clip_wall_left_bottom(Ps1Address extent, u32 code) {
  return clip_wall_corner(extent, code, false, false, 85);
}
PC_R4_FN(Map_clip_wall_left_bottom, PLACEHOLDER)

// ---- slope rule ----

void Map_part_slope_height(Ps1Address extent, u32 code) {
  MapExtent& e = ps1_rec<MapExtent>(extent);
  MapWork& w = map_work();
  const i32 x = w.point[0], z = w.point[2];
  const i32 x0 = e.x0, x1 = e.x1, z0 = e.z0, z1 = e.z1;
  const i32 U = e.upper, L = e.lower;
  const i32 H = L - U, W = x1 - x0, D = z1 - z0;
  const i32 BX = w.box.x_max - w.box.x_min, BZ = w.box.z_max - w.box.z_min;
  i32 upper = U, lower = L;
  u8 slope = 0;
  const u32 form = code & 0xFF;
  switch (form) {
    case 8: case 16: case 9: case 17: case 10: case 18: case 11: case 19: {
      const bool along_z = form == 8 || form == 16 || form == 9 || form == 17;
      const i32 run = along_z ? D : W;
      const i32 E = ext_div(along_z ? BZ : BX, H, run);
      // 0 rises towards z1, 1 towards z0, 2 towards x0, 3 towards x1.
      const u32 dir = form & 7;
      i32 t;
      switch (dir) {
        case 0: t = z1 - z; break;
        case 1: t = z - z0; break;
        case 2: t = x - x0; break;
        default: t = x1 - x; break;
      }
      const i32 y = std::max(U - E + ext_div(t, H + E, run), U);
      if (H + E > run) slope = c_u8(dir + 1);
      if (form >= 16)
        lower = y;
      else
        upper = y;
      break;
    }
    case 12: case 13: {
      const bool crest_x = form == 12;
      const i32 run = crest_x ? D : W;
      const i32 E = ext_div(crest_x ? BZ : BX, H, run);
      const i32 V = 2 * U - L - E, K = E + 2 * H;
      const i32 c = crest_x ? z : x, c0 = crest_x ? z0 : x0, c1 = crest_x ? z1 : x1;
      const i32 mid = c0 + c_div(run, 2);
      const bool beyond = crest_x ? !(c < mid) : c > mid;
      upper = std::max(beyond ? V + ext_div(c - c0, K, run) : V + ext_div(K, c1 - c, run), U);
      slope = crest_x ? (beyond ? 2 : 1) : (beyond ? 3 : 4);
      break;
    }
    case 14: {
      const i32 d1 = x0 + ext_div(z - z0, W, D);
      const i32 d2 = x0 + ext_div(z1 - z, W, D);
      const i32 base = 2 * U - L;
      if (x < d1 && x < d2) {
        upper = base + ext_div(2 * H, x1 - x, W);
        if (H > W) slope = 4;
      } else if (x < d1) {
        upper = base + ext_div(2 * H, z - z0, D);
        if (H > D) slope = 2;
      } else if (x < d2) {
        upper = base + ext_div(2 * H, z1 - z, D);
        if (H > D) slope = 1;
      } else {
        upper = base + ext_div(x - x0, 2 * H, W);
        if (H > W) slope = 3;
      }
      break;
    }
    case 24: case 36: upper = U + ext_div(H, (x - x0) + (z1 - z), W); slope = 5; break;
    case 25: case 52: upper = U + ext_div(H, x1 + z1 - x - z, W); slope = 7; break;
    case 26: case 68: upper = U + ext_div(H, x - x0 - z0 + z, W); slope = 8; break;
    case 27: case 84: upper = U + ext_div(H, x1 - z0 + z - x, W); slope = 6; break;
    case 37: upper = L - ext_div(H, (z1 - x0) + x - z, W); slope = 6; break;
    case 53: upper = L - ext_div(H, x1 + z1 - x - z, W); slope = 8; break;
    case 69: upper = L - ext_div(H, x - x0 - z0 + z, W); slope = 7; break;
    case 85: upper = L - ext_div(H, x1 - z0 + z - x, W); slope = 5; break;
    default: break;
  }
  e.upper = c_s16(upper - w.box.y_max);
  e.lower = c_s16(lower - w.box.y_min);
  w.slope = slope;
}
PC_R4_FN(Map_part_slope_height, PLACEHOLDER)

// ---- queries ----

i32 Map_ground_height(Ps1Address point) {
  const i32 word = Map_cell_tile(point);
  if (word < 1) return map_terrain_floor(word);
  const Pt p = load_point(point);
  Map_set_probe_vector(0);
  put_probe_point(p);
  const MapTile& t = map_tile(word);
  i32 result = 0x7FFF;
  each_group(t, [&](Ps1Address g, const MapPartGroup& grp) {
    MapExtent& e = map_extent_of(t, grp);
    if (map_shape_test(kLocalMapExtent, first_code(g)) == 0) return false;
    each_part(g, [&](const MapPart& part) {
      slope_part(e, t, part);
      if (e.upper < result && p.y < e.lower) result = e.upper;
      return false;
    });
    return false;
  });
  return result;
}
PC_R4_FN(Map_ground_height, PLACEHOLDER)

i32 func_80048EA4(Ps1Address point, Ps1Address box, i32 vertical_move, u32 id) {
  const Pt p = load_point(point);
  const i32 n = Map_cells_around_point(point, 0);
  Map_set_probe_vector(box);
  put_probe_point(p);
  const bool player = is_player_id(id);
  const i32 own = Map_cell_index(point);
  MapWork& w = map_work();
  const i32 feet = w.box.y_max;
  i32 e = 0x7FFF, before;
  do {
    before = e;
    for (i32 i = n - 1; i >= 0; --i) {
      const u32 cell = w.cells[i];
      const i32 word = cell_word(cell);
      if (word > 0) {
        const MapTile& t = map_tile(word);
        each_group(t, [&](Ps1Address g, const MapPartGroup& grp) {
          if (first_code(g) > 255) return false;
          MapExtent& x = map_extent_of(t, grp);
          if (map_shape_test(kLocalMapExtent, first_code(g)) == 0) return false;
          each_part(g, [&](const MapPart& part) {
            if (!sees(part, player)) return false;
            slope_part(x, t, part);
            const i32 above = vertical_move < 0 ? p.y : std::min(e, p.y);
            if (x.upper < e && above < x.lower) e = x.upper;
            return false;
          });
          return false;
        });
      } else if (static_cast<i32>(cell) == own) {
        e = std::min(e, map_terrain_floor(word) - feet);
      }
    }
  } while (e != before);
  // Kept whole: cut to 16 bits, "no ground" plus the feet offset would wrap
  // to ground far overhead.
  return c_add(e, feet);
}
PC_R4_FN(func_80048EA4, 0x80048EA4)

i32 func_80048E6C(Ps1Address record) {
  const auto& r = ps1_rec<ObjectRecord>(record);
  return func_80048EA4(record + 0x14, r.collision_vec, r.pos[1] - r.prev_pos[1], r.id);
}
PC_R4_FN(func_80048E6C, 0x80048E6C)

i32 Map_probe_ceiling(Ps1Address point, Ps1Address box, u32 id) {
  const Pt p = load_point(point);
  const i32 n = Map_cells_around_point(point, 0);
  Map_set_probe_vector(box);
  put_probe_point(p);
  const bool player = is_player_id(id);
  const i32 own = Map_cell_index(point);
  MapWork& w = map_work();
  const i32 feet = w.box.y_max, head = w.box.y_min;
  i32 result = -0x7FFF;
  for (i32 i = n - 1; i >= 0; --i) {
    const u32 cell = w.cells[i];
    const i32 word = cell_word(cell);
    if (word > 0) {
      const MapTile& t = map_tile(word);
      each_group(t, [&](Ps1Address g, const MapPartGroup& grp) {
        if (first_code(g) > 255) return false;
        map_extent_of(t, grp);
        if (map_shape_test(kLocalMapExtent, first_code(g)) == 0) return false;
        each_part(g, [&](const MapPart& part) {
          if (sees(part, player) && t.y + part.upper - feet < p.y)
            result = std::max(result, t.y + part.lower - head);
          return false;
        });
        return false;
      });
    } else if (static_cast<i32>(cell) == own && map_terrain_raise(word) != 0) {
      result = std::max(result, map_terrain_ceiling(word) - head);
    }
  }
  return result;
}
PC_R4_FN(Map_probe_ceiling, PLACEHOLDER)

i32 Map_probe_record_ceiling(Ps1Address record) {
  const auto& r = ps1_rec<ObjectRecord>(record);
  return Map_probe_ceiling(record + 0x14, r.collision_vec, r.id);
}
PC_R4_FN(Map_probe_record_ceiling, PLACEHOLDER)

u32 func_80049C54(Ps1Address point, Ps1Address prev, Ps1Address box, u32 id) {
  const Pt p = load_point(point), q = load_point(prev);
  const auto wraps = [](i32 a, i32 b) { return (a < 0) != (b < 0) && std::abs(a) > 0x4000; };
  if (wraps(p.x, q.x) || wraps(p.z, q.z)) return 0x80000000u;
  if (Map_cell_tile(point) == 0) return 0x40000000u;
  const i32 n = Map_cells_around_point(point, 1);
  Map_set_probe_vector(box);
  put_probe_point(p);
  put_prev_point(q);
  const bool player = is_player_id(id);
  const i32 own = Map_cell_index(point);
  MapWork& w = map_work();
  const i32 feet = w.box.y_max, head = w.box.y_min;
  for (i32 i = n - 1; i >= 0; --i) {
    const u32 cell = w.cells[i];
    const i32 word = cell_word(cell);
    if (word > 0) {
      const MapTile& t = map_tile(word);
      u32 hit = 0;
      each_group(t, [&](Ps1Address g, const MapPartGroup& grp) {
        if (first_code(g) > 255) return false;
        MapExtent& e = map_extent_of(t, grp);
        if (map_shape_test(kLocalMapExtent, first_code(g)) == 0) return false;
        return each_part(g, [&](const MapPart& part) {
          if (!sees(part, player)) return false;
          slope_part(e, t, part);
          if (!strictly_in(p.y, e.upper, e.lower)) return false;
          hit = static_cast<u32>(word) | (static_cast<u32>(part.flags & 0xF) << 16);
          return true;
        });
      });
      if (hit) return hit;
    } else if (word < 0 && static_cast<i32>(cell) == own) {
      if (p.y > map_terrain_floor(word) - feet ||
          (map_terrain_raise(word) != 0 && p.y < map_terrain_ceiling(word) - head))
        return c_u16(word);
    }
  }
  return 0;
}
PC_R4_FN(func_80049C54, 0x80049C54)

i32 Map_probe_trigger_part(Ps1Address point) {
  const Pt p = load_point(point);
  Map_set_probe_vector(0);
  const i32 n = Map_cells_around_point(point, 0);
  put_probe_point(p);
  const i32 own = Map_cell_index(point);
  MapWork& w = map_work();
  const u8 player_state = ps1_rec<PlayerRecord>(kPlayerRecordAddr).airborne;
  for (i32 i = n - 1; i >= 0; --i) {
    const u32 cell = w.cells[i];
    const i32 word = cell_word(cell);
    if (word > 0) {
      const MapTile& t = map_tile(word);
      i32 found = 0;
      each_group(t, [&](Ps1Address g, const MapPartGroup& grp) {
        MapExtent& e = map_extent_of(t, grp);
        if (map_shape_test(kLocalMapExtent, first_code(g)) == 0) return false;
        return each_part(g, [&](const MapPart& part) {
          slope_part(e, t, part);
          if (!(part.flags & kPartReportsSlope) || player_state != 0 || w.slope == 0) return false;
          found = w.slope;
          return true;
        });
      });
      if (found) return found;
    } else if (static_cast<i32>(cell) == own && p.y == map_terrain_floor(word)) {
      return 0;
    }
  }
  return 0;
}
PC_R4_FN(Map_probe_trigger_part, PLACEHOLDER)

i32 Map_trigger_lookup(Ps1Address record, Ps1Address box, Ps1Address result) {
  const auto& r = ps1_rec<ObjectRecord>(record);
  const Pt pos = load_point(record + 0x14);
  Map_set_probe_vector(box);
  const i32 n = Map_cells_around_point(record + 0x14, 0);
  // Trigger parts with bit 15 are met 64 units ahead along the heading.
  GteMatrix m{{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, 0, {0, 0, 0}};
  RotMatrixY(r.angle[1], &m);
  const GteVectorShort ahead_offset{0, 0, -64, 0};
  GteVectorShort turned{};
  ApplyMatrixSV(&m, &ahead_offset, &turned);
  const Pt ahead{pos.x + turned.vx, pos.y + turned.vy, pos.z + turned.vz};
  MapWork& w = map_work();
  const i32 feet = w.box.y_max, head = w.box.y_min;
  for (i32 i = n - 1; i >= 0; --i) {
    const i32 word = cell_word(w.cells[i]);
    if (word <= 0) continue;
    const MapTile& t = map_tile(word);
    bool hit = false;
    each_group(t, [&](Ps1Address g, const MapPartGroup& grp) {
      const MapPart& first = ps1_rec<MapPart>(map_group_parts(g));
      if (first.shape <= 255) return false;
      const Pt& probe = (first.flags & kPartPlayerOnly) ? ahead : pos;
      put_probe_point(probe);
      MapExtent& e = map_extent_of(t, grp);
      if (map_shape_test(kLocalMapExtent, first.shape) == 0) return false;
      return hit = each_part(g, [&](const MapPart& part) {
        // QUIRK: the box offsets are taken off here and again by the slope rule.
        e.upper = c_s16(t.y + part.upper - feet);
        e.lower = c_s16(t.y + part.lower - head);
        Map_part_slope_height(kLocalMapExtent, part.shape);
        if (!strictly_in(probe.y, e.upper, e.lower)) return false;
        ps1_store<i16>(result + 0, c_s16(t.x + c_div(grp.x_min + grp.x_max, 2)));
        ps1_store<i16>(result + 2, c_s16(t.y + c_div(part.upper + part.lower, 2)));
        ps1_store<i16>(result + 4, c_s16(t.z + c_div(grp.z_min + grp.z_max, 2)));
        ps1_store<i16>(result + 6, r.angle[1]);
        ps1_store<u16>(result + 8, part.shape >> 8);
        ps1_store<u16>(result + 10, part.flags);
        return true;
      });
    });
    if (hit) return 1;
  }
  ps1_store<u16>(result + 8, 0);
  ps1_store<u16>(result + 10, 0);
  return 0;
}
PC_R4_FN(Map_trigger_lookup, PLACEHOLDER)

i32 Map_wall_probe(Ps1Address point, Ps1Address box, u32 direction, u32 id) {
  const Pt p = load_point(point);
  const i32 n = Map_cells_around_point(point, 0);
  Map_set_probe_vector(box);
  put_probe_point(p);
  const bool player = is_player_id(id);
  MapWork& w = map_work();
  i32 result = direction < 2 ? -0x7FFF : 0x7FFF;
  for (i32 i = n - 1; i >= 0; --i) {
    const i32 word = cell_word(w.cells[i]);
    if (word <= 0) continue;
    const MapTile& t = map_tile(word);
    each_group(t, [&](Ps1Address g, const MapPartGroup& grp) {
      MapExtent& e = map_extent_of(t, grp);
      const Rect r = widen_as_box(e);
      const bool across = (direction & 1) == 0 ? strictly_in(p.x, r.x0, r.x1) : strictly_in(p.z, r.z0, r.z1);
      if (!across) return false;
      each_part(g, [&](const MapPart& part) {
        if (!sees(part, player)) return false;
        slope_part(e, t, part);
        if (!strictly_in(p.y, e.upper, e.lower)) return false;
        switch (direction) {
          case 0: if (r.z0 < p.z) result = std::max(result, r.z1); break;
          case 1: if (r.x0 < p.x) result = std::max(result, r.x1); break;
          case 2: if (r.z1 > p.z) result = std::min(result, r.z0); break;
          case 3: if (r.x1 > p.x) result = std::min(result, r.x0); break;
          default: break;
        }
        return false;
      });
      return false;
    });
  }
  return result;
}
PC_R4_FN(Map_wall_probe, PLACEHOLDER)

i32 Map_wall_probe_actor(Ps1Address record) {
  const auto& r = ps1_rec<ObjectRecord>(record);
  const bool player = is_player_id(r.id);
  const i32 t = player ? ps1_load<i16>(record + 0x116) : 0;
  const u32 d = static_cast<u32>(c_sra(c_add(c_sub(r.angle[1], t), 512), 10)) & 3;
  return Map_wall_probe(record + 0x14, r.collision_vec, d, r.id);
}
PC_R4_FN(Map_wall_probe_actor, PLACEHOLDER)
