// Stage overlay 0x19: the tile cubes and their frame routine, bound to this overlay's tables.
#include "game/stage/objects/door_panels.h"
#include "game/stage/objects/tile_cubes.h"
#include "game/stages/st19/st19.h"

namespace st19 {
inline constexpr stg::TileCube kTileCube{0x80118248};
inline constexpr stg::TileCubeModes kTileCubeModes{0x8011822C};
}  // namespace st19

PC_R4_OVL_FAMILY(st19, tile_cube, st19::kTileCube)
PC_R4_OVL_FAMILY(st19, tile_cube_dispatch, st19::kTileCubeModes)
