// Stage overlay 0x03: the tile cubes, bound to this overlay's tables.
#include "game/stage/objects/tile_cubes.h"
#include "game/stages/st03/st03.h"

namespace st03 {
inline constexpr stg::TileCube kTileCube{0x8011747C};
}  // namespace st03

PC_R4_OVL_FAMILY(st03, tile_cube, st03::kTileCube)
