// Stage overlay 0x11: the tile cubes and their frame routine, bound to this overlay's tables.
#include "game/stage/objects/door_panels.h"
#include "game/stage/objects/tile_cubes.h"
#include "game/stages/st11/st11.h"

namespace st11 {
inline constexpr stg::TileCube kTileCube{0x8010E168};
inline constexpr stg::TileCubeModes kTileCubeModes{0x8010E14C};
}  // namespace st11

PC_R4_OVL_FAMILY(st11, tile_cube, st11::kTileCube)
PC_R4_OVL_FAMILY(st11, tile_cube_dispatch, st11::kTileCubeModes)
