// Stage overlay 0x05: the tile cubes and their frame routine, bound to this overlay's tables.
#include "game/stage/objects/door_panels.h"
#include "game/stage/objects/tile_cubes.h"
#include "game/stages/st05/st05.h"

namespace st05 {
inline constexpr stg::TileCube kTileCube{0x80137634};
inline constexpr stg::TileCubeModes kTileCubeModes{0x80137618};
}  // namespace st05

PC_R4_OVL_FAMILY(st05, tile_cube, st05::kTileCube)
PC_R4_OVL_FAMILY(st05, tile_cube_dispatch, st05::kTileCubeModes)
