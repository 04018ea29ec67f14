// Props that belong to map tiles: the stage's key table of part-list headers,
// the passes that place props over the map grid where a tile's part id names
// them, and the steps that put a tile's header back or swap in its
// alternative. A tile changes its collision and look only through its
// part-list header (MapTile +8).
#pragma once
#include "game/actors/records.h"
#include "game/core/gamecode.h"
#include "game/core/tile_index.h"
#include "game/stage/framework/binding.h"

// The key table of the map pack: {u32 key, u32 value} rows, ended by a row
// whose value is 0. The lookup walks at most kKeyTableRows rows (the header
// list of the map pack has room for kStageIdTablePairs before its sequence
// data; a well-formed table ends with its zero row well before either).
inline constexpr Ps1Address kKeyTableAddr = kStageIdTableAddr;
inline constexpr u32 kKeyTableRows = 2048;

inline constexpr u8 kKindTileProp = 0x2F;
inline constexpr u8 kKindTilePropStage1D = 0x34;
inline constexpr u8 kKindTilePropClass21 = 0x21;
inline constexpr u8 kKindTilePropNodes = 0x35;
inline constexpr u8 kTilePropSpawnFlags = 5;  // live, draw routine 1 (not yet drawn)
inline constexpr u32 kFlagTileNodesPass = 95;  // cleared by the nodes pass
inline constexpr i32 kVoiceTileRestore = 16;

// A prop bound to a map tile (class 0xE0).
struct TilePropRecord {
  QOR_OBJECT_HEADER_FIELDS
  /* 0x14 */ u32 model;
  /* 0x18 */ i16 matrix[3][3];
  /* 0x2A */ u8 pad_2a[2];
  /* 0x2C */ u32 saved_header;  // the tile's header when the prop was made
  /* 0x30 */ u32 alt_header;    // the header the prop swaps in
  /* 0x34 */ u8 pad_34[4];
  /* 0x38 */ i16 pos[3];
  /* 0x3E */ u8 pad_3e[2];
  /* 0x40 */ u32 colour;
  /* 0x44 */ i32 tile;  // cell word of its tile
  /* 0x48 */ u8 pad_48[8];
};
QOR_AT(TilePropRecord, model, 0x14);
QOR_AT(TilePropRecord, matrix, 0x18);
QOR_AT(TilePropRecord, saved_header, 0x2C);
QOR_AT(TilePropRecord, alt_header, 0x30);
QOR_AT(TilePropRecord, pos, 0x38);
QOR_AT(TilePropRecord, colour, 0x40);
QOR_AT(TilePropRecord, tile, 0x44);
QOR_SIZE(TilePropRecord, 80);

// Tile-prop table row (overlay data); a stage byte of 0xFF ends the table.
struct TilePropRow {
  /* 0x00 */ u8 stage;
  /* 0x01 */ u8 area;
  /* 0x02 */ u8 pad_02[2];
  /* 0x04 */ u32 nodes;
};
QOR_AT(TilePropRow, nodes, 0x04);
QOR_SIZE(TilePropRow, 8);

// Tile node of the plain and class-0x21 passes; a key of 0 ends the list
// after its first node.
struct TileNode {
  /* 0x00 */ u32 key;
  /* 0x04 */ u32 part_id;
  /* 0x08 */ i16 dx;
  /* 0x0A */ i16 dy;
  /* 0x0C */ i16 dz;
  /* 0x0E */ u8 prop[2];
};
QOR_AT(TileNode, part_id, 0x04);
QOR_AT(TileNode, dx, 0x08);
QOR_AT(TileNode, dz, 0x0C);
QOR_AT(TileNode, prop, 0x0E);
QOR_SIZE(TileNode, 16);

// Node of the nodes pass: two keys, an offset, facing and model variant.
struct TileKeyNode {
  /* 0x00 */ u32 key_a;
  /* 0x04 */ u32 key_b;
  /* 0x08 */ i16 dx;
  /* 0x0A */ u8 pad_0a[2];
  /* 0x0C */ i16 dz;
  /* 0x0E */ u8 facing;
  /* 0x0F */ u8 variant;
};
QOR_AT(TileKeyNode, key_b, 0x04);
QOR_AT(TileKeyNode, dx, 0x08);
QOR_AT(TileKeyNode, dz, 0x0C);
QOR_AT(TileKeyNode, facing, 0x0E);
QOR_AT(TileKeyNode, variant, 0x0F);
QOR_SIZE(TileKeyNode, 16);

u32 func_8003AC24(u32 key);

// A tile's part-list header read through its KSEG0 form, as the tile index
// reads it: the header word's low 24 bits name it.
inline Ps1Address tile_header_kseg0(u32 header) { return 0x80000000u | (header & 0x00FFFFFFu); }
// The tile's part id: the first word of its part-list header.
inline u32 tile_part_id(u32 header) { return ps1_r32(tile_header_kseg0(header)); }
// MapTile number n of the tile index (unbounded, as the console indexed it).
inline MapTile& tile_prop_tile(i32 n) {
  return ps1_rec<MapTile>(static_cast<Ps1Address>(c_add(static_cast<i32>(kTileIndexAddr), c_mul(12, n))));
}
// The identity scaled by (sx, sy, sz), turned about Y by `angle`, into the
// record's rotation at +0x18 (its translation words stay as they are).
void tile_prop_matrix(Ps1Address record, i32 sx, i32 sy, i32 sz, i32 angle);
// MENDED: a header of 0 in a tile ends the tile index there; a swap to one
// (its key missing from the key table) is skipped and the tile keeps its own.
void tile_prop_swap(i32 tile, u32 header);
// The prop stands between the camera and the player: the line from its side
// point S (`side` units along x turned about Y by `angle`, from its position
// G) passes nearer than the player at the player's view x, and the player
// shows on screen strictly between S and G. Equal view x of S and G: no.
bool tile_prop_between_camera_and_player(const TilePropRecord& r, i32 side, i32 angle);

namespace stg {

// Where a pass finds its overlay's data.
struct TilePass {
  Ps1Address tile_props;  // TilePropRow table
  Ps1Address offsets;     // facing offsets
  u8 kind;
};
struct TileNodesPass {
  Ps1Address tile_props;
  Ps1Address scratch_key;  // u32 of the overlay's data
};

void Stg_spawn_pass(const TilePass& b);
void Stg_spawn_pass_class21(const TilePass& b);
void Stg_spawn_pass_nodes(const TileNodesPass& b);
i32 Stg_tile_trigger_restore_node(Ps1Address prop);
i32 Stg_tile_restore_tick(Ps1Address prop);

}  // namespace stg
