// Stage overlay 0x13: the tile scripts and the tile event, bound to this
// overlay's tables.
#include "game/stage/objects/tile_scripts.h"
#include "game/stages/st13/st13.h"

namespace st13 {
inline constexpr stg::TileScript kTileScript{
    .keys = 0x801189DC, .frames = 0x801189E8, .scripts = 0x80118A98, .states = 0x80118ABC, .pairs = 0x80118AE8};
i32 Stg_tile_event_choices_done() { return stg::Stg_tile_event_choices_done(); }
}  // namespace st13

PC_R4_OVL_FAMILY(st13, tile_script, st13::kTileScript)
PC_R4_OVL(st13, Stg_tile_event_choices_done, PLACEHOLDER)
