// Stage overlay 0x14: the spawn pass over the grid window and the restore of a
// tile's saved header, the door panels and the tip-over prop's set-up, bound
// to this overlay's tables.
#include "game/stage/objects/door_panels.h"
#include "game/stage/objects/tile_props.h"
#include "game/stages/st14/st14.h"

namespace st14 {
inline constexpr stg::TilePass kTilePass{0x80115878, 0x801159B8, kKindTileProp};
inline constexpr stg::DoorPanel kDoorPanel{0x801159C8, Stg_spawn_pass};
}  // namespace st14

PC_R4_OVL_FAMILY(st14, tile_pass, st14::kTilePass)
PC_R4_OVL_FAMILY(st14, tile_restore, 0)  // no constant
PC_R4_OVL_FAMILY(st14, door_panel, st14::kDoorPanel)
PC_R4_OVL_FAMILY(st14, tile_node_prop, 0)  // no constant
