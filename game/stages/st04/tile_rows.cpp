// Stage overlay 0x04: the tile cubes and their frame routine, bound to this overlay's tables.
#include "game/stage/objects/door_panels.h"
#include "game/stage/objects/tile_cubes.h"
#include "game/stages/st04/st04.h"

namespace st04 {
inline constexpr stg::TileCube kTileCube{0x8010CBD4};
inline constexpr stg::TileCubeModes kTileCubeModes{0x8010CBB8};
}  // namespace st04

PC_R4_OVL_FAMILY(st04, tile_cube, st04::kTileCube)
PC_R4_OVL_FAMILY(st04, tile_cube_dispatch, st04::kTileCubeModes)
