// Stage overlay 0x14: the spawn pass over the grid window and the restore of a
// tile's saved header, bound to this overlay's tables.
#include "game/stage/objects/tile_props.h"
#include "game/stages/st14/st14.h"

namespace st14 {
inline constexpr stg::TilePass kTilePass{0x80115878, 0x801159B8, kKindTileProp};
}  // namespace st14

PC_R4_OVL_FAMILY(st14, tile_pass, st14::kTilePass)
PC_R4_OVL_FAMILY(st14, tile_restore, 0)  // no constant
