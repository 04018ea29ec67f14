// Stage overlay 0x10: the tile cubes and their frame routine, bound to this overlay's tables.
#include "game/stage/objects/door_panels.h"
#include "game/stage/objects/tile_cubes.h"
#include "game/stages/st10/st10.h"

namespace st10 {
inline constexpr stg::TileCube kTileCube{0x80114904};
inline constexpr stg::TileCubeModes kTileCubeModes{0x801148E8};
}  // namespace st10

PC_R4_OVL_FAMILY(st10, tile_cube, st10::kTileCube)
PC_R4_OVL_FAMILY(st10, tile_cube_dispatch, st10::kTileCubeModes)
