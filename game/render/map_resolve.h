// The single corrections the collision move asks for when a body is inside a
// part: out through the entry face, onto the top or under the bottom, along a
// wall, off a corner or square off a diagonal wall. Each refuses to push back
// the way the previous correction of the same move pushed.
#pragma once
#include "game/render/map_grid.h"

// Blocked-direction bits of MapWork::blocked.
inline constexpr u8 kBlockedPlusX = 1;
inline constexpr u8 kBlockedMinusX = 2;
inline constexpr u8 kBlockedPlusZ = 4;
inline constexpr u8 kBlockedMinusZ = 8;
inline constexpr u8 kBlockedDown = 16;
inline constexpr u8 kBlockedUp = 32;

// Record a correction vector's component: the blocked direction and, for x
// and z, the carry of an axis blocked before. y returns 1 when pushed up.
void Map_record_move_x(Ps1Address vector);
i32 Map_record_move_y(Ps1Address vector);
void Map_record_move_z(Ps1Address vector);
i32 Map_wall_has_y_move(Ps1Address vector);

// Whether a correction d on an axis is allowed (side) and fits the move (step).
i32 Map_wall_probe_side_x(i32 d);
i32 Map_wall_probe_step_x(i32 d);
i32 Map_wall_probe_side_z(i32 d);
i32 Map_wall_probe_step_z(i32 d);
i32 Map_wall_probe_side_y(i32 d);
i32 Map_wall_probe_step_y(i32 d);

i32 Map_edge_move(Ps1Address p, Ps1Address q, u32 flags);
i32 Map_edge_move_nearer(Ps1Address p, Ps1Address q, u32 flags);
i32 Map_wall_resolve_xy(Ps1Address p, Ps1Address q, u32 towards_x_min);
i32 Map_wall_resolve_yz(Ps1Address p, Ps1Address q, u32 towards_z_max);
i32 Map_wall_resolve_corner(Ps1Address p, u32 corner);
i32 Map_wall_resolve_diagonal(Ps1Address p, u32 type);

// Map_edge_move flags.
inline constexpr u32 kEdgeVertical = 0x01;     // a vertical push is allowed
inline constexpr u32 kEdgeTopOnly = 0x02;      // the vertical target is the top
inline constexpr u32 kEdgeSideX = 0x10;        // x by the side test, else the step test
inline constexpr u32 kEdgeSideZ = 0x20;        // z likewise
inline constexpr u32 kEdgeAnyVertical = 0x40;  // vertical whenever the target differs from y
