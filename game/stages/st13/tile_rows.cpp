// Stage overlay 0x13: the spawn pass over the grid window and the restore of a
// tile's saved header, the door panels and the tip-over prop's set-up, bound
// to this overlay's tables.
#include "game/stage/objects/door_panels.h"
#include "game/stage/objects/tile_props.h"
#include "game/stages/st13/st13.h"

namespace st13 {
inline constexpr stg::TilePass kTilePass{0x80117B44, 0x80117C84, kKindTileProp};
inline constexpr stg::DoorPanel kDoorPanel{0x80117C94, Stg_spawn_pass};
}  // namespace st13

PC_R4_OVL_FAMILY(st13, tile_pass, st13::kTilePass)
PC_R4_OVL_FAMILY(st13, tile_restore, 0)  // no constant
PC_R4_OVL_FAMILY(st13, door_panel, st13::kDoorPanel)
PC_R4_OVL_FAMILY(st13, tile_node_prop, 0)  // no constant
