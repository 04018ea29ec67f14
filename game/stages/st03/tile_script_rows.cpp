// Stage overlay 0x03: the tile scripts and the tile event, bound to this
// overlay's tables.
#include "game/stage/objects/tile_scripts.h"
#include "game/stages/st03/st03.h"

namespace st03 {
inline constexpr stg::TileScript kTileScript{
    .keys = 0x8011C804, .frames = 0x8011C810, .scripts = 0x8011C8C0, .states = 0x8011C8E4, .pairs = 0x8011C910};
i32 Stg_tile_event_choices_done() { return stg::Stg_tile_event_choices_done(); }
}  // namespace st03

PC_R4_OVL_FAMILY(st03, tile_script, st03::kTileScript)
PC_R4_OVL(st03, Stg_tile_event_choices_done, PLACEHOLDER)
