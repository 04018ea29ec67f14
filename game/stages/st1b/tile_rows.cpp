// Stage overlay 0x1B: the tile cubes and their frame routine, bound to this overlay's tables.
#include "game/stage/objects/door_panels.h"
#include "game/stage/objects/tile_cubes.h"
#include "game/stages/st1b/st1b.h"

namespace st1b {
inline constexpr stg::TileCube kTileCube{0x8010EB40};
inline constexpr stg::TileCubeModes kTileCubeModes{0x8010EB24};
}  // namespace st1b

PC_R4_OVL_FAMILY(st1b, tile_cube, st1b::kTileCube)
PC_R4_OVL_FAMILY(st1b, tile_cube_dispatch, st1b::kTileCubeModes)
