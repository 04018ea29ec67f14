// Stage overlay 0x0E: the spawn pass over the grid window and the restore of a
// tile's saved header, the door panels and the tip-over prop's set-up, bound
// to this overlay's tables.
#include "game/stage/objects/door_panels.h"
#include "game/stage/objects/tile_props.h"
#include "game/stages/st0e/st0e.h"

namespace st0e {
inline constexpr stg::TilePass kTilePass{0x801109D4, 0x80110B14, kKindTileProp};
inline constexpr stg::DoorPanel kDoorPanel{0x80110B24, Stg_spawn_pass};
}  // namespace st0e

PC_R4_OVL_FAMILY(st0e, tile_pass, st0e::kTilePass)
PC_R4_OVL_FAMILY(st0e, tile_restore, 0)  // no constant
PC_R4_OVL_FAMILY(st0e, door_panel, st0e::kDoorPanel)
PC_R4_OVL_FAMILY(st0e, tile_node_prop, 0)  // no constant
