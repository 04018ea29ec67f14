// Test kit for the map: a grid, its cells, map tiles and their part groups
// laid out in console RAM as an area entry leaves them, with the boot
// executable's shape test table.
#pragma once
#include <vector>

#include "game/render/render.h"
#include "tests/game/kit/game_kit.h"

struct KitPart {
  i16 upper, lower;
  u16 shape, flags;
};
struct KitGroup {
  i16 x_min, x_max, z_min, z_max;
  std::vector<KitPart> parts;
};

// A grid of width x depth cells whose cell (0, 0) covers world x and z 0-511.
class KitMap {
 public:
  static constexpr Ps1Address kCells = 0x80100000;
  static constexpr Ps1Address kTiles = 0x80104000;
  static constexpr Ps1Address kData = 0x8010C000;  // tile models, groups, parts
  static constexpr u8 kOrigin = 64;                // ((0 + 0x8000) >> 9)

  KitMap(u32 width, u32 depth) : KitMap(width, depth, kCells, kTiles, kData) {}
  // The same grid with its cell table, tile array and tile data elsewhere
  // (a stage's own map lies clear of the overlay window's first word).
  KitMap(u32 width, u32 depth, Ps1Address cells, Ps1Address tiles, Ps1Address data)
      : width_(width), depth_(depth), cells_(cells), tiles_(tiles), next_(data) {
    ps1_w8(kScratchGridOriginX, kOrigin);
    ps1_w8(kScratchGridOriginZ, kOrigin);
    ps1_w8(kScratchGridEndX, c_u8(kOrigin + width));
    ps1_w8(kScratchGridEndZ, c_u8(kOrigin + depth));
    ps1_w16(kScratchGridWidth, c_u16(width));
    ps1_w16(kScratchGridDepth, c_u16(depth));
    ps1_w32(kScratchGridCells, cells_);
    ps1_w32(kScratchGridTiles, tiles_);
    const u32 box = game_fn_addr(Map_clip_box);
    kit_words(kShapeTestTableAddr,
              {box, box, game_fn_addr(Map_clip_wall_right_top), game_fn_addr(Map_clip_wall_left_top),
               game_fn_addr(Map_clip_wall_right_bottom), game_fn_addr(Map_clip_wall_left_bottom),
               game_fn_addr(Map_clip_diamond), game_fn_addr(Map_clip_octagon)});
  }
  // The grid moved to first cell (x, z): cell (0, 0) covers world x from
  // 512 x - 0x8000 (and z alike).
  KitMap& at_origin(u8 x, u8 z) {
    origin_x_ = x;
    origin_z_ = z;
    ps1_w8(kScratchGridOriginX, x);
    ps1_w8(kScratchGridOriginZ, z);
    ps1_w8(kScratchGridEndX, c_u8(x + width_));
    ps1_w8(kScratchGridEndZ, c_u8(z + depth_));
    return *this;
  }
  void cell(u32 cx, u32 cz, i16 word) { ps1_store<i16>(cells_ + 2 * (cx + cz * width_), word); }
  // A terrain cell: floor at -128 x step - 1, a ceiling 384 x raise higher.
  void terrain(u32 cx, u32 cz, u32 step, u32 raise = 0) {
    cell(cx, cz, static_cast<i16>(0x8000 | (raise << 13) | (step << 8)));
  }
  // Every cell terrain of one step: open ground over the whole grid.
  void terrain_all(u32 step = 0) {
    for (u32 cz = 0; cz < depth_; ++cz)
      for (u32 cx = 0; cx < width_; ++cx) terrain(cx, cz, step);
  }
  // Map tile n and its model's group list (the +4 list when attr AND 0xFFF is
  // non-zero, else +8; the other list is left empty).
  void tile(u32 n, i16 x, i16 y, i16 z, const std::vector<KitGroup>& groups, u16 attr = 0) {
    const Ps1Address model = take(48);
    const Ps1Address list = take(16 * (groups.size() + 1));
    const Ps1Address empty = take(16);
    ps1_w32(model + 4, (attr & 0xFFF) ? list : empty);
    ps1_w32(model + 8, (attr & 0xFFF) ? empty : list);
    for (std::size_t g = 0; g < groups.size(); ++g) {
      const KitGroup& kg = groups[g];
      const Ps1Address parts = take(8 * kg.parts.size());
      auto& grp = ps1_rec<MapPartGroup>(list + 16 * g);
      grp = {kg.x_min, kg.x_max, kg.z_min, kg.z_max, parts, static_cast<u32>(kg.parts.size())};
      for (std::size_t i = 0; i < kg.parts.size(); ++i) {
        const KitPart& p = kg.parts[i];
        ps1_rec<MapPart>(parts + 8 * i) = {p.upper, p.lower, p.shape, p.flags};
      }
    }
    ps1_rec<MapTile>(tiles_ + 12 * n) = {x, y, z, attr, model & 0xFFFFFF};
  }
  // A tile over one whole cell: tile n at the cell's corner, put in the cell.
  void tile_cell(u32 cx, u32 cz, u32 n, i16 y, const std::vector<KitGroup>& groups, u16 attr = 0) {
    tile(n, c_s16(512 * (static_cast<i32>(cx) + origin_x_ - kOrigin)), y,
         c_s16(512 * (static_cast<i32>(cz) + origin_z_ - kOrigin)), groups, attr);
    cell(cx, cz, static_cast<i16>(n));
  }

 private:
  Ps1Address take(std::size_t n) {
    const Ps1Address a = next_;
    next_ += static_cast<u32>((n + 15) & ~std::size_t{15});
    return a;
  }
  u32 width_, depth_;
  i32 origin_x_ = kOrigin, origin_z_ = kOrigin;
  Ps1Address cells_, tiles_;
  Ps1Address next_;
};

// A point (i16 x, y, z, 0) at a console address.
inline Ps1Address kit_point(Ps1Address at, i32 x, i32 y, i32 z) {
  ps1_rec<GteVectorShort>(at) = {c_s16(x), c_s16(y), c_s16(z), 0};
  return at;
}
// A CollisionBox at a console address.
inline Ps1Address kit_box(Ps1Address at, i16 x_min, i16 x_max, i16 z_min, i16 z_max, i16 y_min, i16 y_max) {
  ps1_rec<CollisionBox>(at) = {x_min, x_max, z_min, z_max, y_min, y_max};
  return at;
}
