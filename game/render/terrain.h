// The terrain pass: the ground of the area from the map cell grid, tile
// meshes chosen by distance, the visibility marks of tiles with models, and
// the nearest tiles queued and drawn last with their faces subdivided.
#pragma once
#include "game/render/render_work.h"

// A tile-mesh set of the stage data: near, middle and far meshes.
struct TileMeshSet {
  /* 0x00 */ u8 pad_00[24];
  /* 0x18 */ u32 mesh[3];
};
QOR_AT(TileMeshSet, mesh, 0x18);
QOR_SIZE(TileMeshSet, 36);

// A tile mesh. Faces are 16 bytes as the model faces (the y byte unread);
// face bits: 0-23 colour, 24 raw texture, 25 semi-transparent, 28
// continuation, 29 triangle, 30 double-sided.
struct TileMesh {
  /* 0x00 */ u32 unk_00;
  /* 0x04 */ u32 tex_word;  // palette high, texture page low (tiles of cell-word bit 7)
  /* 0x08 */ u32 uvs;       // bits 0-23 UV records (8 bytes a face), 28-31 coordinate shift
  /* 0x0C */ u32 faces;     // bits 0-23 faces, 24-31 face count
};
QOR_AT(TileMesh, tex_word, 0x04);
QOR_AT(TileMesh, uvs, 0x08);
QOR_AT(TileMesh, faces, 0x0C);
QOR_SIZE(TileMesh, 16);

inline constexpr u32 kTileFaceRaw = 1u << 24;
inline constexpr u32 kTileFaceContinue = 1u << 28;
inline constexpr u32 kTileFaceTriangle = 1u << 29;
inline constexpr u32 kTileFaceDoubleSided = 1u << 30;

// The nearest tiles of a frame: cell x << 24 | cell z << 16 | cell word.
struct TileDrawQueue {
  /* 0x000 */ u32 tiles[128];
};
QOR_SIZE(TileDrawQueue, 512);
inline constexpr Ps1Address kTileDrawQueueAddr = 0x800BBE50;
inline constexpr Ps1Address kTileDrawQueueCountAddr = 0x8009886C;
inline constexpr u32 kTileDrawQueueMax = 128;

inline constexpr Ps1Address kDefaultTileMeshSetAddr = 0x80194000;
inline constexpr Ps1Address kTileMeshTableAddr = 0x80139F00;  // 8-byte rows, the set at +4
inline constexpr Ps1Address kDepthLimitTableAddr = 0x80097C78;     // u32 by scale shift
inline constexpr Ps1Address kDepthLimitTableAltAddr = 0x80097C84;  // areas with environment flag bit 2
inline constexpr u32 kTileTexturePage = 29;

// Terrain work slots of the scratchpad.
inline constexpr Ps1Address kScratchNearWindow = 0x1F800100;  // i16 first column, first row, past-last column, row
inline constexpr Ps1Address kScratchEdgeSlope1 = 0x1F800108;
inline constexpr Ps1Address kScratchEdgeSlope2 = 0x1F80010A;
inline constexpr Ps1Address kScratchTilePalOffset = 0x1F800138;
inline constexpr Ps1Address kScratchTileTexWord = 0x1F80013C;
inline constexpr Ps1Address kScratchTileOrigin = 0x1F800140;  // i16 x, y, z of the tile being drawn
inline constexpr Ps1Address kScratchTileChain = 0x1F800178;
inline constexpr Ps1Address kScratchTileEntryWord = 0x1F800180;
inline constexpr Ps1Address kScratchTileUvs = 0x1F800184;
inline constexpr Ps1Address kScratchTilePalette = 0x1F8001C0;
inline constexpr Ps1Address kScratchTileTpage = 0x1F8001C4;

void Map_draw_tiles();
void Map_window_draw();
void Map_scan_rows(i32 col0, i32 col1, i32 row0, i32 row1);
void Map_scan_columns(i32 col0, i32 col1, i32 row0, i32 row1);
void Map_cell_cull(i32 column, i32 row, i32 word, i32 margin);
void Tile_draw_by_depth(i32 column, i32 row, i32 word);
void Tile_draw(Ps1Address mesh_uvs, Ps1Address position, i32 word);
void Tile_draw_subdivided(Ps1Address mesh_uvs, Ps1Address position, i32 word);
void Map_draw_queued_tiles();
Ps1Address Tile_split_quad();
