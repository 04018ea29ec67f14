// Stage overlay 0x1A: the spawn pass over the grid window and the restore of a
// tile's saved header, bound to this overlay's tables.
#include "game/stage/objects/tile_props.h"
#include "game/stages/st1a/st1a.h"

namespace st1a {
inline constexpr stg::TilePass kTilePass{0x80133458, 0x80133598, kKindTileProp};
}  // namespace st1a

PC_R4_OVL_FAMILY(st1a, tile_pass, st1a::kTilePass)
PC_R4_OVL_FAMILY(st1a, tile_restore, 0)  // no constant
