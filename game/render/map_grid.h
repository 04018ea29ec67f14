// The map cell grid of the area (scratchpad slots written at each area entry)
// and the map tiles of the stage.
//
// Only what the tile index and the triggers read is here so far; the grid
// queries' own work adds the rest.
#pragma once
#include "game/core/gamecode.h"

inline constexpr Ps1Address kScratchGridOriginX = 0x1F800040;  // u8
inline constexpr Ps1Address kScratchGridOriginZ = 0x1F800041;  // u8
inline constexpr Ps1Address kScratchGridWidth = 0x1F800044;    // u16, cells
inline constexpr Ps1Address kScratchGridDepth = 0x1F800046;    // u16, cells
inline constexpr Ps1Address kScratchGridCells = 0x1F800048;    // u32: i16 cell words, row by row

// A placed map tile: its origin, attribute (hit points in bits 0-11, damage
// shift in bits 12-15) and the address of its part list in the low 24 bits.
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
