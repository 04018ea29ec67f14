// Stage overlay 0x1B: the tile scripts and the tile event, bound to this
// overlay's tables.
#include "game/stage/objects/tile_scripts.h"
#include "game/stages/st1b/st1b.h"

namespace st1b {
inline constexpr stg::TileScript kTileScript{
    .keys = 0x80113BF0, .frames = 0x80113BFC, .scripts = 0x80113CAC, .states = 0x80113CD0, .pairs = 0x80113CFC};
i32 Stg_tile_event_choices_done() { return stg::Stg_tile_event_choices_done(); }
}  // namespace st1b

PC_R4_OVL_FAMILY(st1b, tile_script, st1b::kTileScript)
PC_R4_OVL(st1b, Stg_tile_event_choices_done, PLACEHOLDER)
