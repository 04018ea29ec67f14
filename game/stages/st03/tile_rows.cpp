// Stage overlay 0x03: the tile cubes and their frame routine, bound to this overlay's tables.
#include "game/stage/objects/door_panels.h"
#include "game/stage/objects/tile_cubes.h"
#include "game/stages/st03/st03.h"

namespace st03 {
inline constexpr stg::TileCube kTileCube{0x8011747C};
inline constexpr stg::TileCubeModes kTileCubeModes{0x80117460};
}  // namespace st03

PC_R4_OVL_FAMILY(st03, tile_cube, st03::kTileCube)
PC_R4_OVL_FAMILY(st03, tile_cube_dispatch, st03::kTileCubeModes)
