// The stage's map tile index: every placed tile with its hit points. Shots and
// blows damage tiles here; a tile whose hit points run out breaks, throwing
// debris and shaking the camera, and the break spreads over the tile's cells
// and on to touching tiles of the same kind.
#pragma once
#include "game/core/gamecode.h"
#include "game/render/map_grid.h"

inline constexpr Ps1Address kTileIndexAddr = 0x8015C000;  // MapTile n at + 12 n
inline constexpr Ps1Address kTileIndexLast = 0x80161FFC;  // cleared through here before a map pack loads
inline constexpr u32 kTileIndexTiles = 2048;
inline constexpr Ps1Address kStageIdTableAddr = 0x8013A000;  // {id, part list} pairs from the map pack
// The id table ends where the sequence data of the map pack begins (0x8013B000).
inline constexpr u32 kStageIdTablePairs = 512;
inline constexpr Ps1Address kBreakCellQueueAddr = 0x8009A378;  // u16 (z << 8) | x
inline constexpr Ps1Address kBreakCellCountAddr = 0x80097D24;  // u16
inline constexpr u32 kBreakCellCapacity = 2048;

inline Ps1Address tile_addr(u32 n) { return kTileIndexAddr + 12 * n; }
inline MapTile& tile_at(u32 n) { return ps1_rec<MapTile>(tile_addr(n)); }

i32 Stage_idx_record_hp(i32 n);
i32 Stage_idx_hit_mask_hp(i32 hit);
void Stage_idx_clear_hp(i32 n);
void Stage_idx_damage(i32 hit, i32 damage);
void Stage_idx_damage_hit_mask(i32 hit, i32 damage);
void Stage_idx_break_record(i32 n);
void Stage_idx_debris(i32 a, i32 b, i32 n);
void Stage_idx_push_break_cell(i32 n);
void Stage_idx_drain_break_cells();
void Stage_idx_break_cell_step(u32 cell);
void Stage_idx_hed_init();
void Stage_idx_set_node(i32 n, u32 value);
u32 Stage_idx_swap_node(i32 n, u32 id);
