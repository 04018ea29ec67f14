// Stage overlay 0x1D: the spawn pass over the grid window and the shrink-and-
// swap step, bound to this overlay's tables.
#include "game/stage/objects/tile_props.h"
#include "game/stages/st1d/st1d.h"

namespace st1d {
inline constexpr stg::TilePass kTilePass{0x80114FD0, 0x80114FF0, kKindTilePropStage1D};
inline constexpr stg::TileNodesPass kTileNodesPass{0x80115220, 0x8011A758};
}  // namespace st1d

PC_R4_OVL_FAMILY(st1d, tile_pass, st1d::kTilePass)
PC_R4_OVL_VOID(st1d, Stg_spawn_pass_nodes, PLACEHOLDER, stg::Stg_spawn_pass_nodes, st1d::kTileNodesPass)
PC_R4_OVL_REC(st1d, Stg_tile_restore_tick, PLACEHOLDER, stg::Stg_tile_restore_tick)
