// The collision move: an object's wanted position corrected against the solid
// parts and terrain of the map in up to eight resolutions, and the result
// code that object code reads.
#pragma once
#include "game/render/map_grid.h"

// Result bits of a move.
inline constexpr u32 kMoveFailed = 0x80000000u;
inline constexpr u32 kMoveXLess = 0x0100;
inline constexpr u32 kMoveXMore = 0x0200;
inline constexpr u32 kMoveZLess = 0x0400;
inline constexpr u32 kMoveZMore = 0x0800;
inline constexpr u32 kMoveYLess = 0x1000;  // lifted
inline constexpr u32 kMoveYMore = 0x2000;  // pushed down

u32 func_8004B414(Ps1Address record);
u32 Map_collide_move(Ps1Address position, Ps1Address previous, u32 collision_state, u32 player_flag);
// `face` is what the group's shape test returned; no form reads it.
i32 Map_part_collide(Ps1Address extent, u32 code, u32 face);
i32 Bdc8_finish(i32 surface, i32 edge, u32 side_flags, i32 top, i32 bottom);
u32 Map_reflect_collision_heading(Ps1Address heading, u32 code);
