// Stage overlay 0x08: the tile cubes and their frame routine, bound to this overlay's tables.
#include "game/stage/objects/door_panels.h"
#include "game/stage/objects/tile_cubes.h"
#include "game/stages/st08/st08.h"

namespace st08 {
inline constexpr stg::TileCube kTileCube{0x80114118};
inline constexpr stg::TileCubeModes kTileCubeModes{0x801140FC};
}  // namespace st08

PC_R4_OVL_FAMILY(st08, tile_cube, st08::kTileCube)
PC_R4_OVL_FAMILY(st08, tile_cube_dispatch, st08::kTileCubeModes)
