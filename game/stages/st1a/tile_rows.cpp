// Stage overlay 0x1A: the spawn pass over the grid window, the restore of a
// tile's saved header and the door panels, bound to this overlay's tables.
#include "game/stage/objects/door_panels.h"
#include "game/stage/objects/tile_props.h"
#include "game/stages/st1a/st1a.h"

namespace st1a {
inline constexpr stg::TilePass kTilePass{0x80133458, 0x80133598, kKindTileProp};
inline constexpr stg::DoorPanel kDoorPanel{0x801335A8, Stg_spawn_pass};
}  // namespace st1a

PC_R4_OVL_FAMILY(st1a, tile_pass, st1a::kTilePass)
PC_R4_OVL_FAMILY(st1a, tile_restore, 0)  // no constant
PC_R4_OVL_FAMILY(st1a, door_panel, st1a::kDoorPanel)
