// The map of an area: a grid of 512-unit cells, each empty, flat terrain or a
// placed map tile whose model carries groups of solid parts. The queries every
// moving thing asks of it (cell, ground, ceiling, blocked, triggers, walls)
// and the shape tests and slope rule that the collision move shares.
#pragma once
#include "game/core/gamecode.h"

// MapGrid: scratchpad slots written at each area entry.
inline constexpr Ps1Address kScratchGridOriginX = 0x1F800040;  // u8
inline constexpr Ps1Address kScratchGridOriginZ = 0x1F800041;  // u8
inline constexpr Ps1Address kScratchGridEndX = 0x1F800042;     // u8, past the last
inline constexpr Ps1Address kScratchGridEndZ = 0x1F800043;     // u8, past the last
inline constexpr Ps1Address kScratchGridWidth = 0x1F800044;    // u16, cells
inline constexpr Ps1Address kScratchGridDepth = 0x1F800046;    // u16, cells
inline constexpr Ps1Address kScratchGridCells = 0x1F800048;    // u32: MapCellWords, row by row
inline constexpr Ps1Address kScratchGridTiles = 0x1F80004C;    // u32: the MapTile array

// A cell of the grid: 0 none, > 0 the index of a MapTile, < 0 terrain (bits
// 8-12 the floor step, 13-14 the ceiling raise).
using MapCellWord = i16;
inline constexpr u32 kMapTileCount = 2048;

// A placed map tile: its origin, attribute (hit points in bits 0-11, damage
// shift in bits 12-15) and, in the low 24 bits, the address of its
// TileModelRecord, whose +4 (attribute AND 0xFFF non-zero) or +8 word is its
// list of part groups; the tile index calls that record its part list.
struct MapTile {
  /* 0x00 */ i16 x;
  /* 0x02 */ i16 y;
  /* 0x04 */ i16 z;
  /* 0x06 */ u16 attribute;
  /* 0x08 */ u32 part_list;
};
QOR_AT(MapTile, x, 0x00);
QOR_AT(MapTile, y, 0x02);
QOR_AT(MapTile, z, 0x04);
QOR_AT(MapTile, attribute, 0x06);
QOR_AT(MapTile, part_list, 0x08);
QOR_SIZE(MapTile, 12);
inline constexpr u32 kTileModelPartsAttr = 0x04;   // TileModelRecord: groups when the attribute is set
inline constexpr u32 kTileModelPartsPlain = 0x08;  // TileModelRecord: groups otherwise

// One group of parts, relative to the tile origin; a list ends at a zero parts address.
struct MapPartGroup {
  /* 0x00 */ i16 x_min;
  /* 0x02 */ i16 x_max;
  /* 0x04 */ i16 z_min;
  /* 0x06 */ i16 z_max;
  /* 0x08 */ u32 parts;
  /* 0x0C */ u32 count;
};
QOR_AT(MapPartGroup, x_min, 0x00);
QOR_AT(MapPartGroup, x_max, 0x02);
QOR_AT(MapPartGroup, z_min, 0x04);
QOR_AT(MapPartGroup, z_max, 0x06);
QOR_AT(MapPartGroup, parts, 0x08);
QOR_AT(MapPartGroup, count, 0x0C);
QOR_SIZE(MapPartGroup, 16);

// A solid part. Shape code: low byte the slope form, bits 4-7 the shape test;
// above 255 a trigger part with the trigger code in the high byte.
struct MapPart {
  /* 0x00 */ i16 upper;  // top surface, relative to the tile y
  /* 0x02 */ i16 lower;
  /* 0x04 */ u16 shape;
  /* 0x06 */ u16 flags;
};
QOR_AT(MapPart, upper, 0x00);
QOR_AT(MapPart, lower, 0x02);
QOR_AT(MapPart, shape, 0x04);
QOR_AT(MapPart, flags, 0x06);
QOR_SIZE(MapPart, 8);
inline constexpr u16 kPartPlayerOnly = 0x8000;   // solid only for the player records
inline constexpr u16 kPartReportsSlope = 0x4000;  // slope reported by the trigger-part probe

