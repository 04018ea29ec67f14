// Stage overlay 0x12: the tile cubes and their frame routine, bound to this overlay's tables.
#include "game/stage/objects/door_panels.h"
#include "game/stage/objects/tile_cubes.h"
#include "game/stages/st12/st12.h"

namespace st12 {
inline constexpr stg::TileCube kTileCube{0x80108B84};
inline constexpr stg::TileCubeModes kTileCubeModes{0x80108B68};
}  // namespace st12

PC_R4_OVL_FAMILY(st12, tile_cube, st12::kTileCube)
PC_R4_OVL_FAMILY(st12, tile_cube_dispatch, st12::kTileCubeModes)
