// Stage overlay 0x05: the tile cubes, bound to this overlay's tables.
#include "game/stage/objects/tile_cubes.h"
#include "game/stages/st05/st05.h"

namespace st05 {
inline constexpr stg::TileCube kTileCube{0x80137634};
}  // namespace st05

PC_R4_OVL_FAMILY(st05, tile_cube, st05::kTileCube)
