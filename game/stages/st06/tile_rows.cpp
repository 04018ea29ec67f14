// Stage overlay 0x06: the tile cubes and their frame routine, bound to this overlay's tables.
#include "game/stage/objects/door_panels.h"
#include "game/stage/objects/tile_cubes.h"
#include "game/stages/st06/st06.h"

namespace st06 {
inline constexpr stg::TileCube kTileCube{0x80125904};
inline constexpr stg::TileCubeModes kTileCubeModes{0x801258E8};
}  // namespace st06

PC_R4_OVL_FAMILY(st06, tile_cube, st06::kTileCube)
PC_R4_OVL_FAMILY(st06, tile_cube_dispatch, st06::kTileCubeModes)
