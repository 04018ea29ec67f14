// Stage overlay 0x06: the tile cubes, bound to this overlay's tables.
#include "game/stage/objects/tile_cubes.h"
#include "game/stages/st06/st06.h"

namespace st06 {
inline constexpr stg::TileCube kTileCube{0x80125904};
}  // namespace st06

PC_R4_OVL_FAMILY(st06, tile_cube, st06::kTileCube)