// A sub-grid of tiles in the stage overlay's data.
struct StageSubgridRow {
  /* 0x00 */ u8 x;
  /* 0x01 */ u8 z;
  /* 0x02 */ u8 width;
  /* 0x03 */ u8 depth;
  /* 0x04 */ u32 table;  // i16 tile words, row by row
};
QOR_AT(StageSubgridRow, x, 0x00);
QOR_AT(StageSubgridRow, z, 0x01);
QOR_AT(StageSubgridRow, width, 0x02);
QOR_AT(StageSubgridRow, depth, 0x03);
QOR_AT(StageSubgridRow, table, 0x04);
QOR_SIZE(StageSubgridRow, 8);
inline constexpr Ps1Address kStageSubgridTableAddr = 0x80164004;
inline constexpr Ps1Address kStageWindowEnd = 0x801D8000;

// A body's extent, offsets from the object's position (object record +0x78).
struct CollisionBox {
  /* 0x00 */ i16 x_min;
  /* 0x02 */ i16 x_max;
  /* 0x04 */ i16 z_min;
  /* 0x06 */ i16 z_max;
  /* 0x08 */ i16 y_min;  // head
  /* 0x0A */ i16 y_max;  // feet
};
QOR_AT(CollisionBox, x_min, 0x00);
QOR_AT(CollisionBox, x_max, 0x02);
QOR_AT(CollisionBox, z_min, 0x04);
QOR_AT(CollisionBox, z_max, 0x06);
QOR_AT(CollisionBox, y_min, 0x08);
QOR_AT(CollisionBox, y_max, 0x0A);
QOR_SIZE(CollisionBox, 12);

// The shape tests by bits 4-7 of a group's first shape code. Only the first
// eight entries are routines: the trigger message table starts at entry 8.
struct ShapeTestTable {
  /* 0x00 */ u32 fn[16];
};
QOR_AT(ShapeTestTable, fn, 0x00);
QOR_SIZE(ShapeTestTable, 64);
inline constexpr Ps1Address kShapeTestTableAddr = 0x8008AA24;
inline constexpr u32 kShapeTestRoutines = 8;

// The scratchpad slots the map queries and the collision move share.
struct MapWork {
  /* 0xC0 */ i16 point[4];      // the probe point, corrected in place by a move
  /* 0xC8 */ i16 prev[4];       // the previous position
  /* 0xD0 */ i16 move[3];       // remaining move: point - previous
  /* 0xD6 */ u8 pad_d6[2];
  /* 0xD8 */ i16 whole[3];      // the whole move of the call
  /* 0xDE */ u8 pad_de[0x12];
  /* 0xF0 */ i16 ext_x0;        // shape extent at the point (a passing shape test)
  /* 0xF2 */ i16 top;           // part being resolved: upper - feet offset
  /* 0xF4 */ i16 ext_z0;
  /* 0xF6 */ u8 ground;         // ground state: 0 after landing
  /* 0xF7 */ u8 on_part;        // 1 after a part put the body on the ground
  /* 0xF8 */ i16 ext_x1;
  /* 0xFA */ i16 bottom;        // part being resolved: lower - head offset
  /* 0xFC */ i16 ext_z1;
  /* 0xFE */ u8 slope;          // slope direction code of the slope rule
  /* 0xFF */ u8 blocked;        // last push: 1 +x, 2 -x, 4 +z, 8 -z, 16 down, 32 up
  /* 0x100 */ i16 rec1[3];      // first correction record (negated)
  /* 0x106 */ i16 carry[3];     // added to the point by the next resolving pass
  /* 0x10C */ i16 rec2[3];      // second correction record
  /* 0x112 */ i16 rec2_prev[3]; // the second record of the previous pass
  /* 0x118 */ u16 cells[4];     // cell indices around the point
  /* 0x120 */ u8 pad_120[4];
  /* 0x124 */ CollisionBox box;
};
QOR_AT(MapWork, prev, 0x08);
QOR_AT(MapWork, move, 0x10);
QOR_AT(MapWork, whole, 0x18);
QOR_AT(MapWork, ext_x0, 0x30);
QOR_AT(MapWork, top, 0x32);
QOR_AT(MapWork, ext_z0, 0x34);
QOR_AT(MapWork, ground, 0x36);
QOR_AT(MapWork, on_part, 0x37);
QOR_AT(MapWork, ext_x1, 0x38);
QOR_AT(MapWork, bottom, 0x3A);
QOR_AT(MapWork, ext_z1, 0x3C);
QOR_AT(MapWork, slope, 0x3E);
QOR_AT(MapWork, blocked, 0x3F);
QOR_AT(MapWork, rec1, 0x40);
QOR_AT(MapWork, carry, 0x46);
QOR_AT(MapWork, rec2, 0x4C);
QOR_AT(MapWork, rec2_prev, 0x52);
QOR_AT(MapWork, cells, 0x58);
QOR_AT(MapWork, box, 0x64);
QOR_SIZE(MapWork, 0x70);
inline constexpr Ps1Address kScratchMapWork = 0x1F8000C0;
inline constexpr Ps1Address kScratchProbePoint = 0x1F8000C0;
inline constexpr Ps1Address kScratchPrevPoint = 0x1F8000C8;
inline constexpr Ps1Address kScratchCellList = 0x1F800118;
inline constexpr Ps1Address kScratchCollisionBox = 0x1F800124;

