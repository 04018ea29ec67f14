// Stage overlay 0x11: the tile cubes, bound to this overlay's tables.
#include "game/stage/objects/tile_cubes.h"
#include "game/stages/st11/st11.h"

namespace st11 {
inline constexpr stg::TileCube kTileCube{0x8010E168};
}  // namespace st11

PC_R4_OVL_FAMILY(st11, tile_cube, st11::kTileCube)
