// Door panels of the ruin stages and the props set up on a map tile: a
// panel on a door's tile narrows to nothing while the player passes the
// door, opening the tile, and widens again once he has left it; it is
// dimmed while it stands between the camera and the player. The tip-over
// prop puts its tile into the standing shape; the tile cube's frame routine
// runs its modes.
#pragma once
#include "game/core/gamecode.h"
#include "game/stage/framework/binding.h"
#include "game/stage/objects/tile_triggers.h"  // the regrow start is the tile gates' close start

inline constexpr u8 kDoorPanelSpawnPass = 0xFF;  // subtype of a record that only runs a spawn pass
inline constexpr u32 kDoorPanelFrames = 16;
inline constexpr u32 kDoorPanelOpaque = 0x00808080;
inline constexpr u32 kDoorPanelDimmed = 0x02404040;
inline constexpr u32 kTipOverNode[2] = {0x61302, 0x61402};  // standing, by the prop's +0x0C
inline constexpr Ps1Address kLocalTipOverPoint = kGameLocalsAddr + 0x748;  // 8 bytes: three i16

namespace stg {

// The overlay's door panel mode table and its spawn pass.
struct DoorPanel {
  Ps1Address modes;
  void (*spawn_pass)();
};
struct TileCubeModes {
  Ps1Address modes;
};

i32 Stg_obj_squash_run(Ps1Address panel, const DoorPanel& k);
i32 Stg_obj_squash_init(Ps1Address panel);
i32 Stg_obj_squash_x_hide(Ps1Address panel);
i32 Stg_obj_regrow_x(Ps1Address panel);

i32 Stg_init_and_set_tile_node(Ps1Address prop);

i32 Stg_dispatch_tile_cube_state(Ps1Address cube, const TileCubeModes& k);
i32 Stg_idle_tile_cube_5(Ps1Address cube);
i32 Stg_idle_tile_cube_6(Ps1Address cube);

}  // namespace stg