inline MapWork& map_work() { return ps1_rec<MapWork>(kScratchMapWork); }

// A group's rectangle (tile origin added, widened in place by its shape
// test) with one part's upper and lower y: what the shape tests, the slope
// rule and the part collision take by address: a stack local of the console.
struct MapExtent {
  /* 0x00 */ i16 x0;
  /* 0x02 */ i16 x1;
  /* 0x04 */ i16 z0;
  /* 0x06 */ i16 z1;
  /* 0x08 */ i16 upper;
  /* 0x0A */ i16 lower;
};
QOR_AT(MapExtent, upper, 0x08);
QOR_AT(MapExtent, lower, 0x0A);
QOR_SIZE(MapExtent, 12);

// Terrain cell words.
inline constexpr i32 map_terrain_floor(i32 word) { return ~(c_sra(word, 1) & 0xF80); }
inline constexpr i32 map_terrain_raise(i32 word) { return (word >> 13) & 3; }
inline constexpr i32 map_terrain_ceiling(i32 word) {
  return 1 - 384 * map_terrain_raise(word) - 128 * ((word >> 8) & 0x1F);
}

i32 Map_cell_index(Ps1Address point);
i32 Map_cell_tile(Ps1Address point);
u32 Map_cell_tile_attr(Ps1Address point);
i32 Map_tile_by_index(u32 index);
i32 Map_test_point_outside(Ps1Address point);
i32 Map_tile_in_stage_rect(u32 row, Ps1Address point);
i32 Map_cells_around_point(Ps1Address point, i32 include_empty);
void Map_set_probe_vector(Ps1Address box);

// Shape tests (ShapeTestTable entries): widen the extent by the box, and on a
// pass leave the shape's extent at the point in the scratchpad.
i32 Map_clip_box(Ps1Address extent, u32 code);
i32 Map_clip_diamond(Ps1Address extent, u32 code);
i32 Map_clip_octagon(Ps1Address extent, u32 code);
i32 Map_clip_wall_right_top(Ps1Address extent, u32 code);
i32 Map_clip_wall_left_top(Ps1Address extent, u32 code);
i32 Map_clip_wall_right_bottom(Ps1Address extent, u32 code);
i32 Map_clip_wall_left_bottom(Ps1Address extent, u32 code);
void Map_part_slope_height(Ps1Address extent, u32 code);

i32 Map_ground_height(Ps1Address point);
i32 func_80048E6C(Ps1Address record);
i32 func_80048EA4(Ps1Address point, Ps1Address box, i32 vertical_move, u32 id);
i32 Map_probe_ceiling(Ps1Address point, Ps1Address box, u32 id);
i32 Map_probe_record_ceiling(Ps1Address record);
u32 func_80049C54(Ps1Address point, Ps1Address prev, Ps1Address box, u32 id);
i32 Map_probe_trigger_part(Ps1Address point);
i32 Map_trigger_lookup(Ps1Address record, Ps1Address box, Ps1Address result);
i32 Map_wall_probe(Ps1Address point, Ps1Address box, u32 direction, u32 id);
i32 Map_wall_probe_actor(Ps1Address record);

// Shared with the collision move.
const MapTile& map_tile(i32 word);
Ps1Address map_tile_groups(const MapTile& t);
// Checks a group's part array against the end of RAM; returns its address.
Ps1Address map_group_parts(Ps1Address group);
// The group's rectangle plus the tile origin, at kLocalMapExtent.
MapExtent& map_extent_of(const MapTile& t, const MapPartGroup& g);
// The shape test a group's first shape code selects.
i32 map_shape_test(Ps1Address extent, u32 code);
