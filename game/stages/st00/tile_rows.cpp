// Stage overlay 0x00: the restore of a tile's saved header and the tile gates,
// bound to this overlay's tables.
#include "game/stage/objects/tile_props.h"
#include "game/stage/objects/tile_triggers.h"
#include "game/stages/st00/st00.h"

namespace st00 {
inline constexpr stg::TileGate kTileGate{0x8011C928, 0x8011C918};
}  // namespace st00

PC_R4_OVL_FAMILY(st00, tile_restore, 0)  // no constant
PC_R4_OVL_FAMILY(st00, tile_gate, st00::kTileGate)
