// Stage overlay 0x09: the spawn pass over the grid window, the restore of a
// tile's saved header, the tile gates and the door panels' two links, bound to
// this overlay's tables.
#include "game/stage/objects/door_panels.h"
#include "game/stage/objects/tile_props.h"
#include "game/stage/objects/tile_triggers.h"
#include "game/stages/st09/st09.h"

namespace st09 {
inline constexpr stg::TilePass kTilePass{0x8011E7C4, 0x8011E904, kKindTileProp};
inline constexpr stg::TilePass kTilePassClass21{0x8011E55C, 0x8011E5AC, kKindTilePropClass21};
inline constexpr stg::TileGate kTileGate{0x8011E4C0, 0x8011E4B0};
inline constexpr stg::DoorPanel kDoorPanel{0x8011E914, Stg_spawn_pass};
}  // namespace st09

PC_R4_OVL_FAMILY(st09, tile_pass, st09::kTilePass)
PC_R4_OVL_FAMILY(st09, tile_restore, 0)  // no constant
// Its Stg_tile_trigger_start_close is also the door panels' regrow start
// (mode 3) of both links.
PC_R4_OVL_FAMILY(st09, tile_gate, st09::kTileGate)
PC_R4_OVL_VOID(st09, Stg_spawn_pass_class21, PLACEHOLDER, stg::Stg_spawn_pass_class21, st09::kTilePassClass21)
// The restore's other two copies: the two door-panel links and the tile gate
// each name one of the three.
PC_R4_OVL_REC(st09, Stg_tile_trigger_restore_node_2, PLACEHOLDER, stg::Stg_tile_trigger_restore_node)
PC_R4_OVL_REC(st09, Stg_tile_trigger_restore_node_3, PLACEHOLDER, stg::Stg_tile_trigger_restore_node)
PC_R4_OVL_FAMILY(st09, door_panel, st09::kDoorPanel, skip(Stg_obj_regrow_start_on_flags))
// The kind-0x2F panels' open trigger (their mode 1), the same step as the
// area steps' door trigger in the kind-0x21 table.
PC_R4_OVL_REC(st09, Stg_door_open_on_flag_7B1_at_tile_b, 0x80119D6C, stg::Stg_door_open_on_flag_7B1_at_tile)
// The second link of the panels' modes, the kind-0x21 panels' (mode table
// 0x8011E5CC, stepped by the stage's own frame routine).
PC_R4_OVL_REC(st09, Stg_obj_squash_init_E5CC, PLACEHOLDER, stg::Stg_obj_squash_init)
PC_R4_OVL_REC(st09, Stg_obj_squash_x_hide_E5CC, PLACEHOLDER, stg::Stg_obj_squash_x_hide)
PC_R4_OVL_REC(st09, Stg_obj_regrow_x_E5CC, PLACEHOLDER, stg::Stg_obj_regrow_x)
