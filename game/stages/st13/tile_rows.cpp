// Stage overlay 0x13: the spawn pass over the grid window and the restore of a
// tile's saved header, bound to this overlay's tables.
#include "game/stage/objects/tile_props.h"
#include "game/stages/st13/st13.h"

namespace st13 {
inline constexpr stg::TilePass kTilePass{0x80117B44, 0x80117C84, kKindTileProp};
}  // namespace st13

PC_R4_OVL_FAMILY(st13, tile_pass, st13::kTilePass)
PC_R4_OVL_FAMILY(st13, tile_restore, 0)  // no constant
