// Stage overlay 0x10: the tile cubes, bound to this overlay's tables.
#include "game/stage/objects/tile_cubes.h"
#include "game/stages/st10/st10.h"

namespace st10 {
inline constexpr stg::TileCube kTileCube{0x80114904};
}  // namespace st10

PC_R4_OVL_FAMILY(st10, tile_cube, st10::kTileCube)
